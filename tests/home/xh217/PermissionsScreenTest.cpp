// The permissions screen BS403S04 offscreen: what it shows on opening, the
// editing controls switched by choosing a row and by saving, the read-only
// caption, the owner box for the supervisor only, Esc.
#include "PermissionsData.h"

#include "foundation/TableDictionary.h"
#include "home/xh217/AccountPermissions.h"
#include "home/xh217/BS403S04.h"
#include "runtime/forms/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace cofferly::testing {
namespace {

using home::BS403S04;

// A member rather than a call in the fixture's constructor, because members are built first: the
// application exists before anything declared after it.
struct QtApp {
    QtApp() { ensureQApplication(); }
};

// Each test gets its own session, data and start-up folder, and opens the form itself, so that it
// can change session variables or the signed-in user first.
class PermissionsScreen : public ::testing::Test {
protected:
    PermissionsScreen() : d(t) {
        t.session.vars.set("punagger", Value(false)); // no first-resize note
        // Creates the start-up tables for the screen and lets go of each handle at once, so that
        // the fixture keeps none of them open.
        for (const char* name : {"parametr", "messages", "formposn", "captions", "flags"})
            TableDictionary::standard()
                .createTable(t.startupFolder(), name, &t.session.tables.settings)
                .reset();
    }
    // Runs while the session and the tables are still alive, as members are destroyed only after
    // this body. The pointer is null when no form was opened or the form has already been deleted.
    ~PermissionsScreen() override {
        if (form)
            form->closeForm();
    }
    BS403S04& open(bool canWrite = true) {
        form = static_cast<BS403S04*>(runtime::openScreen(new BS403S04(t.session, canWrite)));
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // Needs an open form. Gives null when the control is not of the type asked for.
    template <class W> W* find(const char* name) { return qobject_cast<W*>(form->control(name)); }
    QListWidget* users() { return find<QListWidget>("USRSx"); }

    // The order matters: the data holds a reference to the session and so comes after it, and
    // destruction runs the other way round.
    QtApp app;
    TestSession t;
    PermissionsData d;
    QPointer<BS403S04> form;
};

TEST_F(PermissionsScreen, OpensWithTheAccountTheOwnerAndTheUsers) {
    BS403S04& f = open();
    EXPECT_EQ(f.windowTitle().toStdString(),
              "Working with Permissions for Bank Accounts - BS403S04");
    EXPECT_EQ(find<QLineEdit>("Bank_desc")->text().toStdString(), "Household Bills");
    EXPECT_EQ(find<QLineEdit>("accOwner")->text().toStdString(), "Bob");
    ASSERT_EQ(users()->count(), 4);
    // Items count from 0, so item 2 is the third name of Admin, Alice, Bob, Carol: Bob, who owns
    // the account.
    EXPECT_TRUE(users()->item(2)->text().endsWith(QStringLiteral(" -OWN-Full Permissions")));
    for (const char* name : {"chkRead", "chkWrite", "chkOverRide", "chkTransfers", "chkOwner"})
        EXPECT_FALSE(find<QCheckBox>(name)->isEnabled()) << name;
    EXPECT_FALSE(find<QPushButton>("cmdChange")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cmdChange")->font().strikeOut());
    // Asks for the box's own hidden flag; isVisible() would also be false while the window itself
    // is not shown.
    EXPECT_FALSE(find<QCheckBox>("chkOwner")->isHidden());
}

TEST_F(PermissionsScreen, ChoosingAndSavingThroughTheControls) {
    t.session.vars.set("windowshade", Value(true));
    BS403S04& f = open();
    f.show();
    EXPECT_FALSE(f.editShadeShown()); // opening hides it
    // chooseRow counts from 1 but the list's items from 0, so row 2 here and item 1 below are both
    // Alice.
    f.chooseRow(2);                   // Alice
    EXPECT_FALSE(f.editShadeShown());
    EXPECT_EQ(find<QLineEdit>("UserNm")->text().toStdString(), "Alice");
    QCheckBox* override = find<QCheckBox>("chkOverRide");
    ASSERT_TRUE(override->isEnabled());
    EXPECT_TRUE(override->isChecked());
    override->click(); // the user's click runs the rules
    EXPECT_FALSE(f.permissions()->boxes().override);
    find<QPushButton>("cmdChange")->click();
    // Only -o- is gone: read, write and transfers were ticked from the start and are saved with
    // it.
    EXPECT_TRUE(users()->item(1)->text().endsWith(QStringLiteral(" -r-w-t-")));
    EXPECT_FALSE(override->isEnabled()); // the list was filled again
    EXPECT_TRUE(f.editShadeShown());     // disabling lays it
    EXPECT_EQ(d.liveRecords(kAlice), 1);
    f.focusGained(); // the focus back removes it; the boxes stay disabled
    EXPECT_FALSE(f.editShadeShown());
    EXPECT_FALSE(override->isEnabled());
}

// The box starts ticked, so the click takes the tick away. The rule refuses that while write is
// granted, and the box must show the tick again rather than differ from the rights kept.
TEST_F(PermissionsScreen, ARefusedTickIsPutBackOnTheBox) {
    open();
    form->chooseRow(2);
    QCheckBox* transfers = find<QCheckBox>("chkTransfers");
    // Scripted before the click, because the box comes up while the click is being handled.
    t.dialogs.expect("Transfers cannot be denied when user has WRITE permission",
                     platform::style::kQuestion, "Warning");
    transfers->click();
    EXPECT_TRUE(transfers->isChecked());
}

TEST_F(PermissionsScreen, ReadOnlyStrikesSaveThroughAndRefusesIt) {
    open(false);
    EXPECT_TRUE(find<QPushButton>("cmdChange")->font().strikeOut());
    form->chooseRow(2);
    t.dialogs.expect("You do not have permissions to make changes to this record",
                     platform::style::kQuestion, "Warning");
    // click() does nothing on a disabled button, so the refusal also shows that choosing a row
    // enabled the button despite its struck-out caption.
    find<QPushButton>("cmdChange")->click();
    EXPECT_FALSE(find<QCheckBox>("chkRead")->isEnabled());
    // Alice has no record of her own until a save succeeds, so 0 means that neither choosing her
    // nor the refused save wrote one.
    EXPECT_EQ(d.liveRecords(kAlice), 0);
}

TEST_F(PermissionsScreen, BoxBalloonsOnlyWhileTheBoxesAreEnabled) {
    BS403S04& f = open();
    f.show();
    // Switched on first, so that the empty balloon below can only come from the boxes being
    // disabled.
    find<QCheckBox>("chkBalloons")->setChecked(true);
    QCheckBox* read = find<QCheckBox>("chkRead");
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the box, as no real pointer moves here. The same event is sent
    // again once a row is chosen, and only then gives a text.
    QApplication::sendEvent(read, &enter);
    EXPECT_EQ(f.objBalloon(), "");
    f.chooseRow(2);
    QApplication::sendEvent(read, &enter);
    EXPECT_NE(f.objBalloon(), "");
}

TEST_F(PermissionsScreen, HelpOpensTheTextHelpOverTheShadedScreen) {
    t.session.vars.set("windowshade", Value(true));
    BS403S04& f = open();
    f.show();
    t.dialogs.allowNotices();
    t.dialogs.expectAny(); // the help screen's own note on a missing text
    find<QPushButton>("StmtHelp")->click();
    EXPECT_EQ(f.offdoing(), "SHOWHELP");
    EXPECT_EQ(t.session.vars.text("callcode"), "BS403S0401");
    EXPECT_TRUE(f.editShadeShown());
    bool helpUp = false;
    // The help screen is a window of its own, not a control of this form, so it is looked for by
    // object name among all top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        helpUp = helpUp || w->objectName() == QStringLiteral("BS000S01");
    EXPECT_TRUE(helpUp);
    t.dialogs.verifyDone();
}

TEST_F(PermissionsScreen, CaptionsOfTheControls) {
    open();
    const std::pair<const char*, const char*> captions[] = {
        {"lblBank_desc", "Account Name"},
        {"lblAccOwner", "Account owner"},
        {"lblUSRSx", "Security Names and Permissions for this Account"},
        {"Label1", "<=== Click on a name (left) to set Permissions"},
        {"chkRead", "Read (-r-)"},
        {"chkWrite", "Write (-w-)"},
        {"chkOverRide", "Allow Override of Protected Transactions (-o-)"},
        {"chkTransfers", "Allow transfers TO this account (-t-)"},
        {"chkOwner", "Owner (-own-)"},
        {"cmdChange", "Save Changes"},
        {"cmdOK", "OK"},
        {"StmtHelp", "Help"},
        {"UGlink", "User Guide (for this screen)"},
        {"chkBalloons", "Show Help Balloons"},
    };
    for (const auto& [name, caption] : captions) {
        QWidget* w = form->control(name);
        // Stops the test at a missing control; a control that is neither label nor button leaves
        // the text empty and fails the comparison.
        ASSERT_NE(w, nullptr) << name;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        // Takes out the mnemonic marks, so that a caption such as "&Help" compares equal to
        // "Help".
        EXPECT_EQ(text.remove(QChar('&')).toStdString(), caption) << name;
    }
}

TEST_F(PermissionsScreen, OwnerBoxForTheSupervisorOnly) {
    // The fixture has signed the supervisor in, so the user is changed before the form opens.
    d.signIn(kAlice);
    open();
    EXPECT_TRUE(find<QCheckBox>("chkOwner")->isHidden());
}

TEST_F(PermissionsScreen, EscapeClosesAndStoresTheBalloonSwitch) {
    BS403S04& f = open();
    f.show();
    QApplication::setActiveWindow(&f);
    find<QCheckBox>("chkBalloons")->setChecked(false);
    QTest::keyClick(users(), Qt::Key_Escape);
    // Lets events still queued by the closing run. The form may then be hidden or already deleted,
    // and either counts as closed, so the reference `f` is not used after this.
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    // Read from the session, which outlives the form.
    EXPECT_FALSE(t.session.vars.logical("pshowballoons"));
}

} // namespace
} // namespace cofferly::testing
