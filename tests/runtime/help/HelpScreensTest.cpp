/*
 * Drives the help message screen, the user guide options screen and the two help menus against
 * .dbf tables written to the session's startup folder, and checks what a user or a staff member
 * sees and what ends up stored. A test writes its tables and sets session variables such as
 * callcode and wendleguy before it opens a screen, because opening depends on them. Expected
 * dialogs are queued before the action that shows them. Results are read back by opening the table
 * files outside the session. Opened screens are held in guarded pointers, so one that deletes
 * itself during a test is not deleted twice.
 */
#include "../forms/FormTestKit.h"

#include "runtime/forms/OptionGroup.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/BS100S04.h"
#include "runtime/help/HelpMenus.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;
using platform::style::kInformation;
using platform::style::kQuestion;

namespace {

// Writes the tables the screens share, apart from messages: its rows decide what is shown and
// whether staff may edit, so a test that needs it writes its own.
class HelpScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.session.vars.set("punagger", false);
        makeTable(t, "formposn");
        makeTable(t, "flags");
        makeTable(t, "captions");
        // The number 2 is what the messages rows refer to through altlangno. The pendingmsg text
        // is what a staff change later puts into omesage.
        makeTable(t, "language", {{{"altlangno", num(2)}, {"pendingmsg", txt("Afventer")}}});
        // The blanks around the remote page are deliberate: the guide test expects them trimmed.
        // The row has no descript, which SaveLinkFillsAnEmptyDescription relies on.
        makeTable(t, "uglinks",
                  {{{"callcode", txt("UG403S0201")},
                    {"ugremurl", txt(" days.htm ")},
                    {"uglocurl", txt("days.htm")}}});
    }

    // An empty list gives a table without records, which the screen treats differently from a
    // table that merely lacks the code.
    void messages(std::vector<Row> rows) { makeTable(t, "messages", rows); }
    // Tests address these rows by record number (1 is BS403S0201, 2 is BS403S0203) and count on
    // there being two, so order and number matter. Record 2 has no omesage, which lets a test see
    // the pending text arrive there.
    void standardMessages() {
        messages({{{"callcode", txt("BS403S0201")},
                   {"mesage", txt("Days to clear, see www.example.org")},
                   {"omesage", txt("Dage til clearing")},
                   {"altlangno", num(2)},
                   {"descript", txt("Days to clear")}},
                  {{"callcode", txt("BS403S0203")},
                   {"mesage", txt("Protection date")},
                   {"altlangno", num(2)},
                   {"descript", txt("Protection")}}});
    }

    // Sets callcode before the screen is built, since the code reaches the screen through the
    // session and not as an argument. The screen belongs to the list that TearDown empties; a
    // caller that lets it close itself must hold the result in a QPointer, as a plain pointer
    // would dangle.
    HelpMessageScreen* open(const char* code) {
        t.session.vars.set("callcode", std::string(code));
        auto* s = new HelpMessageScreen(t.session);
        s->start();
        screens.push_back(s);
        return s;
    }
    // Uses isHidden() because isVisible() is also false for a control whose window is not on
    // display. The name must exist: the result of control() is used unchecked.
    static bool shows(Form* f, const char* name) { return !f->control(name)->isHidden(); }
    // Opens the table file directly instead of through the session, so counting leaves the
    // session's list of open tables as it was.
    std::uint32_t rowsOf(const char* table) {
        return tablestore::openTable(t.startupFolder() + table + ".dbf")->recCount();
    }
    // Runs before the fixture's members are destroyed, so the session the screens were built on
    // still exists. A screen that is already gone yields null here, and deleting null does
    // nothing.
    void TearDown() override {
        for (auto& s : screens)
            delete s.data();
    }

    // Members are built in this order and destroyed in reverse: the application object has to
    // exist before any widget and outlive the session.
    QtApp app;
    TestSession t;
    std::vector<QPointer<Form>> screens;
};

// wendleguy is not set here, so this is the view of an ordinary user: close, print and guide
// controls without the staff ones.
TEST_F(HelpScreenTest, UserSeesTheTextReadOnlyWithTheGuideLink) {
    standardMessages();
    HelpMessageScreen* s = open("BS403S0201");
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Help Message  -  BS000S01"));
    EXPECT_EQ(s->shownText(), QStringLiteral("Days to clear, see www.example.org"));
    auto* text = s->findChild<QTextBrowser*>(QStringLiteral("Mesage"));
    EXPECT_TRUE(text->isReadOnly());
    // The stored text holds the bare www address; the scheme in front of it is added when the
    // screen turns it into a link.
    EXPECT_TRUE(text->toHtml().contains(QStringLiteral("href=\"http://www.example.org\"")))
        << "addresses are live links";
    EXPECT_TRUE(shows(s, "cmdClose"));
    EXPECT_TRUE(shows(s, "cmdPRINT"));
    EXPECT_TRUE(shows(s, "UGlink"));
    for (const char* staffOnly : {"masterEdit", "UGremURL", "mkLink", "SaveLink", "cmdClose2"})
        EXPECT_FALSE(shows(s, staffOnly)) << staffOnly;
    // The screen is still open at this point, yet none of the tables it needed may remain open in
    // the session.
    for (const char* table : {"messages", "language", "uglinks"})
        EXPECT_FALSE(t.session.tables.isOpen(table)) << table;

    // "R" selects the remote address: ugrempath followed directly by the trimmed page, days.htm.
    // Opening the guide also changes callcode from the help code BS403S0201 to the guide code
    // UG403S0201.
    t.session.vars.set("puuserguid", std::string("R"));
    t.session.vars.set("ugrempath", std::string("https://g.example/"));
    s->openGuide();
    EXPECT_EQ(t.browser.opened, (std::vector<std::string>{"https://g.example/days.htm"}));
    EXPECT_EQ(t.session.vars.text("callcode"), "UG403S0201");
}

TEST_F(HelpScreenTest, BothScreensOpenAsSmallWindowsWithoutMinimiseOrMaximise) {
    standardMessages();
    // The main window with the selection screen maximized in its workspace.
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    // By default a QMdiArea maximizes the next sub-window it activates when the current one is
    // maximized. That would enlarge the screens opened below, whatever size they ask for.
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    main.setCentralWidget(area);
    main.resize(1024, 720);
    main.show();
    QMdiSubWindow* selection = area->addSubWindow(new QWidget);
    selection->showMaximized();
    area->setActiveSubWindow(selection);
    // Lets the pending show and activation events run, so the selection screen really is the
    // maximized, active sub-window before the others open.
    QCoreApplication::processEvents();

    t.session.vars.set("callcode", std::string("BS403S0201"));
    QPointer<Form> help = openScreen(new HelpMessageScreen(t.session));
    QPointer<Form> options = openScreen(new UserGuideOptionsScreen(t.session));
    QCoreApplication::processEvents();
    for (Form* f : {help.data(), options.data()}) {
        ASSERT_TRUE(f);
        SCOPED_TRACE(f->screenName());
        auto* sub = qobject_cast<QMdiSubWindow*>(f->frame());
        ASSERT_TRUE(sub);
        EXPECT_FALSE(sub->isMaximized());
        // A maximized sub-window fills the viewport, so both sides must be strictly smaller.
        EXPECT_LT(sub->width(), area->viewport()->width());
        EXPECT_LT(sub->height(), area->viewport()->height());
        EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    }
    // These two screens sit in the workspace's sub-windows and were not added to `screens`; they
    // go when the workspace is deleted.
    delete area;
    QCoreApplication::processEvents();
}

// The same unknown code is opened three times: by a user, which leaves the table at two rows, by
// staff, which adds a third, and by staff again, which must find that row and not add a fourth.
TEST_F(HelpScreenTest, UnknownCodeIsEmptyForUsersAndCreatedOnceForStaff) {
    standardMessages();
    EXPECT_TRUE(open("BS403S0299")->shownText().isEmpty());
    EXPECT_EQ(rowsOf("messages"), 2u);

    t.session.vars.set("wendleguy", true);
    HelpMessageScreen* s = open("BS403S0299");
    // For staff the window title also carries the help code, after the screen name.
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Help Message  -  BS000S01    BS403S0299"));
    EXPECT_EQ(s->shownText(), QString::fromLatin1(HelpMessageScreen::kNotFoundText));
    EXPECT_EQ(rowsOf("messages"), 3u);
    EXPECT_TRUE(shows(s, "masterEdit"));
    EXPECT_FALSE(shows(s, "cmdClose"));
    EXPECT_TRUE(shows(s, "mkLink")) << "no uglinks row yet";
    EXPECT_FALSE(shows(s, "SaveLink"));

    open("BS403S0299");
    EXPECT_EQ(rowsOf("messages"), 3u) << "found the second time";
    auto m = tablestore::openTable(t.startupFolder() + "messages.dbf");
    // The new row is appended behind the two standard ones, so it is record 3. Its altlangno is
    // the 2 that the existing rows carry.
    m->go(3);
    EXPECT_EQ(m->trimmed("callcode"), "BS403S0299");
    EXPECT_EQ(m->number("altlangno"), Decimal::fromInt(2));
}

TEST_F(HelpScreenTest, StaffChangeStoresTextAndMarksTranslationPending) {
    standardMessages();
    t.session.vars.set("wendleguy", true);
    // Guarded, because change() closes the screen and the pointer is tested for null afterwards.
    QPointer<HelpMessageScreen> s = open("BS403S0203");
    s->findChild<QTextBrowser*>(QStringLiteral("Mesage"))
        ->setPlainText(QStringLiteral("The protection date"));
    s->change();
    // The screen is removed by a deferred delete, which normally waits for the event loop. Sending
    // those events by hand completes it here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull()) << "closed after saving";
    auto m = tablestore::openTable(t.startupFolder() + "messages.dbf");
    // Record 2 is BS403S0203. Its omesage was empty and now holds the language row's pendingmsg,
    // since a translation no longer matches the changed text.
    m->go(2);
    EXPECT_EQ(m->text("mesage"), "The protection date");
    EXPECT_EQ(m->text("omesage"), "Afventer");

    // The row went away meanwhile: a notice that waits for a key, and the
    // screen closes without writing.
    QPointer<HelpMessageScreen> gone = open("BS403S0201");
    // The screen has already loaded its text, so the deletion comes to light when change() looks
    // for the row again.
    m->go(1);
    m->deleteRecord();
    // Writes the deletion out, and the reset below lets go of the table, before the screen opens
    // it itself.
    m->flush();
    m.reset();
    t.dialogs.expectNotice("ERROR- Record not found. Press a key");
    gone->change();
    EXPECT_EQ(t.dialogs.last().timeoutMs, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    t.dialogs.verifyDone();
}

// With no messages row there is no altlangno to take over, so the missing code is not created as
// in the unknown-code test; staff get the user's view after the dialog.
TEST_F(HelpScreenTest, InconsistentLanguageTablesMakeItReadOnlyForStaff) {
    t.session.vars.set("wendleguy", true);
    messages({});
    t.dialogs.expect("Messages file is empty. Cannot determine Language code", kQuestion, "ERROR");
    HelpMessageScreen* s = open("BS403S0201");
    EXPECT_FALSE(s->editable());
    EXPECT_FALSE(shows(s, "masterEdit"));
    EXPECT_TRUE(shows(s, "cmdClose"));
    EXPECT_EQ(rowsOf("messages"), 0u) << "nothing created";
}

TEST_F(HelpScreenTest, LanguageRowMissingIsReported) {
    t.session.vars.set("wendleguy", true);
    // The help row itself exists, but its altlangno 9 has no partner in language, whose single row
    // is number 2. That alone takes editing away.
    messages({{{"callcode", txt("BS403S0201")}, {"mesage", txt("Text")}, {"altlangno", num(9)}}});
    t.dialogs.expect("Record not found in Language", kQuestion, "Warning");
    EXPECT_FALSE(open("BS403S0201")->editable());
}

TEST_F(HelpScreenTest, MakeRecordThenSaveLink) {
    standardMessages();
    t.session.vars.set("wendleguy", true);
    HelpMessageScreen* s = open("BS403S0203");
    // Adds the uglinks row for this code and swaps the buttons: making gives way to saving.
    s->makeLink();
    EXPECT_FALSE(shows(s, "mkLink"));
    EXPECT_TRUE(shows(s, "SaveLink"));
    // A second request finds the row and just warns; the count of two further down confirms that
    // no duplicate was added.
    t.dialogs.expect("Already exists in UGLINKS", kQuestion, "Warning");
    s->makeLink();

    // The address field is still empty, so saving is refused before anything is typed.
    t.dialogs.expect("URL is required", kQuestion, "Warning");
    s->saveLink();
    // The blanks around the address must be gone both in the notice and in the stored fields.
    s->findChild<QLineEdit*>(QStringLiteral("UGremURL"))->setText(QStringLiteral(" prot.htm "));
    t.dialogs.expect("prot.htm  - Has been save to REMOTE and LOCAL in UGLINKS", kInformation,
                     "Info");
    s->saveLink();
    auto u = tablestore::openTable(t.startupFolder() + "uglinks.dbf");
    ASSERT_EQ(u->recCount(), 2u);
    u->go(2);
    // The row is keyed by the guide code, made from BS403S0203, and one typed address fills both
    // the remote and the local field.
    EXPECT_EQ(u->trimmed("callcode"), "UG403S0203");
    EXPECT_EQ(u->trimmed("ugremurl"), "prot.htm");
    EXPECT_EQ(u->trimmed("uglocurl"), "prot.htm");
    // Comes from the descript of the messages row. The notice above has no Descript line, unlike
    // the next test's, where saveLink fills the description in.
    EXPECT_EQ(u->trimmed("descript"), "Protection");
}

TEST_F(HelpScreenTest, SaveLinkFillsAnEmptyDescription) {
    standardMessages();
    t.session.vars.set("wendleguy", true);
    HelpMessageScreen* s = open("BS403S0201");
    // The fixture's uglinks row exists without a descript, so saving copies it from the messages
    // row and the notice gains a second line that says so.
    t.dialogs.expect("new.htm  - Has been save to REMOTE and LOCAL in UGLINKS\n"
                     "Descript: Days to clear Also saved in UGlinks",
                     kInformation, "Info");
    s->findChild<QLineEdit*>(QStringLiteral("UGremURL"))->setText(QStringLiteral("new.htm"));
    s->saveLink();
}

TEST_F(HelpScreenTest, PrintHandsTheTextToThePrinter) {
    standardMessages();
    HelpMessageScreen* s = open("BS403S0201");
    s->print();
    ASSERT_EQ(t.printer.printed.size(), 1u);
    EXPECT_EQ(t.printer.printed[0].lines,
              (std::vector<std::string>{"Days to clear, see www.example.org"}));
}

TEST_F(HelpScreenTest, OtherLanguageAtOpeningAndNoFlagsText) {
    standardMessages();
    // With these flag numbers and pa_altlang set, the screen opens on omesage instead of mesage.
    // The numbers matter: with oflag at 0, further down, a warning text takes the place of the
    // help.
    t.session.vars.set("pushowflag", true);
    t.session.vars.set("oflag", 2);
    t.session.vars.set("eflag", 1);
    t.session.vars.set("pa_altlang", true);
    HelpMessageScreen* s = open("BS403S0201");
    EXPECT_EQ(s->shownText(), QStringLiteral("Dage til clearing"));
    // A click on the flag picture itself switches back; the right button
    // does not.
    QWidget* flag = s->control("flag");
    // Sends the release straight to the flag widget with no press before it, so it is the release
    // that must trigger the switch.
    const auto release = [flag](Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(3, 3), flag->mapToGlobal(QPointF(3, 3)),
                      button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(flag, &e);
    };
    release(Qt::RightButton);
    EXPECT_TRUE(s->altlang());
    release(Qt::LeftButton);
    EXPECT_FALSE(s->altlang());
    EXPECT_EQ(s->shownText(), QStringLiteral("Days to clear, see www.example.org"));

    // Staff cannot save the warning over the help text.
    t.session.vars.set("oflag", 0);
    t.session.vars.set("wendleguy", true);
    // The warning sits in the same text control that change() saves from, so that control has to
    // be read-only and masterEdit hidden, although this is staff.
    HelpMessageScreen* noFlags = open("BS403S0201");
    EXPECT_EQ(noFlags->shownText(), QString::fromLatin1(HelpMessageScreen::kNoFlagsText));
    EXPECT_TRUE(noFlags->findChild<QTextBrowser*>(QStringLiteral("Mesage"))->isReadOnly());
    EXPECT_FALSE(shows(noFlags, "masterEdit"));
    EXPECT_TRUE(shows(noFlags, "cmdClose"));
}

// The chooser picks the bar whose text is `wanted` and records the texts.
Form::MenuChooser choose(QString wanted, QStringList* seen) {
    // `wanted` is copied because the chooser outlives this call; the list behind `seen` must
    // outlive the chooser. The loop goes on after a hit so that the whole menu is recorded,
    // separators as "-". Null is returned when no bar has the text.
    return [wanted, seen](QMenu& menu, const QPoint&) -> QAction* {
        QAction* hit = nullptr;
        for (QAction* a : menu.actions()) {
            seen->append(a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == wanted)
                hit = a;
        }
        return hit;
    };
}

TEST_F(HelpScreenTest, ControlMenuOpensTextHelpOverTheShadedScreen) {
    standardMessages();
    t.session.vars.set("windowshade", true);
    PlainForm home(t.session, "XH217S01");
    QStringList seen;
    home.setMenuChooser(choose(QStringLiteral("&Text Help"), &seen));
    // The menu call returns the number of the chosen bar, and the chooser stands in for the popup,
    // so nothing waits for a mouse.
    EXPECT_EQ(textHelpMenu(home, "BS403S0201", {}), kBarTextHelp);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&Text Help"), QStringLiteral("-"),
                                 QStringLiteral("&User Guide")}));
    EXPECT_EQ(home.offdoing(), "HELP");
    EXPECT_FALSE(home.shadePicture()->isHidden());
    // The menu call does not hand back the screen it opened. There is no workspace in this test,
    // so the screen is a top-level window and can be found by its object name.
    auto* help = qobject_cast<HelpMessageScreen*>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("BS000S01"))
                return w;
        return static_cast<QWidget*>(nullptr);
    }());
    ASSERT_NE(help, nullptr);
    // Hands the screen to TearDown, which would otherwise not know of it.
    screens.push_back(help);
    EXPECT_EQ(help->helpCode(), "BS403S0201");

    // The chooser appends, so the texts of the first menu have to be cleared before the second is
    // recorded.
    seen.clear();
    t.session.vars.set("uglocpath", std::string("/guide/"));
    home.setMenuChooser(choose(QStringLiteral("&User Guide-Local"), &seen));
    EXPECT_EQ(guideLabelMenu(home, "UG403S0201", {}), kBarLocal);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&User Guide-Online"), QStringLiteral("-"),
                                 QStringLiteral("&User Guide-Local"), QStringLiteral("-"),
                                 QStringLiteral("&User Guide Options")}));
}

// Reuses the tables and clean-up of the help screen tests: an options screen goes into the same
// list and is deleted by the same TearDown.
class OptionsScreenTest : public HelpScreenTest {
protected:
    UserGuideOptionsScreen* openOptions() {
        auto* s = new UserGuideOptionsScreen(t.session);
        s->start();
        screens.push_back(s);
        return s;
    }
    // The group's value stands for puuserguid: 1 goes with "R" and 2 with "L", as the first test
    // below shows in both directions.
    OptionGroup* og1(Form* s) { return s->findChild<OptionGroup*>(QStringLiteral("OG1")); }
};

TEST_F(OptionsScreenTest, SavingLocalWithoutProfileRowChangesOnlyTheSession) {
    // The one profile row belongs to user 2, who is not the session's user until puusercd is set
    // below. The first save therefore changes the session variable alone, though its notice is the
    // same.
    makeTable(t, "userpref", {{{"usercd", num(2)}, {"userguid", txt("R")}}});
    t.session.vars.set("puuserguid", std::string("R"));
    UserGuideOptionsScreen* s = openOptions();
    EXPECT_EQ(og1(s)->value(), 1);
    og1(s)->setValue(2);
    t.dialogs.expect("Your preferences have been saved", kQuestion, "Warning");
    s->saveSetting();
    EXPECT_EQ(t.session.vars.text("puuserguid"), "L");
    auto u = tablestore::openTable(t.startupFolder() + "userpref.dbf");
    u->goTop();
    EXPECT_EQ(u->trimmed("userguid"), "R") << "another user's row is untouched";

    // Now the row matches, so the same save also reaches the table. The screen opens on 2 because
    // the session kept "L" from the first save.
    t.session.vars.set("puusercd", 2);
    UserGuideOptionsScreen* again = openOptions();
    EXPECT_EQ(og1(again)->value(), 2);
    t.dialogs.expect("Your preferences have been saved", kQuestion, "Warning");
    again->saveSetting();
    u = tablestore::openTable(t.startupFolder() + "userpref.dbf");
    u->goTop();
    EXPECT_EQ(u->trimmed("userguid"), "L");
}

TEST_F(OptionsScreenTest, FolderChoiceEnablesSavingTheLocation) {
    makeTable(t, "syspaths", {{{"uglocpath", txt("/old/guide/")}}});
    t.session.vars.set("uglocpath", std::string("/old/guide/"));
    UserGuideOptionsScreen* s = openOptions();
    auto* path = s->findChild<QLineEdit*>(QStringLiteral("UGpath"));
    auto* save = s->findChild<QPushButton*>(QStringLiteral("cmdChangeLUG"));
    EXPECT_EQ(path->text(), QStringLiteral("/old/guide/"));
    EXPECT_FALSE(save->isEnabled());

    // No answer has been queued, so the picker returns without a folder. The path stays as it was,
    // the request is still recorded, and the save button is enabled all the same.
    s->getFolder(); // cancelled
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(path->text(), QStringLiteral("/old/guide/"));
    ASSERT_EQ(t.folderPicker.requests.size(), 1u);
    EXPECT_EQ(t.folderPicker.requests[0].caption, "Locate a System Backup Folder");

    t.folderPicker.answers.push_back("/srv/guide/");
    s->getFolder();
    t.dialogs.expect("The new User Guide Location on this computer has been saved", kInformation,
                     "Information");
    // Saving writes the chosen folder to both the session variable and syspaths, then disables the
    // button again.
    s->saveLocation();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(t.session.vars.text("uglocpath"), "/srv/guide/");
    auto sp = tablestore::openTable(t.startupFolder() + "syspaths.dbf");
    sp->goTop();
    EXPECT_EQ(sp->trimmed("uglocpath"), "/srv/guide/");

    // An empty path is refused with a warning.
    path->clear();
    t.dialogs.expect("Invalid Folder Name", kQuestion, "Warning");
    s->saveLocation();
}

} // namespace
