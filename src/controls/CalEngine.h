#pragma once
// calengine: the days of one month laid out as the calendar grid shows them,
// without widgets. The month table (`monthcursor`) has eight rows: the
// weekday initials, then seven week rows with Sunday in the first column.
// A cell of a week row holds its day number as text ("1" to "31") or is
// empty before the month's first day and after its last.
//
// The weekday row holds `initials` (English by default).
//
// The table lives in the engine, not in the session's work areas: building
// or dropping it never moves the selection of the host screen's tables.
//
// Colours are single numbers, red in the lowest byte and blue in the highest.

#include "tablestore/Date.h"

#include <array>
#include <string>

namespace cofferly::controls {

inline constexpr int kColourWhite = 16777215;
inline constexpr int kColourBlack = 0;
inline constexpr int kColourWeekdays = 16744576; // red 128, green 128, blue 255
inline constexpr int kColourHighlight = 4227327; // red 255, green 128, blue 64

// One cell of the month table: the fields daynumN, overlayN, overcolorN,
// daycolorN and backcolorN of column N.
struct MonthCell {
    std::string daynum;
    std::string overlay;
    int overcolor = 0;
    int daycolor = 0;
    int backcolor = 0;
};

inline constexpr int kMonthRows = 8; // weekday row + seven week rows
inline constexpr int kWeekdays = 7;
using MonthRow = std::array<MonthCell, kWeekdays>;
using MonthTable = std::array<MonthRow, kMonthRows>;

class calengine {
public:
    // First and last day of `d`'s month; the empty date gives the empty date.
    static Date monthfirstday(const Date& d);
    static Date monthlastday(const Date& d);
    Date monthfirstday() const { return monthfirstday(m_currentdate); }
    Date monthlastday() const { return monthlastday(m_currentdate); }

    const Date& currentdate() const { return m_currentdate; }
    // Stores the date and rebuilds the month table for its month
    // (`createcursor`); an empty date leaves every week cell empty.
    void setCurrentdate(const Date& d);

    const MonthTable& monthcursor() const { return m_table; }
    // Row 0 is the weekday row; rows 1-7 are weeks. Columns 0-6, Sunday first.
    const MonthCell& cell(int row, int column) const { return m_table.at(row).at(column); }
    // The day number of a week cell, 0 for an empty cell or the weekday row.
    int dayAt(int row, int column) const;
    // The date of a week cell in the current month; empty for an empty cell.
    Date dateAt(int row, int column) const;

    int backcolor = kColourWhite;
    int weekdayscolor = kColourWeekdays;
    int daycolor = kColourBlack;
    int overlaycolor = kColourWeekdays;
    int highlightcolor = kColourHighlight;
    // The texts of the weekday row, Sunday first; the month view puts the
    // words of the language shown here before it builds the table.
    std::array<std::string, kWeekdays> initials{"S", "M", "T", "W", "T", "F", "S"};

private:
    void createcursor();

    Date m_currentdate;
    MonthTable m_table{};
};

} // namespace cofferly::controls
