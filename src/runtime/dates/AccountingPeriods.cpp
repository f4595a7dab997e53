/*
 * Builds the table of accounting periods from rows of month-end dates and answers look-ups on it.
 * mkaccperds has to come first, as the look-ups fetch accperds from the session by alias. Each
 * look-up sets the order it searches by and moves the current row, from which periodLabel then
 * reads.
 */
#include "runtime/dates/AccountingPeriods.h"

#include "foundation/TableDictionary.h"
#include "platform/Clock.h"
#include "runtime/Session.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly::runtime {
namespace {

constexpr const char* kMonthFields[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string folderOf(std::string dir) {
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Blanks are dropped wherever they stand and case is ignored, so a padded "From  " still matches.
bool isFrom(std::string_view s) {
    std::string u;
    for (char c : s)
        if (c != ' ')
            u += text::upperAscii(c);
    return u == "FROM";
}

// A character that is not a digit adds nothing, so " 3" gives 3; a minus in either place negates,
// so "-1" gives -1. The text must reach at least to at + 1.
int twoDigits(const std::string& s, std::size_t at) {
    int v = 0;
    for (std::size_t i = at; i < at + 2; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            v = v * 10 + (s[i] - '0');
    return s[at] == '-' || s[at + 1] == '-' ? -v : v;
}

} // namespace

std::string periodLabel(const tablestore::Table& t) {
    std::string year = tablestore::str(t.number("acc_ccyy"), 4);
    return t.trimmed("perddesc") + " - " + year.substr(year.size() - 2);
}

void fillaccperds(tablestore::Table& accperds, const tablestore::Table& monthend, Date& anchor) {
    const Decimal year = monthend.number("acc_ccyy");
    // With an anchor of 31 Dec 2012, Jan starts on 1 Jan 2013.
    Date previous = anchor;
    for (int m = 0; m < 12; ++m) {
        const Date end = monthend.date(kMonthFields[m]);
        accperds.appendFrom({{"acc_ccyy", year},
                             {"accmonth", Decimal::fromInt(m + 1)},
                             {"perddesc", std::string(kMonthNames[m])},
                             {"startdate", previous.addDays(1)},
                             {"enddate", end}});
        previous = end;
    }
    anchor = monthend.date("dec");
}

void mkaccperds(Session& session, const PeriodContext& ctx) {
    session.tables.add(
        TableDictionary::standard().createCursor("accperds", "accperds", &session.tables.settings));
    tablestore::Table& accperds = session.tables.table("accperds");
    tablestore::Table& monthend =
        session.tables.open(folderOf(ctx.venuspath) + "monthend", "monthend");
    monthend.setOrder("acc_ccyy");
    if (monthend.seek(tablestore::FieldValue(Decimal::fromInt(ctx.firstaccyr)))) {
        // Each later row starts from the December the row before left in anchor, hence the year
        // order. When firstaccyr has no row, accperds stays empty.
        Date anchor = monthend.date("dec");
        for (monthend.skip(1); !monthend.eof(); monthend.skip(1))
            fillaccperds(accperds, monthend, anchor);
    }
    session.tables.close("monthend");
    session.tables.select("accperds");
}

std::string chkifmedt(Session& session, Date gdate, std::string_view fromorto) {
    tablestore::Table& accperds = session.tables.table("accperds");
    accperds.setOrder(isFrom(fromorto) ? "startdate" : "enddate");
    if (!accperds.seek(tablestore::FieldValue(gdate)))
        return {};
    return periodLabel(accperds);
}

bool valperd(Session& session, const Decimal& asgiven, PeriodContext& ctx) {
    // Right-aligned in six places, 113 becomes "   113": month " 1", year "13". Anything in the
    // first two places is refused.
    const std::string s = asgiven.toFixed(6, 0);
    if (s[0] != ' ' || s[1] != ' ')
        return false;
    const int month = twoDigits(s, 2);
    if (month > 12 || month < 0)
        return false;
    const int yy = twoDigits(s, 4);
    // The century around today's year: Y - 49 .. Y + 50 (or Y - 50 .. Y + 49).
    const int y = session.clock().today().year();
    const int c = y % 100;
    // With today in 2024, 74 gives k = 50 and stays 2074, while 75 gives 49 and becomes 1975.
    const int k = c + 100 - yy;
    int year = y - c + yy;
    if (k > 150)
        year += 100;
    else if (k < 50)
        year -= 100;

    tablestore::Table& accperds = session.tables.table("accperds");
    accperds.setOrder("ccyyxmm");
    // The month keeps its leading blank to match the tag, as in "2013 1". Month 0 passes the range
    // check but finds no row here, and a failed search leaves ctx unchanged.
    const std::string key = tablestore::str(std::int64_t(year), 4) + s.substr(2, 2);
    if (!accperds.seek(std::string_view(key)))
        return false;
    if (isFrom(ctx.callfield)) {
        ctx.fromperd = periodLabel(accperds);
        ctx.fromdate = accperds.date("startdate");
    } else {
        ctx.toperd = periodLabel(accperds);
        ctx.todate = accperds.date("enddate");
    }
    return true;
}

} // namespace cofferly::runtime
