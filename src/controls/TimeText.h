#pragma once
// The time box of the date-and-time picker: twelve-hour text "hh:mm AM" or,
// with seconds shown, "hh:mm:ss PM", and its corrections when the box is
// left. Hours outside 1-12 become 12, minutes and seconds outside 0-59
// become 00, the letter after the time becomes "AM" or "PM" when it is A or
// P (either case) and "AM" otherwise; every number gets two digits.

#include "tablestore/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace cofferly::controls {

// The corrected text of a typed time (blanks count as missing digits).
std::string correctTimeText(std::string_view typed, bool seconds);
// The time text of a date-time ("12:00 AM" for midnight; the empty
// date-time gives blanks with "AM").
std::string timeTextOf(const DateTime& dt, bool seconds);
// The date-time of a date and a (corrected) time text; the empty date gives
// the empty date-time.
DateTime composeDateTime(const Date& d, std::string_view timeText);

// The shortcut keys of the date-and-time picker's date box: T today, - and
// + one day from the box's date (or today), M and H the first and last day
// of the current month, Y and R 1 January and 31 December of the current
// year. nullopt for other keys.
std::optional<Date> dateTimeBoxKey(char key, const Date& boxDate, const Date& today);

} // namespace cofferly::controls
