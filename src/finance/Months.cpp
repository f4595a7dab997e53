/*
 * Rebuilds a cursor of month rows from a message table. A cursor left from an earlier call is
 * closed first, then each month's message is looked up by code and its text, in one of two
 * languages, goes into a new row.
 */
#include "Months.h"

#include "runtime/forms/TableUse.h"

#include "foundation/TableDictionary.h"
#include "platform/Clock.h"

#include <vector>

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

// Last day of each month as the month table gives it: February is the 28th.
constexpr int kMonthEnds[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The month must be 1 to 12, because it indexes the table of month ends: month 4 reads entry 3 and
// gives 30 April.
void addMonth(Table& months, int month, const std::string& name, int year) {
    months.appendFrom({{"monthno", FieldValue(Decimal::fromInt(month))},
                       {"monthname", FieldValue(runtime::leftChars(name, kMonthNameWidth))},
                       {"medate", FieldValue(Date::fromYmd(year, month, kMonthEnds[month - 1]))}});
}

} // namespace

void makeMONTHS(Session& session) {
    if (session.tables.isOpen("wfMonths"))
        session.tables.close("wfMonths");
    Table& months = session.tables.add(
        TableDictionary::standard().createCursor("wfMonths", {}, &session.tables.settings));

    const int year = session.clock().today().year();
    const bool other = session.vars.logicalOr("pa_altlang");

    auto messages = runtime::openPrivate(session, runtime::startupFolder(session), "messages");
    messages->setOrder("callcode");
    auto lookUp = [&](const char* code) {
        return messages->seek(FieldValue(runtime::padToField(*messages, "callcode", code)));
    };
    // Reads the record the last seek stopped on, so it may be called only after lookUp has
    // returned true.
    auto monthName = [&] { return messages->trimmed(other ? "omesage" : "mesage"); };

    if (!lookUp(kMonthNameCodes[0])) {
        addMonth(months, 1, std::string(), year);
        return;
    }
    addMonth(months, 1, monthName(), year);
    for (int m = 2; m <= 12; ++m) {
        if (lookUp(kMonthNameCodes[m - 1]))
            addMonth(months, m, monthName(), year);
    }
}

} // namespace cofferly::finance
