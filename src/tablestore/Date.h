#pragma once
// Date and DateTime: calendar dates (proleptic Gregorian) with an empty value,
// as the table store and the runtime know them. A Date is a Julian day number;
// 0 is the empty date, which sorts before every real date.

#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

class Date {
public:
    // Day numbers of 1 January 1 and 31 December 9999, the dates a table holds.
    static constexpr std::int32_t kFirstJulian = 1721426;
    static constexpr std::int32_t kLastJulian = 5373484;

    constexpr Date() = default;
    static constexpr Date fromYmd(int year, int month, int day) { // invalid -> empty
        return isValidYmd(year, month, day) ? Date(toJulian(year, month, day)) : Date();
    }
    static constexpr Date fromJulian(std::int32_t jd) { return Date(jd); }
    // "YYYYMMDD" as DTOS() writes it; blanks or an invalid date give the empty date.
    static Date fromDtos(std::string_view s) { return s.size() < 8 ? Date() : fromDtos8(s.data()); }
    // The same for the eight bytes at `p` (a D field in a record). Inline and
    // without a branch per character: a pass over a table reads one per row.
    [[gnu::always_inline]] static Date fromDtos8(const char* p);
    static constexpr bool isValidYmd(int year, int month, int day) {
        return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
               day <= daysInMonth(year, month);
    }
    static constexpr int daysInMonth(int year, int month) {
        if (month < 1 || month > 12)
            return 0;
        return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
    }
    static constexpr bool isLeapYear(int year) {
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    bool isEmpty() const { return m_jd == 0; }
    std::int32_t julian() const { return m_jd; }
    int year() const;
    int month() const;
    int day() const;
    // 1 = Sunday ... 7 = Saturday, as the runtime's DOW().
    int dayOfWeek() const;
    int dayOfYear() const;

    Date addDays(int n) const { return isEmpty() ? Date() : Date(m_jd + n); }
    // GOMONTH(): the same day n months on, clamped to the month's last day.
    Date addMonths(int n) const;
    int daysUntil(const Date& later) const { return later.m_jd - m_jd; }

    // "YYYYMMDD", or eight blanks for the empty date.
    std::string dtos() const;
    // "YYYY-MM-DD", or "" for the empty date.
    std::string iso() const;

    auto operator<=>(const Date&) const = default;

private:
    // Days of each month, and days before it, in a year that is no leap year.
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

    constexpr explicit Date(std::int32_t jd) : m_jd(jd) {}
    // Julian day number of a valid Gregorian date (Fliegel and Van Flandern).
    static constexpr std::int32_t toJulian(int y, int m, int d) {
        const int a = (14 - m) / 12;
        const int yy = y + 4800 - a;
        const int mm = m + 12 * a - 3;
        return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    }
    std::int32_t m_jd = 0;
};

inline Date Date::fromDtos8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8); // byte 0 (the first character) is the lowest
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t kSixes = 0x0606060606060606ULL;
    // Every byte a digit: its high nibble is 3, and adding 6 leaves it so
    // (0x3A..0x3F would carry into the high nibble; no byte carries into the
    // next). Blanks and every other byte give the empty date, as they always did.
    if ((v & kHighNibbles) != kZeros || ((v + kSixes) & kHighNibbles) != kZeros)
        return Date();
    std::uint64_t digits = v - kZeros;
    // Bytes 0, 2, 4, 6 become the two-digit numbers YY, YY, MM, DD (each byte
    // at most 9 * 10 + 9: nothing carries).
    digits = digits * 10 + (digits >> 8);
    const int y = static_cast<int>(digits & 0xFF) * 100 + static_cast<int>((digits >> 16) & 0xFF);
    const int m = static_cast<int>((digits >> 32) & 0xFF);
    const int d = static_cast<int>((digits >> 48) & 0xFF);
    // The rules of isValidYmd, and the day number toJulian gives, with one
    // division (by 100) in place of toJulian's five.
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return Date();
    const int century = y / 100;
    const bool centuryYear = y == century * 100;
    const bool leap = (y & 3) == 0 && (!centuryYear || (century & 3) == 0);
    if (d > kMonthDays[m - 1] + (m == 2 && leap))
        return Date();
    // Days before 1 January of year y, counted from 1 January of year 1.
    const int past = y - 1;
    const int pastCenturies = century - centuryYear;
    const int before = 365 * past + (past >> 2) - pastCenturies + (pastCenturies >> 2);
    return Date(kFirstJulian - 1 + before + kDaysBefore[m - 1] + (m > 2 && leap) + d);
}

class DateTime {
public:
    constexpr DateTime() = default;
    DateTime(Date d, int hour, int minute, int second, int millisecond = 0);
    static DateTime fromParts(Date d, std::int32_t msOfDay);

    bool isEmpty() const { return m_date.isEmpty(); }
    Date date() const { return m_date; }
    std::int32_t msOfDay() const { return m_ms; }
    int hour() const { return m_ms / 3600000; }
    int minute() const { return m_ms / 60000 % 60; }
    int second() const { return m_ms / 1000 % 60; }
    // "HH:MM:SS", the eight-character time of the error file.
    std::string timeText() const;
    // "YYYY-MM-DDTHH:MM:SS", or "" when empty.
    std::string iso() const;

    auto operator<=>(const DateTime&) const = default;

private:
    Date m_date;
    std::int32_t m_ms = 0;
};

} // namespace cofferly
