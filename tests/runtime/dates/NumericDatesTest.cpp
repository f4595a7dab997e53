// Numeric dates (DDMMYY), the two-digit-year window and monthly payment dates.

#include "runtime/dates/NumericDates.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::runtime {
namespace {

Decimal n(std::int64_t v) {
    return Decimal::fromInt(v);
}

TEST(NumericDates, NumtodtWithTheWindow) {
    struct Case {
        std::int64_t given;
        int currccyy, advyears;
        Date expected;
    };
    const Case cases[] = {
        {311213, 2013, 10, Date::fromYmd(2013, 12, 31)},
        {310424, 2013, 10, Date()},                   // 31 April 1924
        {10124, 2013, 10, Date::fromYmd(1924, 1, 1)}, // 2024 is beyond the look-ahead
        {10123, 2013, 10, Date::fromYmd(2023, 1, 1)}, // the last year ahead
        {10108, 1999, 10, Date::fromYmd(2008, 1, 1)},
        {10109, 1999, 10, Date::fromYmd(1909, 1, 1)},
        {290200, 2013, 10, Date::fromYmd(2000, 2, 29)},
        {290201, 2013, 10, Date()}, // 2001 is no leap year
        {10125, 2025, 0, Date::fromYmd(2025, 1, 1)},
        {1213, 2013, 10, Date()},    // day "  " is no day
        {1000000, 2013, 10, Date()}, // seven digits
        {-10125, 2013, 10, Date()},
        {0, 2013, 10, Date()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numtodt(n(c.given), c.currccyy, c.advyears), c.expected) << c.given;
    // The number is rounded first.
    EXPECT_EQ(numtodt(Decimal(3112126, 1), 2013, 10), Date::fromYmd(2013, 12, 31));
}

TEST(NumericDates, WindowAtTheCenturyTurnStopsOneYearShort) {
    // c + advyears = 105: the window runs 1995+10-100 .. 1995+10-1.
    EXPECT_EQ(windowYear(5, 1995, 10), 1905);
    EXPECT_EQ(windowYear(4, 1995, 10), 2004);
    EXPECT_EQ(windowYear(6, 1995, 10), 1906);
    EXPECT_EQ(windowYear(95, 1995, 10), 1995);
}

TEST(NumericDates, ValnumtodtNotifiesWithoutWaiting) {
    testing::TestSession t;
    EXPECT_TRUE(valnumtodt(t.session, n(311213), 2013, 10));
    t.dialogs.expectNotice("Invalid date. ");
    EXPECT_FALSE(valnumtodt(t.session, n(310424), 2013, 10));
    EXPECT_EQ(t.dialogs.last().kind, testing::ScriptedDialogs::Kind::NoticeNoWait);
}

TEST(NumericDates, Dttonum) {
    EXPECT_EQ(dttonum(Date::fromYmd(2007, 3, 5)), 50307);
    EXPECT_EQ(dttonum(Date::fromYmd(2025, 1, 1)), 10125);
    EXPECT_EQ(dttonum(Date::fromYmd(1999, 12, 31)), 311299);
    EXPECT_EQ(dttonum(Date()), 0);
    // Round trip inside the window.
    const Date d = Date::fromYmd(2019, 7, 14);
    EXPECT_EQ(numtodt(Decimal::fromInt(dttonum(d)), 2013, 10), d);
}

TEST(NumericDates, Wrkrge) {
    EXPECT_EQ(wrkrge(10, 2013), "1924 to 2023");
    EXPECT_EQ(wrkrge(10, 1999), "1909 to 2008");
    EXPECT_EQ(wrkrge(0, 2000), "1901 to 2000");
}

TEST(NumericDates, Edate) {
    MonthLengths leap = kMonthLengths;
    leap[1] = 29;
    const Date jan31 = Date::fromYmd(2024, 1, 31);
    EXPECT_EQ(edate(jan31, 2, leap), Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(edate(jan31, 2), Date::fromYmd(2024, 2, 28)); // as dim has it
    EXPECT_EQ(edate(jan31, 3), Date::fromYmd(2024, 3, 31));
    EXPECT_EQ(edate(jan31, 4), Date::fromYmd(2024, 4, 30));
    EXPECT_EQ(edate(jan31, 1), jan31);
    EXPECT_EQ(edate(jan31, 0), jan31);
    EXPECT_EQ(edate(Date::fromYmd(2024, 11, 15), 3), Date::fromYmd(2025, 1, 15));
    EXPECT_EQ(edate(Date::fromYmd(2024, 12, 31), 14), Date::fromYmd(2026, 1, 31));
    // A dim of 29 in a February of 28 days stops at the month's real end.
    EXPECT_EQ(edate(Date::fromYmd(2025, 1, 30), 2, leap), Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(edate(Date(), 3), Date());
    EXPECT_EQ(imbal(Decimal(1250, 2)), Decimal(1250, 2));
}

} // namespace
} // namespace cofferly::runtime
