#pragma once
// Accounting periods: the work table `accperds` built from the month-end
// table `monthend` (one row per accounting year, the last day of each of its
// twelve months), and the look-ups that name a period by its first or last
// day or by a typed number MMYY.
//
// accperds rows: acc_ccyy, accmonth (1-12), perddesc ("Jan" ... "Dec"),
// startdate, enddate; tags ccyyxmm (STR(acc_ccyy,4)+STR(accmonth,2)),
// startdate, enddate. A period's label is "Jan - 13".

#include "runtime/dates/NumericDates.h"

#include <string>
#include <string_view>

namespace cofferly {
class Session;
namespace tablestore {
class Table;
}
} // namespace cofferly

namespace cofferly::runtime {

// The calling module's variables the period procedures read and set.
struct PeriodContext {
    int currccyy = 0;      // the current year, four digits
    int advyears = 0;      // how far ahead of currccyy a two-digit year may lie
    int firstaccyr = 0;    // year of the monthend row that anchors the periods
    std::string venuspath; // folder of monthend ("" = the default folder)
    std::string callfield; // "FROM", or anything else for the "to" end
    MonthLengths dim = kMonthLengths;
    // Outputs of valperd.
    std::string fromperd;
    Date fromdate;
    std::string toperd;
    Date todate;
};

// Builds accperds (in the session's tables under that alias) from the
// monthend rows after firstaccyr; the anchor row gives only its December
// month-end. Opens and closes monthend; a Failure of the table store
// propagates to the caller's guard.
void mkaccperds(Session& session, const PeriodContext& ctx);
// Appends the twelve periods of monthend's current row; `anchor` holds the
// month-end before them and is left at this row's December.
void fillaccperds(tablestore::Table& accperds, const tablestore::Table& monthend, Date& anchor);
// The label of the period that starts ("FROM") or ends (anything else) on
// gdate; empty text when none does.
std::string chkifmedt(Session& session, Date gdate, std::string_view fromorto);
// True when the numeric period (MMYY, at most four digits; the century from
// today's year, Y - 49 .. Y + 50) names a row of accperds; then sets
// fromperd/fromdate (callfield "FROM") or toperd/todate.
bool valperd(Session& session, const Decimal& asgiven, PeriodContext& ctx);
// "Jan - 13" of accperds' current row.
std::string periodLabel(const tablestore::Table& accperds);

} // namespace cofferly::runtime
