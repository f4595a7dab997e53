/*
 * Tests the life of a screen: naming, start, focus, placing in the main window, shading, shortcut
 * menus and closing. Screens enter a registry when they gain focus, and focus on an earlier screen
 * closes those opened after it. The fixture creates the formposn table, where a screen's place is
 * kept between runs. Closed forms are deleted later by Qt, so tests that check for their end first
 * send the deferred delete events.
 */
#include "FormTestKit.h"

#include "runtime/modules/FormRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        makeTable(t, "formposn");
        t.session.vars.set("punagger", false); // no resize message on init
    }
    TestSession t;
};

TEST_F(FormTest, NameIsUpperCaseObjectName) {
    PlainForm f(t.session, "xh217s01");
    EXPECT_EQ(f.objectName(), QStringLiteral("XH217S01"));
    EXPECT_EQ(f.screenName(), "XH217S01");
}

TEST_F(FormTest, LoadClosesTablesAndModuleScreensInstallErrtrapa) {
    t.session.tables.open("formposn");
    t.session.vars.set("datefmt", std::string("AMERICAN"));
    auto* f = new PlainForm(t.session, "XH217S01");
    // Set on purpose, so that the check below can see it being cleared again.
    f->setFormlogged(true);
    f->start();
    EXPECT_TRUE(t.session.tables.aliases().empty());
    EXPECT_EQ(t.session.dates.format(), DateFormat::American) << "datefmt applied";
    EXPECT_TRUE(t.session.trap.name.empty()) << "the base leaves the trap to the screen";
    f->installTrap();
    EXPECT_EQ(t.session.trap.name, "errtrapa");
    // The program code is the screen name without its screen part: XH217S01 gives XH217. A name
    // without such an ending, like MUSCREN4, is used whole.
    EXPECT_EQ(t.session.trap.program, "XH217");
    EXPECT_EQ(t.session.vars.text("progname"), "XH217");
    EXPECT_FALSE(f->formlogged());
    EXPECT_EQ(PlainForm(t.session, "MUSCREN4").programCode(), "MUSCREN4");
    delete f;
}

TEST_F(FormTest, FocusRegistersFirstThenCutsBackToItself) {
    // Asking for the registry here, before the first focus, gives the screens something to
    // register in.
    FormRegistry& registry = t.session.forms();
    QPointer<PlainForm> home = new PlainForm(t.session, "XH217S01");
    QPointer<PlainForm> child = new PlainForm(t.session, "BS403S02");
    home->setOffdoing("EDITACC");

    home->focusGained();
    EXPECT_TRUE(home->formlogged());
    EXPECT_TRUE(home->offdoing().empty()) << "cleared after the focus";
    child->focusGained();
    // The count is one higher than the number of registered screens: 3 with home and child, and 2
    // after the child is closed.
    ASSERT_EQ(registry.count(), 3);
    EXPECT_EQ(t.session.vars.get("objthisform").object(), child.data());

    t.session.vars.set("windowshade", true);
    home->windowShade(true);
    home->focusGained(); // back from the child: the child is closed
    // A closed form is only marked for deletion; without sending these events the pointer to the
    // child would not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(registry.count(), 2);
    // Coming back also lifts the shade that covered the home screen.
    EXPECT_FALSE(home->shadePicture()->isVisible());
    delete home.data();
}

TEST_F(FormTest, OpenedInTheMainWindowsAreaAndActivatedThere) {
    FormRegistry& registry = t.session.forms();
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    // No area is passed in: openScreen finds the main window's area itself and wraps the form in a
    // sub-window there.
    QPointer<Form> home = openScreen(new PlainForm(t.session, "XH217S01"));
    ASSERT_TRUE(home);
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(home->parentWidget()), nullptr);
    EXPECT_TRUE(home->formlogged()) << "the workspace activates a screen as it opens";
    QPointer<Form> child = openScreen(new PlainForm(t.session, "BS403S02"));
    // Each screen is active once open: its first GotFocus registered it.
    EXPECT_EQ(area->activeSubWindow(), child->parentWidget());
    EXPECT_TRUE(home->formlogged());
    EXPECT_TRUE(child->formlogged());
    EXPECT_EQ(registry.count(), 3);

    // Activates the home screen through the workspace, as a click on it would, instead of calling
    // focusGained directly. The effect must be the same: the child is closed.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(home->parentWidget()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull()) << "returning to the home screen closed the child";
    EXPECT_EQ(area->subWindowList().size(), 1);
    home->closeForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(home.isNull());
    // The sub-window has to go together with its form, or an empty frame would stay in the area.
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(FormTest, OpenedScreenKeepsItsSavedPlaceWhenShown) {
    {
        auto fp = tablestore::openTable(t.startupFolder() + "formposn.dbf");
        // Top 30 and left 40 become the rectangle (40, 30, 300, 200), with x before y.
        fp->appendFrom({{"usercd", num(1)},
                        {"formname", txt("XH217S01")},
                        {"t", num(30)},
                        {"l", num(40)},
                        {"w", num(300)},
                        {"h", num(200)}});
        fp->flush();
    }
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    QPointer<Form> f = openScreen(new PlainForm(t.session, "XH217S01"));
    ASSERT_TRUE(f);
    // Gives the area the chance to arrange its windows, which is when a saved place could be lost.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->formRect(), QRect(40, 30, 300, 200)) << "the area does not place it anew";
    f->closeForm();
}

// Nothing here asks the session for its registry, so focus has no list to enter or to cut back and
// must still work, also a second time.
TEST_F(FormTest, WithoutRegistryFocusOnlyMarksTheScreenLogged) {
    PlainForm f(t.session, "XH217S01");
    f.focusGained();
    EXPECT_TRUE(f.formlogged());
    f.focusGained(); // a later focus with nothing to cut back
    EXPECT_TRUE(f.formlogged());
}

TEST_F(FormTest, WindowShadeCoversOnlyWhenSwitchedOn) {
    PlainForm f(t.session, "XH217S01");
    f.resize(400, 300);
    // Needed because the shade picture could not be visible inside a hidden form.
    f.show();
    f.windowShade(true);
    EXPECT_FALSE(f.shadePicture()->isVisible()) << "windowshade off: nothing";

    t.session.vars.set("windowshade", true);
    f.windowShade(true);
    EXPECT_TRUE(f.shadePicture()->isVisible());
    // The shade takes the form's full size of 400 by 300 and shrinks to 10 by 10 when lifted.
    EXPECT_EQ(f.shadePicture()->geometry(), QRect(0, 0, 400, 300));
    f.windowShade(false);
    EXPECT_FALSE(f.shadePicture()->isVisible());
    EXPECT_EQ(f.shadePicture()->geometry(), QRect(0, 0, 10, 10));
}

TEST_F(FormTest, CloseSavesGeometryAndBalloonBoxOnce) {
    auto* f = new PlainForm(t.session, "XH217S01");
    auto* box = new QCheckBox(QStringLiteral("Show Help Balloons"), f);
    box->setObjectName(QStringLiteral("chkBalloons"));
    t.session.vars.set("pshowballoons", true);
    // Loads the check box from the session variable; from here on a change of the box is written
    // back to it.
    f->runInit();
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    EXPECT_FALSE(t.session.vars.logical("pshowballoons")) << "the box writes the switch back";
    f->setFormRect(QRect(12, 34, 420, 260));
    // The variable and the box now disagree, which shows below that closing saves the box's value
    // and not the variable's.
    t.session.vars.set("pshowballoons", true); // another screen changed it meanwhile
    f->closeForm();

    auto fp = tablestore::openTable(t.startupFolder() + "formposn.dbf");
    // Exactly one row: closing must not store the same screen twice.
    ASSERT_EQ(fp->recCount(), 1u);
    fp->goTop();
    EXPECT_FALSE(fp->logical("balloons")) << "the box's value at close";
    EXPECT_EQ(fp->number("l"), Decimal::fromInt(12));
    EXPECT_EQ(fp->number("w"), Decimal::fromInt(420));
}

TEST(MenuEntry, PromptMarkup) {
    struct Case {
        const char* prompt;
        std::string text;
        char key;
        bool separator;
        bool disabled;
    };
    // In the prompt, a backslash with "<" marks the next letter as access key and a backslash with
    // "-" makes a line. One more backslash in front disables the entry. The literals double each
    // backslash, so "\\\\<Rename" is a disabled entry with the key R.
    const Case cases[] = {
        {"\\<Text Help", "Text Help", 'T', false, false},
        {"User Guide-\\<Online", "User Guide-Online", 'O', false, false},
        {"\\-", "", 0, true, false},
        {"\\\\<Rename", "Rename", 'R', false, true},
        {"Plain", "Plain", 0, false, false},
    };
    for (const Case& c : cases) {
        const MenuEntry e = MenuEntry::parse(c.prompt);
        EXPECT_EQ(e.text, c.text) << c.prompt;
        EXPECT_EQ(e.accessKey, c.key) << c.prompt;
        EXPECT_EQ(e.separator, c.separator) << c.prompt;
        EXPECT_EQ(e.disabled, c.disabled) << c.prompt;
    }
}

TEST_F(FormTest, ShortcutMenuReturnsTheBarNumberChosen) {
    ensureQApplication();
    PlainForm f(t.session, "XH217S01");
    const std::vector<MenuEntry> entries{
        MenuEntry::item("User Guide-Online", 'U'), MenuEntry::line(),
        MenuEntry::item("User Guide-Local", 'U'), MenuEntry{"Rename & more", 'R', false, true}};
    QStringList texts;
    auto pick = [&](const QString& wanted) {
        // Takes the place of the pop-up: it notes the texts as the menu would show them and
        // returns the action with the wanted text, or null as if the user had dismissed the menu.
        f.setMenuChooser([&texts, wanted](QMenu& menu, const QPoint&) -> QAction* {
            texts.clear();
            QAction* hit = nullptr;
            for (QAction* a : menu.actions()) {
                texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
                if (a->text() == wanted)
                    hit = a;
            }
            return hit;
        });
        return f.shortcutMenu(entries, QPoint(10, 10));
    };
    // Positions count from 1 and include the line, so the third entry gives 3 although it is the
    // second one that can be chosen.
    EXPECT_EQ(pick(QStringLiteral("&User Guide-Local")), 3);
    // Qt marks the access key with an ampersand, so one that belongs to the text has to be doubled
    // to be shown.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&User Guide-Online"), QStringLiteral("---"),
                                  QStringLiteral("&User Guide-Local"),
                                  QStringLiteral("&Rename && more")}));
    // The chooser does return the disabled action here, so it is shortcutMenu that has to turn it
    // into 0.
    EXPECT_EQ(pick(QStringLiteral("&Rename && more")), 0) << "a disabled entry is no choice";
    EXPECT_EQ(pick(QStringLiteral("nothing")), 0) << "dismissed";
}

TEST_F(FormTest, ShortcutMenuGoesThroughTheMainFormWhenThereIsOne) {
    PlainForm mainForm(t.session, "MAINFRM4");
    PlainForm screen(t.session, "XH217S01");
    int asked = 0;
    mainForm.setMenuChooser([&asked](QMenu& menu, const QPoint&) {
        ++asked;
        return menu.actions().value(0);
    });
    screen.setMenuChooser([](QMenu&, const QPoint&) -> QAction* {
        // Makes the test fail if the menu is opened by the screen, although a main form is set.
        ADD_FAILURE() << "the screen's own menu was used";
        return nullptr;
    });
    t.session.vars.set("objmainform", Value(static_cast<QObject*>(&mainForm)));
    EXPECT_EQ(showShortcutMenu(t.session, screen, {MenuEntry::item("Text Help", 'T')}, {}), 1);
    EXPECT_EQ(asked, 1);
}

} // namespace

namespace {

// A screen whose Destroy starts another screen, as a module hand-over does.
class HandingOverForm : public PlainForm {
public:
    // Keeps a reference to the test's pointer, which therefore has to outlive this form.
    HandingOverForm(Session& s, QPointer<Form>& next) : PlainForm(s, "BS403S04"), m_next(next) {}

protected:
    void destroyForm() override {
        // The base clean-up runs first, so the new screen is opened while this one is already on
        // its way out.
        PlainForm::destroyForm();
        m_next = openScreen(new PlainForm(session(), "BS421S01"));
    }

private:
    QPointer<Form>& m_next;
};

TEST(FormHandOver, AScreenStartedFromDestroyKeepsTheFrontAndTheKeyboard) {
    ensureQApplication();
    TestSession t;
    makeTable(t, "formposn");
    t.session.vars.set("punagger", false);
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(800, 600);
    main.show();
    QPointer<Form> opener = openScreen(new PlainForm(t.session, "BS100S04"));
    QPointer<Form> next;
    QPointer<Form> closing = openScreen(new HandingOverForm(t.session, next));
    ASSERT_TRUE(opener && closing);
    // The screen that was in front becomes the opener, and it is the one that could take the front
    // back on closing.
    ASSERT_EQ(closing->opener(), opener.data());
    closing->closeForm();
    // Handling one event can post others, so several rounds are run. Deferred deletes are sent
    // separately because processEvents does not deliver them.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(area->activeSubWindow(), next->parentWidget())
        << "the opener did not take the front back from the screen started on closing";
}

} // namespace
