#pragma once
// Date and DateTime: calendar dates (proleptic Gregorian) with an empty value,
// as the table store and the runtime know them. A Date is a Julian day number;
// 0 is the empty date, which sorts before every real date.

#include <compare>
#include <cstdint>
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
    static Date fromYmd(int year, int month, int day); // invalid -> empty
    static constexpr Date fromJulian(std::int32_t jd) { return Date(jd); }
    // "YYYYMMDD" as DTOS() writes it; blanks or an invalid date give the empty date.
    static Date fromDtos(std::string_view s);
    static bool isValidYmd(int year, int month, int day);
    static int daysInMonth(int year, int month);
    static bool isLeapYear(int year);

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
    constexpr explicit Date(std::int32_t jd) : m_jd(jd) {}
    std::int32_t m_jd = 0;
};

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
