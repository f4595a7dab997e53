#pragma once
// DateSettings: how the whole program shows and reads dates. The session
// owns one (Session::dates); every formatter and every date box reads it, so
// applying a format name (the `datefmt` setting) or switching the century
// changes every date of the program at once.
//
// Formats by name (yy is the year in two digits, or four with the century on):
//   AMERICAN mm/dd/yy   ANSI yy.mm.dd    BRITISH dd/mm/yy  FRENCH dd/mm/yy
//   GERMAN   dd.mm.yy   ITALIAN dd-mm-yy JAPAN yy/mm/dd    TAIWAN yy/mm/dd
//   USA      mm-dd-yy   MDY mm/dd/yy     DMY dd/mm/yy      YMD yy/mm/dd
//   SHORT    dd/mm/yyyy and LONG "Tuesday, 22 December 2026": the short and
//   long dates of a British platform setting; both ignore the century switch.
// An empty date shows as blanks with the separators in place ("  /  /  ").

#include "foundation/Value.h"
#include "tablestore/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

enum class DateFormat {
    American,
    Ansi,
    British,
    French,
    German,
    Italian,
    Japan,
    Taiwan,
    Usa,
    Mdy,
    Dmy,
    Ymd,
    Short,
    Long,
};

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

class DateSettings {
public:
    // The start of every session: British, two-digit years.
    DateSettings() = default;

    DateFormat format() const { return m_format; }
    void setFormat(DateFormat f) { m_format = f; }
    bool century() const { return m_century; }
    void setCentury(bool on) { m_century = on; }

    // Two-digit years below `rollover` are read as 20yy, the others as 19yy.
    int rollover() const { return m_rollover; }
    void setRollover(int yy) { m_rollover = yy; }

    // Applies a format by name (blanks around and case do not matter).
    // An unknown or empty name leaves the format as it is and answers false.
    bool apply(std::string_view name);
    // The same with the `datefmt` variable as it stands: it starts as
    // logical false, which (like any value that is not text) changes nothing.
    bool applySetting(const Value& datefmt);
    static std::optional<DateFormat> formatFromName(std::string_view name);
    static std::string_view nameOf(DateFormat f);

    DateOrder order() const { return orderOf(m_format); }
    static DateOrder orderOf(DateFormat f);
    // '/', '.' or '-'; LONG has none and answers ' '.
    char separator() const { return separatorOf(m_format); }
    static char separatorOf(DateFormat f);

    // DTOC(): the date as the program shows it now.
    std::string dtoc(const Date& d) const { return format(d, m_century); }
    // The same with the century switch given for this one call (the home
    // screen's problem lines always show two-digit years).
    std::string format(const Date& d, bool century) const;

    // Reads a typed date in the current order: three groups of digits
    // separated by '/', '.', '-' or blanks (one- or two-digit day and month;
    // a year of one or two digits goes through the rollover, of three or four
    // is taken as it stands). Blank text or bare separators are the empty
    // date. nullopt when the text is no calendar date.
    std::optional<Date> parse(std::string_view text) const;
    // CTOD(): as parse(), but text that is no date gives the empty date.
    Date ctod(std::string_view text) const { return parse(text).value_or(Date()); }

    // MDY(): "December 22, 26" (four-digit year with the century on).
    std::string mdy(const Date& d) const;
    // DMY(): "22 December 26" (four-digit year with the century on).
    std::string dmy(const Date& d) const;

    // English month and weekday names; "" for the empty date or a month
    // outside 1-12.
    static std::string cmonth(const Date& d);
    static std::string cdow(const Date& d);
    static std::string_view monthName(int month);
    static std::string_view weekdayName(int dayOfWeek); // 1 = Sunday

private:
    DateFormat m_format = DateFormat::British;
    bool m_century = false;
    int m_rollover = 50;
};

} // namespace cofferly
