#pragma once
// A small data folder for the transactions module's tests: one current
// account (bankno 1, "Current", GBP, main) with a reconciled statement 1 and
// the open statement 2, a second account (bankno 2, "Savings"), a small
// category tree (Food, Groceries under Food, Rent, UNCODED), and every table
// BS421 opens, open in the session as its screen opens them. Today is
// 15 June 2026.
//
//   statement 1: opening 100.00, reconciled 31 May 2026
//                C 50.00 10 May, D 30.00 20 May            closing 120.00
//   statement 2: opening 120.00, open
//                D 20.00 5 June (Food)                      balance 100.00
//   999997:      D 10.00 20 June (Rent)

#include "OverviewData.h"

#include "bs421/Posting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly::testing {

inline const Date kLedgerToday = Date::fromYmd(2026, 6, 15);
inline constexpr int kFood = 1, kGroceries = 2, kRent = 3, kUncoded = 4;

class Ledger {
public:
    Ledger();

    void category(int catno, const std::string& code, int dadno);
    // Adds a transaction with one category line of its whole amount.
    void posted(int bankno, int statno, Date d, char xtype, const std::string& amount, int catno);

    // The balances cofferly-overview prints for the account named `desc`:
    // the current balance of the details view, then the four forecast
    // balances. Fails the test when the tool fails or lists no such line.
    std::vector<Decimal> overviewBalances(const std::string& desc);
    // Every transaction number in `trans`, marked records left out.
    std::vector<std::int64_t> transnos();
    // Category lines (catno, amount) of `transno`.
    std::vector<std::pair<int, Decimal>> lines(std::int64_t transno);
    int liveCount(const std::string& table);
    // A draft for account 1 on the open statement.
    static bs421::Draft draft(char xtype, const std::string& amount,
                              std::vector<bs421::CategoryPart> parts, Date d = kLedgerToday,
                              std::int64_t statno = 2);

    TestSession t;
    std::unique_ptr<OverviewData> data;

private:
    std::int64_t m_transno = 0;
};

// The same folder as a test fixture.
class LedgerTest : public ::testing::Test, public Ledger {};

// Runs a program and answers its exit code; its standard output in `out`.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               std::string* out = nullptr);
std::string binaryDir();

} // namespace cofferly::testing
