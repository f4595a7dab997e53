#pragma once
// The home screen's list lines and column headers, built by character
// position for a fixed-pitch font. Offsets (0-based) with the currency
// column; without it (at most one known currency) the first four characters
// "Cur " / "GBP " shrink to the single blank that follows the code:
//
//   DETS      [marker 17] cur 0-2, desc 4-23, curbalance 25-34,
//             accountno 38-57, ovrdrftlmt 62-71
//   FORECAST  cur 0-2, desc 4-23, balances 25-34, 36-45, 47-56, 58-67
//   PROBLEMS  cur 0-2, desc 4-23, problem text from 27
//   totals    cur 0-2, "Totals:-" 16-23, sums under their balance columns
//
// Amounts take ten characters with two decimals. One that does not fit is
// shown with one decimal, then none, and as ten asterisks only when even
// the whole units do not fit; so every balance the forecast accepts
// (-999,999,999 to 9,999,999,999) shows in full units at least.

#include "foundation/DateSettings.h"
#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <array>
#include <string>
#include <string_view>

namespace cofferly::home {

inline constexpr int kAmountWidth = 10;
inline constexpr int kDescWidth = 20;
inline constexpr int kAccountNoWidth = 20;
inline constexpr int kSeparatorWidth = 72;

// The account's part of a list line, as the work table row holds it.
struct AccountLineData {
    std::string activemsg; // "*** INACTIVE ***" or blanks
    std::string moneycode1;
    std::string bankDesc;
    std::string accountno;
    Decimal ovrdrftlmt;
    Decimal curbalance;
    std::array<Decimal, 4> balances;
    Decimal negBalance;
    Date negdate;
};

struct LineLayout {
    bool oneCurrency = true;   // the currency code column is left out
    bool markerColumn = false; // DETS lines start with the inactive marker
};

std::string formatAmount(const Decimal& v);
// The first `width` characters of `s` (UTF-8 aware), padded with blanks.
std::string fitText(std::string_view s, std::size_t width);
// "       Mon 5/3": weekday, day/month without leading zeros, right-aligned in ten.
std::string dateHeading(const Date& d);

std::string separatorLine();

std::string detsLine(const LineLayout& layout, const AccountLineData& a);
std::string forecastLine(const LineLayout& layout, const AccountLineData& a);
std::string problemsLine(const LineLayout& layout, const AccountLineData& a,
                         const DateSettings& dates);

// Totals of one currency group: DETS sums curbalance, FORECAST the four
// balances. Never with the marker column.
std::string detsTotalLine(const LineLayout& layout, std::string_view moneycode,
                          const Decimal& curbalance);
std::string forecastTotalLine(const LineLayout& layout, std::string_view moneycode,
                              const std::array<Decimal, 4>& sums);

// The words of the three column headers as designed (English). A screen
// showing the other language puts that language's words in; each word but
// the last of a header is cut or padded to the English word's width (the
// balance's padded in front, as its amounts are), so the header keeps
// standing over the columns of the lines.
struct HeaderWords {
    std::string cur = "Cur";
    std::string description = "Account Description";
    std::string curBal = "Curr.Bal";
    std::string accountNo = "Account No";
    std::string limit = "O/D or Credit Limit";
    std::string problem = "First Potential Problem";
    // Sunday first; a date heading shows the first three letters.
    std::array<std::string, 7> weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

    static const HeaderWords& english();
};

// A date heading with the weekday names of `words`.
std::string dateHeading(const Date& d, const HeaderWords& words);

std::string detsHeader(bool oneCurrency, const HeaderWords& words = HeaderWords::english());
std::string forecastHeader(bool oneCurrency, const std::array<Date, 4>& dates,
                           const HeaderWords& words = HeaderWords::english());
std::string problemsHeader(bool oneCurrency, const HeaderWords& words = HeaderWords::english());

} // namespace cofferly::home
