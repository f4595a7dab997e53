// The home screen's account actions with the real account form behind them:
// "Add an Account", "Edit Account" and the list menu's "Edit this item" open
// it over the shaded screen; when it closes the screen rebuilds (work
// tables, forecast dates, view) and selects the right line; the list menu
// never switches off the last active account nor leaves the main flag on an
// inactive one; a deselected line is no selection; the user-guide link, the
// hint panel's balloon switch, and the tables closed on unloading.

#include "AccountForm.h"

#include "foundation/TableDictionary.h"
#include "home/xh217/HomeRules.h"
#include "platform/Dialogs.h"
#include "tablestore/Table.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace cofferly::testing {
namespace {

using platform::answer::kYes;
using platform::style::kQuestion;
using platform::style::kYesNoNoDefault;

// Scripts a shortcut menu: records each entry's text and state, picks `pick`.
struct MenuScript {
    // Position of the entry to choose, counted from 1 with separators included; 0 matches nothing,
    // so the chooser returns null as for a menu closed without a choice.
    int pick = 0;
    std::vector<std::pair<std::string, bool>> seen;
    // The returned function keeps a pointer to this struct, so the struct must outlive any menu
    // the form opens through it. A new menu clears `seen`, which therefore describes the last menu
    // only.
    runtime::Form::MenuChooser chooser() {
        return [this](QMenu& menu, const QPoint&) -> QAction* {
            seen.clear();
            QAction* chosen = nullptr;
            int n = 0;
            for (QAction* a : menu.actions()) {
                ++n;
                seen.emplace_back(a->text().toStdString(), a->isEnabled());
                if (n == pick)
                    chosen = a;
            }
            return chosen;
        };
    }
};

// The form and the screen talk through session variables: pubRecno tells the home screen whether
// an account was added, and offdoing() which action it is waiting for.
TEST_F(AccountFormTest, AddAnAccountShadesTheScreenAndWaitsForTheForm) {
    t.session.vars.set("windowshade", Value(true));
    home::XH217S01& h = open();
    h.focusGained();
    // A value other than 0 beforehand, so that the later check for 0 proves the button reset it.
    t.session.vars.set("pubRecno", Value(7));
    h.findChild<QPushButton*>(QStringLiteral("AddaBank"))->click();
    home::BS403S02* f = accountForm();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->adding());
    EXPECT_TRUE(f->canWrite());
    EXPECT_EQ(t.session.vars.number("pubRecno"), Decimal()) << "0 until an account is added";
    EXPECT_EQ(h.offdoing(), "ADDACC");
    // Qt reports a child of a hidden window as not visible, so visibility counts only when the
    // screen itself is shown. The geometry, which must cover the whole screen, is checked either
    // way.
    EXPECT_TRUE(h.shadePicture()->isVisible() || !h.isVisible());
    EXPECT_EQ(h.shadePicture()->geometry(), h.rect());

    // Cancelled: nothing added, so nothing is rebuilt.
    h.findChild<QWidget*>(QStringLiteral("lblAccOption2"));
    const std::string view = h.overview().showmode;
    f->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    // Called by hand in place of a real window activation; this is the step in which the screen
    // notices that the form has closed.
    h.focusGained();
    EXPECT_EQ(h.overview().showmode, view) << "pubRecno 0: no rebuild";
    EXPECT_EQ(h.offdoing(), "");
    // The shade shrinks from the full screen back to 10 by 10 once the screen has the focus again.
    EXPECT_EQ(h.shadePicture()->size(), QSize(10, 10));
}

TEST_F(AccountFormTest, EditThisItemOpensTheFormOnTheChosenAccount) {
    home::XH217S01& h = open();
    h.focusGained();
    MenuScript menu;
    h.setMenuChooser(menu.chooser());
    // Rows are numbered from 1 here, and the menu acts on the selected row, so the selection has
    // to come before listMenu().
    h.selectRow(rowOf(2));
    menu.pick = 1;
    h.listMenu({});
    ASSERT_EQ(menu.seen.size(), 5u);
    EXPECT_EQ(menu.seen[0], std::make_pair(std::string("Edit this item"), true));
    home::BS403S02* f = accountForm();
    ASSERT_TRUE(f) << "\"Edit this item\" opens the account form";
    EXPECT_FALSE(f->adding());
    EXPECT_EQ(h.offdoing(), "EDITACC");
    EXPECT_EQ(field("Bank_desc").text().toStdString(), "Credit card");
    // The form finds its account through the session's bankno, which the menu entry must have set
    // to the chosen line's account.
    EXPECT_EQ(t.session.vars.number("bankno"), Decimal::fromInt(2));
}

TEST_F(AccountFormTest, EditOpensReadOnlyWithoutWriteRight) {
    // Gives user 1 the read right alone on account 2. Account 1 gets no record, and a missing
    // record means full rights, which is what the second half relies on.
    prepare([&] { data->right(2, 1, true, false, false, false); });
    t.session.vars.set("pwon", Value(true));
    home::BS403S02& f = editForm(2);
    EXPECT_FALSE(f.canWrite());
    f.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    // The screen has to take the focus back after the cancel before another account is opened,
    // just as it would between two real edits.
    form->focusGained();
    home::BS403S02& g = editForm(1);
    EXPECT_TRUE(g.canWrite()) << "no rights record: full rights";
}

TEST_F(AccountFormTest, AfterAnEditTheScreenRebuildsFromTodayAndKeepsTheLine) {
    home::XH217S01& h = open();
    h.focusGained();
    h.findChild<QPushButton*>(QStringLiteral("cmdForeNext"))->click();
    // One step forward moves the first forecast date from today to today + 4. Without this the
    // later check for today would also pass if the rebuild left the dates alone.
    ASSERT_EQ(h.overview().dt[0], kToday.addDays(4));
    home::BS403S02& f = editForm(4);
    type("Bank_desc", "Euro wallet");
    f.findChild<QPushButton*>(QStringLiteral("cmdChange"))->click();
    // Saving closes the form by itself; the rebuild follows only when the home screen gets the
    // focus.
    ASSERT_FALSE(accountForm());
    h.focusGained();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h.overview().dt[i], kToday.addDays(i)) << "forecast dates back to today";
    EXPECT_EQ(h.overview().showmode, "DETS");
    // The list widget is compared with lines made from the overview's own data, so a list left
    // over from before the edit would show up here.
    EXPECT_EQ(listed(), modelLines(h.overview())) << "work tables rebuilt";
    // Guards the next check: selectedRow() gives 0 for no selection, so a row of 0 on both sides
    // would compare equal.
    ASSERT_GT(rowOf(4), 0);
    EXPECT_EQ(h.selectedRow(), rowOf(4)) << "the edited line stays selected";
    // The new name may stand anywhere in its line, next to other columns, so the lines are
    // searched for it rather than compared whole.
    bool renamed = false;
    for (const std::string& line : listed())
        renamed = renamed || line.find("Euro wallet") != std::string::npos;
    EXPECT_TRUE(renamed);
}

TEST_F(AccountFormTest, AfterDeletingTheLastLineTheSelectionStaysInTheList) {
    // Accounts 2 and 3 are deleted before the screen opens, leaving 1 and 4. recordOf() comes
    // first because deleteRecord() works on the current record.
    prepare([&] {
        for (int bankno : {2, 3}) {
            recordOf(bankno);
            banks().deleteRecord();
        }
    });
    home::XH217S01& h = open();
    h.focusGained();
    QTest::mouseClick(h.findChild<QWidget*>(QStringLiteral("lblAccOption1")), Qt::LeftButton);
    // Euro cash, a separator, Current: the pound account is the last line.
    home::BS403S02& f = editForm(1);
    // hbksx() is the row the screen remembers for reselecting. With three rows it is 3, the last
    // one, and it keeps that value while the list gets shorter.
    ASSERT_EQ(h.hbksx(), list().count());
    // Both boxes come up inside deleteAccount(), so their answers must be scripted before the
    // call: first the question, then the notice.
    t.dialogs.expectContaining("Are you sure you wish to delete this record?", kYes);
    t.dialogs.expectContaining("Bank Profile has been deleted");
    f.deleteAccount();
    h.focusGained();
    const int rows = list().count();
    ASSERT_LT(rows, h.hbksx()) << "the remembered row is beyond the list now";
    // The remembered row no longer exists, so the selection is pulled back to the new last row
    // instead of being lost.
    EXPECT_EQ(h.selectedRow(), rows) << "the last line is selected";
}

TEST_F(AccountFormTest, TheListMenuNeverSwitchesOffTheLastActiveAccount) {
    home::XH217S01& h = open();
    h.focusGained();
    MenuScript menu;
    h.setMenuChooser(menu.chooser());
    // Inactive accounts stay in the list this way, so rowOf() can still find a line after its
    // account has been switched off.
    h.findChild<QCheckBox*>(QStringLiteral("chkHideDead"))->setChecked(false);
    // The fifth entry of the list menu switches the account's active flag.
    menu.pick = 5;
    // Active: 1 (main), 2, 4. Switch off 1 and 2; the third is refused.
    for (int bankno : {1, 2}) {
        // The row is looked up anew on each pass instead of being kept, so the loop does not
        // depend on the order of the list staying the same.
        h.selectRow(rowOf(bankno));
        h.listMenu({});
        // Field reads go to the current record of the banks table, so it is put on the account
        // first.
        recordOf(bankno);
        EXPECT_FALSE(banks().logical("active")) << bankno;
        EXPECT_FALSE(banks().logical("mainbank")) << "no main flag on an inactive account";
    }
    recordOf(4);
    EXPECT_TRUE(banks().logical("mainbank")) << "the main flag moved to the active account";
    h.selectRow(rowOf(4));
    // The box is scripted only now, so one that came up while account 1 or 2 was being switched
    // off would not have been expected.
    t.dialogs.expect("This is the last ACTIVE bank.\n\nYou cannot make it INACTIVE", kQuestion,
                     "Warning");
    h.listMenu({});
    recordOf(4);
    EXPECT_TRUE(banks().logical("active"));
    // The refusal leaves the count of active accounts at 1, in step with the flag in the table.
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(1));
}

TEST_F(AccountFormTest, ADeselectedLineIsNoSelection) {
    home::XH217S01& h = open();
    // The window must be shown and its events processed so that the list is laid out; otherwise
    // the item's rectangle would not be a reliable place to click.
    h.show();
    QApplication::processEvents();
    QListWidget& bks = list();
    bks.setSelectionMode(QAbstractItemView::SingleSelection);
    const QPoint at = bks.visualItemRect(bks.item(rowOf(2) - 1)).center();
    QTest::mouseClick(bks.viewport(), Qt::LeftButton, {}, at);
    // In single selection mode a click with Ctrl on the selected item deselects it but leaves it
    // the current item. Code that asked for the current row would still act on account 2.
    QTest::mouseClick(bks.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_EQ(bks.currentRow(), rowOf(2) - 1) << "still the current row";
    EXPECT_EQ(h.selectedRow(), 0);
    // The two actions word their refusals differently: editAccount() has "Invalid selection" as
    // its text, addTransactions() has it as its title.
    t.dialogs.expect("Invalid selection", kQuestion, "Warning");
    h.editAccount();
    t.dialogs.expect("Click on an Account and try again", kQuestion, "Invalid selection");
    h.addTransactions();
    EXPECT_FALSE(accountForm());
}

TEST_F(AccountFormTest, UserGuideLinkOpensItsPageAndOffersItsMenu) {
    {
        // The inner block ends the life of this table handle before the screen opens and looks up
        // its link in the same table.
        auto uglinks = TableDictionary::standard().createTable(t.startupFolder(), "uglinks",
                                                               &t.session.tables.settings);
        uglinks->appendFrom({{"callcode", std::string("UG217S0101")},
                             {"ugremurl", std::string("home-screen.html")},
                             {"uglocurl", std::string("home-screen-local.html")}});
    }
    t.session.vars.set("ugrempath", Value("https://guide.example/"));
    t.session.vars.set("uglocpath", Value("/guide/"));
    // "L" makes a click on the link open the local page: uglocpath "/guide/" joined with uglocurl
    // gives "/guide/home-screen-local.html".
    t.session.vars.set("puUserGuid", Value("L"));
    home::XH217S01& h = open();
    QTest::mouseClick(h.findChild<QWidget*>(QStringLiteral("UGlink")), Qt::LeftButton);
    ASSERT_EQ(t.browser.opened.size(), 1u);
    EXPECT_EQ(t.browser.opened.back(), "/guide/home-screen-local.html");

    MenuScript menu;
    h.setMenuChooser(menu.chooser());
    // The menu's entries override the L setting: entry 1 opens the online page although the link
    // itself goes to the local one.
    menu.pick = 1;
    h.ugMenu({});
    const std::vector<std::pair<std::string, bool>> entries = {{"&User Guide-Online", true},
                                                               {"", false},
                                                               {"&User Guide-Local", true},
                                                               {"", false},
                                                               {"&User Guide Options", true}};
    EXPECT_EQ(menu.seen, entries);
    EXPECT_EQ(t.browser.opened.back(), "https://guide.example/home-screen.html");
    // Entry 2 is a separator and counts, so the local page is the third entry.
    menu.pick = 3;
    h.ugMenu({});
    EXPECT_EQ(t.browser.opened.back(), "/guide/home-screen-local.html");
    EXPECT_EQ(t.session.vars.text("callcode"), "UG217S0101");
}

TEST_F(AccountFormTest, HintPanelFollowsTheBalloonSwitch) {
    home::XH217S01& h = open();
    // The panel can only report itself visible while its window is shown.
    h.show();
    QApplication::processEvents();
    auto* balloons = h.findChild<QCheckBox*>(QStringLiteral("chkBalloons"));
    auto* addTrans = h.findChild<QPushButton*>(QStringLiteral("AddTrans"));
    auto* panel = h.findChild<QWidget*>(QStringLiteral("PF1"));
    // The pointer is not moved; the events are sent straight to the button. sendEvent() returns
    // after they are handled, so the panel can be checked at once.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    balloons->setChecked(false);
    QApplication::sendEvent(addTrans, &enter);
    EXPECT_FALSE(panel->isVisible()) << "balloons off: no hint";
    balloons->setChecked(true);
    QApplication::sendEvent(addTrans, &enter);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(h.findChild<QPlainTextEdit*>(QStringLiteral("mesage"))->toPlainText().toStdString(),
              "Select a Bank Account (above)\nThen click this button.\n\nIn the next screen:-\n"
              "Click the Add Debits or Add Credits button to add a transaction\n\n"
              "Uncheck Show Help Balloons to suppress this message");
    QApplication::sendEvent(addTrans, &leave);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AccountFormTest, ClosingTheHomeScreenClosesItsTables) {
    home::XH217S01& h = open();
    // Shows that the table was open at first, so that finding it closed afterwards means
    // something.
    ASSERT_TRUE(t.session.tables.isOpen("banks"));
    h.closeForm();
    for (const char* alias : {"banks", "bankstat", "trans", "currency", "wsecuser"})
        EXPECT_FALSE(t.session.tables.isOpen(alias)) << alias;
    // Closing the home screen must not leave the session marked for leaving the program.
    EXPECT_FALSE(t.session.vars.logical("getoutprog"));
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

TEST_F(AccountFormTest, ClosingTheFormBringsTheHomeScreenBack) {
    home::XH217S01& h = open();
    h.show();
    // Real windows and real activation are used here, with no call of focusGained(), because the
    // hand-over between the windows is itself what is checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h));
    h.addAnAccount();
    home::BS403S02* f = accountForm();
    ASSERT_TRUE(f);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // Until the form closes, the home screen still remembers the add; the wait below ends when
    // that is forgotten.
    ASSERT_EQ(h.offdoing(), "ADDACC");
    f->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    // The home screen is activated again by itself and so forgets the add.
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.offdoing().empty(); }, 3000));
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

// Three windows lie on top of each other, and each of the lower two is shaded by the one it
// opened. Closing them from the top must remove the shades one at a time.
TEST_F(AccountFormTest, BackFromThePermissionsScreenTheShadesAreGone) {
    t.session.vars.set("windowshade", Value(true));
    t.session.vars.set("pwon", Value(true));
    home::XH217S01& h = open();
    h.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h));
    h.selectRow(rowOf(1));
    h.editAccount();
    home::BS403S02* f = accountForm();
    ASSERT_TRUE(f);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->setPermissions();
    // The permissions screen is not handed back by setPermissions(), so it is looked for among the
    // top-level windows by its object name.
    QWidget* perms = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("BS403S04"))
            perms = w;
    ASSERT_TRUE(perms);
    perms->show();
    perms->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(perms));
    // isVisibleTo() asks whether the shade would show if its form did, so the answer does not
    // depend on the form's own state on the display.
    EXPECT_TRUE(f->shadePicture()->isVisibleTo(f));
    perms->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->shadePicture()->isVisibleTo(f); }, 3000))
        << "the account form is in front again, unshaded";
    // The same form object must come back; a newly opened one would have lost what the user had
    // entered.
    EXPECT_EQ(accountForm(), f);
    f->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.shadePicture()->isVisibleTo(&h); }, 3000))
        << "the home screen is in front again, unshaded";
    EXPECT_EQ(h.offdoing(), "");
}

} // namespace
} // namespace cofferly::testing

namespace cofferly::testing {
namespace {

TEST_F(AccountFormTest, TheShadeGoesEvenWhenTheRegistryWasCutBackMeanwhile) {
    t.session.vars.set("windowshade", Value(true));
    home::XH217S01& h = open();
    h.focusGained();
    h.selectRow(rowOf(1));
    h.editAccount();
    // Makes sure there is a shade to remove before the registration is taken away.
    ASSERT_TRUE(h.shadePicture()->isVisibleTo(&h));
    // The selection screen had the focus: the registry holds it alone, and
    // the home screen registers itself again when it gets the focus back.
    h.setFormlogged(false);
    accountForm()->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    // Removing the shade must depend on the focus coming back, not on the screen still being
    // registered from before.
    h.focusGained();
    EXPECT_FALSE(h.shadePicture()->isVisibleTo(&h));
}

} // namespace
} // namespace cofferly::testing
