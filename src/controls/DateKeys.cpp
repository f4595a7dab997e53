/*
 * Works out the date a shortcut key gives by calendar arithmetic alone: it keeps no state, and
 * storing or showing the result is left to the caller.
 */
#include "controls/DateKeys.h"

#include "controls/CalEngine.h"

namespace cofferly::controls {

namespace {

// Date arithmetic answers a result outside the calendar with an empty Date; turning that into
// nullopt lets callers test one thing for both a foreign key and an impossible date.
std::optional<Date> real(const Date& d) {
    if (d.isEmpty())
        return std::nullopt;
    return d;
}

} // namespace

std::optional<Date> shortcutDate(char key, const Date& boxDate, const Date& today) {
    const bool empty = boxDate.isEmpty();
    const Date working = empty ? today : boxDate;
    switch (key) {
    case 'T':
    case 't':
        return real(today);
    case '-':
        return real(working.addDays(-1));
    case '+':
        return real(working.addDays(1));
    case 'M':
    case 'm': {
        if (empty)
            return real(calengine::monthfirstday(today));
        // Stepping back a day first lands in the month before: 1 March gives the end of February,
        // whose first day is 1 February.
        if (boxDate.day() == 1)
            return real(calengine::monthfirstday(boxDate.addDays(-1)));
        return real(calengine::monthfirstday(boxDate));
    }
    case 'H':
    case 'h': {
        if (empty)
            return real(calengine::monthlastday(today));
        // One day on from 31 January is 1 February, so the answer is 28 or 29 February.
        if (boxDate == calengine::monthlastday(boxDate))
            return real(calengine::monthlastday(boxDate.addDays(1)));
        return real(calengine::monthlastday(boxDate));
    }
    case 'Y':
    case 'y': {
        if (empty)
            return real(Date::fromYmd(today.year(), 1, 1));
        if (boxDate.month() == 1 && boxDate.day() == 1)
            return real(Date::fromYmd(boxDate.year() - 1, 1, 1));
        return real(Date::fromYmd(boxDate.year(), 1, 1));
    }
    case 'R':
    case 'r': {
        if (empty)
            return real(Date::fromYmd(today.year(), 12, 31));
        if (boxDate.month() == 12 && boxDate.day() == 31)
            return real(Date::fromYmd(boxDate.year() + 1, 12, 31));
        return real(Date::fromYmd(boxDate.year(), 12, 31));
    }
    default:
        return std::nullopt;
    }
}

} // namespace cofferly::controls
