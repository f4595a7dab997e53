/*
 * Lays the days of one month out as a table of text cells and maps cells back to day numbers and
 * dates. setCurrentdate stores the date and has createcursor rebuild the whole table, which dayAt
 * and dateAt then read. Colours and initials are copied into the cells at that moment, so changing
 * them later shows only after the next setCurrentdate.
 */
#include "controls/CalEngine.h"

namespace cofferly::controls {

Date calengine::monthfirstday(const Date& d) {
    if (d.isEmpty())
        return Date();
    return Date::fromYmd(d.year(), d.month(), 1);
}

Date calengine::monthlastday(const Date& d) {
    if (d.isEmpty())
        return Date();
    return Date::fromYmd(d.year(), d.month(), Date::daysInMonth(d.year(), d.month()));
}

void calengine::setCurrentdate(const Date& d) {
    m_currentdate = d;
    createcursor();
}

void calengine::createcursor() {
    for (std::size_t c = 0; c < kWeekdays; ++c) {
        MonthCell& cell = m_table[0][c];
        cell = MonthCell{initials[c], "", overlaycolor, weekdayscolor, backcolor};
    }
    // The counter starts so that day 1 lands in its weekday's column of the
    // first week row (Sunday = 1 ... Saturday = 7).
    int counter = 0;
    int length = 0;
    if (!m_currentdate.isEmpty()) {
        // In a month that starts on a Wednesday (4) the counter starts at -3; raised before each
        // cell, it is -2 on Sunday and 1 on Wednesday.
        counter = 1 - monthfirstday().dayOfWeek();
        length = monthlastday().day();
    }
    for (std::size_t r = 1; r < kMonthRows; ++r) {
        for (std::size_t c = 0; c < kWeekdays; ++c) {
            ++counter;
            MonthCell& cell = m_table[r][c];
            cell = MonthCell{"", "", overlaycolor, daycolor, backcolor};
            if (counter >= 1 && counter <= length)
                cell.daynum = std::to_string(counter);
        }
    }
}

int calengine::dayAt(int row, int column) const {
    // Row 0 is refused because its daynum holds an initial, on which stoi would throw.
    if (row < 1 || row >= kMonthRows || column < 0 || column >= kWeekdays)
        return 0;
    const std::string& text = cell(row, column).daynum;
    return text.empty() ? 0 : std::stoi(text);
}

Date calengine::dateAt(int row, int column) const {
    const int day = dayAt(row, column);
    if (day == 0)
        return Date();
    return Date::fromYmd(m_currentdate.year(), m_currentdate.month(), day);
}

} // namespace cofferly::controls
