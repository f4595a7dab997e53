#pragma once
// The month table `wfMonths`: month number, month name in the language the
// user sees, and the month's last day in the current year.

#include "runtime/Session.h"

namespace cofferly::finance {

// Message codes of the month names, January to December.
inline constexpr const char* kMonthNameCodes[12] = {
    "BS421S0134", "BS421S0135", "BS421S0136", "BS421S0137", "BS421S0138", "BS421S0139",
    "BS421S0140", "BS421S0141", "BS421S0142", "BS421S0143", "BS421S0144", "BS421S0145"};

inline constexpr int kMonthNameWidth = 14;

// Builds the work table `wfMonths` (replacing one the session holds) from the
// start-up folder's message table. Without the January message the table has
// one row (month 1, no name, 31 January); any other missing message leaves
// its month out. February's last day is always the 28th, leap year or not.
void makeMONTHS(Session& session);

} // namespace cofferly::finance
