// List lines and headers by character position.

#include "home/model/OverviewLines.h"

#include <gtest/gtest.h>

namespace cofferly::home {
namespace {

Decimal dec(const char* s) {
    return *Decimal::parse(s);
}

TEST(OverviewLines, Amounts) {
    struct Case {
        const char* value;
        const char* shown;
    };
    // The column is ten characters, sign included, and decimals give way before whole digits do.
    // 1234567.89 just fits; -1234567.89 would need eleven, so it becomes -1234567.9; 9999999999
    // has room for no decimals; eleven whole digits fill the column with asterisks.
    for (const Case& c :
         {Case{"0", "      0.00"}, Case{"-500.01", "   -500.01"}, Case{"1234567.89", "1234567.89"},
          Case{"-999999.99", "-999999.99"}, Case{"12345678.91", "12345678.9"},
          Case{"-1234567.89", "-1234567.9"}, Case{"9999999999", "9999999999"},
          Case{"-999999999", "-999999999"}, Case{"99999999999", "**********"}})
        EXPECT_EQ(formatAmount(dec(c.value)), c.shown) << c.value;
}

TEST(OverviewLines, DateHeadings) {
    // Day comes before month without leading zeros, padded on the left to the same ten characters
    // as an amount, so a heading can stand over its column.
    EXPECT_EQ(dateHeading(Date::fromYmd(2029, 3, 5)), "   Mon 5/3");
    EXPECT_EQ(dateHeading(Date::fromYmd(2026, 12, 22)), " Tue 22/12");
}

TEST(OverviewLines, TextIsCutAndPaddedByCharacters) {
    // The accented letter is two bytes in UTF-8 but counts as one character, so six characters
    // here take seven bytes. Cutting by bytes would lose the final letter.
    EXPECT_EQ(fitText("Caf\xC3\xA9 account number one", 6), "Caf\xC3\xA9 a");
    EXPECT_EQ(fitText("ab", 4), "ab  ");
}

// An active account with a negative balance. The description is longer than its 20-character
// column, so every line built from it also shows the cut, and activemsg is 16 blanks, as long as
// the inactive message.
AccountLineData sample() {
    AccountLineData a;
    a.activemsg = std::string(16, ' ');
    a.moneycode1 = "GBP";
    a.bankDesc = "Main current account number one";
    a.accountno = "40-11-22 12345678";
    a.ovrdrftlmt = dec("500");
    a.curbalance = dec("-12.5");
    a.balances = {dec("1"), dec("-2.25"), dec("1000000"), dec("4")};
    return a;
}

// Where a right-aligned ten-character column ends (one past its last character).
std::size_t endOf(const std::string& line, const std::string& piece) {
    auto at = line.find(piece);
    return at == std::string::npos ? std::string::npos : at + piece.size();
}

TEST(OverviewLines, DetailsLineAndHeader) {
    const LineLayout withCur{false, false};
    const std::string line = detsLine(withCur, sample());
    // The description starts at position 4, the balance fills 25 to 34, the account number starts
    // at 38 and the limit fills 62 to 71, which makes 72 characters.
    EXPECT_EQ(line, "GBP Main current account     -12.50   40-11-22 12345678           500.00");
    const std::string header = detsHeader(false);
    EXPECT_EQ(header, "Cur Account Description    Curr.Bal   Account No              O/D or Credit "
                      "Limit");
    EXPECT_EQ(endOf(header, "Curr.Bal"), endOf(line, "-12.50"));
    EXPECT_EQ(header.find("Account No"), line.find("40-11-22"));
    // The four blanks are part of the ten-character limit column, so the search finds the column's
    // start at 62 and not the first digit at 66.
    EXPECT_EQ(header.find("O/D"), line.find("    500.00"));
    // One currency: the code and its blank collapse to the single blank.
    EXPECT_EQ(detsLine({true, false}, sample()), line.substr(3));
    EXPECT_EQ(detsHeader(true), header.substr(3));

    AccountLineData dead = sample();
    dead.activemsg = "*** INACTIVE ***";
    // The second layout flag puts the 16-character message and a blank in front, moving the rest
    // by 17. An active account gets blanks there, so both kinds of line stay aligned.
    EXPECT_EQ(detsLine({false, true}, dead), "*** INACTIVE *** " + line);
    EXPECT_EQ(detsLine({false, true}, sample()), std::string(17, ' ') + line);
}

TEST(OverviewLines, ForecastLineHeaderAndTotals) {
    const std::array<Date, 4> dates = {Date::fromYmd(2029, 3, 5), Date::fromYmd(2029, 3, 6),
                                       Date::fromYmd(2029, 3, 7), Date::fromYmd(2029, 3, 8)};
    const std::string line = forecastLine({false, false}, sample());
    EXPECT_EQ(line, "GBP Main current account       1.00      -2.25 1000000.00       4.00");
    const std::string header = forecastHeader(false, dates);
    EXPECT_EQ(header, "Cur Account Description     Mon 5/3    Tue 6/3    Wed 7/3    Thu 8/3");
    const std::string total = forecastTotalLine({false, false}, "GBP",
                                                {dec("1"), dec("-2.25"), dec("1000000"), dec("4")});
    EXPECT_EQ(total, "GBP             Totals:-       1.00      -2.25 1000000.00       4.00");
    // Position 24 is where the label and description end and the four amounts begin, each a blank
    // plus ten characters.
    EXPECT_EQ(total.substr(24), line.substr(24));
    EXPECT_EQ(endOf(header, "Mon 5/3"), endOf(line, "1.00"));
    EXPECT_EQ(endOf(header, "Thu 8/3"), line.size());
    // Without the currency code the label part shrinks from 24 to 21 characters. Only that part is
    // compared, so the empty balances do not matter.
    EXPECT_EQ(forecastTotalLine({true, false}, "GBP", {}).substr(0, 21),
              " " + std::string(12, ' ') + "Totals:-");

    const std::string dets = detsLine({false, false}, sample());
    const std::string detsTotal = detsTotalLine({false, true}, "GBP", dec("-12.5"));
    EXPECT_EQ(detsTotal, "GBP             Totals:-     -12.50");
    // The 11 characters are the blank and the ten-character balance. The total keeps this position
    // even with the second layout flag set, as it gets no message column.
    EXPECT_EQ(detsTotal.substr(24), dets.substr(24, 11));
}

TEST(OverviewLines, ProblemLines) {
    DateSettings dates;
    dates.setCentury(true); // problem lines show two-digit years whatever the switch says
    AccountLineData a = sample();
    // With no negative balance filled in, OK stands at position 27, where the amount column would
    // start.
    EXPECT_EQ(problemsLine({false, false}, a, dates), "GBP Main current account   OK");
    a.negBalance = dec("-600");
    a.negdate = Date::fromYmd(2026, 6, 15);
    EXPECT_EQ(problemsLine({false, false}, a, dates),
              "GBP Main current account      -600.00 on Mon 15/06/26");
    dates.apply("AMERICAN");
    // The American setting swaps day and month, so 15/06/26 turns into 06/15/26; the year keeps
    // two digits.
    EXPECT_EQ(problemsLine({true, false}, a, dates),
              " Main current account      -600.00 on Mon 06/15/26");
    EXPECT_EQ(problemsHeader(false), "Cur Account Description    First Potential Problem");
    EXPECT_EQ(problemsHeader(false).find("First"),
              std::string("GBP Main current account   ").size());
}

TEST(OverviewLines, Separator) {
    // 72 is also the length of a details line that has the currency code but no message column.
    EXPECT_EQ(separatorLine(), std::string(72, '-'));
}

} // namespace
} // namespace cofferly::home
