// The account overview: work tables, filters, list lines with separators
// and totals, the forecast and its limits, potential problems, colours.

#include "OverviewData.h"

#include "home/model/AccountOverview.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <iterator>

#include <fstream>

namespace cofferly::testing {
namespace {

using home::AccountOverview;

// The dates in these tests are offsets from this one fixed day, so weekday names and date texts
// can be written out. For example, day(7) is Monday 22/06/26 and day(62) is Sunday 16/08/26. The
// clock must stand on the same day, or the forecast would open on other dates than the tests
// expect.
const Date kToday = ymd(2026, 6, 15); // a Monday
Date day(int offset) {
    return kToday.addDays(offset);
}

// The separator stands between two currencies and again before a totals line. Its width is part of
// what the tests check, because whole lines are compared.
std::string sep() {
    return std::string(72, '-');
}
// The expected amounts go through the same formatter as the list. The tests therefore check which
// amount stands where, and a change of number format does not break them.
std::string amt(const char* v) {
    return home::formatAmount(dec(v));
}
// Descriptions take 20 columns in a list line. The substr positions below count on it: one leading
// blank and 20 columns put the blank before the first amount at index 21 when no currency code is
// shown.
std::string desc20(const std::string& d) {
    return home::fitText(d, 20);
}

class Overview : public ::testing::Test {
protected:
    // The view is built with the fixture, before this runs, but it takes today's date from the
    // clock in start(). Setting the clock here is therefore early enough.
    void SetUp() override { t.clock.set(kToday); }

    // An account with one unreconciled statement holding `opening`.
    void account(int bankno, const std::string& desc, const std::string& code,
                 const std::string& opening, const std::string& type = "CURR", bool active = true) {
        BankSpec s;
        s.bankno = bankno;
        s.desc = desc;
        s.moneycode = code;
        s.acctype = type;
        s.active = active;
        data.bank(s);
        // The statement is number 1 and unreconciled, so the balance is this opening amount plus
        // the transactions that a test adds. Without transactions it is the same on all forecast
        // days.
        data.statement(bankno, 1, opening, false);
    }

    // Separators, totals and placeholder lines are included, so comparing this with a full vector
    // also proves that no extra line was listed.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& l : view.BKS)
            out.push_back(l.text);
        return out;
    }
    // Gives the bank numbers in the order shown, leaving out separators, totals and placeholders.
    // isAccountLine counts rows from 1 while BKS is indexed from 0, hence the row - 1.
    std::vector<std::string> accountsListed() const {
        std::vector<std::string> out;
        for (int row = 1; row <= static_cast<int>(view.BKS.size()); ++row)
            if (view.isAccountLine(row))
                out.push_back(view.BKS[row - 1].bankno.toString(0));
        return out;
    }
    // Repeats one amount in the four day columns, so it fits accounts without a transaction that
    // changes the balance within the four days shown.
    std::string forecastRow(const std::string& code, const std::string& desc, const char* b) {
        return code + " " + desc20(desc) + " " + amt(b) + " " + amt(b) + " " + amt(b) + " " +
               amt(b);
    }

    // The order of these members matters. The data and the view are built from the session, and
    // C++ constructs members in declaration order and destroys them in reverse, so the session
    // outlives both.
    TestSession t;
    OverviewData data{t};
    AccountOverview view{t.session};
};

// With nothing to list, the view fills in hint lines instead of leaving the list empty. They carry
// initno as bank number and record number, which marks them as belonging to no account.
TEST_F(Overview, PlaceholderLinesWithoutAccounts) {
    view.start();
    const Decimal initno = t.session.vars.number("initno");
    const std::vector<std::string> placeholders = {
        "", std::string(15, ' ') + "No accounts to match this selection",
        std::string(10, ' ') + "To begin - Click the Add an Account button (below)"};
    EXPECT_EQ(texts(), placeholders);
    for (const auto& l : view.BKS) {
        EXPECT_EQ(l.bankno, initno);
        EXPECT_EQ(l.recnum, initno);
    }
    // Once a type filter is on, the filter itself may be the reason for the empty list. One more
    // hint is then added after the same three lines.
    EXPECT_TRUE(view.clickAccTypeLabel(3));
    auto withType = placeholders;
    withType.push_back("OR Click All Types. Click Edit Account button (below). Set Account Type");
    EXPECT_EQ(texts(), withType);
}

TEST_F(Overview, TwoCurrenciesForecast) {
    data.currency("EUR", "Euro");
    data.currency("GBP", "Pound sterling");
    // The accounts are numbered against the expected order. Sorting by currency and then by
    // description gives 2, 3, 1, which neither bank number nor description alone would give.
    account(1, "Pound B", "GBP", "20");
    account(2, "Euro A", "EUR", "5.5");
    account(3, "Pound A", "GBP", "10");
    view.start();
    // The screen opens on the forecast for today and the next three days, all
    // types, groups and currencies.
    EXPECT_EQ(view.showmode, "FORECAST");
    EXPECT_EQ(view.dt, (std::array<Date, 4>{day(0), day(1), day(2), day(3)}));
    EXPECT_EQ(view.AccTypeMode, "ALL");
    EXPECT_EQ(view.groupRow, 1);
    EXPECT_EQ(view.currencyRow, 1);
    EXPECT_FALSE(view.allOneCurrency);
    EXPECT_TRUE(view.visible.MCDSx);
    // One row for all currencies comes first, then the two currencies by code. The first row holds
    // initchar as its code, so it stands for no single currency.
    ASSERT_EQ(view.MCDS.size(), 3u);
    EXPECT_EQ(view.MCDS[0].text, "ALL");
    EXPECT_EQ(view.MCDS[0].code, t.session.vars.text("initchar"));
    EXPECT_EQ(view.MCDS[1].text, "EUR Euro");
    EXPECT_EQ(view.MCDS[2].text, "GBP Pound sterling");

    // EUR has a single account and gets no totals line. GBP has two, so a separator and a total of
    // 10 + 20 = 30 follow them. The 3 characters of the code, 13 blanks and the 8 of the label
    // make 24, the same as code, blank and description, so the totals stand under the amounts.
    const std::vector<std::string> expected = {
        forecastRow("EUR", "Euro A", "5.5"),
        sep(),
        forecastRow("GBP", "Pound A", "10"),
        forecastRow("GBP", "Pound B", "20"),
        sep(),
        "GBP" + std::string(13, ' ') + "Totals:-" + " " + amt("30") + " " + amt("30") + " " +
            amt("30") + " " + amt("30"),
    };
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(accountsListed(), (std::vector<std::string>{"2", "3", "1"}));
    // Index 2 is Pound A, because the separator after Euro A takes index 1. It was the third
    // account added, hence record 3.
    EXPECT_EQ(view.BKS[2].recnum, Decimal::fromInt(3));

    // The problems layout has nothing to add up, so the totals line and its separator go, while
    // the separator between the currencies stays.
    view.chooseView("PROBLEMS");
    EXPECT_EQ(texts(), (std::vector<std::string>{"EUR " + desc20("Euro A") + "   OK", sep(),
                                                 "GBP " + desc20("Pound A") + "   OK",
                                                 "GBP " + desc20("Pound B") + "   OK"}));

    // The row counts from 1 and row 1 is ALL, so 3 is GBP. Setting the field alone does not refill
    // the list; chooseView does that. Four lines remain: two accounts, the separator and the
    // totals, now with a single amount.
    view.currencyRow = 3; // GBP only
    view.chooseView("DETS");
    ASSERT_EQ(view.BKS.size(), 4u);
    EXPECT_EQ(view.BKS[3].text, "GBP" + std::string(13, ' ') + "Totals:-" + " " + amt("30"));
}

TEST_F(Overview, NoCurrencyEdition) {
    // This must be set before start(), which decides there whether currencies are told apart. The
    // two currencies are still stored and used by the accounts, yet the view behaves as if there
    // were one.
    t.session.vars.set("sysissue", Value("CY"));
    data.currency("EUR", "Euro");
    data.currency("GBP", "Pound sterling");
    account(1, "B account", "GBP", "1");
    account(2, "A account", "EUR", "2");
    view.start();
    EXPECT_TRUE(view.allOneCurrency);
    EXPECT_FALSE(view.visible.MCDSx);
    EXPECT_FALSE(view.visible.lblMCDSx);
    EXPECT_EQ(view.MCDS.size(), 1u);
    // The accounts are sorted by description alone and added together across their codes: 2 + 1 =
    // 3. One blank takes the place of the code, and the totals label is indented by 1 + 12 to end
    // at the same column 21 as the descriptions.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{" " + desc20("A account") + " " + amt("2") + " " +
                                            amt("2") + " " + amt("2") + " " + amt("2"),
                                        " " + desc20("B account") + " " + amt("1") + " " +
                                            amt("1") + " " + amt("1") + " " + amt("1"),
                                        sep(),
                                        " " + std::string(12, ' ') + "Totals:-" + " " + amt("3") +
                                            " " + amt("3") + " " + amt("3") + " " + amt("3")}));
    EXPECT_EQ(view.colHeader.substr(0, 20), " Account Description");
}

// A code without a currency record is treated like an empty one: it becomes blank in the work
// table and does not count as a second currency. The choice list therefore has ALL and GBP, and
// allOneCurrency stays true.
TEST_F(Overview, UnknownCurrencyIsBlankAndNotOffered) {
    data.currency("GBP", "Pound sterling");
    account(1, "Known", "GBP", "1");
    account(2, "Odd", "XYZ", "2");
    account(3, "None", "", "3");
    view.start();
    EXPECT_EQ(view.MCDS.size(), 2u);
    EXPECT_TRUE(view.allOneCurrency);
    auto& wf = t.session.tables.table("wfAccounts");
    std::map<std::string, std::string> codes;
    // The code is read untrimmed, so that a blank code shows as its full three spaces. Collecting
    // into a map keeps the check independent of the row order of the work table.
    for (wf.goTop(); !wf.eof(); wf.skip())
        codes[wf.trimmed("bank_desc")] = wf.text("moneycode1");
    EXPECT_EQ(codes, (std::map<std::string, std::string>{
                         {"Known", "GBP"}, {"Odd", "   "}, {"None", "   "}}));
}

TEST_F(Overview, InactiveAccounts) {
    account(1, "Alive", "GBP", "1");
    view.start();
    EXPECT_TRUE(view.visible.lblAllActive);
    EXPECT_FALSE(view.visible.chkHideDead);
    view.chooseView("DETS");
    EXPECT_EQ(view.BKS[0].text.substr(0, 1 + 20), " " + desc20("Alive"));

    account(2, "Dead", "GBP", "2", "CURR", false);
    // The account was added after start(), so the work tables must be rebuilt before the list can
    // show it. The rebuild also sets allActive and the visible controls, which are checked before
    // fillBKS runs.
    view.mkWorkFiles();
    EXPECT_FALSE(view.allActive);
    EXPECT_FALSE(view.visible.lblAllActive);
    EXPECT_TRUE(view.visible.chkHideDead);
    view.fillBKS();
    ASSERT_GE(view.BKS.size(), 2u);
    // As soon as an inactive account is listed, the details layout gives all account lines a
    // marker column. The marker is 17 characters wide with its trailing blank, so active accounts
    // get 17 blanks and the descriptions still line up.
    EXPECT_EQ(view.BKS[0].text.substr(0, 17), std::string(17, ' ')); // Alive
    EXPECT_EQ(view.BKS[1].text.substr(0, 17), "*** INACTIVE *** ");
    // Totals never carry the marker column.
    EXPECT_EQ(view.BKS.back().text.substr(0, 21), " " + std::string(12, ' ') + "Totals:-");
    // The marker column belongs to the details layout only; the header stays put.
    EXPECT_EQ(view.colHeader.substr(0, 20), " Account Description");
    // Index 1 is the inactive account, since Dead sorts after Alive. In these two layouts its line
    // begins with the plain description, 1 + 20 characters.
    for (const char* mode : {"FORECAST", "PROBLEMS"}) {
        view.chooseView(mode);
        EXPECT_EQ(view.BKS[1].text.substr(0, 21), " " + desc20("Dead")) << mode;
    }
    view.chooseView("DETS");

    // Hiding works when the list is filled, without a rebuild of the work tables. With no inactive
    // line left to mark, the marker column goes too and the description moves back to the left.
    view.hideInactive = true;
    view.fillBKS();
    EXPECT_EQ(accountsListed(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(view.BKS[0].text.substr(0, 21), " " + desc20("Alive"));
}

// The types cover the ones with a label of their own, an empty one and one in lower case. Label 9
// takes OTHER and also the empty type.
TEST_F(Overview, AccountTypes) {
    account(1, "Current", "GBP", "0", "CURR");
    account(2, "Card", "GBP", "0", "CREDIT");
    account(3, "Cash", "GBP", "0", "CASH");
    account(4, "Savings", "GBP", "0", "SAVINGS");
    account(5, "Other", "GBP", "0", "OTHER");
    account(6, "Old", "GBP", "0", "");
    account(7, "Lowercase", "GBP", "0", "curr");
    view.start();
    struct Case {
        int label;
        std::vector<std::string> banks; // in description order
    };
    // Bank 7 has the type in lower case and appears under label 1, which lists all types, but not
    // under label 2: the match is case-sensitive. A click replaces the earlier filter, so the
    // order of the cases does not matter.
    for (const Case& c : {Case{1, {"2", "3", "1", "7", "6", "5", "4"}}, Case{2, {"1"}},
                          Case{3, {"2"}}, Case{4, {"3"}}, Case{7, {"4"}}, Case{9, {"6", "5"}}}) {
        EXPECT_TRUE(view.clickAccTypeLabel(c.label));
        EXPECT_EQ(accountsListed(), c.banks) << "label " << c.label;
    }
    const std::string before = view.AccTypeMode;
    // These labels refuse the click and must leave the current filter as it was, here the one set
    // by label 9.
    for (int soon : {5, 6, 8})
        EXPECT_FALSE(view.clickAccTypeLabel(soon));
    EXPECT_EQ(view.AccTypeMode, before);
}

TEST_F(Overview, Groups) {
    for (int b = 1; b <= 3; ++b)
        account(b, "Acc " + std::to_string(b), "GBP", "0");
    // The last argument is the user the group belongs to. It plays no part while protection is
    // off, and decides what is offered once pwon is set further down.
    data.group(10, "Zeta", 2);
    data.group(11, "1st group", 1);
    data.group(12, "alpha", 1);
    data.member(10, 1);
    data.member(10, 3);
    data.member(11, 2);
    view.start();
    std::vector<std::string> names;
    for (const auto& g : view.BGPS)
        names.push_back(g.text);
    // Groups sort by character code: the digit first, then the upper-case Z, then the lower-case
    // a. Zeta is shown third but was added first, so its record number is 1.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ALL Account Groups", "1st group", "Zeta", "alpha"}));
    EXPECT_EQ(view.BGPS[0].bankgrpno, t.session.vars.number("initno"));
    EXPECT_EQ(view.BGPS[2].recno, Decimal::fromInt(1));
    EXPECT_TRUE(view.visible.BGPSx);

    struct Case {
        int row;
        std::vector<std::string> banks;
    };
    // Rows count from 1 in the order shown, so 3 is Zeta with banks 1 and 3. Row 4 is a group
    // without members: it lists no account rather than all of them. Going back to row 1 lifts the
    // filter.
    for (const Case& c :
         {Case{3, {"1", "3"}}, Case{2, {"2"}}, Case{4, {}}, Case{1, {"1", "2", "3"}}}) {
        view.groupRow = c.row;
        view.fillBKS();
        EXPECT_EQ(accountsListed(), c.banks) << "row " << c.row;
    }

    // With protection on a user is offered only his own groups.
    t.session.vars.set("pwon", Value(true));
    t.session.vars.set("dbusercd", Value(2));
    view.fillBGPS();
    ASSERT_EQ(view.BGPS.size(), 2u);
    EXPECT_EQ(view.BGPS[1].text, "Zeta");
    t.session.vars.set("dbusercd", Value(3));
    // User 3 owns no group, so the row for all groups is the only one left. With nothing to choose
    // from, the list and its label are hidden.
    view.fillBGPS();
    EXPECT_EQ(view.BGPS.size(), 1u);
    EXPECT_FALSE(view.visible.BGPSx);
    EXPECT_FALSE(view.visible.lblBGPSx);
}

// The third argument of right() is the read right, and it alone decides here. Bank 2 has the other
// rights but is left out, and bank 3 has nothing but the read right and is listed. Bank 1 has no
// record for user 4, which means no restriction.
TEST_F(Overview, ReadRightDecidesWhatIsListed) {
    account(1, "Mine", "GBP", "0");
    account(2, "Hidden", "GBP", "0");
    account(3, "Read only", "GBP", "0");
    data.right(2, 4, false, true, true, true);
    data.right(3, 4, true, false, false, false);
    data.right(1, 5, false, false, false, false); // another user's record
    t.session.vars.set("pwon", Value(true));
    t.session.vars.set("dbusercd", Value(4));
    view.start();
    EXPECT_EQ(accountsListed(), (std::vector<std::string>{"1", "3"}));
    t.session.vars.set("pwon", Value(false));
    // The rights are applied again on this rebuild. With protection off the three accounts come
    // back in description order: Hidden, Mine, Read only.
    view.mkWorkFiles();
    view.fillBKS();
    EXPECT_EQ(accountsListed(), (std::vector<std::string>{"2", "1", "3"}));
}

// Rights that cannot be read list no account they may hide, and one box
// says how many were left out (not one box per account).
TEST_F(Overview, UnreadableRightsListNothingWithOneBox) {
    account(1, "Mine", "GBP", "0");
    account(2, "Hidden", "GBP", "0");
    account(3, "Other", "GBP", "0");
    data.right(2, 4, false, true, true, true);
    auto& rights = data.table("wsecuser");
    // The table is flushed and closed first, so that the file on disk is complete and no open
    // table stands in the way of editing its bytes.
    rights.flush();
    t.session.tables.close("wsecuser");
    const std::string path = t.dataFolder() + "wsecuser.dbf";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads two bytes of the file header, low byte first. The casts to unsigned char matter: a
    // plain char may be signed, and a byte above 127 would then spoil the sum.
    const auto le16 = [&](std::size_t o) {
        return std::size_t(static_cast<unsigned char>(bytes[o])) |
               std::size_t(static_cast<unsigned char>(bytes[o + 1])) << 8;
    };
    // In a DBF file the two bytes at offset 8 give the length of the header, which is where the
    // first record starts. One more byte skips its deletion flag.
    std::size_t at = le16(8) + 1; // record 1, after its deletion flag
    // Field descriptors are 32 bytes each, start at offset 32 and end with a carriage return. The
    // name stands at the front, ended by a zero byte, and the field length at byte 16. Adding the
    // lengths of the fields before BANKNO gives its place in the record.
    for (std::size_t d = 32; bytes[d] != '\r'; d += 32) {
        if (std::string(bytes.c_str() + d) == "BANKNO")
            break;
        at += static_cast<unsigned char>(bytes[d + 16]);
    }
    // These bytes are no digits, so the bank number of the record cannot be read. As many bytes go
    // in as come out, which keeps the rest of the file in place.
    bytes.replace(at, 3, "\xff\xff\xff");
    // The stream is a temporary and is closed at the end of this statement, so the bytes are
    // written before the table is opened again below.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    t.session.tables.open(t.dataFolder() + "wsecuser", "wsecuser");

    t.session.vars.set("pwon", Value(true));
    t.session.vars.set("dbusercd", Value(4));
    // All three accounts are counted, because an unreadable bank number could belong to any of
    // them.
    t.dialogs.expectContaining(
        "The access rights could not be read, so 3 accounts are not available.\nError 15: ");
    view.start();
    EXPECT_EQ(accountsListed(), std::vector<std::string>{});
    const auto boxes = t.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, platform::style::kStop);
    EXPECT_EQ(boxes[0].title, "Access rights");
}

// A leading minus in the amount makes the transaction a debit, otherwise it is a credit. The
// message is the middle part of the warning box.
struct LimitCase {
    const char* name;
    std::vector<std::pair<int, std::string>> credits; // day offset, signed amount
    const char* message;                              // empty: stored
};

class Limits : public Overview, public ::testing::WithParamInterface<LimitCase> {};

// The first account is pushed to a limit while the second stays ordinary, to show that a row
// outside the limits does not stop the calculation for the others. The warning box has to be
// announced before start(), which does the calculation.
TEST_P(Limits, ForecastBalances) {
    const LimitCase& c = GetParam();
    account(1, "Big", "GBP", "0");
    account(2, "Small", "GBP", "7");
    for (const auto& [offset, amount] : c.credits) {
        // Transactions are stored with a positive amount and a type, so the sign is turned into
        // the type: "-999999999.01" becomes a debit of 999999999.01.
        const bool debit = amount[0] == '-';
        data.trans(1, 1, day(offset), debit ? 'D' : 'C', debit ? amount.substr(1) : amount);
    }
    if (*c.message)
        t.dialogs.expect("Account: Big" + std::string(40 - 3, ' ') + "\n\n" + c.message +
                             "\n\nCofferly will omit totals for this account",
                         platform::style::kQuestion, "Warning");
    view.start();
    auto& wf = t.session.tables.table("wfAccounts");
    wf.goTop(); // "Big" sorts first
    ASSERT_EQ(wf.trimmed("bank_desc"), "Big");
    // This stays zero when a warning is expected: the row then keeps zeros in the work table
    // instead of the balances outside the limits. Otherwise the transactions up to today count.
    Decimal expected;
    if (!*c.message) {
        for (const auto& [offset, amount] : c.credits)
            if (offset <= 0)
                expected += dec(amount);
    }
    EXPECT_EQ(wf.number("balance1"), expected);
    // The forecast opens on today, so the current balance and the first forecast balance are the
    // same amount.
    EXPECT_EQ(wf.number("curbalance"), expected);
    // The other account is still calculated, and totals count the row as it stands.
    EXPECT_EQ(view.BKS.back().text.substr(21, 11), " " + home::formatAmount(expected + dec("7")));
}

// Both limits may be stored themselves. Ten credits of 999,999,999.90 make exactly
// 9,999,999,999.00, which passes, and one cent more is refused. In FourthBalanceLow the debit
// falls on day 3, so three balances are in range and the fourth alone makes the whole row fail.
// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Limits,
    ::testing::Values(
        LimitCase{"LowestStored", {{0, "-999999999"}}, ""},
        LimitCase{
            "OneCentBelowLowest", {{0, "-999999999.01"}}, "Balance1 is less than -999,999,999"},
        LimitCase{"HighestStored",
                  {{0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"}},
                  ""},
        LimitCase{"OneCentAboveHighest",
                  {{0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "999999999.90"},
                   {0, "0.01"}},
                  "Balance1 is greater than 9,999,999,999"},
        LimitCase{"FourthBalanceLow", {{3, "-999999999.01"}}, "Balance4 is less than -999,999,999"},
        // Balance 1 too high and balance 3 too low: every low test comes first.
        LimitCase{
            "LowTestsBeforeHighTests",
            {{0, "999999999.90"},  {0, "999999999.90"},  {0, "999999999.90"},  {0, "999999999.90"},
             {0, "999999999.90"},  {0, "999999999.90"},  {0, "999999999.90"},  {0, "999999999.90"},
             {0, "999999999.90"},  {0, "999999999.90"},  {0, "0.01"},          {2, "-999999999.99"},
             {2, "-999999999.99"}, {2, "-999999999.99"}, {2, "-999999999.99"}, {2, "-999999999.99"},
             {2, "-999999999.99"}, {2, "-999999999.99"}, {2, "-999999999.99"}, {2, "-999999999.99"},
             {2, "-999999999.99"}, {2, "-999999999.99"}, {2, "-999999999.99"}},
            "Balance3 is less than -999,999,999"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The forecast moves by its whole width of four days. The first press goes from days 0 to 3 to
// days 4 to 7, so the credit of day 5 is absent from balance1 and present in balance2.
TEST_F(Overview, ForecastMoves) {
    account(1, "Acc", "GBP", "100");
    data.trans(1, 1, day(5), 'C', "10");
    view.start();
    auto& wf = t.session.tables.table("wfAccounts");
    wf.goTop();
    EXPECT_EQ(wf.number("curbalance"), dec("100"));
    EXPECT_TRUE(view.visible.cmdForeNext);

    view.moveForecast(+1);
    EXPECT_EQ(view.dt[0], day(4));
    EXPECT_EQ(view.dt[3], day(7));
    wf.goTop();
    EXPECT_EQ(wf.number("balance1"), dec("100"));
    EXPECT_EQ(wf.number("balance2"), dec("110"));
    // This debit is dated today but added after the start. The next press moves to days 8 to 11
    // and does not touch today, so the current balance in the work table stays 100.
    data.trans(1, 1, day(0), 'D', "1");
    view.moveForecast(+1);
    view.chooseView("DETS");
    EXPECT_EQ(view.BKS[0].text.substr(21, 11), " " + amt("100")); // still from before the presses
    // The heading begins at index 24. Its 8 characters then end at the same column as the 10 of
    // the amount, which begins at index 22.
    EXPECT_EQ(view.colHeader.find("Curr.Bal"), std::string(" Account Description    ").size());

    view.chooseView("FORECAST");
    // Two presses back lead over day 4 to today. Landing on today recalculates the current
    // balance, which now takes in the debit: 100 - 1 = 99.
    view.moveForecast(-1);
    view.moveForecast(-1);
    EXPECT_EQ(view.dt[0], kToday);
    wf.goTop();
    EXPECT_EQ(wf.number("curbalance"), dec("99"));
    view.moveForecast(-1); // into the past
    EXPECT_EQ(view.dt[0], day(-4));
    EXPECT_EQ(view.colHeader, " Account Description  " + home::dateHeading(day(-4)) + " " +
                                  home::dateHeading(day(-3)) + " " + home::dateHeading(day(-2)) +
                                  " " + home::dateHeading(day(-1)));
}

TEST_F(Overview, PotentialProblemHorizons) {
    account(1, "Near", "GBP", "0");
    // The three debits stand on the edges of the horizons: day 7 is the last day of the shortest
    // one, day 62 the last day of the longest, and day 63 lies just past it.
    data.trans(1, 1, day(7), 'D', "1");
    account(2, "Far", "GBP", "0");
    data.trans(2, 1, day(62), 'D', "2");
    account(3, "Beyond", "GBP", "0");
    data.trans(3, 1, day(63), 'D', "3");
    BankSpec empty;
    empty.bankno = 4;
    empty.desc = "Empty";
    data.bank(empty); // no statements at all
    view.start();
    auto& wf = t.session.tables.table("wfAccounts");
    for (wf.goTop(); !wf.eof(); wf.skip()) {
        if (wf.trimmed("bank_desc") == "Empty") {
            EXPECT_EQ(wf.number("balance4"), Decimal()); // no statements: zeros
        }
    }
    view.chooseView("PROBLEMS");
    EXPECT_TRUE(view.visible.REDDAYSx);
    EXPECT_FALSE(view.visible.cmdForePrev);

    const std::string ok = "   OK";
    struct Case {
        int row;
        std::vector<std::string> lines; // Beyond, Empty, Far, Near
    };
    // A problem line shows the balance on the first day below the limit, then the weekday cut to
    // three letters and the date. The account opens at 0, so a debit of 1 gives -1.
    const std::string nearShort = "   " + amt("-1") + " on Mon 22/06/26";
    const std::string farShort =
        "   " + amt("-2") + " on " +
        std::string(DateSettings::weekdayName(day(62).dayOfWeek()).substr(0, 3)) + " " +
        t.session.dates.format(day(62), false);
    // Near is reported at all three horizons, since day 7 itself is included. Far appears at row 4
    // alone, and Beyond at none of them. The account without statements counts as OK.
    for (const Case& c : {Case{1, {ok, ok, ok, nearShort}}, Case{3, {ok, ok, ok, nearShort}},
                          Case{4, {ok, ok, farShort, nearShort}}}) {
        view.chooseHorizon(c.row);
        ASSERT_EQ(view.BKS.size(), 4u);
        const std::vector<std::string> names = {"Beyond", "Empty", "Far", "Near"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view.BKS[i].text, " " + desc20(names[i]) + c.lines[i]) << "row " << c.row;
    }
    // The expected text above was put together from the date functions. This line pins it to a
    // fixed text, so that a wrong weekday or date format could not agree with itself unnoticed.
    EXPECT_EQ(farShort, "   " + amt("-2") + " on Sun 16/08/26");
    EXPECT_EQ(view.colHeader, " Account Description    First Potential Problem");
}

// The colour tells the state of a label: green for the chosen one, yellow for the others, orange
// under the pointer. The view opens with type label 1 and the forecast option chosen.
TEST_F(Overview, LabelColours) {
    view.start();
    EXPECT_EQ(view.labelColour("lblAccType1"), home::kGreen);
    EXPECT_EQ(view.labelColour("lblAccOption2"), home::kGreen);
    EXPECT_EQ(view.labelColour("lblAccOption1"), home::kYellow);
    view.clickAccTypeLabel(7);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(view.labelColour("lblAccType" + std::to_string(n)),
                  n == 7 ? home::kGreen : home::kYellow)
            << n;
    // Being chosen goes before being pointed at: label 7 stays green under the pointer, while
    // label 5 turns orange until the pointer leaves.
    view.pointerEnters("lblAccType5");
    view.pointerEnters("lblAccType7");
    EXPECT_EQ(view.labelColour("lblAccType5"), home::kOrange);
    EXPECT_EQ(view.labelColour("lblAccType7"), home::kGreen);
    view.pointerLeaves("lblAccType5");
    EXPECT_EQ(view.labelColour("lblAccType5"), home::kYellow);

    view.chooseView("PROBLEMS");
    EXPECT_EQ(view.labelColour("lblAccOption3"), home::kGreen);
    EXPECT_EQ(view.labelColour("lblAccOption2"), home::kYellow);
    EXPECT_FALSE(view.visible.cmdForeNext);
    EXPECT_TRUE(view.visible.lblRedDaysx);
    view.chooseView("DETS");
    EXPECT_FALSE(view.visible.REDDAYSx);
    EXPECT_FALSE(view.visible.cmdForePrev);
}

// Many presses at once give what as many single presses give: the balances,
// the current balance when a press lands on today, rows outside the limits
// keeping the last press within them, and the list.
TEST_F(Overview, ManyPressesAtOnceEqualSinglePresses) {
    // Big reaches 3 on day 5. On day 9 it goes to 3 + 9,999,999,999.00 + 0.01 = 10,000,000,002.01,
    // over the limit, and on day 17 the debit of 3.02 brings it back to 9,999,999,998.99. Small
    // stays within the limits throughout.
    account(1, "Big", "GBP", "0");
    account(2, "Small", "GBP", "7");
    // "Big" is over the limit from day 9 to day 16: forecasts starting at
    // days 8, 12 and 16 (two, three and four presses) fail.
    for (int i = 0; i < 10; ++i)
        data.trans(1, 1, day(9), 'C', "999999999.90");
    data.trans(1, 1, day(9), 'C', "0.01");
    data.trans(1, 1, day(17), 'D', "3.02");
    data.trans(1, 1, day(5), 'C', "3"); // so that the first press changes "Big"
    data.trans(2, 1, day(-6), 'D', "2.50");
    data.trans(2, 1, day(13), 'C', "4");

    // Holds what a user or later code could see after the presses: the balance fields of both
    // rows, the list, the four dates and the view's last calculated values.
    struct Outcome {
        std::vector<std::string> fields, list;
        std::array<Date, 4> dates;
        std::string last;
    };
    // The argument is the net number of presses from today. A press moves four days, so 2, 3 and 4
    // show days 8 to 11, 12 to 15 and 16 to 19, each window with a day on which Big is over the
    // limit. With 5 the window starts at day 20, when it is back in range.
    const auto failsAt = [](int net) { return net >= 2 && net <= 4; };
    const auto run = [&](int before, int presses, bool atOnce) {
        // start() puts the forecast back on today and builds the work tables again, so two runs
        // with the same arguments begin alike and can be compared.
        view.start();
        auto& wf = t.session.tables.table("wfAccounts");
        for (wf.goTop(); !wf.eof(); wf.skip())
            wf.replace("curbalance", dec("12345")); // shows whether a press rewrote it
        const int step = presses < 0 ? -1 : 1;
        int boxes = 0;
        // Works out how many warnings will come, as they must be announced before the presses.
        // Single presses warn at each failing stop, the joined press just at its end. From 0 with
        // 5 presses that is three boxes (stops 2, 3 and 4) against none.
        for (int i = 0, net = 0; i < std::abs(before); ++i)
            boxes += failsAt(net += (before < 0 ? -1 : 1));
        if (atOnce)
            boxes += failsAt(before + presses);
        else
            for (int i = 1; i <= std::abs(presses); ++i)
                boxes += failsAt(before + step * i);
        for (int i = 0; i < boxes; ++i)
            t.dialogs.expectContaining("Account: Big");
        for (int i = 0; i < std::abs(before); ++i)
            view.moveForecast(before < 0 ? -1 : 1);
        if (atOnce)
            view.moveForecastBy(presses);
        else
            for (int i = 0; i < std::abs(presses); ++i)
                view.moveForecast(step);
        // Checks that the announced boxes were all shown before the next run announces its own, so
        // that a leftover cannot be used up there.
        t.dialogs.verifyDone();
        Outcome o;
        for (wf.goTop(); !wf.eof(); wf.skip())
            for (const char* f : {"curbalance", "balance1", "balance2", "balance3", "balance4"})
                o.fields.push_back(wf.trimmed("bank_desc") + " " + f + " " +
                                   wf.number(f).toString());
        o.list = view.listTexts();
        o.dates = view.dt;
        o.last = view.dateBalance.toString() + " " + view.firstnegBal.toString() + " " +
                 view.firstnegdate.dtos();
        return o;
    };
    // The pairs go both ways, end on failing and on good stops, and cross today. From 0 with 3
    // presses, stops 2 and 3 fail, so Big must keep the balances of stop 1. From -2 with 5 presses
    // today is passed on the way, and the current balance must be rewritten although the move ends
    // elsewhere.
    for (const auto& [before, presses] : std::vector<std::pair<int, int>>{{0, 1},
                                                                          {0, 2},
                                                                          {0, 3},
                                                                          {0, 4},
                                                                          {0, 5},
                                                                          {0, 7},
                                                                          {-2, 1},
                                                                          {-2, 3},
                                                                          {-2, 5},
                                                                          {-3, 6},
                                                                          {5, -1},
                                                                          {5, -3},
                                                                          {5, -6},
                                                                          {6, -9},
                                                                          {1, 2}}) {
        const Outcome single = run(before, presses, false);
        const Outcome once = run(before, presses, true);
        const std::string where = std::to_string(before) + " then " + std::to_string(presses);
        EXPECT_EQ(once.fields, single.fields) << where;
        EXPECT_EQ(once.list, single.list) << where;
        EXPECT_EQ(once.dates, single.dates) << where;
        EXPECT_EQ(once.last, single.last) << where;
    }
}

} // namespace
} // namespace cofferly::testing
