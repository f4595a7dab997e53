#pragma once
// The words the calendar controls show: the weekday name beside the date,
// the weekday initials over the grid and the month name of the grid's
// caption. They come from the start-up folder's `messages` table in the
// language the hosting screen shows (its flag switches it; a picker on no
// screen follows the profile's `pa_altlang`). A text that is missing or
// empty there is shown in English.
//
// Codes: the month names are the transactions screen's "BS421S0134" to
// "BS421S0145" (January to December); the weekday names "CALDAY1" to
// "CALDAY7" (Sunday to Saturday); the seven initials, Sunday first, are one
// message "CALINITS" with the initials separated by "|".

#include "tablestore/Date.h"

#include <array>
#include <string>

class QWidget;

namespace cofferly {
class Session;
}

namespace cofferly::controls {

inline constexpr const char* kWeekdayNameCodes[7] = {"CALDAY1", "CALDAY2", "CALDAY3", "CALDAY4",
                                                     "CALDAY5", "CALDAY6", "CALDAY7"};
inline constexpr const char* kWeekdayInitialsCode = "CALINITS";

struct CalendarTexts {
    std::array<std::string, 7> weekdays; // Sunday first
    std::array<std::string, 7> initials; // Sunday first
    std::array<std::string, 12> months;  // January first

    // The built-in English words.
    static const CalendarTexts& english();
    // The words of the messages table, English (`mesage`) or the other
    // language (`omesage`); each one missing falls back to English, and so
    // does everything when the table is missing or cannot be read.
    static CalendarTexts load(Session& session, bool other);

    // The weekday name of `d`; "" for the empty date.
    std::string weekdayName(const Date& d) const;
    // The month name of month 1-12.
    const std::string& monthName(int month) const {
        return months.at(static_cast<std::size_t>(month - 1));
    }

private:
    void fill(Session& session, bool other);
};

// True when the screen that holds `w` shows the other language (the nearest
// screen among its parents); without one, the session's `pa_altlang`.
bool showsOtherLanguage(const Session& session, const QWidget* w);

} // namespace cofferly::controls
