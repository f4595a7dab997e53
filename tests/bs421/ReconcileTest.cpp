// Reconciling the open statement: a matching closing balance closes it and
// opens the next; any other stores nothing and shows the difference.
#include "LedgerData.h"

#include "bs421/Posting.h"
#include "bs421/Reconcile.h"
#include "bs421/Register.h"
#include "finance/Statements.h"
#include "tablestore/Table.h"

#include <QProcess>

namespace cofferly::testing {
namespace {

using namespace bs421;

// One row of the table below: the entry given to reconcile() on account 1, and the box and outcome
// it must give. Style 64 marks a success box titled "Information"; a row with 32 expects a refusal
// titled "Warning".
struct ReconcileCase {
    const char* name;
    std::int64_t statno;
    Date statdt;
    // Passed on as typed, so a row can hold text that is no valid amount: "100" is taken as
    // 100.00, while "100.001" is refused.
    std::string closing;
    // Changes the fresh ledger before the call; null where the row needs no change.
    std::function<void(Ledger&)> before;
    std::string box;
    int style;
    bool done;
};

// The rows rest on the same figures: statement 2 opens at 120.00 and holds one debit of 20.00, so
// 100.00 is the closing balance that matches. The difference shown is entered minus computed:
// 99.99 - 100.00 = -0.01, and -100.00 - 100.00 = -200.00.
TEST_F(LedgerTest, ReconcileCases) {
    const std::vector<ReconcileCase> cases = {
        {"matching", 2, ymd(2026, 6, 12), "100.00", nullptr,
         "Statement 2 is reconciled.\n\nStatement 3 is now open, with an opening balance of "
         "100.00.",
         64, true},
        {"matching, a debit of the next month on no statement stays out", 2, ymd(2026, 6, 12),
         "100", nullptr,
         "Statement 2 is reconciled.\n\nStatement 3 is now open, with an opening balance of "
         "100.00.",
         64, true},
        {"one cent short", 2, ymd(2026, 6, 12), "99.99", nullptr,
         "The statement does not balance.\n\nOpening balance plus credits minus debits: "
         "100.00\nClosing balance entered: 99.99\nDifference: -0.01\n\nNothing was changed.",
         32, false},
        {"overdrawn closing balance", 2, ymd(2026, 6, 12), "-100.00", nullptr,
         "The statement does not balance.\n\nOpening balance plus credits minus debits: "
         "100.00\nClosing balance entered: -100.00\nDifference: -200.00\n\nNothing was "
         "changed.",
         32, false},
        {"closing balance with three decimals", 2, ymd(2026, 6, 12), "100.001", nullptr,
         "Enter the closing balance of the statement, exact to the cent", 32, false},
        {"no statement date", 2, Date(), "100.00", nullptr, "Enter the date of the statement", 32,
         false},
        {"date not after the statement before", 2, ymd(2026, 5, 31), "100.00", nullptr,
         "The statement date must be after 31/05/2026, the date of the statement before it", 32,
         false},
        {"a reconciled statement", 1, ymd(2026, 5, 31), "120.00", nullptr,
         "Only the account's last statement can be reconciled, and only while it is open", 32,
         false},
        {"no write right", 2, ymd(2026, 6, 12), "100.00",
         [](Ledger& f) {
             // Signs in as user 5 and grants just the first of the four rights on account 1.
             // Number, date and balance are those of the matching row, so the refusal can come
             // only from the missing right.
             f.t.session.vars.set("pwon", Value(true));
             f.t.session.vars.set("dbusercd", Value(5));
             f.data->right(1, 5, true, false, false, false);
         },
         "You do not have permission to change the transactions of this account", 32, false},
    };
    for (const ReconcileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ledger for each row, because a matching row leaves statement 3 open and would
        // change the starting point of the next one.
        Ledger f;
        // Calling an empty std::function throws, so rows with a null `before` must be skipped
        // here.
        if (c.before)
            c.before(f);
        // Announced before the call, since reconcile() shows its box while it runs.
        f.t.dialogs.expect(c.box, c.style, c.style == 64 ? "Information" : "Warning");
        const ReconcileResult r = reconcile(f.t.session, 1, c.statno, c.statdt, c.closing);
        f.t.dialogs.verifyDone();
        EXPECT_EQ(r.done, c.done);
        const auto s = statementsNewestFirst(f.t.session, 1);
        auto& banks = f.data->table("banks");
        // number() below reads the table's current record, so the table must stand on account 1
        // first.
        f.data->selectBank(1);
        if (c.done) {
            // The indexing below needs this count, hence ASSERT: a wrong count ends the whole
            // test, later rows included.
            ASSERT_EQ(s.size(), 3u);
            EXPECT_EQ(s[0].statno, 3);
            EXPECT_FALSE(s[0].complete);
            // The closing balance is carried over: 120.00 - 20.00 = 100.00.
            EXPECT_EQ(s[0].openingbal, dec("100.00"));
            EXPECT_EQ(s[0].statref, "3");
            EXPECT_TRUE(s[1].complete);
            EXPECT_EQ(s[1].statdt, c.statdt);
            // The closed statement is named after the month of its date, 12 June 2026, while the
            // newly opened one has its own number as reference.
            EXPECT_EQ(s[1].statref, "June 2026");
            EXPECT_EQ(banks.number("laststatno"), Decimal::fromInt(3));
        } else {
            // A refusal must leave the two statements as they were, and the date entered must not
            // have been stored in the open one.
            ASSERT_EQ(s.size(), 2u);
            EXPECT_FALSE(s[0].complete);
            EXPECT_TRUE(s[0].statdt.isEmpty());
            EXPECT_EQ(banks.number("laststatno"), Decimal::fromInt(2));
        }
        // The 999997 transaction stays where it was.
        EXPECT_EQ(transactionsOf(f.t.session, 1, kNoStatement).size(), 1u);
        // Checked after success and refusal alike: reconciling moves the 100.00 from a computed
        // sum into an opening balance, so no balance may shift.
        const auto tool = f.overviewBalances("Current");
        ASSERT_EQ(tool.size(), 5u);
        EXPECT_EQ(tool[0], dec("100.00"));
        EXPECT_EQ(tool[0], balanceOn(f.t.session, 1, kLedgerToday));
        // Element 0 is today's balance and elements 1 to 4 are today and the three days after, so
        // today is compared twice: i = 0 checks tool[1] against today, i = 3 checks tool[4]
        // against today plus 3.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tool[static_cast<std::size_t>(i + 1)],
                      balanceOn(f.t.session, 1, kLedgerToday.addDays(i)));
    }
}

// Stopped at each of its record writes, a reconcile leaves tables whose
// balances read as before; the same entry again finishes it, ending where
// an uninterrupted one ends.
TEST_F(LedgerTest, ReconcileInterruptedAtEveryWrite) {
    // n is the number of record writes let through before the stop: 0 stops ahead of the first
    // write, 2 ahead of the third. Another write added to reconcile() needs a higher bound here.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE("stopped after " + std::to_string(n) + " writes");
        Ledger f;
        EXPECT_THROW(reconcile(f.t.session, 1, 2, ymd(2026, 6, 12), "100.00", n), Failure);
        // Locks are let go before the second attempt, which has to lock the same records again; no
        // entry may be left in the lock table.
        releaseLocks(f.t.session);
        EXPECT_TRUE(f.t.session.tables.table("wflocklist").eof());
        // A separate program checks the files as they lie on disk, so damage that this session's
        // open tables would hide still shows. Its output is kept for the failure message.
        for (const char* name : {"bankstat", "banks"}) {
            std::string out;
            EXPECT_EQ(runProgram(binaryDir() + "dbftool",
                                 {"verify", f.t.dataFolder() + name + ".dbf"}, &out),
                      0)
                << name << ": " << out;
        }
        const auto tool = f.overviewBalances("Current");
        ASSERT_EQ(tool.size(), 5u);
        // Holds at each stopping point, so the order of the writes in reconcile() matters: a
        // half-finished reconcile must not count the 20.00 debit twice or drop it.
        EXPECT_EQ(tool[0], dec("100.00"));
        EXPECT_EQ(tool[0], balanceOn(f.t.session, 1, kLedgerToday));
        // The screen offers the interrupted statement again.
        const auto target = statementToReconcile(f.t.session, 1);
        // ASSERT, because the result is dereferenced next.
        ASSERT_TRUE(target);
        EXPECT_EQ(target->statno, 2);

        f.t.dialogs.expect("Statement 2 is reconciled.\n\nStatement 3 is now open, with an "
                           "opening balance of 100.00.",
                           64, "Information");
        // Without the last argument no stop is set, and the call runs to its end.
        EXPECT_TRUE(reconcile(f.t.session, 1, 2, ymd(2026, 6, 12), "100.00").done);
        f.t.dialogs.verifyDone();
        const auto s = statementsNewestFirst(f.t.session, 1);
        // Exactly three: if the first attempt had already added statement 3, the second must take
        // it up and not add another.
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[0].statno, 3);
        EXPECT_FALSE(s[0].complete);
        EXPECT_EQ(s[0].openingbal, dec("100.00"));
        EXPECT_TRUE(s[1].complete);
        EXPECT_EQ(s[1].statdt, ymd(2026, 6, 12));
        EXPECT_EQ(s[1].statref, "June 2026");
        f.data->selectBank(1);
        EXPECT_EQ(f.data->table("banks").number("laststatno"), Decimal::fromInt(3));
        EXPECT_EQ(statementToReconcile(f.t.session, 1)->statno, 3);
        EXPECT_EQ(f.overviewBalances("Current").at(0), dec("100.00"));
    }
}

// Reconciled, then un-reconciled with the library's procedure: back to
// one open statement holding every transaction, same balances.
TEST_F(LedgerTest, ReconcileThenUndoAll) {
    t.dialogs.expectAny();
    ASSERT_TRUE(reconcile(t.session, 1, 2, ymd(2026, 6, 12), "100.00").done);
    t.dialogs.expect("All statments in this account have been Un-Reconciled", 64, "Confirmation");
    // UndoALL takes the record number in banks, not the account number, so the account is selected
    // first and recNo() read from it.
    data->selectBank(1);
    ASSERT_TRUE(finance::UndoALL(t.session, data->table("banks").recNo()));
    const auto s = statementsNewestFirst(t.session, 1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].statno, 1);
    EXPECT_FALSE(s[0].complete);
    // Two transactions of statement 1 plus one of statement 2; the pending 999997 debit is not
    // among them. The balance still comes out at 100.00 + 50.00 - 30.00 - 20.00 = 100.00.
    EXPECT_EQ(transactionsOf(t.session, 1, 1).size(), 3u);
    EXPECT_EQ(balanceOn(t.session, 1, kLedgerToday), dec("100.00"));
    EXPECT_EQ(overviewBalances("Current").at(0), dec("100.00"));
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

// Another process holds the statement's or the account's record: nothing
// is reconciled, and once it lets go the same entry goes through.
TEST_F(LedgerTest, ReconcileWhileAnotherProcessHoldsTheRecord) {
    // Each record is held on its own, so that a reconcile locking only one of the two would be
    // noticed.
    for (const char* table : {"bankstat", "banks"}) {
        SCOPED_TRACE(table);
        Ledger f;
        // Statement 2 of account 1 is record 2 of bankstat; account 1 is
        // record 1 of banks.
        const char* recno = std::string(table) == "bankstat" ? "2" : "1";
        QProcess holder;
        holder.start(QStringLiteral(COFFERLY_POST_HELPER),
                     {"hold", QString::fromStdString(f.t.dataFolder()), table, recno});
        // The helper prints "held" once it has the record. Going on before that would be a race,
        // and the reconcile might succeed.
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");
        f.t.dialogs.expect("This statement is being changed by another user.\n\nTry again in a "
                           "moment.",
                           32, "Warning");
        EXPECT_FALSE(bs421::reconcile(f.t.session, 1, 2, ymd(2026, 6, 12), "100.00").done);
        f.t.dialogs.verifyDone();
        EXPECT_EQ(bs421::statementsNewestFirst(f.t.session, 1).size(), 2u);
        // End of input tells the helper to let go; waiting for its exit makes sure the record is
        // free before the second attempt.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(20000));
        f.t.dialogs.expectAny();
        EXPECT_TRUE(bs421::reconcile(f.t.session, 1, 2, ymd(2026, 6, 12), "100.00").done);
        EXPECT_EQ(f.t.session.tables.table("wflocklist").eof(), true);
    }
}

} // namespace
} // namespace cofferly::testing
