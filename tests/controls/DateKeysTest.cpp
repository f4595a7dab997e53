// The date box's shortcut keys on month ends, year ends and leap days.
#include "controls/DateKeys.h"

#include <gtest/gtest.h>

namespace cofferly::controls {
namespace {

// Checks the date a shortcut key gives from the date in the box and a fixed today. The KeyCase
// rows run through one parameterised test, which calls shortcutDate and compares the result with
// the expected date; a plain test covers keys that must give no date. Nothing depends on the real
// clock, because today is passed in as kToday.
Date d(int y, int m, int day) {
    return Date::fromYmd(y, m, day);
}

struct KeyCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    char key;
    // Date() stands for an empty box; the rule then starts from kToday, so '-' gives 12 May 2026.
    Date box;
    Date expected;
};

const Date kToday = d(2026, 5, 13);

class ShortcutKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ShortcutKeys, GiveTheDateOfTheRule) {
    const KeyCase c = GetParam();
    const auto got = shortcutDate(c.key, c.box, kToday);
    // Stops the case here when no date came back, since the next line dereferences the result.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->iso(), c.expected.iso());
}

// M goes to the first of the month, or from a first to the one before: 17 May gives 1 May, 1 May
// gives 1 April. H does the same forwards with last days, so 31 May gives 30 June, not a 31st. Y
// and R follow this pattern for the year.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutKeys,
    ::testing::Values(KeyCase{"TodayUpper", 'T', d(2020, 1, 1), kToday},
                      KeyCase{"TodayLower", 't', Date(), kToday},
                      KeyCase{"MinusEmptyIsYesterday", '-', Date(), d(2026, 5, 12)},
                      KeyCase{"PlusEmptyIsTomorrow", '+', Date(), d(2026, 5, 14)},
                      KeyCase{"MinusOverYearEnd", '-', d(2026, 1, 1), d(2025, 12, 31)},
                      KeyCase{"PlusIntoLeapDay", '+', d(2024, 2, 28), d(2024, 2, 29)},
                      KeyCase{"PlusOverCommonFebruary", '+', d(2023, 2, 28), d(2023, 3, 1)},
                      KeyCase{"MOnFirstGoesToPreviousMonth", 'M', d(2026, 5, 1), d(2026, 4, 1)},
                      KeyCase{"MAgainGoesBackOnce_more", 'm', d(2026, 4, 1), d(2026, 3, 1)},
                      KeyCase{"MMidMonth", 'M', d(2026, 5, 17), d(2026, 5, 1)},
                      KeyCase{"MOnFirstJanuary", 'M', d(2026, 1, 1), d(2025, 12, 1)},
                      KeyCase{"MEmptyIsCurrentMonth", 'M', Date(), d(2026, 5, 1)},
                      KeyCase{"HOnLastGoesToNextMonth", 'H', d(2026, 5, 31), d(2026, 6, 30)},
                      KeyCase{"HMidMonth", 'h', d(2026, 5, 2), d(2026, 5, 31)},
                      KeyCase{"HLeapFebruary", 'H', d(2024, 2, 10), d(2024, 2, 29)},
                      KeyCase{"HFromJanuaryEndIntoLeapFebruary", 'H', d(2024, 1, 31),
                              d(2024, 2, 29)},
                      KeyCase{"HFromLeapDayToMarch", 'H', d(2024, 2, 29), d(2024, 3, 31)},
                      KeyCase{"HFrom28FebCommonYear", 'H', d(2023, 2, 28), d(2023, 3, 31)},
                      KeyCase{"HOn28FebLeapYearIsNotTheEnd", 'H', d(2024, 2, 28), d(2024, 2, 29)},
                      KeyCase{"HOverYearEnd", 'H', d(2025, 12, 31), d(2026, 1, 31)},
                      KeyCase{"HEmptyIsCurrentMonth", 'H', Date(), d(2026, 5, 31)},
                      KeyCase{"YOnFirstJanuaryGoesBack", 'Y', d(2026, 1, 1), d(2025, 1, 1)},
                      KeyCase{"YMidYear", 'y', d(2026, 7, 4), d(2026, 1, 1)},
                      KeyCase{"YEmpty", 'Y', Date(), d(2026, 1, 1)},
                      KeyCase{"ROn31DecemberGoesOn", 'R', d(2026, 12, 31), d(2027, 12, 31)},
                      KeyCase{"RMidYear", 'r', d(2026, 7, 4), d(2026, 12, 31)},
                      KeyCase{"REmpty", 'R', Date(), d(2026, 12, 31)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ShortcutKeys, OtherKeysAreNoShortcut) {
    // Digits and the slash are part of typing a date, so they must not come back as shortcuts.
    for (char k : {'1', 'x', ' ', '/', 'D', 'w'})
        EXPECT_FALSE(shortcutDate(k, d(2026, 5, 1), kToday).has_value()) << k;
}

} // namespace
} // namespace cofferly::controls
