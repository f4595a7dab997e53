// Adding, changing and deleting transactions with their category lines, and
// every refusal: each case is checked against the tables and against the
// balances cofferly-overview prints for the same folder.
#include "LedgerData.h"

#include "bs421/Posting.h"
#include "bs421/Register.h"
#include "tablestore/Table.h"

#include <QProcess>

#include <algorithm>
#include <functional>

namespace cofferly::testing {
namespace {

using namespace bs421;
using Lines = std::vector<std::pair<int, Decimal>>;

// The overview tool and the register agree on today's balance and the
// four forecast days.
void expectToolAgrees(Ledger& f) {
    // The tool answers five figures: today's from the details view, then the forecast for today
    // and the next three days. Index i + 1 therefore pairs with today + i, and today is compared
    // twice. The size check comes first because the indexing below relies on it.
    const auto tool = f.overviewBalances("Current");
    ASSERT_EQ(tool.size(), 5u);
    EXPECT_EQ(tool[0], balanceOn(f.t.session, 1, kLedgerToday));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tool[static_cast<std::size_t>(i + 1)],
                  balanceOn(f.t.session, 1, kLedgerToday.addDays(i)));
}

// One add on a fresh Ledger. `before` prepares rights or a protection date; `box` is the text of
// the expected warning, and an empty one means the add must succeed. `lines` is compared only
// after a successful add, `balanceToday` in both outcomes.
struct AddCase {
    const char* name;
    Draft draft;
    std::function<void(Ledger&)> before; // rights, protection date
    std::string box;                     // "" = added
    Lines lines;                         // of the new transaction
    std::string balanceToday;
    // The home screen's balance columns hold 9999999.99 at most.
    bool homeScreenFits = true;
};

TEST_F(LedgerTest, AddCases) {
    // Balances start from 100.00 today: the split debit 12.50 + 7.50 = 20.00 leaves 80.00, and the
    // largest credit gives 100.00 + 999999999.99 = 1000000099.99. A part with an empty amount
    // takes the whole amount. The debit dated tomorrow is saved, yet today's balance stays 100.00.
    const std::vector<AddCase> cases = {
        {"debit split over two categories",
         draft('D', "20.00", {{kFood, "12.50"}, {kGroceries, "7.50"}}),
         nullptr,
         "",
         {{kFood, dec("12.50")}, {kGroceries, dec("7.50")}},
         "80.00"},
        {"credit on one line takes the whole amount",
         draft('C', "0.01", {{kRent, ""}}),
         nullptr,
         "",
         {{kRent, dec("0.01")}},
         "100.01"},
        {"largest amount the field holds",
         draft('C', "999999999.99", {{kRent, ""}}),
         nullptr,
         "",
         {{kRent, dec("999999999.99")}},
         "1000000099.99",
         false},
        {"on no statement, dated after today",
         draft('D', "5", {{kFood, ""}}, kLedgerToday.addDays(1), 999997),
         nullptr,
         "",
         {{kFood, dec("5.00")}},
         "100.00"},
        {"parts one cent short",
         draft('D', "20.00", {{kFood, "12.50"}, {kGroceries, "7.49"}}),
         nullptr,
         "The category amounts add up to 19.99, not to the amount of the transaction, "
         "20.00.\n\nNothing was saved.",
         {},
         "100.00"},
        {"zero amount",
         draft('D', "0.00", {{kFood, ""}}),
         nullptr,
         "Enter an amount greater than zero, with at most two decimal places and at most "
         "999999999.99",
         {},
         "100.00"},
        {"three decimals",
         draft('D', "1.234", {{kFood, ""}}),
         nullptr,
         "Enter an amount greater than zero, with at most two decimal places and at most "
         "999999999.99",
         {},
         "100.00"},
        {"more than the field holds",
         draft('D', "1000000000", {{kFood, ""}}),
         nullptr,
         "Enter an amount greater than zero, with at most two decimal places and at most "
         "999999999.99",
         {},
         "100.00"},
        {"negative amount",
         draft('D', "-5", {{kFood, ""}}),
         nullptr,
         "Enter an amount greater than zero, with at most two decimal places and at most "
         "999999999.99",
         {},
         "100.00"},
        {"no category",
         draft('D', "5", {}),
         nullptr,
         "Choose a category for every category line",
         {},
         "100.00"},
        {"unknown category",
         draft('D', "5", {{77, ""}}),
         nullptr,
         "Choose a category for every category line",
         {},
         "100.00"},
        {"reconciled statement",
         draft('D', "5", {{kFood, ""}}, ymd(2026, 5, 30), 1),
         nullptr,
         "Statement 1 is reconciled: its transactions cannot be added, changed or deleted",
         {},
         "100.00"},
        {"on the protection date",
         draft('D', "5", {{kFood, ""}}, ymd(2026, 6, 10)),
         [](Ledger& f) {
             // replace changes the current record, so account 1 has to be selected first; Ledger
             // added Savings last. The draft carries the protection date itself, which shows that
             // this day belongs to the protected range.
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 10));
         },
         "Transactions dated on or before 10/06/2026 are protected in this account.\n\nThey "
         "cannot be added, changed or deleted.",
         {},
         "100.00"},
        {"effective on the protection date",
         [] {
             // Only effdt falls on the protection date here; cheqdt, 11 June, is free. Either date
             // alone is enough for a refusal.
             Draft d = draft('D', "5", {{kFood, ""}}, ymd(2026, 6, 11));
             d.effdt = ymd(2026, 6, 10);
             return d;
         }(),
         [](Ledger& f) {
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 10));
         },
         "Transactions dated on or before 10/06/2026 are protected in this account.\n\nThey "
         "cannot be added, changed or deleted.",
         {},
         "100.00"},
        {"the day after the protection date",
         draft('D', "5", {{kFood, ""}}, ymd(2026, 6, 11)),
         [](Ledger& f) {
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 10));
         },
         "",
         {{kFood, dec("5.00")}},
         "95.00"},
        {"protected date overridden by a user with the right",
         draft('D', "5", {{kFood, ""}}, ymd(2026, 6, 10)),
         [](Ledger& f) {
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 10));
             // Rights count once pwon is true: user 5 gets a row for account 1 with the write
             // right, and the protection date set above no longer stops the add.
             f.t.session.vars.set("pwon", Value(true));
             f.t.session.vars.set("dbusercd", Value(5));
             f.data->right(1, 5, true, true, false, true);
         },
         "",
         {{kFood, dec("5.00")}},
         "95.00"},
        {"no write right",
         draft('D', "5", {{kFood, ""}}),
         [](Ledger& f) {
             f.t.session.vars.set("pwon", Value(true));
             f.t.session.vars.set("dbusercd", Value(5));
             // The second flag is the write right. It is false while the other three are true, so
             // none of those makes up for it.
             f.data->right(1, 5, true, false, true, true);
         },
         "You do not have permission to change the transactions of this account",
         {},
         "100.00"},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger f;
        if (c.before)
            c.before(f);
        // Ledger gives every transaction one category line, so this count of 4 also stands for
        // expelts when a refusal is checked below.
        const int before = f.liveCount("trans");
        if (!c.box.empty())
            f.t.dialogs.expect(c.box, 32, "Warning");
        Posting posting(f.t.session, 1);
        const auto transno = posting.add(c.draft);
        f.t.dialogs.verifyDone();
        if (c.box.empty()) {
            ASSERT_TRUE(transno);
            // Ledger stores numbers 1 to 4, so the next is 5.
            EXPECT_EQ(*transno, 5);
            EXPECT_EQ(f.liveCount("trans"), before + 1);
            EXPECT_EQ(f.lines(*transno), c.lines);
        } else {
            EXPECT_FALSE(transno);
            EXPECT_EQ(f.liveCount("trans"), before);
            EXPECT_EQ(f.liveCount("expelts"), before);
        }
        EXPECT_EQ(balanceOn(f.t.session, 1, kLedgerToday), dec(c.balanceToday));
        // The largest credit lifts the balance to 1000000099.99, wider than the tool's columns, so
        // its printed figures cannot be compared.
        if (c.homeScreenFits)
            expectToolAgrees(f);
    }
}

TEST_F(LedgerTest, NewNumberPassesMarkedTransactionsAndStrayLines) {
    // transno 4 marked deleted, and lines of a number 5 with no transaction
    // (what an interrupted add leaves): the next number is 6.
    auto& tr = data->table("trans");
    tr.go(4);
    tr.deleteRecord();
    data->table("expelts").appendFrom({{"transno", Decimal::fromInt(5)},
                                       {"bankno", Decimal::fromInt(1)},
                                       {"catno", Decimal::fromInt(kFood)}});
    // Looking at live transactions alone would give 4, and counting the marked one would give 5,
    // the number of the stray line. Only trans and expelts taken together, marked records
    // included, lead to 6.
    Posting posting(t.session, 1);
    EXPECT_EQ(posting.add(draft('D', "1", {{kFood, ""}})), std::optional<std::int64_t>(6));
}

// One change on a fresh Ledger. `recno` is a record number in trans, equal to the transno in this
// data. `lines` is read from transaction 3 in every case, so where record 1 or 4 is the target it
// shows that 3 was left alone.
struct ChangeCase {
    const char* name;
    std::uint32_t recno;
    Draft draft;
    std::function<void(Ledger&)> before;
    std::string box;
    Lines lines; // of transno 3 afterwards
    std::string balanceToday;
};

TEST_F(LedgerTest, ChangeCases) {
    // Without transaction 3 today's balance is 120.00. Changed to a debit of 25.00 it gives 95.00,
    // and as a credit of 20.00 it gives 140.00, still counted although it now stands on no
    // statement. The refused split adds up to 5.00 + 19.00 = 24.00, 1.00 short of 25.00, so the
    // old line stays.
    const std::vector<ChangeCase> cases = {
        {"one line becomes a three-way split",
         3,
         draft('D', "25.00", {{kFood, "5.00"}, {kRent, "19.99"}, {kGroceries, "0.01"}},
               ymd(2026, 6, 5)),
         nullptr,
         "",
         {{kFood, dec("5.00")}, {kRent, dec("19.99")}, {kGroceries, dec("0.01")}},
         "95.00"},
        {"debit becomes a credit, moved onto no statement",
         3,
         draft('C', "20.00", {{kFood, ""}}, ymd(2026, 6, 5), 999997),
         nullptr,
         "",
         {{kFood, dec("20.00")}},
         "140.00"},
        {"split that does not add up",
         3,
         draft('D', "25.00", {{kFood, "5.00"}, {kRent, "19.00"}}, ymd(2026, 6, 5)),
         nullptr,
         "The category amounts add up to 24.00, not to the amount of the transaction, "
         "25.00.\n\nNothing was saved.",
         {{kFood, dec("20.00")}},
         "100.00"},
        {"in a reconciled statement",
         1,
         draft('C', "60.00", {{kFood, ""}}, ymd(2026, 5, 10), 1),
         nullptr,
         "Statement 1 is reconciled: its transactions cannot be added, changed or deleted",
         {{kFood, dec("20.00")}},
         "100.00"},
        {"stored date protected",
         3,
         draft('D', "20.00", {{kFood, ""}}, ymd(2026, 6, 12)),
         [](Ledger& f) {
             // Transaction 3 is stored on 5 June, the protection date, while the draft moves it to
             // 12 June. The stored date has to be checked as well, or a protected transaction
             // could be moved out of the range.
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 5));
         },
         "Transactions dated on or before 05/06/2026 are protected in this account.\n\nThey "
         "cannot be added, changed or deleted.",
         {{kFood, dec("20.00")}},
         "100.00"},
        {"new date protected",
         4,
         draft('D', "10.00", {{kRent, ""}}, ymd(2026, 6, 1), 999997),
         [](Ledger& f) {
             // The reverse: record 4 is stored on 20 June, which is free, and the draft would move
             // it to 1 June, inside the protected range.
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 5));
         },
         "Transactions dated on or before 05/06/2026 are protected in this account.\n\nThey "
         "cannot be added, changed or deleted.",
         {{kFood, dec("20.00")}},
         "100.00"},
        {"no write right",
         3,
         draft('D', "1.00", {{kFood, ""}}, ymd(2026, 6, 5)),
         [](Ledger& f) {
             f.t.session.vars.set("pwon", Value(true));
             f.t.session.vars.set("dbusercd", Value(5));
             f.data->right(1, 5, true, false, false, false);
         },
         "You do not have permission to change the transactions of this account",
         {{kFood, dec("20.00")}},
         "100.00"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger f;
        if (c.before)
            c.before(f);
        if (!c.box.empty())
            f.t.dialogs.expect(c.box, 32, "Warning");
        Posting posting(f.t.session, 1);
        EXPECT_EQ(posting.change(c.recno, c.draft), c.box.empty());
        f.t.dialogs.verifyDone();
        EXPECT_EQ(f.lines(3), c.lines);
        // A change, saved or refused, keeps the same four numbers: it does not store the
        // transaction again under a new one.
        EXPECT_EQ(f.transnos(), (std::vector<std::int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(balanceOn(f.t.session, 1, kLedgerToday), dec(c.balanceToday));
        // Every lock taken for the change is given back.
        EXPECT_EQ(f.t.session.tables.table("wflocklist").eof(), true);
        expectToolAgrees(f);
    }
}

TEST_F(LedgerTest, ChangeToFewerLinesMarksTheRest) {
    Posting posting(t.session, 1);
    const auto transno =
        posting.add(draft('D', "3.00", {{kFood, "1.00"}, {kRent, "1.00"}, {kGroceries, "1.00"}}));
    ASSERT_TRUE(transno);
    // add answers the transaction's number but change takes a record number, so the record is
    // looked up among account 1's rows on statement 2, the statement `draft` uses by default.
    const auto rows = transactionsOf(t.session, 1, 2);
    std::uint32_t recno = 0;
    for (const auto& r : rows)
        if (r.transno == *transno)
            recno = r.recno;
    ASSERT_TRUE(posting.change(recno, draft('D', "3.00", {{kRent, ""}})));
    EXPECT_EQ(lines(*transno), (Lines{{kRent, dec("3.00")}}));
    // Four lines from Ledger plus three from the add make 7; the change keeps one of the three,
    // leaving 5.
    EXPECT_EQ(liveCount("expelts"), 5);
}

// One deletion on a fresh Ledger. `transnos` lists the numbers still visible afterwards, whether
// this session or another one did the deleting.
struct DeleteCase {
    const char* name;
    std::uint32_t recno;
    std::function<void(Ledger&)> before;
    std::string box;
    std::vector<std::int64_t> transnos;
    std::string balanceToday;
};

TEST_F(LedgerTest, DeleteCases) {
    // Deleting the 20.00 debit raises today's balance from 100.00 to 120.00. Number 4 is dated 20
    // June, so its deletion leaves today's balance as it was.
    const std::vector<DeleteCase> cases = {
        {"open statement", 3, nullptr, "", {1, 2, 4}, "120.00"},
        {"on no statement", 4, nullptr, "", {1, 2, 3}, "100.00"},
        {"reconciled statement",
         2,
         nullptr,
         "Statement 1 is reconciled: its transactions cannot be added, changed or deleted",
         {1, 2, 3, 4},
         "100.00"},
        {"protected",
         3,
         [](Ledger& f) {
             f.data->selectBank(1);
             f.data->table("banks").replace("keepsafedt", ymd(2026, 6, 5));
         },
         "Transactions dated on or before 05/06/2026 are protected in this account.\n\nThey "
         "cannot be added, changed or deleted.",
         {1, 2, 3, 4},
         "100.00"},
        {"no write right",
         3,
         [](Ledger& f) {
             f.t.session.vars.set("pwon", Value(true));
             f.t.session.vars.set("dbusercd", Value(5));
             f.data->right(1, 5, true, false, false, false);
         },
         "You do not have permission to change the transactions of this account",
         {1, 2, 3, 4},
         "100.00"},
        {"already deleted by another session",
         3,
         [](Ledger& f) {
             // Plays the other session by opening the files apart from the session's own tables.
             // Both the transaction and its line are marked, and the flush calls push the marks
             // out before `remove` looks at record 3.
             auto other = tablestore::openTable(f.t.dataFolder() + "trans.dbf");
             other->go(3);
             other->deleteRecord();
             other->flush();
             auto lines = tablestore::openTable(f.t.dataFolder() + "expelts.dbf");
             lines->go(3);
             lines->deleteRecord();
             lines->flush();
         },
         "This transaction has been deleted by another user",
         {1, 2, 4},
         "120.00"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger f;
        if (c.before)
            c.before(f);
        if (!c.box.empty())
            f.t.dialogs.expect(c.box, 32, "Warning");
        Posting posting(f.t.session, 1);
        EXPECT_EQ(posting.remove(c.recno), c.box.empty());
        f.t.dialogs.verifyDone();
        EXPECT_EQ(f.transnos(), c.transnos);
        // A deleted transaction takes its category lines with it.
        EXPECT_EQ(f.liveCount("expelts"), static_cast<int>(c.transnos.size()));
        EXPECT_EQ(balanceOn(f.t.session, 1, kLedgerToday), dec(c.balanceToday));
        expectToolAgrees(f);
    }
}

// Another process holds the record lock of a transaction or of one of its
// category lines: change and delete say so and write nothing.
TEST_F(LedgerTest, RecordHeldByAnotherProcess) {
    struct Held {
        const char* table;
        std::uint32_t recno;
        bool change;
    };
    // Record 3 of trans is transaction 3 and record 3 of expelts its only category line, so each
    // lock, tried against both calls, concerns the same transaction.
    for (const Held& h : {Held{"trans", 3, true}, Held{"trans", 3, false}, Held{"expelts", 3, true},
                          Held{"expelts", 3, false}}) {
        SCOPED_TRACE(std::string(h.table) + (h.change ? " change" : " delete"));
        Ledger f;
        QProcess holder;
        holder.start(
            QStringLiteral(COFFERLY_POST_HELPER),
            {"hold", QString::fromStdString(f.t.dataFolder()), h.table, QString::number(h.recno)});
        // The helper prints "held" only once it has the lock; going on earlier would let the
        // posting get there first.
        ASSERT_TRUE(holder.waitForReadyRead(20000));
        ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");

        f.t.dialogs.expect("This transaction is being changed by another user.\n\nTry again in "
                           "a moment.",
                           32, "Warning");
        Posting posting(f.t.session, 1);
        // The draft differs from the stored transaction in amount and category, so even one line
        // written before the refusal would show in the check of transaction 3's lines.
        if (h.change)
            EXPECT_FALSE(posting.change(3, draft('D', "1.00", {{kRent, ""}}, ymd(2026, 6, 5))));
        else
            EXPECT_FALSE(posting.remove(3));
        f.t.dialogs.verifyDone();
        EXPECT_EQ(f.transnos(), (std::vector<std::int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(f.lines(3), (Lines{{kFood, dec("20.00")}}));
        // The helper waits on its standard input, so closing that end lets it leave and drop the
        // lock. Waiting for its exit makes sure the lock is gone before the next attempt.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(20000));
        // With the lock given back the change goes through.
        EXPECT_TRUE(posting.remove(3));
        expectToolAgrees(f);
    }
}

// Another process holds the whole of `trans` past the wait: the add says
// so and writes nothing, not even its category lines; once it lets go the
// same add goes through.
TEST_F(LedgerTest, AddWhileAnotherProcessHoldsTheTable) {
    QProcess holder;
    holder.start(QStringLiteral(COFFERLY_POST_HELPER),
                 {"hold", QString::fromStdString(t.dataFolder()), "trans", "0"});
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_EQ(holder.readLine().trimmed().toStdString(), "held");
    // Taken before the attempt, because an add writes to expelts as well and must not have started
    // there when trans cannot be had.
    const std::size_t linesBefore = data->table("expelts").recCount();
    t.dialogs.expect("The transactions table is in use by another user.\n\nNothing was saved. "
                     "Try again in a moment.",
                     32, "Warning");
    // The third argument is the wait for the table; 200 keeps it short, since the holder does not
    // let go until told to.
    Posting posting(t.session, 1, 200);
    EXPECT_FALSE(posting.add(draft('D', "5.00", {{kRent, ""}}, ymd(2026, 6, 5))));
    t.dialogs.verifyDone();
    EXPECT_EQ(transnos(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(data->table("expelts").recCount(), linesBefore);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    // The refused add used up no number: the same draft now gets 5.
    EXPECT_EQ(posting.add(draft('D', "5.00", {{kRent, ""}}, ymd(2026, 6, 5))),
              std::optional<std::int64_t>(5));
    expectToolAgrees(*this);
}

TEST_F(LedgerTest, AmountTexts) {
    EXPECT_EQ(parseAmount("12.5"), std::optional<Decimal>(dec("12.50")));
    EXPECT_EQ(parseAmount(" 0012.05 "), std::optional<Decimal>(dec("12.05")));
    EXPECT_EQ(parseAmount("999999999.99"), std::optional<Decimal>(dec("999999999.99")));
    // Zero, signs, exponents, commas, a second point, a third decimal and a blank inside the
    // number are refused. 1000000000 is refused for its size: the limit is 999999999.99, accepted
    // above.
    for (const char* bad : {"", "0", "0.00", "-1", "+1", "1e3", "1.2.3", "1,00", "12.345",
                            "1000000000", "1 000", ".", "abc"})
        EXPECT_FALSE(parseAmount(bad)) << bad;
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

// A writer stopped after each record write of an add, a change or a
// deletion: the tables stay valid, the balances the register and the
// overview tool show agree, no number is used twice afterwards, and the
// transaction is either wholly counted or not at all.
TEST_F(LedgerTest, InterruptedAtEveryWrite) {
    // `failAfter` is how many record writes go through before the posting throws Failure; 0 stops
    // it at the first.
    struct Step {
        const char* op;
        int failAfter;
        std::string balanceToday;
    };
    // The balances show the order of writes. An add of three lines is still not counted after 3
    // writes, so the lines go first and the transaction record, the fourth write, makes it count.
    // A deletion counts after one write, 100.00 + 20.00 = 120.00, and so does a change, 120.00 -
    // 25.00 = 95.00: there the transaction record goes first.
    const std::vector<Step> steps = {
        {"add", 0, "100.00"},    {"add", 1, "100.00"},    {"add", 2, "100.00"},
        {"add", 3, "100.00"},    {"delete", 0, "100.00"}, {"delete", 1, "120.00"},
        {"change", 0, "100.00"}, {"change", 1, "95.00"},  {"change", 2, "95.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " stopped after " + std::to_string(s.failAfter));
        Ledger f;
        Posting posting(f.t.session, 1);
        posting.failAfterWrites(s.failAfter);
        const std::string op = s.op;
        EXPECT_THROW(
            {
                if (op == "add")
                    posting.add(draft('D', "30.00",
                                      {{kFood, "10.00"}, {kRent, "10.00"}, {kGroceries, "10.00"}}));
                else if (op == "delete")
                    posting.remove(3);
                else
                    posting.change(3, draft('D', "25.00", {{kFood, "20.00"}, {kRent, "5.00"}},
                                            ymd(2026, 6, 5)));
            },
            Failure);
        // The throw ends the operation but not this session, so locks that a stopped process would
        // lose with its end are dropped by hand before the tables are used again.
        releaseLocks(f.t.session);
        f.t.session.tables.table("trans").unlockAll();
        EXPECT_EQ(balanceOn(f.t.session, 1, kLedgerToday), dec(s.balanceToday));
        expectToolAgrees(f);
        for (const char* name : {"trans", "expelts"}) {
            std::string out;
            EXPECT_EQ(runProgram(binaryDir() + "dbftool",
                                 {"verify", f.t.dataFolder() + name + ".dbf"}, &out),
                      0)
                << name << ": " << out;
        }
        // The next add takes a number no line or transaction has.
        Posting next(f.t.session, 1);
        const auto transno = next.add(draft('C', "1.00", {{kRent, ""}}));
        ASSERT_TRUE(transno);
        // After an interrupted add, lines of number 5 may be stored without a transaction. Were 5
        // given out again, those lines would turn up next to the new one; a single line of 1.00
        // shows that they did not.
        EXPECT_EQ(f.lines(*transno), (Lines{{kRent, dec("1.00")}}));
        const auto numbers = f.transnos();
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), *transno), 1);
    }
}

} // namespace
} // namespace cofferly::testing
