/*
 * Splits Julian day numbers into calendar fields and formats dates and times as text.
 * fromJulianDay() yields figures for day number 0 too, so its callers test isEmpty() and answer
 * zeros, blanks or an empty value instead. DateTime pairs a date with the milliseconds of its day.
 */
#include "Date.h"

#include <cstdio>

namespace cofferly {
namespace {

// Worked in 64 bits: any day number, however far out (a damaged field), gives
// some calendar date without overflow.
void fromJulianDay(std::int32_t jd, int& y, int& m, int& d) {
    // Counts days from 1 March of year -4800, which makes the leap day the last day of a counted
    // year. b is then the number of whole centuries, dd the years within the century and e the day
    // of the year, from 0.
    const std::int64_t a = std::int64_t(jd) + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t dd = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * dd / 4;
    const std::int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    // mm is 0 for March; 10 and 11 are January and February, which belong to the next calendar
    // year.
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

} // namespace

int Date::year() const {
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    return isEmpty() ? 0 : y;
}
int Date::month() const {
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    return isEmpty() ? 0 : m;
}
int Date::day() const {
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    return isEmpty() ? 0 : d;
}

int Date::dayOfWeek() const {
    // Day 1721426, 1 January of year 1, gives 1721427 % 7 + 1 = 2, a Monday.
    return isEmpty() ? 0 : (m_jd + 1) % 7 + 1;
}

int Date::dayOfYear() const {
    return isEmpty() ? 0 : m_jd - toJulian(year(), 1, 1) + 1;
}

Date Date::addMonths(int n) const {
    if (isEmpty())
        return Date();
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    // 31 January 2023 plus 1 month: total is 24277, so year 2023 and month 2, and day 31 is cut to
    // 28. A result outside years 1 to 9999 is empty.
    int total = y * 12 + (m - 1) + n;
    int ny = total / 12, nm = total % 12 + 1;
    int last = daysInMonth(ny, nm);
    return fromYmd(ny, nm, d > last ? last : d);
}

std::string Date::dtos() const {
    if (isEmpty())
        return std::string(8, ' ');
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    if (y >= 0 && y <= 9999) {
        // Every date field of every record written goes through here: the
        // digits by hand, as "%04d%02d%02d" gives them.
        std::string s(8, '0');
        for (int i = 3; i >= 0; --i, y /= 10)
            s[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
        s[4] = static_cast<char>('0' + m / 10);
        s[5] = static_cast<char>('0' + m % 10);
        s[6] = static_cast<char>('0' + d / 10);
        s[7] = static_cast<char>('0' + d % 10);
        return s;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::string Date::iso() const {
    if (isEmpty())
        return {};
    int y, m, d;
    fromJulianDay(m_jd, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

DateTime::DateTime(Date d, int hour, int minute, int second, int millisecond)
    : m_date(d), m_ms(d.isEmpty() ? 0 : ((hour * 60 + minute) * 60 + second) * 1000 + millisecond) {
}

DateTime DateTime::fromParts(Date d, std::int32_t msOfDay) {
    DateTime t;
    t.m_date = d;
    // An empty date drops its time, so that all empty values made here compare equal.
    t.m_ms = d.isEmpty() ? 0 : msOfDay;
    return t;
}

std::string DateTime::timeText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour(), minute(), second());
    return buf;
}

std::string DateTime::iso() const {
    if (isEmpty())
        return {};
    return m_date.iso() + "T" + timeText();
}

} // namespace cofferly
