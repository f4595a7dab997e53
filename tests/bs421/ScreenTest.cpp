// The screen BS421S01 offscreen on the small data folder: opening from the
// hand-over and from the menus, the lists it shows, adding a debit with two
// category lines and reconciling through its controls, Escape, and the
// return to the home screen when it closes.
#include "Screen.h"

#include "bs421/Register.h"
#include "controls/Calendar.h"
#include "controls/DatePicker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace cofferly::testing {
namespace {

using bs421::BS421S01;

TEST_F(ScreenTest, OpensTheHandedOverAccountOrTheMainOne) {
    EXPECT_EQ(open(true, 2).bankno(), 2);
    EXPECT_EQ(child<QComboBox>("cboAccount")->currentText().toStdString(), "Savings");
    // The next open() overwrites `form`, and the destructor removes only the last screen, so the
    // first one is deleted here.
    delete form->frame();
    // From a menu the hand-over is not asked for: the main account.
    EXPECT_EQ(open(false, 2).bankno(), 1);
    EXPECT_EQ(form->windowTitle().toStdString(), "Manage Transactions   Ver:- 1");
}

TEST_F(ScreenTest, ShowsStatementsRegisterAndPendingList) {
    open(false, 0);
    EXPECT_EQ(items("lstStatements"),
              (std::vector<std::string>{"     2 2                                 120.00   ",
                                        "     1 1                31/05/2026       100.00  R"}));
    // The open statement is the one shown at first. Its balance runs from the opening 120.00: less
    // 20.00 gives 100.00.
    EXPECT_EQ(
        items("lstRegister"),
        (std::vector<std::string>{"05/06/2026 05/06/2026 R3                 20.00             "
                                  "       100.00  Food"}));
    // The pending list carries on from the open statement's closing balance: 100.00 - 10.00 =
    // 90.00.
    EXPECT_EQ(items("lstPending"), (std::vector<std::string>{
                                       "20/06/2026 20/06/2026 R4                 10.00             "
                                       "        90.00  Rent"}));
    // The pending debit takes effect on 20/06, after today, so it is not in this balance.
    EXPECT_EQ(child<QLabel>("lblBalance")->text().toStdString(), "Balance on 15/06/2026: 100.00");
    EXPECT_EQ(child<QLabel>("lblRegTotals")->text().toStdString(),
              "Opening 120.00   Debits 20.00   Credits 0.00   Closing 100.00   (1)");
    // The argument is the row in the list counted from 1, not a statement number: with the newest
    // first, row 2 is statement 1.
    form->chooseStatement(2);
    EXPECT_EQ(form->statno(), 1);
    EXPECT_EQ(items("lstRegister").size(), 2u);
}

TEST_F(ScreenTest, AddsADebitWithTwoCategoryLines) {
    open(false, 0);
    form->addDebit();
    EXPECT_EQ(form->entryMode(), "add-D");
    EXPECT_TRUE(child<QLineEdit>("txtAmount")->isVisible());
    child<QLineEdit>("txtAmount")->setText("20.00");
    child<QLineEdit>("txtCheqno")->setText("CARD");
    // The parts must add up to the amount before saving: 12.50 + 7.50 = 20.00 leaves 0.00 to
    // assign.
    form->setPart(1, kFood, "12.50");
    form->setPart(2, kGroceries, "7.50");
    EXPECT_EQ(child<QLabel>("lblRemaining")->text().toStdString(), "Left to assign: 0.00");
    form->save();
    t.dialogs.verifyDone();
    // The debit already on the statement plus the new one, whose balance is 100.00 - 20.00 =
    // 80.00. Its dates were not filled in, so they show today's date.
    ASSERT_EQ(form->shownRegister().lines.size(), 2u);
    EXPECT_EQ(form->shownRegister().lines[1].text,
              "15/06/2026 15/06/2026 CARD               20.00                     80.00  Food, "
              "Groceries");
    EXPECT_EQ(child<QLabel>("lblBalance")->text().toStdString(), "Balance on 15/06/2026: 80.00");
    EXPECT_EQ(overviewBalances("Current").at(0), dec("80.00"));
    // The panel stays for the next debit, empty.
    EXPECT_EQ(form->entryMode(), "add-D");
    EXPECT_TRUE(child<QLineEdit>("txtAmount")->text().isEmpty());
    // Escape closes the panel first, the screen only after.
    QTest::keyClick(child<QLineEdit>("txtAmount"), Qt::Key_Escape);
    EXPECT_EQ(form->entryMode(), "");
    // The pointer turns null when the form is deleted, so this shows that the first Escape left
    // the screen open.
    EXPECT_TRUE(form);
}

TEST_F(ScreenTest, BadSplitKeepsThePanelAndWritesNothing) {
    open(false, 0);
    form->addCredit();
    child<QLineEdit>("txtAmount")->setText("10");
    form->setPart(1, kFood, "4");
    form->setPart(2, kRent, "5");
    // 10.00 less the parts 4.00 and 5.00 leaves 1.00, and that is enough to refuse the save.
    EXPECT_EQ(child<QLabel>("lblRemaining")->text().toStdString(), "Left to assign: 1.00");
    t.dialogs.expect("The category amounts add up to 9.00, not to the amount of the transaction, "
                     "10.00.\n\nNothing was saved.",
                     32, "Warning");
    form->save();
    t.dialogs.verifyDone();
    // The panel stays in credit mode so the entry can be corrected; the register still holds just
    // its first debit.
    EXPECT_EQ(form->entryMode(), "add-C");
    EXPECT_EQ(form->shownRegister().lines.size(), 1u);
}

TEST_F(ScreenTest, ChangesAndDeletesTheSelectedTransaction) {
    open(false, 0);
    // Row 1, counted from 1; true picks the pending list rather than the register.
    form->selectTransaction(1, true); // the 999997 debit of 10.00
    form->changeSelected();
    EXPECT_EQ(form->entryMode(), "change");
    EXPECT_EQ(child<QLineEdit>("txtAmount")->text().toStdString(), "10.00");
    // Only the amount is changed. The save must still go through without the box about parts that
    // do not add up, although the single category line was not touched here.
    child<QLineEdit>("txtAmount")->setText("11.00");
    form->save();
    t.dialogs.verifyDone();
    ASSERT_EQ(form->pending().lines.size(), 1u);
    EXPECT_EQ(form->pending().lines[0].row.amount, dec("11.00"));
    // Selected again, so the deletion does not depend on the selection outliving the save.
    form->selectTransaction(1, true);
    // The question shows the amount just saved, with a minus sign for a debit, and is answered
    // yes.
    t.dialogs.expect("Delete this transaction and its category lines?\n\n20/06/2026  R4  -11.00",
                     292, "Confirmation required", platform::answer::kYes);
    form->deleteSelected();
    t.dialogs.verifyDone();
    EXPECT_TRUE(form->pending().lines.empty());
    // Neither the change nor the deletion touches today's balance, because the transaction was
    // dated 20/06.
    EXPECT_EQ(overviewBalances("Current").at(0), dec("100.00"));
}

TEST_F(ScreenTest, ReconcilesTheOpenStatement) {
    open(false, 0);
    form->startReconcile();
    EXPECT_EQ(child<QLabel>("lblComputed")->text().toStdString(),
              "Statement 2: opening 120.00, now 100.00");
    auto* closing = child<QLineEdit>("txtClosing");
    // The field must have room for a long negative amount, whatever the font in use.
    EXPECT_GE(closing->minimumWidth(),
              closing->fontMetrics().horizontalAdvance(QStringLiteral("-999999999.99")));
    closing->setText("100.00");
    t.dialogs.expect("Statement 2 is reconciled.\n\nStatement 3 is now open, with an opening "
                     "balance of 100.00.",
                     64, "Information");
    // Return in the closing balance reconciles.
    QTest::keyClick(closing, Qt::Key_Return);
    t.dialogs.verifyDone();
    // The form moves on to the newly opened statement. Its register is empty, as the 20.00 debit
    // stays with statement 2 and the pending debit stays on its own list.
    EXPECT_EQ(form->statno(), 3);
    EXPECT_EQ(form->statements().size(), 3u);
    EXPECT_TRUE(form->shownRegister().lines.empty());
    EXPECT_EQ(items("lstPending").size(), 1u);
    EXPECT_EQ(child<QLabel>("lblBalance")->text().toStdString(), "Balance on 15/06/2026: 100.00");
}

TEST_F(ScreenTest, ClosingAfterTheHandOverStartsTheHomeScreen) {
    open(true, 1);
    form->closeForm();
    // The home screen is started again only when it handed over. The count adds up over the test,
    // so it must still be 1 after the screen opened from a menu is closed.
    EXPECT_EQ(host.starts("XH217.exe"), 1);
    open(false, 1);
    form->closeForm();
    EXPECT_EQ(host.starts("XH217.exe"), 1);
    // Closing the screen also closes the tables it worked on.
    EXPECT_FALSE(t.session.tables.isOpen("trans"));
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

TEST_F(ScreenTest, UnReconcilesEveryStatementAfterAsking) {
    open(false, 0);
    // Answered no first: both statements must still be there, and no second box may follow.
    t.dialogs.expect("Un-reconcile every statement of this account?\n\nAll their transactions "
                     "move into the first statement.",
                     292, "Confirmation required", platform::answer::kNo);
    form->undoAll();
    EXPECT_EQ(form->statements().size(), 2u);
    t.dialogs.expect("Un-reconcile every statement of this account?\n\nAll their transactions "
                     "move into the first statement.",
                     292, "Confirmation required", platform::answer::kYes);
    // Both boxes are announced before undoAll(), in the order they appear: the question, then the
    // confirmation.
    t.dialogs.expect("All statments in this account have been Un-Reconciled", 64, "Confirmation");
    form->undoAll();
    t.dialogs.verifyDone();
    ASSERT_EQ(form->statements().size(), 1u);
    EXPECT_EQ(form->statno(), 1);
    // Two transactions of statement 1 and one of statement 2; the pending one is not moved in.
    EXPECT_EQ(form->shownRegister().lines.size(), 3u);
    EXPECT_EQ(child<QLabel>("lblBalance")->text().toStdString(), "Balance on 15/06/2026: 100.00");
    EXPECT_EQ(overviewBalances("Current").at(0), dec("100.00"));
}

} // namespace
} // namespace cofferly::testing
