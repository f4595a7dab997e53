// The month table built from the message table's month names.

#include "FinanceTables.h"

#include "finance/Months.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::num;
using testing::Row;
using testing::TestSession;
using testing::text;

const char* const kEnglish[12] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// Month messages of the start-up folder; `skip` leaves one month (1-12) out.
void writeMonthMessages(TestSession& t, int skip = 0) {
    // This message belongs to no month. The tests that expect exactly 12 rows would fail if it
    // were taken for one.
    std::vector<Row> rows = {{{"callcode", text("BS421S0133")}, {"mesage", text("Not a month")}}};
    for (int m = 1; m <= 12; ++m) {
        if (m == skip)
            continue;
        // The names are stored with blanks around them, which must not show in the month table.
        // September's other-language name has 26 characters, so it is the one that shows the cut
        // to 14.
        rows.push_back(
            {{"callcode", text(kMonthNameCodes[m - 1])},
             {"mesage", text(std::string("  ") + kEnglish[m - 1] + " ")},
             {"omesage", text(m == 9 ? "Septembre-avec-un-nom-long" : "Mois " + std::to_string(m))},
             {"altlangno", num(1)}});
    }
    testing::writeTable(t.session, t.startupFolder(), "messages", rows);
}

// The defaulted comparison checks number, name and date together, so whole rows and vectors of
// rows can be compared at once.
struct MonthRow {
    int monthno;
    std::string name;
    Date medate;
    bool operator==(const MonthRow&) const = default;
};

// Sets the order by month number first, so that index 0 is the lowest month present, whatever
// order the rows were added in. The table is left in that order and at its end.
std::vector<MonthRow> monthRows(Session& s) {
    auto& months = s.tables.table("wfMonths");
    months.setOrder("monthno");
    return testing::column(months, [](auto& m) {
        return MonthRow{static_cast<int>(m.number("monthno").toInt()), m.trimmed("monthname"),
                        m.date("medate")};
    });
}

TEST(MakeMonths, NamesEveryMonthWithItsLastDayInTheCurrentYear) {
    TestSession t;
    t.clock.set(Date::fromYmd(2024, 7, 3)); // a leap year
    writeMonthMessages(t);

    makeMONTHS(t.session);

    const auto rows = monthRows(t.session);
    // The loop below indexes the rows, so a wrong count has to stop the test here.
    ASSERT_EQ(rows.size(), 12u);
    // February is expected on the 28th although the clock stands in 2024: the month ends do not
    // follow the leap year.
    const int ends[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(rows[m - 1], (MonthRow{m, kEnglish[m - 1], Date::fromYmd(2024, m, ends[m - 1])}));
    // The message table was opened for the task only.
    EXPECT_FALSE(t.session.tables.isOpen("messages"));
    // The name order tag exists and sorts by name.
    auto& months = t.session.tables.table("wfMonths");
    // In name order April comes first; in number order it would be January, so the check shows
    // that the order really changed.
    months.setOrder("monthname");
    months.goTop();
    EXPECT_EQ(months.trimmed("monthname"), "April");
}

// With pa_altlang true the names come from omesage instead of mesage. "Mois 1" fits as it is, and
// "Septembre-avec-un-nom-long" becomes "Septembre-avec".
TEST(MakeMonths, TakesTheOtherLanguageCutTo14Characters) {
    TestSession t;
    t.session.vars.set("pa_altlang", Value(true));
    writeMonthMessages(t);

    makeMONTHS(t.session);

    const auto rows = monthRows(t.session);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].name, "Mois 1");
    EXPECT_EQ(rows[8].name, "Septembre-avec");
}

// A missing month leaves a gap and the others keep their numbers: without March, index 1 holds
// month 2 and index 2 holds month 4.
TEST(MakeMonths, MissingMessagesLeaveMonthsOut) {
    TestSession t;
    t.clock.set(Date::fromYmd(2025, 2, 1));

    writeMonthMessages(t, 3);
    makeMONTHS(t.session);
    auto rows = monthRows(t.session);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[1].monthno, 2);
    EXPECT_EQ(rows[2].monthno, 4);
}

// Only January has this effect. Its absence gives a single row with an empty name, dated 31
// January of the clock's year, even though the other eleven messages are there.
TEST(MakeMonths, WithoutJanuaryTheTableHasOneBlankRow) {
    TestSession t;
    t.clock.set(Date::fromYmd(2025, 2, 1));
    writeMonthMessages(t, 1);

    makeMONTHS(t.session);

    EXPECT_EQ(monthRows(t.session), (std::vector<MonthRow>{{1, "", Date::fromYmd(2025, 1, 31)}}));
}

// If the second call added to the existing table instead of replacing it, there would be 24 rows.
TEST(MakeMonths, ReplacesAnEarlierMonthTable) {
    TestSession t;
    writeMonthMessages(t);
    makeMONTHS(t.session);
    makeMONTHS(t.session);
    EXPECT_EQ(monthRows(t.session).size(), 12u);
}

} // namespace
} // namespace cofferly::finance
