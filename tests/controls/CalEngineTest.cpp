// The month table: where day 1 stands, how many week rows a month fills,
// month lengths in leap and common years.
#include "controls/CalEngine.h"

#include <gtest/gtest.h>

namespace cofferly::controls {
namespace {

struct MonthCase {
    int year, month;
    int firstColumn; // 0 = Sunday
    int length;
    int filledRows; // week rows holding at least one day
};

class MonthGrid : public ::testing::TestWithParam<MonthCase> {};

TEST_P(MonthGrid, DayOneInItsWeekdayColumnAndRowsAfterTheLastWeekEmpty) {
    const MonthCase c = GetParam();
    calengine e;
    e.setCurrentdate(Date::fromYmd(c.year, c.month, 10));
    // Day 1 in its weekday's column of the first week row.
    EXPECT_EQ(e.cell(1, c.firstColumn).daynum, "1");
    for (int col = 0; col < c.firstColumn; ++col)
        EXPECT_EQ(e.cell(1, col).daynum, "") << "column " << col;
    // Days run on without gaps to the month's length.
    int expected = 1, rowsWithDays = 0;
    for (int r = 1; r < kMonthRows; ++r) {
        bool any = false;
        for (int col = 0; col < kWeekdays; ++col) {
            const int day = e.dayAt(r, col);
            if (r == 1 && col < c.firstColumn)
                continue;
            if (expected <= c.length) {
                EXPECT_EQ(day, expected) << "row " << r << " column " << col;
                ++expected;
                any = true;
            } else {
                EXPECT_EQ(e.cell(r, col).daynum, "") << "row " << r << " column " << col;
            }
        }
        rowsWithDays += any ? 1 : 0;
    }
    EXPECT_EQ(rowsWithDays, c.filledRows);
    EXPECT_EQ(e.monthlastday().day(), c.length);
}

INSTANTIATE_TEST_SUITE_P(Months, MonthGrid,
                         ::testing::Values(
                             // February of a common year starting on a Sunday: exactly four rows.
                             MonthCase{2015, 2, 0, 28, 4}, MonthCase{2026, 2, 0, 28, 4},
                             // Leap February starting on a Saturday: 29 days over five rows.
                             MonthCase{2020, 2, 6, 29, 5},
                             // Leap February of a century year divisible by 400.
                             MonthCase{2000, 2, 2, 29, 5},
                             // 1900 is no leap year.
                             MonthCase{1900, 2, 4, 28, 5},
                             // 31 days starting on a Saturday need six rows.
                             MonthCase{2026, 8, 6, 31, 6},
                             // A month starting on a Sunday: day 1 in the first column.
                             MonthCase{2026, 3, 0, 31, 5}, MonthCase{2026, 4, 3, 30, 5},
                             MonthCase{2026, 12, 2, 31, 5}));

TEST(CalEngine, WeekdayRowAndColours) {
    calengine e;
    e.setCurrentdate(Date::fromYmd(2026, 3, 15));
    const char* initials[] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int col = 0; col < kWeekdays; ++col) {
        EXPECT_EQ(e.cell(0, col).daynum, initials[col]);
        EXPECT_EQ(e.cell(0, col).daycolor, 16744576);
        EXPECT_EQ(e.cell(0, col).backcolor, 16777215);
        EXPECT_EQ(e.cell(3, col).daycolor, 0);
        EXPECT_EQ(e.cell(3, col).overcolor, 16744576);
        EXPECT_EQ(e.dayAt(0, col), 0); // the weekday row holds no days
    }
    EXPECT_EQ(e.highlightcolor, 4227327);
}

TEST(CalEngine, MovingRebuildsTheTableAndFirstLastDay) {
    calengine e;
    e.setCurrentdate(Date::fromYmd(2026, 1, 31));
    EXPECT_EQ(e.dateAt(5, 6), Date::fromYmd(2026, 1, 31));
    e.setCurrentdate(Date::fromYmd(2026, 2, 1));
    EXPECT_EQ(e.dayAt(5, 6), 0); // February's table has no 31st
    EXPECT_EQ(e.dateAt(1, 0), Date::fromYmd(2026, 2, 1));
    EXPECT_EQ(calengine::monthfirstday(Date::fromYmd(2024, 2, 29)), Date::fromYmd(2024, 2, 1));
    EXPECT_EQ(calengine::monthlastday(Date::fromYmd(2024, 2, 3)), Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(calengine::monthlastday(Date::fromYmd(2023, 12, 3)), Date::fromYmd(2023, 12, 31));
    EXPECT_TRUE(calengine::monthfirstday(Date()).isEmpty());
}

} // namespace
} // namespace cofferly::controls
