/*
 * Turns dates into text and typed text back into dates, following one current format, a century
 * switch and a rollover year. A format name is looked up in one table and becomes the current
 * format; field order and separator are derived from it on each call, so nothing else has to be
 * kept in step. Writing and reading share that field order, so text written in a numeric format
 * reads back with day and month in their right places.
 */
#include "foundation/DateSettings.h"
#include "tablestore/text/Text.h"

#include <array>
#include <cstdio>

namespace cofferly {
namespace {

struct FormatName {
    std::string_view name;
    DateFormat format;
};

// Each format stands here once, so formatFromName() and nameOf() undo each other. A format left
// out of the list could not be applied by name, and nameOf() would answer an empty view for it.
constexpr std::array<FormatName, 14> kNames{{
    {"AMERICAN", DateFormat::American},
    {"ANSI", DateFormat::Ansi},
    {"BRITISH", DateFormat::British},
    {"FRENCH", DateFormat::French},
    {"GERMAN", DateFormat::German},
    {"ITALIAN", DateFormat::Italian},
    {"JAPAN", DateFormat::Japan},
    {"TAIWAN", DateFormat::Taiwan},
    {"USA", DateFormat::Usa},
    {"MDY", DateFormat::Mdy},
    {"DMY", DateFormat::Dmy},
    {"YMD", DateFormat::Ymd},
    {"SHORT", DateFormat::Short},
    {"LONG", DateFormat::Long},
}};

constexpr std::array<std::string_view, 12> kMonths{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};

std::string twoDigits(int n) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

// The year 2005 gives "2005" with the century on and "05" without; the zero padding keeps the
// width fixed.
std::string yearText(int y, bool century) {
    char buf[8];
    if (century)
        std::snprintf(buf, sizeof buf, "%04d", y);
    else
        std::snprintf(buf, sizeof buf, "%02d", y % 100);
    return buf;
}

bool isDateSeparator(char c) {
    return c == '/' || c == '.' || c == '-' || c == ' ';
}

} // namespace

std::optional<DateFormat> DateSettings::formatFromName(std::string_view name) {
    name = text::trimView(name, text::kWhiteSpace);
    for (const FormatName& n : kNames)
        if (text::equalsNoCase(n.name, name))
            return n.format;
    return std::nullopt;
}

std::string_view DateSettings::nameOf(DateFormat f) {
    for (const FormatName& n : kNames)
        if (n.format == f)
            return n.name;
    return {};
}

bool DateSettings::apply(std::string_view name) {
    std::optional<DateFormat> f = formatFromName(name);
    if (!f)
        return false;
    m_format = *f;
    return true;
}

// The kind is tested first, so text() is reached only for a value that holds text.
bool DateSettings::applySetting(const Value& datefmt) {
    return datefmt.isText() && apply(datefmt.text());
}

DateOrder DateSettings::orderOf(DateFormat f) {
    switch (f) {
    case DateFormat::American:
    case DateFormat::Usa:
    case DateFormat::Mdy:
        return DateOrder::MonthDayYear;
    case DateFormat::Ansi:
    case DateFormat::Japan:
    case DateFormat::Taiwan:
    case DateFormat::Ymd:
        return DateOrder::YearMonthDay;
    // Takes British, French, German, Italian, Dmy, Short and Long. A format added to the enum also
    // lands here until it gets a case of its own.
    default:
        return DateOrder::DayMonthYear;
    }
}

char DateSettings::separatorOf(DateFormat f) {
    switch (f) {
    case DateFormat::Ansi:
    case DateFormat::German:
        return '.';
    case DateFormat::Italian:
    case DateFormat::Usa:
        return '-';
    case DateFormat::Long:
        return ' ';
    default:
        return '/';
    }
}

std::string DateSettings::format(const Date& d, bool century) const {
    if (m_format == DateFormat::Long) {
        if (d.isEmpty())
            return {};
        return cdow(d) + ", " + std::to_string(d.day()) + " " + cmonth(d) + " " +
               yearText(d.year(), true);
    }
    // Must come before the year width is worked out, so that an empty date gets four blanks for
    // its year too.
    if (m_format == DateFormat::Short)
        century = true;
    const char sep = separator();
    const int yearWidth = century ? 4 : 2;
    std::string dd, mm, yy;
    // Blanks take the place of the digits, so an empty date is as long as a real one: 8 characters
    // with a two-digit year, 10 with four.
    if (d.isEmpty()) {
        dd = mm = "  ";
        yy = std::string(static_cast<std::size_t>(yearWidth), ' ');
    } else {
        dd = twoDigits(d.day());
        mm = twoDigits(d.month());
        yy = yearText(d.year(), century);
    }
    switch (order()) {
    case DateOrder::MonthDayYear:
        return mm + sep + dd + sep + yy;
    case DateOrder::YearMonthDay:
        return yy + sep + mm + sep + dd;
    case DateOrder::DayMonthYear:
        break;
    }
    return dd + sep + mm + sep + yy;
}

// Collects the digit groups in typed order first and gives them their meaning afterwards.
// "22/12/26" leaves value as 22, 12, 26 and digits as 2, 2, 2; the British order then reads 22
// December 2026. Letters are refused, so the text that LONG produces does not read back.
std::optional<Date> DateSettings::parse(std::string_view text) const {
    // Digit groups and their lengths; anything but digits and separators
    // makes the text no date.
    int value[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int groups = 0;
    bool inGroup = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inGroup) {
                if (groups == 3)
                    return std::nullopt;
                inGroup = true;
                ++groups;
            }
            int& v = value[groups - 1];
            int& n = digits[groups - 1];
            // Four digits at most also keeps a group within 9999, so the sum below cannot
            // overflow.
            if (++n > 4)
                return std::nullopt;
            v = v * 10 + (c - '0');
        } else if (isDateSeparator(c) || c == '\t') {
            // A separator only ends the current group, so runs and mixtures such as "22 - 12/26"
            // still make three groups.
            inGroup = false;
        } else {
            return std::nullopt;
        }
    }
    if (groups == 0)
        return Date();
    if (groups != 3)
        return std::nullopt;

    // Positions of day, month and year among the typed groups; the starting values are already the
    // day-first order.
    int di = 0, mi = 1, yi = 2;
    switch (order()) {
    case DateOrder::MonthDayYear:
        mi = 0, di = 1, yi = 2;
        break;
    case DateOrder::YearMonthDay:
        yi = 0, mi = 1, di = 2;
        break;
    case DateOrder::DayMonthYear:
        break;
    }
    if (digits[di] > 2 || digits[mi] > 2)
        return std::nullopt;
    int year = value[yi];
    // The number of digits typed decides, not the value: "26" goes through the rollover but "0026"
    // stays the year 26. With the rollover at 50, "49" becomes 2049 and "50" becomes 1950.
    if (digits[yi] <= 2)
        year += year < m_rollover ? 2000 : 1900;
    // Catches days that the digit counts let through, such as 31 February, before a date is built
    // from them.
    if (!Date::isValidYmd(year, value[mi], value[di]))
        return std::nullopt;
    return Date::fromYmd(year, value[mi], value[di]);
}

std::string DateSettings::mdy(const Date& d) const {
    if (d.isEmpty())
        return {};
    return cmonth(d) + " " + twoDigits(d.day()) + ", " + yearText(d.year(), m_century);
}

std::string DateSettings::dmy(const Date& d) const {
    if (d.isEmpty())
        return {};
    return std::to_string(d.day()) + " " + cmonth(d) + " " + yearText(d.year(), m_century);
}

std::string_view DateSettings::monthName(int month) {
    // The range check guards the array index, since months count from 1 and the array from 0.
    if (month < 1 || month > 12)
        return {};
    return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string_view DateSettings::weekdayName(int dayOfWeek) {
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return kWeekdays[static_cast<std::size_t>(dayOfWeek - 1)];
}

std::string DateSettings::cmonth(const Date& d) {
    return std::string(monthName(d.month()));
}

std::string DateSettings::cdow(const Date& d) {
    return std::string(weekdayName(d.dayOfWeek()));
}

} // namespace cofferly
