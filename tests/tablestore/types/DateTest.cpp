// Calendar dates: the empty date, DTOS texts, month arithmetic, weekdays.
#include "tablestore/Date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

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

// DTOS text is read by a reader of its own (eight bytes at once); it must
// take exactly the dates fromYmd takes, with the same day numbers, and give
// the empty date for everything else.
TEST(Date, DtosReadsExactlyTheValidDates) {
    char text[16];
    int valid = 0;
    for (int y = 0; y <= 9999; ++y)
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) {
                std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
                const Date read = Date::fromDtos(text);
                ASSERT_EQ(read, Date::fromYmd(y, m, d)) << text;
                valid += !read.isEmpty();
            }
    EXPECT_EQ(valid, 3652059); // every day from 1 January 1 to 31 December 9999
    EXPECT_EQ(Date::fromDtos("00010101").julian(), Date::kFirstJulian);
    EXPECT_EQ(Date::fromDtos("99991231").julian(), Date::kLastJulian);
    EXPECT_EQ(Date::fromDtos("20000229").julian() + 1, Date::fromDtos("20000301").julian());
    for (const char* bad : {"        ", "2026 615", " 2026061", "2026-6-1", "2026061:", "20260/15",
                            "2O260615", "2026\t615", "202606155"}) {
        const Date read = Date::fromDtos(bad);
        if (std::string_view(bad) == "202606155")
            EXPECT_EQ(read, Date::fromYmd(2026, 6, 15)) << "the first eight bytes count";
        else
            EXPECT_TRUE(read.isEmpty()) << bad;
    }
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
