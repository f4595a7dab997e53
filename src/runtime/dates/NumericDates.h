#pragma once
// Dates typed as numbers: DDMMYY (a one-digit day gives five digits: 10125
// is 1 January, year 25), with the century of a two-digit year found by a
// sliding window around the caller's current year.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <array>
#include <cstdint>
#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// The four-digit year of two-digit `yy`: with c the last two digits of
// currccyy and k = c + 100 - yy, the next century when k > 200 - advyears,
// the previous when k < 100 - advyears, else currccyy's own.
int windowYear(int yy, int currccyy, int advyears);

// Numeric date to date; the empty date when the digits form no calendar date.
Date numtodt(const Decimal& asgiven, int currccyy, int advyears);
// As numtodt, as a check: false (after the notice "Invalid date. ", shown
// without waiting) when there is no such date.
bool valnumtodt(Session& session, const Decimal& asgiven, int currccyy, int advyears);
// Date to numeric date (5 March 2007 gives 50307); 0 for the empty date.
std::int64_t dttonum(Date asgiven);
// The window of two-digit years as text: "1924 to 2023" for 2013 and 10.
std::string wrkrge(int advyrs, int currccyy);

// Days of each month, January first, as the caller's array `dim` holds them.
using MonthLengths = std::array<int, 12>;
inline constexpr MonthLengths kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The date of the payts-th monthly payment that starts on sdate: the same
// day each month, or the month's length from `dim` when that is smaller.
// A length beyond the month's real end (29 for a February that has 28)
// stops at the real end. sdate itself when payts is 1 or less.
Date edate(Date sdate, int payts, const MonthLengths& dim = kMonthLengths);

// Returns x unchanged.
template <typename T> T imbal(T x) {
    return x;
}

} // namespace cofferly::runtime
