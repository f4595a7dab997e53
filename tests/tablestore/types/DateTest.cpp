// Calendar dates: the empty date, DTOS texts, month arithmetic, weekdays.
#include "tablestore/Date.h"

#include <gtest/gtest.h>

using cofferly::Date;
using cofferly::DateTime;

namespace {

TEST(Date, EmptyDateSortsFirstAndPrintsBlank) {
    Date empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.dtos(), "        ");
    EXPECT_EQ(empty.iso(), "");
    EXPECT_LT(empty, Date::fromYmd(1, 1, 1));
    EXPECT_TRUE(empty.addDays(5).isEmpty());
    EXPECT_TRUE(Date::fromYmd(2026, 2, 29).isEmpty()); // not a leap year
    EXPECT_TRUE(Date::fromDtos("2026013 ").isEmpty());
}

TEST(Date, DtosRoundTripsAcrossCenturies) {
    for (const char* s :
         {"19000228", "19000301", "19491231", "19500101", "20000229", "20261222", "99991231"}) {
        const Date dt = Date::fromDtos(s);
        ASSERT_FALSE(dt.isEmpty()) << s;
        EXPECT_EQ(dt.dtos(), s);
    }
}

TEST(Date, AddMonthsClampsToTheMonthsLastDay) {
    struct Case {
        const char* from;
        int months;
        const char* to;
    } cases[] = {{"20260131", 1, "20260228"},   {"20240131", 1, "20240229"},
                 {"20260331", -1, "20260228"},  {"20261215", 2, "20270215"},
                 {"20260115", -13, "20241215"}, {"20260430", 12, "20270430"}};
    for (const auto& c : cases)
        EXPECT_EQ(Date::fromDtos(c.from).addMonths(c.months).dtos(), c.to) << c.from;
}

TEST(Date, WeekdaysCountFromSunday) {
    EXPECT_EQ(Date::fromYmd(2026, 12, 22).dayOfWeek(), 3); // a Tuesday
    EXPECT_EQ(Date::fromYmd(2026, 12, 20).dayOfWeek(), 1); // a Sunday
    EXPECT_EQ(Date::fromYmd(2026, 12, 26).dayOfWeek(), 7); // a Saturday
    EXPECT_EQ(Date::fromYmd(2024, 12, 31).dayOfYear(), 366);
    EXPECT_EQ(Date::fromYmd(2026, 1, 1).daysUntil(Date::fromYmd(2026, 12, 22)), 355);
}

TEST(DateTime, TimeTextHasEightCharacters) {
    const DateTime t(Date::fromYmd(2026, 12, 22), 9, 5, 7);
    EXPECT_EQ(t.timeText(), "09:05:07");
    EXPECT_EQ(t.iso(), "2026-12-22T09:05:07");
    EXPECT_TRUE(DateTime().isEmpty());
}

} // namespace
