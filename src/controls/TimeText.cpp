/*
 * Turns whatever is typed as a twelve-hour time into a regular text, and converts between that
 * text and date-times. Typed text is split into digit groups and one letter, then each part is
 * kept or replaced by a default, so no input is rejected. Composing a date-time runs the same
 * correction first. A separate function maps shortcut keys to dates.
 */
#include "controls/TimeText.h"

#include "controls/CalEngine.h"
#include "tablestore/text/Text.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace cofferly::controls {

namespace {

std::string two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// The digit groups before the letter, and the first letter after them.
struct TimeParts {
    std::vector<int> numbers; // -1 for a group without digits
    char letter = 0;
};

// A colon or the first letter closes a digit group; a blank does not, so "1 2:30 pm" gives 12, 30
// and P. Digits and colons after the first letter are ignored.
TimeParts split(std::string_view typed) {
    TimeParts parts;
    int value = -1;
    bool inNumbers = true;
    for (char c : typed) {
        if (inNumbers && std::isdigit(static_cast<unsigned char>(c))) {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // The cap keeps a long run of digits from overflowing the int, and 999 still fails the
            // range checks made later.
            if (value > 999)
                value = 999;
        } else if (inNumbers && c == ':') {
            parts.numbers.push_back(value);
            value = -1;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            if (inNumbers)
                parts.numbers.push_back(value);
            inNumbers = false;
            if (!parts.letter)
                parts.letter = text::upperAscii(c);
        }
    }
    if (inNumbers)
        parts.numbers.push_back(value);
    return parts;
}

} // namespace

std::string correctTimeText(std::string_view typed, bool seconds) {
    const TimeParts p = split(typed);
    // A group that was not typed reads as -1 and so takes its default, as an empty group does: "9"
    // becomes 09:00 AM.
    auto at = [&](std::size_t i) { return i < p.numbers.size() ? p.numbers[i] : -1; };
    int h = at(0), m = at(1), s = at(2);
    // An hour out of range is replaced, not converted from 24-hour time: "13:75 p" gives 12:00 PM.
    if (h < 1 || h > 12)
        h = 12;
    if (m < 0 || m > 59)
        m = 0;
    if (s < 0 || s > 59)
        s = 0;
    std::string text = two(h) + ":" + two(m);
    if (seconds)
        text += ":" + two(s);
    text += p.letter == 'P' ? " PM" : " AM";
    return text;
}

std::string timeTextOf(const DateTime& dt, bool seconds) {
    if (dt.isEmpty())
        return seconds ? "  :  :   AM" : "  :   AM";
    const int h24 = dt.hour();
    // Hours 0 and 12 both leave remainder 0 and show as 12; hour 13 shows as 01.
    const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
    std::string text = two(h12) + ":" + two(dt.minute());
    if (seconds)
        text += ":" + two(dt.second());
    return text + (h24 < 12 ? " AM" : " PM");
}

DateTime composeDateTime(const Date& d, std::string_view timeText) {
    if (d.isEmpty())
        return DateTime();
    // Asking for seconds fixes the layout as "hh:mm:ss PM", so the offsets 0, 3, 6 and 9 below
    // hold and std::stoi gets two digits each time.
    const std::string fixed = correctTimeText(timeText, true);
    const int h12 = std::stoi(fixed.substr(0, 2));
    const int m = std::stoi(fixed.substr(3, 2));
    const int s = std::stoi(fixed.substr(6, 2));
    const bool pm = fixed.substr(9, 2) == "PM";
    // The remainder turns 12 into 0 before the PM half is added: 12 AM gives 0, 12 PM gives 12 and
    // 1 PM gives 13.
    const int h24 = (h12 % 12) + (pm ? 12 : 0);
    return DateTime(d, h24, m, s);
}

std::optional<Date> dateTimeBoxKey(char key, const Date& boxDate, const Date& today) {
    // Only - and + start from this date. The month and year keys count from today even when the
    // box holds a date in another year.
    const Date working = boxDate.isEmpty() ? today : boxDate;
    switch (key) {
    case 'T':
    case 't':
        return today;
    case '-':
        return working.addDays(-1);
    case '+':
        return working.addDays(1);
    case 'M':
    case 'm':
        return calengine::monthfirstday(today);
    case 'H':
    case 'h':
        return calengine::monthlastday(today);
    case 'Y':
    case 'y':
        return Date::fromYmd(today.year(), 1, 1);
    case 'R':
    case 'r':
        return Date::fromYmd(today.year(), 12, 31);
    default:
        return std::nullopt;
    }
}

} // namespace cofferly::controls
