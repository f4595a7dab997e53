/*
 * Checks how dates are turned into text and back under the named date formats. One table of
 * expected texts drives both the display test and the round trip, in which text from dtoc goes
 * through parse and must give the same date. Three settings decide the result: the format, the
 * century switch and the rollover year for two-digit years. Most tests start from a new
 * DateSettings, so British format, two-digit years and a rollover of 50 apply until changed.
 */
#include "foundation/DateSettings.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

// The last two texts are what an empty date shows: blanks in place of the digits, with the
// separators kept, so it is as wide as a filled date.
struct FormatCase {
    const char* name;
    const char* twoDigit;  // 22 December 2026, century off
    const char* fourDigit; // century on
    const char* emptyTwo;
    const char* emptyFour;
};

// The empty texts follow the order of the parts: with the century on, ANSI has its four blanks in
// front and BRITISH has them at the end.
const FormatCase kFormats[] = {
    {"BRITISH", "22/12/26", "22/12/2026", "  /  /  ", "  /  /    "},
    {"FRENCH", "22/12/26", "22/12/2026", "  /  /  ", "  /  /    "},
    {"DMY", "22/12/26", "22/12/2026", "  /  /  ", "  /  /    "},
    {"AMERICAN", "12/22/26", "12/22/2026", "  /  /  ", "  /  /    "},
    {"MDY", "12/22/26", "12/22/2026", "  /  /  ", "  /  /    "},
    {"USA", "12-22-26", "12-22-2026", "  -  -  ", "  -  -    "},
    {"ANSI", "26.12.22", "2026.12.22", "  .  .  ", "    .  .  "},
    {"GERMAN", "22.12.26", "22.12.2026", "  .  .  ", "  .  .    "},
    {"ITALIAN", "22-12-26", "22-12-2026", "  -  -  ", "  -  -    "},
    {"JAPAN", "26/12/22", "2026/12/22", "  /  /  ", "    /  /  "},
    {"TAIWAN", "26/12/22", "2026/12/22", "  /  /  ", "    /  /  "},
    {"YMD", "26/12/22", "2026/12/22", "  /  /  ", "    /  /  "},
    // The platform's short date ignores the century switch.
    {"SHORT", "22/12/2026", "22/12/2026", "  /  /    ", "  /  /    "},
    {"LONG", "Tuesday, 22 December 2026", "Tuesday, 22 December 2026", "", ""},
};

TEST(DateSettings, StartsBritishWithTwoDigitYears) {
    DateSettings s;
    EXPECT_EQ(s.format(), DateFormat::British);
    EXPECT_FALSE(s.century());
    EXPECT_EQ(s.dtoc(Date::fromYmd(2026, 12, 22)), "22/12/26");
}

TEST(DateSettings, EveryFormatShowsDatesAndEmptyDates) {
    const Date d = Date::fromYmd(2026, 12, 22);
    for (const FormatCase& c : kFormats) {
        DateSettings s;
        ASSERT_TRUE(s.apply(c.name)) << c.name;
        // BRITISH, FRENCH and DMY show dates alike but remain separate formats, because the name
        // applied must come back unchanged.
        EXPECT_EQ(DateSettings::nameOf(s.format()), c.name);
        EXPECT_EQ(s.dtoc(d), c.twoDigit) << c.name;
        EXPECT_EQ(s.dtoc(Date()), c.emptyTwo) << c.name;
        s.setCentury(true);
        EXPECT_EQ(s.dtoc(d), c.fourDigit) << c.name;
        EXPECT_EQ(s.dtoc(Date()), c.emptyFour) << c.name;
        // The century can be overridden for one call.
        EXPECT_EQ(s.format(d, false), c.twoDigit) << c.name;
    }
}

TEST(DateSettings, PadsDayMonthAndYearWithZeros) {
    DateSettings s;
    s.apply("ANSI");
    EXPECT_EQ(s.dtoc(Date::fromYmd(2005, 3, 7)), "05.03.07");
    s.setCentury(true);
    // A year below 1000 is filled up to four digits, which keeps the text at a fixed width.
    EXPECT_EQ(s.dtoc(Date::fromYmd(987, 3, 7)), "0987.03.07");
}

TEST(DateSettings, NamesIgnoreCaseAndBlanksAndUnknownNamesChangeNothing) {
    DateSettings s;
    // Moves away from the British default first, so that a rejected name falling back to the
    // default would be noticed below.
    EXPECT_TRUE(s.apply("  american "));
    EXPECT_EQ(s.format(), DateFormat::American);
    // Names must match in full: BRIT is no short form of BRITISH, and a picture of the date is no
    // name.
    for (const char* bad : {"", "   ", "BRIT", "EUROPEAN", "DD/MM/YY"}) {
        EXPECT_FALSE(s.apply(bad)) << bad;
        EXPECT_EQ(s.format(), DateFormat::American) << bad;
    }
    EXPECT_FALSE(DateSettings::formatFromName("nonsense").has_value());
    // The datefmt variable before any load is logical false.
    EXPECT_FALSE(s.applySetting(Value(false)));
    // The trailing blank is what a name read from a fixed-width character field carries.
    EXPECT_TRUE(s.applySetting(Value("GERMAN ")));
    EXPECT_EQ(s.format(), DateFormat::German);
}

TEST(DateSettings, EveryFormatReadsBackWhatItShows) {
    // With two-digit years only 1950 to 2049 can be read back, and both end years are here: 49
    // gives 2049 and 50 gives 1950. A date outside that range would fail the pass without century.
    const Date dates[] = {Date::fromYmd(2026, 12, 22), Date::fromYmd(2000, 2, 29),
                          Date::fromYmd(1999, 1, 1), Date::fromYmd(2049, 7, 4),
                          Date::fromYmd(1950, 10, 31)};
    for (const FormatCase& c : kFormats) {
        if (std::string_view(c.name) == "LONG")
            continue; // a text for reading, not for typing
        for (bool century : {false, true}) {
            DateSettings s;
            s.apply(c.name);
            s.setCentury(century);
            for (const Date& d : dates) {
                const std::string shown = s.dtoc(d);
                EXPECT_EQ(s.parse(shown), d) << c.name << " " << shown;
            }
            // Blank text is a valid entry meaning the empty date, so parse returns a value here
            // and not nullopt.
            const std::optional<Date> empty = s.parse(s.dtoc(Date()));
            ASSERT_TRUE(empty.has_value()) << c.name;
            EXPECT_TRUE(empty->isEmpty()) << c.name;
        }
    }
}

// There are three outcomes to tell apart: a date, the empty date for blank text, and no value for
// text that is no date.
TEST(DateSettings, ParsesTypedDatesAndRejectsWhatIsNoDate) {
    struct Case {
        const char* format;
        const char* text;
        int y, m, d; // 0 = empty date; -1 = no date
    };
    // Parts are read strictly in the order of the format and are never swapped to make a date fit,
    // so 22/12/2026 fails as AMERICAN. Day and month may have one digit, and a part with too many
    // digits fails.
    const Case cases[] = {
        {"BRITISH", "22/12/2026", 2026, 12, 22},
        {"BRITISH", "1/2/26", 2026, 2, 1},
        {"BRITISH", "01/02/49", 2049, 2, 1},     // below the rollover: 20yy
        {"BRITISH", "01/02/50", 1950, 2, 1},     // from the rollover on: 19yy
        {"BRITISH", "22.12.2026", 2026, 12, 22}, // any of the separators
        {"BRITISH", " 22-12-26 ", 2026, 12, 22},
        {"BRITISH", "29/02/2024", 2024, 2, 29},
        {"BRITISH", "", 0, 0, 0},
        {"BRITISH", "  /  /    ", 0, 0, 0},
        {"BRITISH", "29/02/2023", -1, 0, 0},
        {"BRITISH", "31/04/2026", -1, 0, 0},
        {"BRITISH", "12/22/2026", -1, 0, 0}, // month 22
        {"BRITISH", "00/12/2026", -1, 0, 0},
        {"BRITISH", "22/12", -1, 0, 0},
        {"BRITISH", "22/12/2026/1", -1, 0, 0},
        {"BRITISH", "22/12/20266", -1, 0, 0},
        {"BRITISH", "222/12/2026", -1, 0, 0},
        {"BRITISH", "2x/12/2026", -1, 0, 0},
        {"BRITISH", "22/12/0000", -1, 0, 0},
        {"AMERICAN", "12/22/2026", 2026, 12, 22},
        {"AMERICAN", "22/12/2026", -1, 0, 0},
        {"ANSI", "2026.12.22", 2026, 12, 22},
        {"YMD", "26/1/5", 2026, 1, 5},
        {"GERMAN", "5.1.2026", 2026, 1, 5},
    };
    for (const Case& c : cases) {
        DateSettings s;
        s.apply(c.format);
        const std::optional<Date> got = s.parse(c.text);
        // Here ctod returns the same empty date as for blank text. Code that must tell a typing
        // error from an empty entry needs parse.
        if (c.y < 0) {
            EXPECT_FALSE(got.has_value()) << c.format << " '" << c.text << "'";
            EXPECT_TRUE(s.ctod(c.text).isEmpty()) << c.text; // CTOD gives the empty date
            continue;
        }
        // Has to be an ASSERT, because the value is dereferenced next.
        ASSERT_TRUE(got.has_value()) << c.format << " '" << c.text << "'";
        if (c.y == 0)
            EXPECT_TRUE(got->isEmpty()) << c.text;
        else
            EXPECT_EQ(*got, Date::fromYmd(c.y, c.m, c.d)) << c.format << " '" << c.text << "'";
    }
}

TEST(DateSettings, RolloverDecidesTheCenturyOfTwoDigitYears) {
    DateSettings s;
    // Two-digit years below the rollover belong to 20yy, the others to 19yy, so 29 becomes 2029
    // and 30 becomes 1930.
    s.setRollover(30);
    EXPECT_EQ(s.ctod("1/1/29"), Date::fromYmd(2029, 1, 1));
    EXPECT_EQ(s.ctod("1/1/30"), Date::fromYmd(1930, 1, 1));
}

TEST(DateSettings, MonthAndWeekdayNamesAndLongTexts) {
    const Date d = Date::fromYmd(2026, 12, 22); // a Tuesday
    EXPECT_EQ(DateSettings::cmonth(d), "December");
    EXPECT_EQ(DateSettings::cdow(d), "Tuesday");
    // Sunday and Saturday are the two ends of the week, where a weekday number that is off by one
    // would show.
    EXPECT_EQ(DateSettings::cdow(Date::fromYmd(2026, 12, 20)), "Sunday");
    EXPECT_EQ(DateSettings::cdow(Date::fromYmd(2026, 12, 26)), "Saturday");
    EXPECT_EQ(DateSettings::cmonth(Date()), "");
    EXPECT_EQ(DateSettings::cdow(Date()), "");
    // A month number outside the year gives an empty text and no failure.
    EXPECT_EQ(DateSettings::monthName(13), "");

    DateSettings s;
    // mdy fills the day up to two digits and dmy does not. Both take the length of the year from
    // the century switch.
    EXPECT_EQ(s.mdy(Date::fromYmd(2026, 3, 5)), "March 05, 26");
    EXPECT_EQ(s.dmy(Date::fromYmd(2026, 3, 5)), "5 March 26");
    s.setCentury(true);
    EXPECT_EQ(s.mdy(Date::fromYmd(2026, 3, 5)), "March 05, 2026");
    EXPECT_EQ(s.dmy(Date::fromYmd(2026, 3, 5)), "5 March 2026");
    EXPECT_EQ(s.mdy(Date()), "");
}

} // namespace
} // namespace cofferly
