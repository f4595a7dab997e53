// The bank account form BS403S02 from the home screen: adding, changing and
// deleting accounts with every table rule, the refusals and their texts,
// the protected-date feature, read-only mode, and what the home screen
// shows when the form has closed.

#include "AccountForm.h"

#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "home/xh217/BS403S04.h"
#include "home/xh217/BankAccount.h"
#include "platform/Dialogs.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cofferly::testing {
namespace {

using platform::answer::kNo;
using platform::answer::kYes;
using platform::style::kExclamation;
using platform::style::kInformation;
using platform::style::kQuestion;
using platform::style::kYesNoNoDefault;

// findChild matches the type as well as the object name, so child<QWidget> reaches a control of
// whatever kind and child<QPushButton> finds buttons alone. The function returns a value, so it
// cannot use ASSERT: a control that is not found records a failure and the caller still gets null.
template <typename W> W* child(QWidget& f, const char* name) {
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << "no control " << name;
    return w;
}

// Goes through the button as a user would. Qt ignores click() on a disabled button, so tests of a
// refusal behind a disabled button call the form's method directly instead.
void click(QWidget& f, const char* name) {
    child<QPushButton>(f, name)->click();
}

// statno, statdays and payday are typed as they stand. laststatno, statref, storedStatdays and
// storedPayday are what the tables must hold afterwards. The first case shows why they are kept
// apart: 0, 0 and 0 go in, and statement 1, 30 days and pay day 1 are stored.
struct AddCase {
    const char* name;
    const char* statno;
    const char* statdays;
    const char* payday;
    int laststatno;
    const char* statref;
    int storedStatdays;
    int storedPayday;
    bool setToOne; // the "set to 1" box comes
};

// Both cases run against the same tables, so the second account is added on top of the first: the
// numbers given are 5 and then 6. A change to the accounts in the fixture moves expectedNo and the
// actrecs check with it.
TEST_F(AccountFormTest, AddStoresTheAccountAndItsFirstStatementAndTheHomeScreenSelectsIt) {
    const AddCase cases[] = {
        {"statement 0, days 0", "0", "0", "0", 1, "1", 30, 1, true},
        {"statement 5", "5", "10", "15", 5, "5", 10, 15, false},
    };
    int expectedNo = 5; // four accounts exist
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        home::BS403S02& f = addForm();
        EXPECT_EQ(f.windowTitle().toStdString(), "Working with Bank Accounts - BS403S02");
        EXPECT_EQ(child<QLabel>(f, "modemsg")->text().toStdString(), "Adding a NEW Bank Profile");
        EXPECT_EQ(child<QLabel>(f, "lblLaststatno")->text().toStdString(), "Begin with Statement");
        EXPECT_TRUE(child<QCheckBox>(f, "Active")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(f, "Active")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(f, "cmdChange")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(f, "cmdDelete")->isEnabled());
        EXPECT_EQ(child<QComboBox>(f, "accTypex")->currentText().toStdString(), "Other");
        // The main account's currency (account 1, pounds) is chosen.
        EXPECT_TRUE(child<QComboBox>(f, "MCDSx")->currentText().startsWith(QStringLiteral("GBP")));
        EXPECT_EQ(form->offdoing(), "ADDACC");

        type("Bank_desc", "Holiday fund");
        type("Laststatno", c.statno);
        type("StatDays", c.statdays);
        type("PayDay", c.payday);
        type("Openingbal", "12.34");
        type("Sortcode", "AB12");
        // The answer has to be registered before the click, because the question comes up while
        // cmdAdd is still being handled. In the second case nothing is registered: statement 5 is
        // taken as typed.
        if (c.setToOne)
            t.dialogs.expect("Statement Number has been set to 1", kQuestion, "Information");
        click(f, "cmdAdd");
        t.dialogs.verifyDone();
        EXPECT_FALSE(accountForm()) << "the form closed";

        // recordOf puts banks on the new account, and the reads below work on that current record.
        // It has to come before recNo is taken.
        recordOf(expectedNo);
        tablestore::Table& b = banks();
        const std::uint32_t recno = b.recNo();
        // The form leaves the record number of the new account in pubRecno. This must be the
        // position in banks, not the account number.
        EXPECT_EQ(t.session.vars.number("pubRecno"), Decimal::fromInt(recno));
        EXPECT_EQ(b.trimmed("bank_desc"), "Holiday fund");
        EXPECT_EQ(b.trimmed("sortcode"), "AB12");
        EXPECT_EQ(b.trimmed("acctype"), "OTHER");
        EXPECT_EQ(b.trimmed("moneycode"), "GBP");
        EXPECT_EQ(b.number("laststatno"), Decimal::fromInt(c.laststatno));
        EXPECT_EQ(b.number("zrostatbal"), dec("12.34"));
        EXPECT_EQ(b.number("statdays"), Decimal::fromInt(c.storedStatdays));
        EXPECT_EQ(b.number("payday"), Decimal::fromInt(c.storedPayday));
        EXPECT_EQ(b.number("usercd"), Decimal::fromInt(1)) << "the adding user owns it";
        EXPECT_TRUE(b.logical("active"));
        EXPECT_FALSE(b.logical("mainbank"));
        EXPECT_TRUE(b.date("keepsafedt").isEmpty());
        tablestore::Table& st = tab("bankstat");
        st.setOrder("BxSno");
        // The key of BxSno is the account number followed by the statement number, both formatted
        // with str, and the order must be chosen before the seek. In the first case the key is
        // account 5, statement 1, although 0 was typed.
        ASSERT_TRUE(st.seek(tablestore::str(expectedNo) + tablestore::str(c.laststatno)));
        EXPECT_EQ(st.number("openingbal"), dec("12.34"));
        EXPECT_FALSE(st.logical("complete"));
        std::string statref = st.text("statref");
        // Cuts the trailing blanks only. A reference stored with blanks in front of its number
        // would keep them here and fail the comparison, which a trim on both sides could hide.
        statref.erase(statref.find_last_not_of(' ') + 1);
        EXPECT_EQ(statref, c.statref) << "no blanks before the number";
        EXPECT_EQ(countOf("bankstat", expectedNo), 1);

        // The home screen, back in front: the new line selected in the
        // "Account Details" view, the active accounts counted again.
        form->focusGained();
        EXPECT_EQ(form->offdoing(), "");
        EXPECT_EQ(form->overview().showmode, "DETS");
        // Row 0 means that the account has no line in the view, so this must hold before the
        // selected row is compared. Otherwise two zeros could match each other.
        ASSERT_GT(rowOf(expectedNo), 0);
        EXPECT_EQ(form->selectedRow(), rowOf(expectedNo));
        // One of the four accounts at the start, number 3, is inactive. After the first add there
        // are 5 accounts and 4 active ones, after the second 6 and 5, hence one less than the
        // number just given.
        EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(expectedNo - 1));
        ++expectedNo;
    }
}

// Numbering starts from the accounts that are left, so with all of them deleted the new one gets 1
// again. The users are created here because the form writes rights records for the others when an
// account is added.
TEST_F(AccountFormTest, AddToAnEmptyTableGivesNumberOneAndOtherUsersNoRights) {
    prepare([&] {
        tablestore::Table& b = tab("banks");
        for (b.goTop(); !b.eof(); b.skip())
            b.deleteRecord();
        for (int u : {1, 2, 3, 4, 5})
            user(u, "User " + std::to_string(u));
    });
    // User 2 adds the account, not user 1 as in the test before, so the usercd check below shows
    // that the owner follows dbusercd and is not fixed.
    t.session.vars.set("dbusercd", Value(2));
    home::BS403S02& f = addForm();
    type("Bank_desc", "First");
    // No statement number is typed in this test, and the form then asks the same question as for a
    // typed 0.
    t.dialogs.expect("Statement Number has been set to 1", kQuestion, "Information");
    click(f, "cmdAdd");
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "First");
    EXPECT_EQ(banks().number("usercd"), Decimal::fromInt(2));
    std::vector<int> withRecord;
    tablestore::Table& r = tab("wsecuser");
    for (r.goTop(); !r.eof(); r.skip()) {
        if (r.number("bankno") != Decimal::fromInt(1))
            continue;
        withRecord.push_back(static_cast<int>(r.number("usercd").toInt()));
        // One flag that is set is enough to fail: a record must exist for the user, but it must
        // grant nothing.
        EXPECT_FALSE(r.logical("readflag") || r.logical("writeflag") || r.logical("transfers") ||
                     r.logical("override"));
    }
    // Neither user 2, who adds the account, nor user 1 gets a record. The list is compared in
    // table order, so it also fails on a duplicate or on records written in another sequence.
    EXPECT_EQ(withRecord, (std::vector<int>{3, 4, 5}));
    // The first account becomes the main one when the home screen regains the focus.
    form->focusGained();
    recordOf(1);
    EXPECT_TRUE(banks().logical("mainbank"));
}

// enter brings the form into the state to be refused. text, style and title describe the one
// message expected, and focus is the object name of the control that must hold the focus
// afterwards.
struct RefusalCase {
    const char* name;
    std::function<void(AccountFormTest&, home::BS403S02&)> enter;
    const char* text;
    int style;
    const char* title;
    const char* focus;
};

// All cases share one form, since a refusal leaves it open. This works only because the end of the
// loop puts valid values back, so that each case has a single wrong entry and meets its own
// message.
TEST_F(AccountFormTest, AddRefusesAndWritesNothingUntilEveryCheckPassed) {
    // Builds the enter step for cases with one wrong field. A name is typed first because a
    // missing one has a refusal of its own. The inner lambda copies both pointers, as it runs long
    // after typed has returned, and they point to string literals that stay valid.
    const auto typed = [](const char* name, const char* text) {
        return [name, text](AccountFormTest& h, home::BS403S02&) {
            h.type("Bank_desc", "Named");
            h.type(name, text);
        };
    };
    // Amounts take a point and at most two decimals, so the comma in "12,50" and the third decimal
    // in "1.005" are both refused. The whole-number fields refuse a sign, a decimal point and
    // letters, each with its own digit limit in the text.
    const RefusalCase cases[] = {
        {"no name", [](AccountFormTest& h, home::BS403S02&) { h.type("Bank_desc", "   "); },
         "Bank Name required", kQuestion, "Warning", "Bank_desc"},
        {"no currency",
         [](AccountFormTest& h, home::BS403S02& f) {
             h.type("Bank_desc", "Named");
             h.type("Laststatno", "1");
             // Index -1 leaves a combo box with nothing chosen, which a user cannot easily reach
             // by picking from the list.
             child<QComboBox>(f, "MCDSx")->setCurrentIndex(-1);
         },
         "Currency required", kQuestion, "Warning", "MCDSx"},
        {"letters as opening balance", typed("Openingbal", "12,50"),
         "Opening Balance must be a number up to 999999999.99 with at most two decimals.\n\n"
         "Nothing has been saved.",
         kExclamation, "Warning", "Openingbal"},
        {"three decimals", typed("OvrDrftLmt", "1.005"),
         "Overdraft Limit must be a number up to 999999999.99 with at most two decimals.\n\n"
         "Nothing has been saved.",
         kExclamation, "Warning", "OvrDrftLmt"},
        {"letters as pay day", typed("PayDay", "1x"),
         "Pay Day must be a whole number of up to 2 digits.\n\nNothing has been saved.",
         kExclamation, "Warning", "PayDay"},
        {"negative statement days", typed("StatDays", "-5"),
         "Statement Days must be a whole number of up to 3 digits.\n\nNothing has been saved.",
         kExclamation, "Warning", "StatDays"},
        {"decimal days to clear", typed("days2clear", "2.5"),
         "Days to Clear must be a whole number of up to 2 digits.\n\nNothing has been saved.",
         kExclamation, "Warning", "days2clear"},
        {"text as statement", typed("Laststatno", "one"),
         "Statement number must be a whole number of up to 6 digits.\n\nNothing has been saved.",
         kExclamation, "Warning", "Laststatno"},
    };
    home::BS403S02& f = addForm();
    f.show();
    f.activateWindow();
    // Both counts are taken once, before the first case, so a record written by one of the
    // refusals would show up in that case and in those after it.
    const std::uint32_t accounts = tab("banks").recCount();
    const std::uint32_t statements = tab("bankstat").recCount();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter(*this, f);
        t.dialogs.expect(c.text, c.style, c.title);
        click(f, "cmdAdd");
        t.dialogs.verifyDone();
        // The rest of the loop and the next cases go on using f, so the test must stop here if the
        // form has closed.
        ASSERT_EQ(accountForm(), &f) << "the form stays open";
        EXPECT_EQ(tab("banks").recCount(), accounts);
        EXPECT_EQ(tab("bankstat").recCount(), statements);
        // Asks the form for its own focus widget, not the application. That is the control which
        // last received the focus inside this window, so the check does not depend on the window
        // system having activated the form.
        QWidget* focused = f.focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName().toStdString(), c.focus);
        // Puts back every field that a case may have spoiled, apart from the name, which each
        // later case types itself. A new case that touches another field needs its reset here too.
        type("Openingbal", "0");
        type("OvrDrftLmt", "0");
        type("PayDay", "0");
        type("StatDays", "0");
        type("days2clear", "0");
        type("Laststatno", "1");
        currency("GBP");
    }
}

// The opening balance can be edited only while the account has a single statement and that one is
// not reconciled. Account 1 meets both conditions, account 2 has two statements, and the only
// statement of account 4 is reconciled, so the last two must come up locked.
TEST_F(AccountFormTest, OpeningBalanceOfTheOnlyOpenStatementMovesTheZeroBalance) {
    prepare([&] {
        data->statement(2, 2, "-20.00", false); // account 2: two statements
        recordOf(2);
        banks().replace("laststatno", Decimal::fromInt(2));
        tablestore::Table& st = tab("bankstat");
        st.setOrder("BxSno");
        // replace works on the current record, so the seek must come first to land on statement 1
        // of account 4.
        st.seek(tablestore::str(4) + tablestore::str(1));
        st.replace("complete", true); // account 4: its statement reconciled
        recordOf(1);
        banks().replace("zrostatbal", dec("100.00")); // the statement's opening balance
    });
    home::BS403S02& f = editForm(1);
    EXPECT_EQ(child<QLabel>(f, "modemsg")->text().toStdString(),
              "Changing an EXISTING Bank Profile");
    EXPECT_EQ(child<QLabel>(f, "lblLaststatno")->text().toStdString(), "Last Statement");
    EXPECT_EQ(child<QLineEdit>(f, "cComplete")->text().toStdString(), "Not Reconciled");
    {
        // Shown whole from its start, not scrolled to "Reconciled".
        const QLineEdit* box = child<QLineEdit>(f, "cComplete");
        EXPECT_EQ(box->cursorPosition(), 0);
        EXPECT_GE(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->text()));
    }
    EXPECT_FALSE(child<QPushButton>(f, "cmdAdd")->isEnabled());
    EXPECT_EQ(field("Openingbal").text().toStdString(), "100.00");
    // The difference between new and old opening balance is 150.00 - 100.00 = 50.00, and the zero
    // balance goes from 100.00 to 150.00 with it.
    type("Openingbal", "150.00");
    click(f, "cmdChange");
    EXPECT_FALSE(accountForm());
    recordOf(1);
    EXPECT_EQ(banks().number("zrostatbal"), dec("150.00")) << "raised by 50.00";
    tablestore::Table& st = tab("bankstat");
    st.setOrder("BxSno");
    ASSERT_TRUE(st.seek(tablestore::str(1) + tablestore::str(1)));
    EXPECT_EQ(st.number("openingbal"), dec("150.00"));

    for (int account : {2, 4}) {
        SCOPED_TRACE(account);
        // The home screen has to take the focus back after a form has closed, before the next one
        // is opened. The other tests that open several forms keep the same order.
        form->focusGained();
        home::BS403S02& g = editForm(account);
        EXPECT_FALSE(field("Laststatno").isEnabled());
        EXPECT_FALSE(field("Openingbal").isEnabled());
        EXPECT_FALSE(child<QPushButton>(g, "cmdMinus")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(g, "cComplete")->text().toStdString(),
                  account == 4 ? "Reconciled" : "Not Reconciled");
        recordOf(account);
        // Read just before the save, so the check compares the account with its own earlier value
        // and needs no fixed amount for either account.
        const Decimal zero = banks().number("zrostatbal");
        click(g, "cmdChange");
        recordOf(account);
        EXPECT_EQ(banks().number("zrostatbal"), zero);
    }
}

// The three records expected to move are the two added here and one that account 1 already has in
// the fixture. They must follow the statement from number 1 to 3, or they would point to a
// statement that no longer exists.
TEST_F(AccountFormTest, RenumberingTheLastStatementMovesItsTransactionsOnly) {
    prepare([&] {
        data->trans(1, 1, kToday, 'D', "1.00");
        data->trans(1, 1, kToday, 'C', "2.00");
    });
    home::BS403S02& f = editForm(1);
    type("Laststatno", "3");
    click(f, "cmdChange");
    tablestore::Table& tr = tab("trans");
    int moved = 0;
    // Walks the whole table and not just account 1, because the other accounts also have
    // transactions on a statement 1, which a change by statement number alone would catch as well.
    for (tr.goTop(); !tr.eof(); tr.skip()) {
        if (tr.number("bankno") == Decimal::fromInt(1)) {
            EXPECT_EQ(tr.number("statno"), Decimal::fromInt(3));
            ++moved;
        } else {
            EXPECT_EQ(tr.number("statno"), Decimal::fromInt(1)) << "other accounts stay";
        }
    }
    EXPECT_EQ(moved, 3);
    recordOf(1);
    EXPECT_EQ(banks().number("laststatno"), Decimal::fromInt(3));
    tablestore::Table& st = tab("bankstat");
    st.setOrder("BxSno");
    // The statement record itself must carry the new number too, next to laststatno in banks and
    // statno in the transactions.
    EXPECT_TRUE(st.seek(tablestore::str(1) + tablestore::str(3)));
}

// An order holds two currencies, SOmoneycd for the paying account and FOmoneycd for the receiving
// one. Only the side that belongs to the changed account may be rewritten, and only if the order
// is a transfer.
TEST_F(AccountFormTest, ChangingTheCurrencyRewritesTheTransfersOnly) {
    prepare([&] {
        order(1, 2, "GBP", "GBP"); // pays into account 2
        order(2, 1, "GBP", "GBP"); // account 1 receives
        order(1, 0, "GBP", "GBP"); // no transfer
        order(2, 4, "GBP", "EUR"); // not this account
    });
    home::BS403S02& f = editForm(1);
    click(f, "cmdEURO");
    EXPECT_TRUE(child<QComboBox>(f, "MCDSx")->currentText().startsWith(QStringLiteral("EUR")));
    click(f, "cmdUSD"); // not in the list: the choice stays
    EXPECT_TRUE(child<QComboBox>(f, "MCDSx")->currentText().startsWith(QStringLiteral("EUR")));
    click(f, "cmdChange");
    // In the sequence the orders were added: account 1 pays, so the first code becomes EUR;
    // account 1 receives, so the second does; the order without a receiving account keeps GBP
    // twice although account 1 pays it; the one from 2 to 4 had EUR from the start and is
    // untouched.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"EUR", "GBP"}, {"GBP", "EUR"}, {"GBP", "GBP"}, {"GBP", "EUR"}};
    tablestore::Table& so = tab("storders");
    std::vector<std::pair<std::string, std::string>> stored;
    for (so.goTop(); !so.eof(); so.skip())
        stored.emplace_back(so.trimmed("SOmoneycd"), so.trimmed("FOmoneycd"));
    EXPECT_EQ(stored, expected);
    recordOf(1);
    EXPECT_EQ(banks().trimmed("moneycode"), "EUR");
}

// Each statement of account 2 isolates one condition. Number 2 has a date and is filled, number 0
// has a date but the number rules it out, number 3 has no date, and number 1 keeps the reference
// it already has.
TEST_F(AccountFormTest, SavingFillsEmptyStatementReferencesFromTheMonthTable) {
    prepare([&] {
        data->statement(2, 0, "0.00", false, ymd(2026, 1, 31)); // number 0
        data->statement(2, 2, "0.00", false, ymd(2026, 3, 31));
        data->statement(2, 3, "0.00", false); // no statement date
        recordOf(2);
        // Keeps banks in step with the statements just added. An account whose last statement does
        // not exist makes the form show a notice on opening, which this test does not expect.
        banks().replace("laststatno", Decimal::fromInt(3));
        tablestore::Table& st = tab("bankstat");
        st.setOrder("");
        for (st.goTop(); !st.eof(); st.skip())
            if (st.number("bankno") == Decimal::fromInt(2) &&
                st.number("statno") != Decimal::fromInt(1))
                st.replace("statref", std::string());
    });
    home::BS403S02& f = editForm(2);
    click(f, "cmdChange");
    tablestore::Table& st = tab("bankstat");
    st.setOrder("BxSno");
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(2)));
    // The text comes from the statement's own date, 31 March 2026, and not from today's date.
    EXPECT_EQ(st.trimmed("statref"), "March 2026");
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(0)));
    EXPECT_EQ(st.trimmed("statref"), "") << "statement number 0";
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(3)));
    EXPECT_EQ(st.trimmed("statref"), "") << "no statement date";
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(1)));
    EXPECT_EQ(st.trimmed("statref"), "1") << "a reference already there stays";
}

// Account 3 is inactive already, so switching off 2 and 4 leaves account 1 as the last active one.
// Both refusals are tried on the same open form, which neither of them may close.
TEST_F(AccountFormTest, TheLastActiveAccountCannotBeMadeInactiveOrDeleted) {
    prepare([&] {
        for (int n : {2, 4}) {
            recordOf(n);
            banks().replace("active", false);
        }
    });
    // The first action after the home screen opened: actrecs is counted already.
    home::BS403S02& f = editForm(1);
    child<QCheckBox>(f, "Active")->setChecked(false);
    t.dialogs.expect("This is the last ACTIVE bank.\n\nYou cannot make it INACTIVE", kQuestion,
                     "Warning");
    click(f, "cmdChange");
    t.dialogs.expect("This is the last ACTIVE bank.\nIt cannot be deleted\n\nYour options:\n"
                     "1.  Add another Bank. You can then delete this Bank\n2.  Rename this bank",
                     kQuestion, "Warning");
    click(f, "cmdDelete");
    ASSERT_EQ(accountForm(), &f);
    recordOf(1);
    // The box on the form is still unticked here, but the stored record must not have followed it.
    EXPECT_TRUE(banks().logical("active"));
    click(f, "cmdCancel");
    EXPECT_FALSE(accountForm());

    // An inactive account saved unchanged, then deleted.
    form->focusGained();
    // Just one active account is left at this point. Account 3 is not active itself, so neither
    // saving nor deleting it may run into the rule for the last active account.
    home::BS403S02& g = editForm(3);
    click(g, "cmdChange");
    EXPECT_FALSE(accountForm());
    form->focusGained();
    home::BS403S02& h = editForm(3);
    // The two messages come one after the other in a single click: the question, answered with
    // Yes, and then the notice once the records are gone.
    t.dialogs.expect("Do you wish to delete this record?", kYesNoNoDefault, "Confirmation Required",
                     kYes);
    t.dialogs.expect("Bank Profile has been deleted\nRelevant statements have been deleted\n"
                     "Relevant transactions have been deleted",
                     kQuestion, "Information...");
    click(h, "cmdDelete");
    (void)h;
    EXPECT_FALSE(accountForm());
    EXPECT_EQ(countOf("banks", 3), 0);
}

struct DeleteCase {
    const char* name;
    int bankno;
    int orders;
    const char* text;
    const char* title;
};

// Transactions decide between the short and the long question, and linked orders add a line to
// either. The titles differ as well, by the capital in "Required" and the small letter in
// "required", so both are compared in full.
TEST_F(AccountFormTest, DeleteAsksTheShortOrTheLongQuestion) {
    // An order counts for the account that pays and for the one that receives. Account 2 therefore
    // has two, its own and the one coming from account 4, while account 4 has one and accounts 1
    // and 3 have none.
    prepare([&] {
        order(2, 0, "GBP", "");
        order(4, 2, "EUR", "GBP");
    });
    const DeleteCase cases[] = {
        {"no transactions, no orders", 3, 0, "Do you wish to delete this record?",
         "Confirmation Required"},
        {"no transactions, two orders", 2, 2,
         "Do you wish to delete this record?\n\n2 Standing Orders are linked to this Bank "
         "Profile and will be deleted",
         "Confirmation Required"},
        {"transactions, no orders", 1, 0,
         "Are you sure you wish to delete this record?\n\nThe Bank Profile you have selected to "
         "delete has active Transactions and Statements.\nIf you continue the Transactions and "
         "Statements for this Account will be deleted from the system.",
         "Confirmation required"},
        {"transactions, one order", 4, 1,
         "Are you sure you wish to delete this record?\n\nThe Bank Profile you have selected to "
         "delete has active Transactions and Statements.\nIf you continue the Transactions and "
         "Statements for this Account will be deleted from the system.\n1 Standing Orders are "
         "linked to this Bank Profile and will also be deleted",
         "Confirmation required"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        home::BS403S02& f = editForm(c.bankno);
        // Every question is answered with No, so all four accounts survive and the cases cannot
        // influence each other's counts.
        t.dialogs.expect(c.text, kYesNoNoDefault, c.title, kNo);
        click(f, "cmdDelete");
        t.dialogs.verifyDone();
        EXPECT_EQ(countOf("banks", c.bankno), 1) << "No keeps everything";
        click(f, "cmdCancel");
        form->focusGained();
    }
}

// The orders and rights include records of other accounts on purpose, so that a delete which goes
// too far is noticed as well as one that leaves something behind.
TEST_F(AccountFormTest, DeleteMarksEveryRecordOfTheAccount) {
    prepare([&] {
        order(1, 2, "GBP", "GBP");
        order(2, 1, "GBP", "GBP");
        order(2, 4, "GBP", "EUR");
        tab("expelts").appendFrom({{"transno", Decimal::fromInt(1)},
                                   {"bankno", Decimal::fromInt(1)},
                                   {"catno", Decimal::fromInt(7)}});
        data->right(1, 3, true, false, false, false);
        data->right(2, 3, true, false, false, false);
    });
    home::BS403S02& f = editForm(1);
    // The opening words are enough here, since DeleteAsksTheShortOrTheLongQuestion compares the
    // complete texts.
    t.dialogs.expectContaining("Are you sure you wish to delete this record?", kYes);
    t.dialogs.expect("Bank Profile has been deleted\nRelevant statements have been deleted\n"
                     "Relevant transactions have been deleted",
                     kQuestion, "Information...");
    click(f, "cmdDelete");
    for (const char* alias : {"banks", "bankstat", "trans", "expelts", "wsecuser", "mybkgrps"})
        EXPECT_EQ(countOf(alias, 1), 0) << alias;
    EXPECT_EQ(countOf("wsecuser", 2), 1) << "other accounts keep theirs";
    tablestore::Table& so = tab("storders");
    int left = 0;
    for (so.goTop(); !so.eof(); so.skip())
        ++left;
    // The orders from 1 to 2 and from 2 to 1 both involve the deleted account, one on each side.
    // Only the one from 2 to 4 remains.
    EXPECT_EQ(left, 1) << "both orders touching account 1 are gone";
    // Back on the home screen: the main flag moved to an active account.
    form->focusGained();
    EXPECT_EQ(rowOf(1), 0);
    // Accounts 1, 2 and 4 were active and account 1 is gone, which leaves 2.
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(2));
}

// The rights record lets user 1 read account 1 but not write to it. The lock is checked twice: at
// the buttons, and again inside the methods behind them.
TEST_F(AccountFormTest, WithoutWriteRightEveryChangeIsRefused) {
    prepare([&] { data->right(1, 1, true, false, false, false); });
    t.session.vars.set("pwon", Value(true));
    home::BS403S02& f = editForm(1);
    EXPECT_FALSE(f.canWrite());
    EXPECT_FALSE(child<QLabel>(f, "lblReadOnly")->isHidden());
    for (const char* name : {"cmdChange", "cmdDelete"}) {
        EXPECT_FALSE(child<QPushButton>(f, name)->isEnabled()) << name;
        EXPECT_TRUE(child<QPushButton>(f, name)->font().strikeOut()) << name;
    }
    EXPECT_FALSE(child<QPushButton>(f, "cmdSetPriv")->isHidden());
    type("Bank_desc", "Renamed");
    t.dialogs.expect("You do not have permissions to make changes to this record", kQuestion,
                     "Warning");
    // Called directly because the buttons are disabled and would swallow a click. The refusals
    // have to hold for other ways into these methods too.
    f.saveChanges();
    t.dialogs.expect("You do not have permissions to delete this record", kQuestion, "Warning");
    f.deleteAccount();
    t.dialogs.expect("You do not have permissions to make changes to this record", kQuestion,
                     "Warning");
    f.clearSafeDate();
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Current");
}

// Password protection is off during the first attempt as well, yet the message about adding is the
// one expected, so the check for a new account comes before the check of pwon.
TEST_F(AccountFormTest, SetPermissionsNeedsAnAccountAndPasswordProtection) {
    home::BS403S02& a = addForm();
    EXPECT_TRUE(child<QPushButton>(a, "cmdSetPriv")->isHidden()) << "pwon is off";
    t.dialogs.expect("Permissions cannot be set when ADDING a new account\n\n"
                     "Add this account, then EDIT and try again",
                     kInformation, "Information");
    a.setPermissions();
    click(a, "cmdCancel");
    form->focusGained();

    home::BS403S02& e = editForm(2);
    t.dialogs.expect("This option is only available when Password Protection is ON\n\n"
                     "If you wish to set special Permissions to this account, then activate "
                     "Password Protection",
                     kInformation, "Information");
    e.setPermissions();
    // The form is already open when pwon changes. The second call must get through without a
    // message, so the variable is read at the moment of the call and not kept from the opening.
    t.session.vars.set("pwon", Value(true));
    e.setPermissions();
    EXPECT_EQ(e.offdoing(), "SETPRIV");
    home::BS403S04* perms = nullptr;
    // setPermissions hands nothing back, so the new form is looked up among the top-level windows
    // by its class.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<home::BS403S04*>(w))
            perms = p;
    ASSERT_TRUE(perms) << "the permissions form opened";
    EXPECT_TRUE(perms->canWrite());
    // Opening the permissions form must not move the current record of banks, because the account
    // form is still open and working on that account.
    EXPECT_EQ(banks().number("bankno"), Decimal::fromInt(2)) << "banks stays on the account";
    delete perms->frame();
}

// The protection date sits on account 2 while the form shows account 1: the feature may be
// switched off only if no account at all has such a date.
TEST_F(AccountFormTest, ProtectedDateFeatureSwitchesTheProfile) {
    prepare([&] {
        recordOf(2);
        banks().replace("keepsafedt", ymd(2026, 1, 31));
    });
    t.session.vars.set("pukeepsafe", Value(true));
    home::BS403S02& f = editForm(1);
    auto* keepsafe = child<QCheckBox>(f, "chkkeepsafe");
    EXPECT_TRUE(keepsafe->isChecked());
    t.dialogs.expect("Cannot disable the Protected date feature\n\nAt least one account has an "
                     "active Protected Date\nExample: Credit card\n\nEdit each account which has "
                     "a Protected Date\nUse the Clear button to empty the Protected Date",
                     kQuestion, "Warning");
    // Unticking runs the form's handler at once, and a refusal ticks the box again. That also
    // matters for the later attempts, because setChecked signals a change only when the state
    // really differs.
    keepsafe->setChecked(false);
    EXPECT_TRUE(keepsafe->isChecked()) << "ticked again";
    EXPECT_TRUE(t.session.vars.logical("pukeepsafe"));

    // Without protection dates the feature can be switched off, and the form closes.
    recordOf(2);
    // Clears the date in the table while the form stays open, so the next attempt has to look at
    // the accounts afresh.
    banks().replace("keepsafedt", Date());
    t.dialogs.expect("Do you wish to disable the Protected Date feature?", kYesNoNoDefault,
                     "Confirmation Required", kNo);
    keepsafe->setChecked(false);
    EXPECT_TRUE(keepsafe->isChecked());
    t.dialogs.expect("Do you wish to disable the Protected Date feature?", kYesNoNoDefault,
                     "Confirmation Required", kYes);
    t.dialogs.expect("Protected date feature has been disabled\n\nThis screen will now close so "
                     "changes can be applied\n\nTip:\nYou can use the Preferences program to "
                     "Enable/Disable the Protected Date feature",
                     kQuestion, "Information");
    keepsafe->setChecked(false);
    EXPECT_FALSE(accountForm());
    EXPECT_FALSE(t.session.vars.logical("pukeepsafe"));
    {
        // Opens the stored profile separately from the session variable to prove that the choice
        // was written to disk. The block ends the use of the table before the next form is opened.
        auto userpref = tablestore::openTable(t.startupFolder() + "userpref.dbf");
        userpref->goTop();
        EXPECT_FALSE(userpref->logical("uskeepsafe"));
    }

    form->focusGained();
    home::BS403S02& g = editForm(1);
    EXPECT_TRUE(child<QWidget>(g, "KeepSafeDT")->isHidden());
    t.dialogs.expect("Protected date feature has been enabled\n\nTip:\nYou can use the "
                     "Preferences program to Enable/Disable the Protected Date feature",
                     kQuestion, "Information");
    // Switching on asks no question and keeps the form open, and the date control must appear in
    // this same form. Switching off closes the form instead.
    child<QCheckBox>(g, "chkkeepsafe")->setChecked(true);
    EXPECT_FALSE(child<QWidget>(g, "KeepSafeDT")->isHidden());
    EXPECT_TRUE(t.session.vars.logical("pukeepsafe"));
}

// There is no profile for user 9, so the choice could not be stored. The tick must then be taken
// back, or the box would show a setting that was never saved.
TEST_F(AccountFormTest, AProfileMissingFromUserprefLeavesTheBoxAsItWas) {
    t.session.vars.set("puusercd", Value(9));
    home::BS403S02& f = editForm(1);
    auto* keepsafe = child<QCheckBox>(f, "chkkeepsafe");
    t.dialogs.expect("Unable to apply this change. Not found in USERPREF", kQuestion, "Warning");
    keepsafe->setChecked(true);
    EXPECT_FALSE(keepsafe->isChecked());
}

TEST_F(AccountFormTest, EscapeCancelsWithoutStoring) {
    home::BS403S02& f = editForm(1);
    f.show();
    f.activateWindow();
    // The key press below depends on real focus, so the window must be active first. The test
    // stops here if it never becomes so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    type("Bank_desc", "Not stored");
    field("Bank_desc").setFocus();
    QTest::keyClick(&field("Bank_desc"), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(accountForm());
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Current");
}

TEST_F(AccountFormTest, TheCyEditionHidesCurrenciesAndProtection) {
    // Set before the form is opened, since the controls are checked straight after opening with no
    // further step in between.
    t.session.vars.set("sysissue", Value("CY"));
    home::BS403S02& f = addForm();
    for (const char* name : {"lblMCDSx", "MCDSx", "cmdUSD", "cmdGBP", "cmdEURO", "chkkeepsafe"})
        EXPECT_TRUE(child<QWidget>(f, name)->isHidden()) << name;
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

// On the form itself Escape means cancel. The calendar has to consume the key, or closing the
// calendar would also throw away what was entered in the form.
TEST_F(AccountFormTest, EscapeInTheCalendarClosesTheCalendarOnly) {
    t.session.vars.set("pukeepsafe", Value(true));
    home::BS403S02& f = editForm(1);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* picker = f.findChild<controls::caldatepicker*>(QStringLiteral("KeepSafeDT"));
    ASSERT_TRUE(picker);
    picker->openCalendar();
    ASSERT_TRUE(picker->calendar());
    QTest::keyClick(picker->calendar(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(picker->calendar());
    EXPECT_EQ(accountForm(), &f) << "the form stays open";
}

// The same conflict for the drop-down lists: Escape belongs to the open list first and may reach
// the form only when no list is open.
TEST_F(AccountFormTest, EscapeInAnOpenDropDownListClosesOnlyTheList) {
    home::BS403S02& f = editForm(1);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (const char* name : {"MCDSx", "accTypex"}) {
        SCOPED_TRACE(name);
        auto* combo = child<QComboBox>(f, name);
        combo->setFocus();
        combo->showPopup();
        QApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << "the list is open";
        // The key goes to the widget that has the focus inside the popup, as it would from a
        // keyboard, or to the popup itself if none has it.
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(QApplication::activePopupWidget()) << "the list closed";
        // The next combo box belongs to the same form, so the loop must not go on if the form has
        // closed.
        ASSERT_EQ(accountForm(), &f) << "the form stays open";
    }
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

// The mode line and the statement label have texts that depend on whether an account is added or
// changed. The table holds translations for the adding texts only, and the test makes sure they
// never appear on a form that is changing an account.
TEST_F(AccountFormTest, TheModeTextsFollowTheLanguage) {
    {
        // The rows must be in the table before the form is opened. The inner block releases the
        // table handle first.
        auto captions = tablestore::openTable(t.startupFolder() + "captions.dbf");
        const auto row = [&](const char* control, const char* english, const char* other,
                             bool canvary) {
            captions->appendFrom({{"formcd", std::string("BS403S02")},
                                  {"dadname", std::string("BS403S02")},
                                  {"labelname", std::string(control)},
                                  {"ecaption", std::string(english)},
                                  {"ocaption", std::string(other)},
                                  {"canvary", canvary}});
        };
        row("MODEMSG", "Adding a NEW Bank Profile", "Ein NEUES Bankprofil anlegen", true);
        row("LBLLASTSTATNO", "Begin with Statement", "Beginnen mit Auszug", true);
        row("LBLBANK_DESC", "Account Name", "Kontoname", false);
    }
    home::BS403S02& f = addForm();
    f.flagClick();
    EXPECT_EQ(child<QLabel>(f, "modemsg")->text().toStdString(), "Ein NEUES Bankprofil anlegen");
    EXPECT_EQ(child<QLabel>(f, "lblLaststatno")->text().toStdString(), "Beginnen mit Auszug");
    EXPECT_EQ(child<QLabel>(f, "lblBank_desc")->text().toStdString(), "Kontoname");
    // The second click goes back to the first language, so the English text must be restored and
    // not lost when the translation is shown.
    f.flagClick();
    EXPECT_EQ(child<QLabel>(f, "modemsg")->text().toStdString(), "Adding a NEW Bank Profile");
    click(f, "cmdCancel");
    form->focusGained();

    // Changing: the table has no other-language text for it; it stays.
    home::BS403S02& g = editForm(1);
    g.flagClick();
    // MODEMSG does have a row, but its English text is the one for adding. Matching by label alone
    // would announce a new account here, so the English text has to agree as well.
    EXPECT_EQ(child<QLabel>(g, "modemsg")->text().toStdString(),
              "Changing an EXISTING Bank Profile");
    EXPECT_EQ(child<QLabel>(g, "lblLaststatno")->text().toStdString(), "Last Statement");
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

TEST_F(AccountFormTest, AnImpossibleProtectionDateIsRefusedBeforeAnythingIsWritten) {
    t.session.vars.set("pukeepsafe", Value(true));
    home::BS403S02& f = editForm(1);
    auto* picker = f.findChild<controls::caldatepicker*>(QStringLiteral("KeepSafeDT"));
    ASSERT_TRUE(picker);
    // A valid change typed together with the wrong date. If the form wrote its fields before
    // checking the date, the new name would turn up in the table.
    type("Bank_desc", "Renamed");
    // Put straight into the text box, since setDate takes a finished date. The entry is impossible
    // day first, as February has no 31st, and month first, as there is no month 31.
    picker->dateBox()->setText(QStringLiteral("31/02/26"));
    t.dialogs.expect("The date you have entered is either\na bad date (such as 02/31/2004 or "
                     "01/00/2004)\nor the format is incorrect (enter dates as mm/dd/yyyy).",
                     platform::style::kStop, "Invalid Date");
    f.saveChanges();
    t.dialogs.verifyDone();
    EXPECT_EQ(accountForm(), &f);
    recordOf(1);
    EXPECT_EQ(banks().trimmed("bank_desc"), "Current");
    EXPECT_TRUE(banks().date("keepsafedt").isEmpty());
}

// The main flag is moved and not merely added, so account 4 is the only main account. With pounds
// on account 1 and euros on account 4, the result shows that the choice follows the flag and not
// the first account.
TEST_F(AccountFormTest, AddingChoosesTheCurrencyOfTheMainAccount) {
    prepare([&] {
        recordOf(1);
        banks().replace("mainbank", false);
        recordOf(4);
        banks().replace("mainbank", true); // euros
    });
    home::BS403S02& f = addForm();
    EXPECT_TRUE(child<QComboBox>(f, "MCDSx")->currentText().startsWith(QStringLiteral("EUR")));
}

// Neither value has been on the account before, so both must travel from the controls to banks in
// a single save.
TEST_F(AccountFormTest, SaveChangesStoresTheProtectionDateAndStatementNumberEditing) {
    t.session.vars.set("pukeepsafe", Value(true));
    home::BS403S02& f = editForm(1);
    auto* picker = f.findChild<controls::caldatepicker*>(QStringLiteral("KeepSafeDT"));
    ASSERT_TRUE(picker);
    picker->setDate(ymd(2026, 6, 30));
    child<QCheckBox>(f, "chkUseRef")->setChecked(true);
    click(f, "cmdChange");
    EXPECT_FALSE(accountForm());
    recordOf(1);
    EXPECT_EQ(banks().date("keepsafedt"), ymd(2026, 6, 30));
    EXPECT_TRUE(banks().logical("usestatref"));
}

// Account 2 has statements 1 and 2 while banks names 7. Saving must neither create statement 7 nor
// fall back on another statement for the typed opening balance.
TEST_F(AccountFormTest, AMissingLastStatementIsSaidAndSavingLeavesTheStatementsAlone) {
    prepare([&] {
        data->statement(2, 2, "-20.00", false);
        recordOf(2);
        banks().replace("laststatno", Decimal::fromInt(7)); // no statement 7
    });
    // The notice appears while the form is being opened, so it is registered before editForm.
    t.dialogs.expectNotice("Warning...Last statement not found in BANKSTAT file");
    home::BS403S02& f = editForm(2);
    t.dialogs.verifyDone();
    // With no statement to read from, the balance is shown as zero and the reconciled box stays
    // empty, where an existing statement would give one of its two texts.
    EXPECT_EQ(field("Openingbal").text().toStdString(), "0.00");
    EXPECT_EQ(child<QLineEdit>(f, "cComplete")->text().toStdString(), "");
    type("Openingbal", "99.00");
    click(f, "cmdChange");
    EXPECT_FALSE(accountForm());
    recordOf(2);
    EXPECT_EQ(banks().number("laststatno"), Decimal::fromInt(7));
    tablestore::Table& st = tab("bankstat");
    st.setOrder("BxSno");
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(1)));
    // The typed 99.00 must have gone to neither statement: both still hold the amounts they had
    // before the form was opened.
    EXPECT_EQ(st.number("openingbal"), dec("-50.00"));
    ASSERT_TRUE(st.seek(tablestore::str(2) + tablestore::str(2)));
    EXPECT_EQ(st.number("openingbal"), dec("-20.00"));
}

} // namespace
} // namespace cofferly::testing
