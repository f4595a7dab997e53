// Un-reconciling an account's statements and finding its open statement.

#include "FinanceTables.h"

#include "finance/Statements.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <map>

namespace cofferly::finance {
namespace {

using platform::style::kInformation;
using platform::style::kQuestion;
using testing::addTable;
using testing::flag;
using testing::num;
using testing::Row;
using testing::TestSession;

constexpr const char* kRefused = "Unable to perform this operation";
constexpr const char* kDone = "All statments in this account have been Un-Reconciled";

// A work table, or a table file of the data folder opened shared.
tablestore::Table& makeTable(TestSession& t, const std::string& name, bool onDisk,
                             const std::vector<Row>& rows = {}) {
    // Both ways end with the table open in the session under its name, so the code under test
    // finds it alike. For a file, writeTable closes its own handle before the session opens the
    // table.
    if (!onDisk)
        return addTable(t.session, name, rows);
    testing::writeTable(t.session, t.dataFolder(), name, rows);
    return t.session.tables.open(t.dataFolder() + name);
}

// Account 5 (record 1) and account 6 (record 2).
struct Accounts {
    // The session must come first: members are initialised in declaration order, and the three
    // references below refer to tables that it holds.
    TestSession t;
    tablestore::Table& banks;
    tablestore::Table& stats;
    tablestore::Table& trans;

    // Account 5 starts with 7 as its last statement number and account 6 with 2. The tests compare
    // against these values to see whether an account was reset or left alone.
    explicit Accounts(bool onDisk = false)
        : banks(makeTable(t, "banks", onDisk,
                          {{{"bankno", num(5)}, {"laststatno", num(7)}},
                           {{"bankno", num(6)}, {"laststatno", num(2)}}})),
          stats(makeTable(t, "bankstat", onDisk)), trans(makeTable(t, "trans", onDisk)) {}

    void statement(int bankno, int statno, bool complete = true) {
        stats.appendFrom(
            {{"bankno", num(bankno)}, {"statno", num(statno)}, {"complete", flag(complete)}});
    }
    void transaction(int transno, int bankno, int statno) {
        trans.appendFrom(
            {{"transno", num(transno)}, {"bankno", num(bankno)}, {"statno", num(statno)}});
    }
    // Statement number of every transaction, by transaction number.
    std::map<int, int> statementOf() {
        std::map<int, int> out;
        // Clears the order so that the walk follows the records themselves and does not depend on
        // an order the code under test left set.
        trans.setOrder("");
        for (trans.goTop(); !trans.eof(); trans.skip())
            out[static_cast<int>(trans.number("transno").toInt())] =
                static_cast<int>(trans.number("statno").toInt());
        return out;
    }
    // (statno, complete, deleted) of every statement record of an account.
    std::vector<std::tuple<int, bool, bool>> statementsOf(int bankno) {
        std::vector<std::tuple<int, bool, bool>> out;
        // Goes by record number, which starts at 1, instead of skipping through the table. That
        // way records marked as deleted are included and the result is in the order of appending.
        for (std::uint32_t r = 1; r <= stats.recCount(); ++r) {
            stats.go(r);
            if (stats.number("bankno") == Decimal::fromInt(bankno))
                out.emplace_back(static_cast<int>(stats.number("statno").toInt()),
                                 stats.logical("complete"), stats.deleted());
        }
        return out;
    }
};

// The parameter chooses between table files (true) and work tables of the session (false); the
// expected results are the same for both.
class UndoALLOn : public ::testing::TestWithParam<bool> {};

// Account 5 has statements 3 to 7, so 3 is the first. Transactions in 7, 5 and 4 move to it and
// the one in 3 stays, while the transaction with 999997 keeps its number. Account 6 must come
// through unchanged.
TEST_P(UndoALLOn, MovesEveryTransactionIntoTheFirstStatement) {
    Accounts a(GetParam());
    for (int s = 3; s <= 7; ++s)
        a.statement(5, s);
    a.statement(6, 1);
    a.statement(6, 2);
    a.stats.go(a.stats.recCount()); // a marked statement of account 5 stays marked
    a.statement(5, 8);
    a.stats.go(a.stats.recCount());
    a.stats.deleteRecord();
    // A marked, reconciled record with the first statement's number: the
    // pass over every record, marked ones included, opens it too.
    a.statement(5, 3);
    a.stats.go(a.stats.recCount());
    a.stats.deleteRecord();
    a.transaction(1, 5, 7);
    a.transaction(2, 5, 3);
    a.transaction(3, 5, 5);
    a.transaction(4, 5, 999997);
    a.transaction(5, 6, 2);
    a.transaction(6, 5, 4);
    a.t.dialogs.expect(kDone, kInformation, "Confirmation");

    // The argument is the record number of the account in banks, not its bankno: record 1 is
    // account 5.
    EXPECT_TRUE(UndoALL(a.t.session, 1));

    EXPECT_EQ(a.statementOf(),
              (std::map<int, int>{{1, 3}, {2, 3}, {3, 3}, {4, 999997}, {5, 2}, {6, 3}}));
    using S = std::tuple<int, bool, bool>;
    // In record order: statement 3 is opened again, and 4 to 7 are marked as deleted but keep
    // their complete flag. Statement 8 was marked beforehand and stays so. The last entry, a
    // second 3, loses its complete flag but remains marked.
    EXPECT_EQ(a.statementsOf(5), (std::vector<S>{{3, false, false},
                                                 {4, true, true},
                                                 {5, true, true},
                                                 {6, true, true},
                                                 {7, true, true},
                                                 {8, true, true},
                                                 {3, false, true}}));
    EXPECT_EQ(a.statementsOf(6), (std::vector<S>{{1, true, false}, {2, true, false}}));
    // The account's last statement number drops from 7 to 3, the one statement left. Account 6
    // keeps its 2.
    a.banks.go(1);
    EXPECT_EQ(a.banks.number("laststatno"), Decimal::fromInt(3));
    a.banks.go(2);
    EXPECT_EQ(a.banks.number("laststatno"), Decimal::fromInt(2));
}

INSTANTIATE_TEST_SUITE_P(Tables, UndoALLOn, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Files" : "WorkTables"; });

// The transaction with 999997 does not count as belonging to a statement. Having no other, the
// account can be reset only because its first statement is 0; that one is opened, statement 1 is
// marked, and the last number becomes zero.
TEST(UndoALL, AnAccountWithoutTransactionsAndStatementZeroIsReset) {
    Accounts a;
    a.statement(5, 0);
    a.statement(5, 1);
    a.transaction(1, 5, 999997);
    a.t.dialogs.expect(kDone, kInformation, "Confirmation");

    EXPECT_TRUE(UndoALL(a.t.session, 1));

    using S = std::tuple<int, bool, bool>;
    EXPECT_EQ(a.statementsOf(5), (std::vector<S>{{0, false, false}, {1, true, true}}));
    a.banks.go(1);
    EXPECT_EQ(a.banks.number("laststatno"), Decimal());
}

// A reset needs an unmarked first statement that also holds the account's earliest transaction.
// With statements 3, 4, 5 and transactions in 4 and 5, statement 3 is empty; with statements 3 and
// 4, a transaction in 2 comes too early. Statement 0 alone may do without transactions, so 1 and 2
// with none are refused as well.
TEST(UndoALL, RefusesWithoutChanges) {
    struct Case {
        const char* name;
        std::vector<int> statements;   // of account 5
        std::vector<int> transactions; // statement numbers of account 5's transactions
    } cases[] = {
        {"first statement holds no transaction", {3, 4, 5}, {4, 5}},
        {"no statement at all", {}, {3}},
        {"no transactions and first statement is not 0", {1, 2}, {}},
        {"first transaction before the first statement", {3, 4}, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts a;
        // Account 6 has a statement 0, which must not be mistaken for a first statement 0 of
        // account 5.
        a.statement(6, 0);
        for (int s : c.statements)
            a.statement(5, s);
        int no = 0;
        for (int s : c.transactions)
            a.transaction(++no, 5, s);
        // Both snapshots are taken before the call, so a refusal that comes after some records
        // were already changed would be noticed.
        const auto before = a.statementOf();
        const auto statsBefore = a.statementsOf(5);
        a.t.dialogs.expect(kRefused, kQuestion, "Warning");

        EXPECT_FALSE(UndoALL(a.t.session, 1));

        EXPECT_EQ(a.statementOf(), before);
        EXPECT_EQ(a.statementsOf(5), statsBefore);
        a.banks.go(1);
        EXPECT_EQ(a.banks.number("laststatno"), Decimal::fromInt(7));
    }
}

TEST(StatementSearches, FindTheAccountWithExactCompareOn) {
    // A caller that compares keys exactly must still reach the account's
    // records through the first part of the compound keys.
    Accounts a;
    // Statement and transaction keys begin with the account but hold more than that. Under exact
    // comparison the account alone would not match them, so the searches have to cope with this
    // setting themselves.
    a.t.session.tables.settings.exactCompare = true;
    // An open statement of the account just below 5; a search that misses its account could end up
    // on it.
    a.statement(4, 9, false);
    a.statement(5, 1);
    a.statement(5, 2, false);
    a.transaction(1, 5, 2);
    a.transaction(2, 5, 1);

    EXPECT_EQ(IncompStat(a.t.session, 5), 2);

    a.t.dialogs.expect(kDone, kInformation, "Confirmation");
    EXPECT_TRUE(UndoALL(a.t.session, 1));
    // The first statement is 1, so transaction 1 moves there from 2 and transaction 2 is already
    // in place.
    EXPECT_EQ(a.statementOf(), (std::map<int, int>{{1, 1}, {2, 1}}));
    // The caller's setting must be on again, or still on, after both searches.
    EXPECT_TRUE(a.t.session.tables.settings.exactCompare);
}

// Only an account's last statement matters, and only while it is not complete. Account 5 ends with
// the open statement 2 and answers 2; account 6 ends with the completed 9 and answers
// kNoStatement.
TEST(IncompStat, AnswersTheOpenLastStatement) {
    Accounts a;
    a.statement(5, 1);
    a.statement(5, 2, false);
    a.statement(6, 1);
    a.statement(6, 9, true);
    // Account 7 has an open statement and lies between the accounts asked for. A search for 6 that
    // runs past its last record, or one for 8 that falls back to a neighbour, would wrongly answer
    // 4.
    a.statement(7, 4, false);
    // A two-digit account checks that the number is matched as a whole within the key.
    a.statement(12, 30, false);

    EXPECT_EQ(IncompStat(a.t.session, 5), 2);
    EXPECT_EQ(IncompStat(a.t.session, 6), kNoStatement); // last one reconciled
    EXPECT_EQ(IncompStat(a.t.session, 8), kNoStatement); // no statements
    EXPECT_EQ(IncompStat(a.t.session, 12), 30);
}

} // namespace
} // namespace cofferly::finance
