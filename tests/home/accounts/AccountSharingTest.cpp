// The bank account form on a shared data folder: eight sessions adding at
// once get eight different numbers, a record another session holds locked
// gives a message and loses nothing, a record another session changed is
// reported before it is overwritten, and an add, a change or a delete
// interrupted at any write leaves every table sound and is completed by
// doing it again.

#include "AccountForm.h"

#include "foundation/TableDictionary.h"
#include "home/xh217/BankAccount.h"
#include "platform/Dialogs.h"
#include "tablestore/Table.h"
#include "tablestore/table/DbfTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <fstream>
#include <set>
#include <stdexcept>

namespace cofferly::testing {
namespace {

using platform::answer::kNo;
using platform::answer::kYes;
using platform::style::kExclamation;
using platform::style::kYesNoNoDefault;

// Compared with the form's message box word for word, blank line included.
constexpr const char* kInUse = "This record is being changed by another user.\n\n"
                               "Nothing has been saved. Please try again in a moment.";

// Thrown from a writer's beforeWrite hook to cut an action short between two writes. Having its
// own type keeps other exceptions from being taken for a planned interruption.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

// Every table of the data folder passes the table store's own check.
void expectSound(const std::string& folder) {
    for (const char* name :
         {"banks", "bankstat", "trans", "expelts", "storders", "wsecuser", "mybkgrps"}) {
        const std::string path = folder + name + ".dbf";
        // The test with eight sessions creates only some of these tables, so a missing one is
        // passed over and not counted as damage.
        if (!std::filesystem::exists(path))
            continue;
        // verify() lists what it finds wrong, so an empty list means the table is sound. Opening
        // read-only keeps the check from altering what it examines.
        auto table = tablestore::DbfTable::open(path, tablestore::OpenMode::ReadOnly, nullptr, {});
        EXPECT_EQ(table->verify(), std::vector<std::string>{}) << name;
    }
}

TEST(AccountSharing, EightSessionsAddingAtOnceGetDifferentNumbers) {
    ensureQApplication();
    TestSession t;
    auto* settings = &t.session.tables.settings;
    for (const char* name : {"banks", "bankstat", "wsecuser", "wsecfile"})
        TableDictionary::standard().createTable(t.dataFolder(), name, settings).reset();
    // The adders wait for this file. It is created only after the last of them has started, so
    // that their adds really compete.
    const std::string start = t.rootFolder() + "go";
    constexpr int kAdders = 8;
    constexpr int kEach = 6;
    std::vector<std::unique_ptr<QProcess>> adders;
    for (int i = 0; i < kAdders; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(ACCOUNT_ADDER),
                 {QString::fromStdString(t.dataFolder()), QString::fromStdString(start),
                  QString::number(kEach)});
        ASSERT_TRUE(p->waitForStarted(10000));
        adders.push_back(std::move(p));
    }
    // The temporary stream is closed at the end of this statement, and from then on the adders may
    // go.
    std::ofstream(start).put('1');
    // A multiset keeps repeated numbers. A number given twice would leave 48 entries here but
    // fewer in the set built from it below.
    std::multiset<int> reported;
    for (auto& p : adders) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The output ends with a newline, so the split leaves an empty last piece to skip.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                reported.insert(line.trimmed().toInt());
    }
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(kAdders * kEach));
    std::set<int> distinct(reported.begin(), reported.end());
    EXPECT_EQ(distinct.size(), reported.size()) << "no number was given twice";
    EXPECT_EQ(*distinct.begin(), 1);
    // 48 different numbers with lowest 1 and highest 48 leave no room for a gap.
    EXPECT_EQ(*distinct.rbegin(), kAdders * kEach);

    auto banks = tablestore::openTable(t.dataFolder() + "banks.dbf");
    auto bankstat = tablestore::openTable(t.dataFolder() + "bankstat.dbf");
    std::set<int> stored, statements;
    for (banks->goTop(); !banks->eof(); banks->skip())
        stored.insert(static_cast<int>(banks->number("bankno").toInt()));
    for (bankstat->goTop(); !bankstat->eof(); bankstat->skip())
        statements.insert(static_cast<int>(bankstat->number("bankno").toInt()));
    EXPECT_EQ(stored, distinct);
    EXPECT_EQ(statements, distinct) << "every account has its own first statement";
    // The set of stored numbers would hide two records with the same number; the record count
    // would not.
    EXPECT_EQ(banks->recCount(), static_cast<std::uint32_t>(kAdders * kEach));
    banks.reset();
    bankstat.reset();
    expectSound(t.dataFolder());
}

TEST_F(AccountFormTest, ARecordLockedByAnotherSessionGivesTheMessageAndLosesNothing) {
    home::BS403S02& f = editForm(1);
    // Nobody releases the lock during the first click, so a short wait keeps the test quick.
    f.writer().lockWaitMs = 100;
    // A second handle on the same file takes the part of the other session and holds the record of
    // account 1 locked.
    auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
    ASSERT_TRUE(other->lockRecord(recordOf(1)));
    type("Bank_desc", "Mine");
    // This value belongs to the statement, while the locked record belongs to the account.
    // Changing both shows that the statement is not saved on its own when the account cannot be.
    type("Openingbal", "175.00");
    t.dialogs.expect(kInUse, kExclamation, "Warning");
    f.findChild<QPushButton*>(QStringLiteral("cmdChange"))->click();
    t.dialogs.verifyDone();
    ASSERT_EQ(accountForm(), &f) << "the form stays open with what was typed";
    EXPECT_EQ(field("Bank_desc").text().toStdString(), "Mine");
    // Called for its side effect: it moves banks() to the record of account 1, which the next line
    // reads.
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Current");
    tablestore::Table& st = tab("bankstat");
    st.setOrder("BxSno");
    // The key of BxSno is the account number followed by the statement number, each turned to text
    // by str().
    ASSERT_TRUE(st.seek(tablestore::str(1) + tablestore::str(1)));
    EXPECT_EQ(st.number("openingbal"), dec("100.00")) << "nothing half-written";

    // With the lock gone, the second click saves what is still in the fields; nothing is typed
    // again.
    other->unlockAll();
    f.findChild<QPushButton*>(QStringLiteral("cmdChange"))->click();
    EXPECT_FALSE(accountForm());
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Mine");
    ASSERT_TRUE(st.seek(tablestore::str(1) + tablestore::str(1)));
    EXPECT_EQ(st.number("openingbal"), dec("175.00"));
}

TEST_F(AccountFormTest, AnAccountChangedByAnotherSessionIsReportedBeforeItIsOverwritten) {
    home::BS403S02& f = editForm(1);
    {
        // The change is made after the form has read the account, so what the form holds is now
        // out of date.
        auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
        other->setOrder("bankno");
        ASSERT_TRUE(other->seek(tablestore::FieldValue(Decimal::fromInt(1))));
        other->replace("bank_desc", std::string("Theirs"));
        other->flush();
    }
    type("Bank_desc", "Mine");
    const std::string question = "Another user has changed this account since you opened it.\n\n"
                                 "Do you wish to save your changes over theirs?";
    // Answering No must keep the other user's value and leave the form open. The second save asks
    // the same question again, and only Yes overwrites.
    t.dialogs.expect(question, kYesNoNoDefault, "Confirmation required", kNo);
    f.saveChanges();
    ASSERT_EQ(accountForm(), &f);
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Theirs");
    t.dialogs.expect(question, kYesNoNoDefault, "Confirmation required", kYes);
    f.saveChanges();
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Mine");
}

// Runs `action` with the writer failing at write 1, 2, ... until a run gets
// through without reaching the failing write; after each interruption every
// table must be sound and `repeat` must complete the action.
void interruptEveryWrite(const std::string& folder, const std::function<bool(int)>& action,
                         const std::function<void(int)>& repeat) {
    // The loop has no end condition of its own: it stops at the first n greater than the number of
    // writes the action makes. Each earlier n has by then been tried as the point of interruption.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("interrupted at write " + std::to_string(n));
        bool interrupted = false;
        try {
            // action returns true when it got through. An interruption arrives either as the
            // exception or, should the writer catch that itself, as false.
            interrupted = !action(n);
        } catch (const Interrupted&) {
            interrupted = true;
        }
        if (!interrupted)
            return;
        // Checked before repeat, to see what the interruption itself left behind, and again after
        // it.
        expectSound(folder);
        repeat(n);
        expectSound(folder);
        // Ends the test with a failure if the number of writes keeps pace with n, which would
        // otherwise loop for ever.
        if (n > 40) {
            ADD_FAILURE() << "the action never got through";
            return;
        }
    }
}

// Only the fields these adds need; the rest keep the defaults of AccountEntry.
home::AccountEntry entryNamed(const std::string& name) {
    home::AccountEntry e;
    e.bank_desc = name;
    e.laststatno = Decimal::fromInt(1);
    e.moneycode = "GBP";
    return e;
}

TEST_F(AccountFormTest, AnInterruptedAddIsCompletedByAddingAgain) {
    // The session is signed in as user 1, so a new account is expected to get rights records for
    // the other two only.
    prepare([&] {
        user(1, "Supervisor");
        user(2, "Anna");
        user(3, "Ben");
    });
    open();
    // The number the next completed add should get. It rises by one after each interruption that
    // is made good.
    int next = 5;
    interruptEveryWrite(
        t.dataFolder(),
        [&](int n) {
            home::AccountWriter w(t.session);
            int seen = 0;
            w.beforeWrite = [&](int k) {
                // Noted before the throw, so seen holds the last write reached whichever way the
                // run ends.
                seen = k;
                if (k == n)
                    throw Interrupted();
            };
            home::AccountEntry e = entryNamed("Try " + std::to_string(n));
            w.add(e);
            // True when the run made fewer than n writes and so was never cut short. With four
            // writes, n = 4 is still interrupted and n = 5 gets through.
            return seen < n;
        },
        [&](int n) {
            home::AccountWriter w(t.session);
            home::AccountEntry e = entryNamed("Try " + std::to_string(n));
            ASSERT_TRUE(w.add(e).done);
            // The repeated add ends up with the expected number, so the attempt cut short has not
            // used one up. The counts below show that it left no second copy of a record either.
            EXPECT_EQ(t.session.vars.number("bankno"), Decimal::fromInt(next));
            EXPECT_EQ(countOf("banks", next), 1);
            EXPECT_EQ(countOf("bankstat", next), 1) << "one first statement";
            EXPECT_EQ(countOf("wsecuser", next), 2) << "Anna and Ben, once each";
            ++next;
        });
    // One account, one statement and two rights records make four writes. Starting from 5, four
    // interruptions bring next to 9.
    EXPECT_GT(next, 8) << "an add writes at least four records";
}

TEST_F(AccountFormTest, AnInterruptedChangeIsCompletedBySavingAgain) {
    prepare([&] {
        // Gives the change something to carry along in each related table: two transactions on the
        // statement, one order going out of account 1 and one coming into it.
        data->trans(1, 1, kToday, 'D', "1.00");
        data->trans(1, 1, kToday, 'C', "2.00");
        order(1, 2, "GBP", "GBP");
        order(2, 1, "GBP", "GBP");
    });
    t.dialogs.allowNotices();
    open();
    // The target statement number and currency change after each completed save. Otherwise the
    // next round would find its values already stored and have nothing to write.
    int target = 2;
    std::string currencyCode = "EUR";
    const auto reopen = [&](home::AccountEntry& e, home::AccountFormState& st) {
        // readAccount works from the current record of banks, so this positioning must come first.
        recordOf(1);
        st.canWrite = true;
        home::readAccount(t.session, e, st);
    };
    const auto change = [&](home::AccountEntry& e) {
        e.laststatno = Decimal::fromInt(target);
        e.moneycode = currencyCode;
        e.bank_desc = "Try " + std::to_string(target);
    };
    interruptEveryWrite(
        t.dataFolder(),
        [&](int n) {
            home::AccountEntry e;
            home::AccountFormState st;
            reopen(e, st);
            change(e);
            home::AccountWriter w(t.session);
            int seen = 0;
            w.beforeWrite = [&](int k) {
                seen = k;
                if (k == n)
                    throw Interrupted();
            };
            w.save(e, st);
            return seen < n;
        },
        [&](int) {
            home::AccountEntry e;
            home::AccountFormState st;
            reopen(e, st);
            // An interruption can leave the statement and the account with different statement
            // numbers. A nonzero record number shows that reading the account still finds its
            // statement.
            EXPECT_TRUE(st.oBSrecno != 0) << "the statement is found again";
            change(e);
            home::AccountWriter w(t.session);
            ASSERT_TRUE(w.save(e, st).done);
            tablestore::Table& tr = tab("trans");
            // Both transactions must have followed the statement to its new number, whichever of
            // them had been moved before the interruption.
            for (tr.goTop(); !tr.eof(); tr.skip()) {
                if (tr.number("bankno") == Decimal::fromInt(1)) {
                    EXPECT_EQ(tr.number("statno"), Decimal::fromInt(target));
                }
            }
            recordOf(1);
            EXPECT_EQ(banks().number("laststatno"), Decimal::fromInt(target));
            EXPECT_EQ(banks().trimmed("bank_desc"), "Try " + std::to_string(target));
            EXPECT_EQ(countOf("bankstat", 1), 1);
            tablestore::Table& so = tab("storders");
            // The orders are read in the order prepare added them: in the first, account 1 is the
            // source, so SOmoneycd is checked; in the second it is the destination, so FOmoneycd
            // is.
            so.goTop();
            EXPECT_EQ(so.trimmed("SOmoneycd"), currencyCode);
            so.skip();
            EXPECT_EQ(so.trimmed("FOmoneycd"), currencyCode);
            ++target;
            currencyCode = currencyCode == "EUR" ? "GBP" : "EUR";
        });
    // target starts at 2, so this asks for at least five interruptions that were made good.
    EXPECT_GT(target, 6) << "the change writes transactions, statement, orders and account";
}

// A new opening balance of the account's one statement: cut short at any
// write (the statement already holding the new balance, the account not
// yet), saving the same balance again brings zrostatbal to the statement's
// opening balance, never past it.
TEST_F(AccountFormTest, AnInterruptedOpeningBalanceIsPutRightBySavingAgain) {
    // Starts the two figures off equal, so that any later difference comes from the saves under
    // test.
    prepare([&] {
        recordOf(1);
        banks().replace("zrostatbal", dec("100.00")); // the statement's opening balance
    });
    open();
    const auto reopen = [&](home::AccountEntry& e, home::AccountFormState& st) {
        recordOf(1);
        st.canWrite = true;
        home::readAccount(t.session, e, st);
    };
    const auto statementOpening = [&] {
        tablestore::Table& bs = tab("bankstat");
        bs.setOrder("BxSno");
        EXPECT_TRUE(bs.seek(tablestore::str(1) + tablestore::str(1)));
        return bs.number("openingbal");
    };
    // Goes up by 25.00 after each interruption: 150.00, then 175.00 and so on, so that each round
    // has a new balance to store.
    Decimal target = dec("150.00");
    int interruptions = 0;
    interruptEveryWrite(
        t.dataFolder(),
        [&](int n) {
            home::AccountEntry e;
            home::AccountFormState st;
            reopen(e, st);
            e.openingbal = target;
            home::AccountWriter w(t.session);
            int seen = 0;
            w.beforeWrite = [&](int k) {
                seen = k;
                if (k == n)
                    throw Interrupted();
            };
            w.save(e, st);
            return seen < n;
        },
        [&](int) {
            ++interruptions;
            // As after a restart: the form opens on what is stored.
            home::AccountEntry e;
            home::AccountFormState st;
            // Cut between the two writes of the first round, the statement holds 150.00 while
            // zrostatbal is still 100.00. The form now reads 150.00 and is given 150.00, so the
            // difference between them is zero and cannot by itself bring zrostatbal up to date.
            reopen(e, st);
            EXPECT_TRUE(st.statementEditable);
            e.openingbal = target;
            home::AccountWriter w(t.session);
            ASSERT_TRUE(w.save(e, st).done);
            EXPECT_EQ(statementOpening(), target);
            recordOf(1);
            EXPECT_EQ(banks().number("zrostatbal"), target) << "the statement's opening balance";
            target = target + dec("25.00");
        });
    EXPECT_GE(interruptions, 2) << "cut at the statement and at the account";
    recordOf(1);
    // The last run got through without a repeat, so its result is checked here.
    EXPECT_EQ(banks().number("zrostatbal"), statementOpening());
}

// The form found one open statement and allowed its fields; another session
// then reconciled it or began a second one. A new opening balance is
// refused with a box and nothing written; the other fields still save, and
// the statement and zrostatbal stay as the other session left them.
TEST_F(AccountFormTest, StatementsChangedByAnotherSessionAreNotOverwritten) {
    // change is what the other session does while the form is open; undo takes it back, so that
    // the next case again starts with one open statement.
    struct Case {
        const char* name;
        std::function<void(tablestore::Table&)> change, undo;
    };
    const auto statementOne = [](tablestore::Table& bs) {
        bs.setOrder("BxSno");
        EXPECT_TRUE(bs.seek(tablestore::str(1) + tablestore::str(1)));
    };
    const Case cases[] = {
        {"reconciled",
         [&](tablestore::Table& bs) {
             statementOne(bs);
             bs.replace("complete", true);
         },
         [&](tablestore::Table& bs) {
             statementOne(bs);
             bs.replace("complete", false);
         }},
        {"a second statement",
         [](tablestore::Table& bs) {
             // An account with two statements no longer has the single one whose opening balance
             // the form may change.
             bs.appendFrom({{"bankno", Decimal::fromInt(1)},
                            {"statno", Decimal::fromInt(2)},
                            {"openingbal", dec("130.00")}});
         },
         [](tablestore::Table& bs) {
             bs.setOrder("BxSno");
             ASSERT_TRUE(bs.seek(tablestore::str(1) + tablestore::str(2)));
             bs.deleteRecord();
         }},
    };
    prepare([&] {
        recordOf(1);
        banks().replace("zrostatbal", dec("100.00"));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home::BS403S02& f = editForm(1);
        // The form must have allowed the field when it opened; otherwise the refusal below would
        // prove nothing about a later change.
        ASSERT_TRUE(field("Openingbal").isEnabled());
        recordOf(1);
        const Decimal laststatno = banks().number("laststatno");
        {
            // Made through a separate handle after the form has opened, so the form still believes
            // the statement can be edited.
            auto other = tablestore::openTable(t.dataFolder() + "bankstat.dbf");
            c.change(*other);
            other->flush();
        }
        type("Openingbal", "175.00");
        t.dialogs.expect("Another user has changed the statements of this account since you "
                         "opened it.\nThe Last Statement and the Opening Balance can no longer "
                         "be changed here.\n\nNothing has been saved.",
                         platform::style::kQuestion, "Warning");
        f.saveChanges();
        t.dialogs.verifyDone();
        ASSERT_EQ(accountForm(), &f);

        // Typing the original balance back means the statement is no longer to be changed, so the
        // new description can be saved although the statements differ.
        type("Openingbal", "100.00");
        type("Bank_desc", "Mine");
        f.saveChanges();
        EXPECT_FALSE(accountForm());
        recordOf(1);
        EXPECT_EQ(banks().trimmed("bank_desc"), "Mine");
        // The other session's second statement opens at 130.00, yet zrostatbal keeps the 100.00 it
        // had.
        EXPECT_EQ(banks().number("zrostatbal"), dec("100.00"));
        EXPECT_EQ(banks().number("laststatno"), laststatno);
        tablestore::Table& st = tab("bankstat");
        statementOne(st);
        EXPECT_EQ(st.number("openingbal"), dec("100.00"));
        {
            auto other = tablestore::openTable(t.dataFolder() + "bankstat.dbf");
            c.undo(*other);
            other->flush();
        }
        form->focusGained();
    }
}

TEST_F(AccountFormTest, AnInterruptedDeleteIsCompletedByDeletingAgain) {
    // Accounts 10.. each with statements, transactions, orders and rights.
    prepare([&] {
        // Each interrupted round uses up one account, and the run that gets through takes one
        // more. Eight interruptions and that last run need nine, 10 to 18, so twelve are enough.
        for (int b = 10; b < 22; ++b) {
            BankSpec s;
            s.bankno = b;
            s.desc = "Doomed " + std::to_string(b);
            data->bank(s);
            data->statement(b, 1, "1.00", true);
            data->statement(b, 2, "2.00", false);
            data->trans(b, 1, kToday, 'D', "1.00");
            data->trans(b, 2, kToday, 'C', "1.00");
            order(b, 1, "GBP", "GBP");
            data->right(b, 3, true, false, false, false);
            data->member(1, b);
        }
    });
    open();
    int victim = 10;
    // Builds the state by hand in place of opening the form: an existing account, the right to
    // change it, and the number of its record.
    const auto stateOf = [&](int bankno) {
        home::AccountFormState st;
        st.adding = false;
        st.canWrite = true;
        st.oBKrecno = recordOf(bankno);
        return st;
    };
    interruptEveryWrite(
        t.dataFolder(),
        [&](int n) {
            home::AccountWriter w(t.session);
            int seen = 0;
            w.beforeWrite = [&](int k) {
                seen = k;
                if (k == n)
                    throw Interrupted();
            };
            // Eight records to mark: two statements, two transactions, an
            // order, a rights record, a group membership and the account.
            const bool through = n > 8;
            t.dialogs.expectAny(kYes);
            // The first box asks for confirmation. A second one appears only when the delete
            // finishes, so it is expected only for a run that is not cut short.
            if (through)
                t.dialogs.expectAny();
            w.remove(stateOf(victim));
            // Holds the count of eight exactly. With fewer writes, run 8 would get through
            // unexpectedly; with more, run 9 would be interrupted.
            EXPECT_EQ(seen < n, through);
            return through;
        },
        [&](int) {
            // As long as the account record is still there, the account can be found and its
            // delete asked for again. Marking it any earlier could strand the records that belong
            // to it.
            EXPECT_EQ(countOf("banks", victim), 1) << "the account goes last";
            home::AccountWriter w(t.session);
            t.dialogs.expectAny(kYes);
            t.dialogs.expectAny();
            ASSERT_TRUE(w.remove(stateOf(victim)).done);
            for (const char* alias : {"banks", "bankstat", "trans", "wsecuser", "mybkgrps"})
                EXPECT_EQ(countOf(alias, victim), 0) << alias;
            ++victim;
        });
    // From 10, this asks for at least six interruptions, each followed by a delete that was
    // completed.
    EXPECT_GT(victim, 15);
}

} // namespace
} // namespace cofferly::testing
