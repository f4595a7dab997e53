#pragma once
// The shortcut keys of a date box. The working date is the box's date, or
// today when the box is empty:
//   T t  today                       - / +  working date one day back / on
//   M m  first day of the month; from a first day, that of the month before
//   H h  last day of the month; from a last day, that of the month after
//   Y y  1 January; from 1 January, that of the year before
//   R r  31 December; from 31 December, that of the year after
// From an empty box M, H, Y and R give the current month's or year's day, so
// repeated presses of M and Y walk backwards, of H and R forwards.

#include "tablestore/Date.h"

#include <optional>

namespace cofferly::controls {

// The date key `key` gives for a box holding `boxDate` (empty or not);
// nullopt for a key that is no shortcut, or a result outside the calendar.
std::optional<Date> shortcutDate(char key, const Date& boxDate, const Date& today);

} // namespace cofferly::controls
