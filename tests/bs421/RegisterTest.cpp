// The register of an account: statements newest first, a statement's
// transactions in date order with the running balance, the 999997 list,
// totals, and the balance the home screen shows.
#include "LedgerData.h"

#include "bs421/Register.h"

namespace cofferly::testing {
namespace {

using namespace bs421;

TEST_F(LedgerTest, StatementsComeNewestFirst) {
    const auto s = statementsNewestFirst(t.session, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].statno, 2);
    EXPECT_FALSE(s[0].complete);
    EXPECT_EQ(s[1].statno, 1);
    EXPECT_TRUE(s[1].complete);
    EXPECT_EQ(s[1].statdt, ymd(2026, 5, 31));
    EXPECT_EQ(statementText(t.session, s[1]), "     1 1                31/05/2026       100.00  R");
}

TEST_F(LedgerTest, RegisterRunsFromTheOpeningBalanceInDateOrder) {
    // Entered out of order: the later one first.
    posted(1, 1, ymd(2026, 5, 25), 'D', "5.25", kFood);
    posted(1, 1, ymd(2026, 5, 1), 'C', "1.00", kFood);
    const auto rows = transactionsOf(t.session, 1, 1);
    const RegisterList r = registerOf(t.session, dec("100.00"), rows);
    ASSERT_EQ(r.lines.size(), 4u);
    std::vector<std::string> balances;
    for (const RegisterLine& l : r.lines)
        balances.push_back(l.balance.toString(2));
    EXPECT_EQ(balances, (std::vector<std::string>{"101.00", "151.00", "121.00", "115.75"}));
    EXPECT_EQ(r.lines[3].text,
              "25/05/2026 25/05/2026 R5                  5.25                    115.75  Food");
    EXPECT_EQ(r.lines[0].text,
              "01/05/2026 01/05/2026 R6                               1.00       101.00  Food");
    EXPECT_EQ(r.totals.debits, dec("35.25"));
    EXPECT_EQ(r.totals.credits, dec("51.00"));
    EXPECT_EQ(r.totals.closing, dec("115.75"));
    EXPECT_EQ(r.totals.count, 4);
    EXPECT_EQ(totalsText(r.totals),
              "Opening 100.00   Debits 35.25   Credits 51.00   Closing 115.75   (4)");
    // Every money column starts at the same place as in the header.
    const std::string h = registerHeader();
    EXPECT_EQ(h.find("Debit") + 5, r.lines[3].text.find("5.25") + 4);
    EXPECT_EQ(h.find("Credit") + 6, r.lines[0].text.find("1.00") + 4);
    EXPECT_EQ(h.find("Balance") + 7, r.lines[0].text.find("101.00") + 6);
}

TEST_F(LedgerTest, TransactionsOnNoStatementHaveTheirOwnList) {
    const auto pending = transactionsOf(t.session, 1, kNoStatement);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].amount, dec("10.00"));
    EXPECT_EQ(pending[0].statno, kNoStatement);
    ASSERT_EQ(pending[0].lines.size(), 1u);
    EXPECT_EQ(pending[0].lines[0].catno, kRent);
    // Nor are they in the open statement's list.
    for (const TransactionRow& r : transactionsOf(t.session, 1, 2))
        EXPECT_NE(r.statno, kNoStatement);
    EXPECT_TRUE(transactionsOf(t.session, 2, kNoStatement).empty());
}

TEST_F(LedgerTest, BalancesAgreeWithTheOverviewTool) {
    // The reconciled statement 1 dated on the second forecast day with a
    // transaction of its own effective the day after: on its date it gives
    // its own closing position, before it the sum runs from it, after it
    // from statement 2.
    auto& s = data->table("bankstat");
    s.go(1);
    s.replace("statdt", ymd(2026, 6, 16));
    posted(1, 1, ymd(2026, 6, 17), 'C', "3.33", kFood);
    posted(1, 999997, ymd(2026, 6, 17), 'C', "0.01", kFood);
    const auto tool = overviewBalances("Current");
    ASSERT_EQ(tool.size(), 5u);
    EXPECT_EQ(tool[0], balanceOn(t.session, 1, kLedgerToday));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tool[static_cast<std::size_t>(i + 1)],
                  balanceOn(t.session, 1, kLedgerToday.addDays(i)))
            << "day " << i;
    EXPECT_EQ(balanceOn(t.session, 1, kLedgerToday), dec("100.00"));
    EXPECT_EQ(balanceOn(t.session, 1, ymd(2026, 6, 16)), dec("123.33"));
    EXPECT_EQ(balanceOn(t.session, 1, ymd(2026, 6, 17)), dec("100.01"));
    EXPECT_EQ(balanceOn(t.session, 1, ymd(2026, 5, 15)), dec("150.00"));
    EXPECT_EQ(balanceOn(t.session, 2, kLedgerToday), dec("500.00"));
}

TEST_F(LedgerTest, AccountListHoldsOnlyReadableAccounts) {
    auto all = readableAccounts(t.session);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(firstAccount(all, 0), 1);  // the main account
    EXPECT_EQ(firstAccount(all, 2), 2);  // the hand-over's account
    EXPECT_EQ(firstAccount(all, 99), 1); // not listed: the main account
    t.session.vars.set("pwon", Value(true));
    t.session.vars.set("dbusercd", Value(5));
    data->right(1, 5, false, false, false, false);
    all = readableAccounts(t.session);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].bankno, 2);
    EXPECT_EQ(firstAccount(all, 1), 2);
}

} // namespace
} // namespace cofferly::testing
