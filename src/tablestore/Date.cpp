#include "Date.h"

#include <cstdio>

namespace cofferly {
namespace {

// Julian day number of a Gregorian date (Fliegel and Van Flandern).
std::int32_t toJulian(int y, int m, int d) {
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Worked in 64 bits: any day number, however far out (a damaged field), gives
// some calendar date without overflow.
void fromJulianDay(std::int32_t jd, int& y, int& m, int& d) {
    const std::int64_t a = std::int64_t(jd) + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t dd = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * dd / 4;
    const std::int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

} // namespace

bool Date::isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int Date::daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool Date::isValidYmd(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

Date Date::fromYmd(int y, int m, int d) {
    return isValidYmd(y, m, d) ? Date(toJulian(y, m, d)) : Date();
}

Date Date::fromDtos(std::string_view s) {
    if (s.size() < 8)
        return Date();
    int v[3] = {0, 0, 0};
    const int lens[3] = {4, 2, 2};
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < lens[k]; ++i, ++pos) {
            char c = s[pos];
            if (c < '0' || c > '9')
                return Date();
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    return fromYmd(v[0], v[1], v[2]);
}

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
