/*
 * Builds the fixed-width text lines of an account list: account lines, total lines and the
 * headings above them, for three layouts (details, forecast, problems). Every builder returns a
 * new string and keeps no state between calls. Text columns go through fitText, which measures in
 * UTF-8 characters, and amounts through formatAmount. Headings take their column widths from the
 * English words, so translated words leave the columns where they are.
 */
#include "home/model/OverviewLines.h"

namespace cofferly::home {

namespace {

// Byte length of the first `chars` UTF-8 characters of s, and how many
// characters that is.
std::pair<std::size_t, std::size_t> utf8Prefix(std::string_view s, std::size_t chars) {
    std::size_t bytes = 0, count = 0;
    while (bytes < s.size() && count < chars) {
        const auto lead = static_cast<unsigned char>(s[bytes]);
        // The lead byte alone gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // anything else four.
        std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        // A character cut off at the end of the text still counts as one, and the byte length
        // never passes the end.
        bytes = std::min(s.size(), bytes + len);
        ++count;
    }
    return {bytes, count};
}

std::string currencyPiece(const LineLayout& layout, std::string_view code) {
    return layout.oneCurrency ? std::string() : fitText(code, 3);
}

std::string lineStart(const LineLayout& layout, const AccountLineData& a) {
    return currencyPiece(layout, a.moneycode1) + " " + fitText(a.bankDesc, kDescWidth);
}

// Twelve blanks and the eight characters of "Totals:-" fill 20 places where lineStart has the
// description, so forecast totals stand under their amounts only while kDescWidth is 20.
std::string totalStart(const LineLayout& layout, std::string_view moneycode) {
    return currencyPiece(layout, moneycode) + " " + std::string(12, ' ') + "Totals:-";
}

} // namespace

// Gives up decimals before digits: two, then one, then none, until the text fits. If even the
// whole number is too long the column is filled with stars, since a cut number would read as a
// different amount.
std::string formatAmount(const Decimal& v) {
    for (int decimals = 2; decimals >= 0; --decimals) {
        std::string s = v.toString(decimals);
        if (s.size() <= static_cast<std::size_t>(kAmountWidth))
            return std::string(kAmountWidth - s.size(), ' ') + s;
    }
    return std::string(kAmountWidth, '*');
}

std::string fitText(std::string_view s, std::size_t width) {
    // count never exceeds width, so the padding below cannot wrap around. For "é" and width 3 this
    // gives 2 bytes and 1 character, and two blanks follow: 4 bytes, 3 columns.
    auto [bytes, count] = utf8Prefix(s, width);
    std::string out(s.substr(0, bytes));
    out.append(width - count, ' ');
    return out;
}

const HeaderWords& HeaderWords::english() {
    static const HeaderWords words;
    return words;
}

std::string dateHeading(const Date& d) {
    return dateHeading(d, HeaderWords::english());
}

std::string dateHeading(const Date& d, const HeaderWords& words) {
    if (d.isEmpty())
        return std::string(kAmountWidth, ' ');
    // dayOfWeek counts from 1, the word list from 0.
    const std::string& weekday = words.weekdays.at(static_cast<std::size_t>(d.dayOfWeek() - 1));
    std::string text = std::string(weekday.substr(0, utf8Prefix(weekday, 3).first)) + " " +
                       std::to_string(d.day()) + "/" + std::to_string(d.month());
    // Padding goes by characters, as a translated weekday may hold multi-byte letters. The byte
    // size is a high enough limit to count them all.
    const std::size_t chars = utf8Prefix(text, text.size()).second;
    if (chars < kAmountWidth)
        text.insert(0, kAmountWidth - chars, ' ');
    return text;
}

std::string separatorLine() {
    return std::string(kSeparatorWidth, '-');
}

std::string detsLine(const LineLayout& layout, const AccountLineData& a) {
    std::string line;
    if (layout.markerColumn)
        line = fitText(a.activemsg, 16) + " ";
    line += lineStart(layout, a) + " " + formatAmount(a.curbalance) + "   " +
            fitText(a.accountno, kAccountNoWidth) + "    " + formatAmount(a.ovrdrftlmt);
    return line;
}

std::string forecastLine(const LineLayout& layout, const AccountLineData& a) {
    std::string line = lineStart(layout, a);
    for (const Decimal& b : a.balances) {
        line += ' ';
        line += formatAmount(b);
    }
    return line;
}

std::string problemsLine(const LineLayout& layout, const AccountLineData& a,
                         const DateSettings& dates) {
    std::string line = lineStart(layout, a) + "   ";
    // A balance of exactly zero is still OK; only a negative one is reported.
    if (a.negBalance.sign() >= 0)
        return line + "OK";
    // An empty date gets three blanks, as wide as a shortened weekday name.
    const std::string weekday =
        a.negdate.isEmpty()
            ? std::string(3, ' ')
            : std::string(DateSettings::weekdayName(a.negdate.dayOfWeek()).substr(0, 3));
    return line + formatAmount(a.negBalance) + " on " + weekday + " " +
           dates.format(a.negdate, false);
}

std::string detsTotalLine(const LineLayout& layout, std::string_view moneycode,
                          const Decimal& curbalance) {
    return totalStart(layout, moneycode) + " " + formatAmount(curbalance);
}

std::string forecastTotalLine(const LineLayout& layout, std::string_view moneycode,
                              const std::array<Decimal, 4>& sums) {
    std::string line = totalStart(layout, moneycode);
    for (const Decimal& s : sums) {
        line += ' ';
        line += formatAmount(s);
    }
    return line;
}

namespace {

// `s` cut to `width` characters or padded in front to it: the heading of a
// right-aligned amount column stands over the amounts' last digits.
std::string fitTextRight(std::string_view s, std::size_t width) {
    const std::string fitted = fitText(s, width);
    const std::size_t used = fitted.find_last_not_of(' ');
    if (used == std::string::npos)
        return fitted;
    // Moves the trailing blanks to the front, keeping the width: "Bal" in 6 columns is fitted as
    // "Bal" and three blanks, used is 2, and 6 - 2 - 1 = 3 blanks go before it.
    return std::string(fitted.size() - used - 1, ' ') + fitted.substr(0, used + 1);
}

// "Cur" and the blank after it; nothing but the blank for one currency.
std::string headerStart(bool oneCurrency, const HeaderWords& w) {
    return (oneCurrency ? std::string() : fitText(w.cur, 3)) + " ";
}

} // namespace

// The limit heading comes last, so it needs no fitting.
std::string detsHeader(bool oneCurrency, const HeaderWords& w) {
    const HeaderWords& e = HeaderWords::english();
    return headerStart(oneCurrency, w) + fitText(w.description, e.description.size()) +
           std::string(4, ' ') + fitTextRight(w.curBal, e.curBal.size()) + std::string(3, ' ') +
           fitText(w.accountNo, e.accountNo.size()) + std::string(14, ' ') + w.limit;
}

std::string forecastHeader(bool oneCurrency, const std::array<Date, 4>& dates,
                           const HeaderWords& w) {
    const HeaderWords& e = HeaderWords::english();
    std::string h =
        headerStart(oneCurrency, w) + fitText(w.description, e.description.size()) + "  ";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        if (i > 0)
            h += " ";
        // An empty date yields a blank column, so the later dates keep their places.
        h += dateHeading(dates[i], w);
    }
    return h;
}

std::string problemsHeader(bool oneCurrency, const HeaderWords& w) {
    const HeaderWords& e = HeaderWords::english();
    return headerStart(oneCurrency, w) + fitText(w.description, e.description.size() + 1) +
           std::string(3, ' ') + w.problem;
}

} // namespace cofferly::home
