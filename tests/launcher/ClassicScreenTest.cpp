// MUSCREN4, the classic selection screen: captions and short captions,
// module buttons with the shade, click-out on and off, the flag with both
// menu bars, Menu Version, Exit and keyboard access.
#include "launcher/ClassicScreen.h"
#include "launcher/Backdrop.h"
#include "launcher/DataMenuBar.h"
#include "launcher/ProgramNames.h"
#include "launcher/StaticMenuBar.h"

#include "ModuleFiles.h"
#include "StartupFixture.h"
#include "foundation/TableDictionary.h"
#include "platform/Progress.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::ClassicScreen;
using cofferly::launcher::DataMenuBar;
using cofferly::launcher::StaticMenuBar;
using tablestore::FieldValue;
namespace style = cofferly::platform::style;
namespace answer = cofferly::platform::answer;

namespace {

// The click-out tests and the button test give this text to the dialog expectations together with
// kYesNoNoDefault, so wording, title and default answer of the question are checked as one.
constexpr const char* kDiscard = "Discard changes?";
constexpr const char* kDiscardTitle = "Confirmation required";

// Button, full caption, short caption (typed from the screen's description).
struct Caption {
    // Control name, handed to text() to find the widget on the screen.
    const char* button;
    // Expected while puprgnams is true.
    const char* full;
    // Expected while puprgnams is false. It is typed out and not worked out with
    // launcher::shortCaption, so a mistake in that function cannot hide itself in the expected
    // value.
    const char* shortcap;
};

// The number of rows is also the expected size of the screen's button list, so a new command
// button needs a row here. Captions without a dash, such as "More Software", are the same in both
// columns.
const Caption kCaptions[] = {
    {"cmdBS421", "Manage Transactions - BS421", "Manage Transactions"},
    {"cmdBS408", "Transaction Analyser - BS408", "Transaction Analyser"},
    {"cmdBS418", "Net Worth - BS418", "Net Worth"},
    {"cmdBS423", "Standing Orders - BS423", "Standing Orders"},
    {"cmdBS412", "On-Line Banking - BS412", "On-Line Banking"},
    {"cmdBanks", "My Accounts - BS403", "My Accounts"},
    {"cmdBankGrps", "Account Groups - BS415", "Account Groups"},
    {"cmdBS420", "My Categories - BS420", "My Categories"},
    {"cmdBS416", "Category Groups - BS416", "Category Groups"},
    {"cmdPrefs", "Preferences - BS497", "Preferences"},
    {"cmdBS402", "Help Topics - BS402", "Help Topics"},
    {"cmdBS453", "Program Updates - BS453", "Program Updates"},
    {"cmdBS400", "About Cofferly - BS400", "About Cofferly"},
    {"cmcMoreSW", "More Software", "More Software"},
    {"cmdMuVer", "Menu Version", "Menu Version"},
    {"cmdQuit", "Exit", "Exit"},
};

// Button, module file it starts, whether it shades the screen.
struct Start {
    const char* button;
    // The first five characters must be the module code: the test cuts them off and adds "S01" to
    // get the name of the module's screen, so "BS421.exe" gives "BS421S01".
    const char* file;
    bool shades;
};

// cmdMuVer and cmdQuit have no row because they start no module; their effect is checked in the
// test for Menu Version and Exit. Preferences is the one row that leaves the screen unshaded.
const Start kStarts[] = {
    {"cmdBS421", "BS421.exe", true},    {"cmdBS408", "BS408.exe", true},
    {"cmdBS418", "BS418.exe", true},    {"cmdBS423", "BS423.exe", true},
    {"cmdBS412", "BS412.exe", true},    {"cmdBanks", "BS403.exe", true},
    {"cmdBankGrps", "BS415.exe", true}, {"cmdBS420", "BS420.exe", true},
    {"cmdBS416", "BS416.exe", true},    {"cmdPrefs", "BS497.exe", false},
    {"cmdBS402", "BS402.exe", true},    {"cmdBS453", "BS453.exe", true},
    {"cmdBS400", "BS400.exe", true},    {"cmcMoreSW", "BS456.exe", true},
};

// Gives each test a fresh session with its own folders, a shown main window and the static bar.
// Tests set the session variables they need, call open(), act on the screen and then compare the
// registry, the variables, the tables and the menu bar. Variables that the screen reads while
// opening must be set before open().
class ClassicScreenTest : public ::testing::Test {
protected:
    // The order counts: the QApplication exists before any widget, the startup folder is built
    // before addCaptions and addNodes write to its tables, and the window is shown before a screen
    // is put in it, since isVisible() is true only when the parents are visible too.
    void SetUp() override {
        ensureQApplication();
        t = std::make_unique<TestSession>();
        StartupSpec spec;
        spec.fipath = t->dataFolder();
        buildStartupFolder(t->startupFolder(), spec);
        addCaptions();
        addNodes();
        registry = &t->session.forms();
        host = &t->session.modules();
        menus = &t->session.menus();
        // Replaces the real end of the program with a counter, so a test can press Exit and go on
        // checking.
        menus->setQuitHandler([this] { ++quits; });
        window = std::make_unique<QMainWindow>();
        area = new QMdiArea(window.get());
        window->setCentralWidget(area);
        window->resize(1000, 700);
        menus->setMainWindow(window.get(), area);
        staticBar = new StaticMenuBar(t->session, window.get());
        // makeDefaultBar takes no argument, so the bar has to be set first. The tests later expect
        // both bar() after switching back and defaultBar() to be this static bar.
        menus->setBar(staticBar);
        menus->makeDefaultBar();
        window->show();
        Variables& v = t->session.vars;
        v.set("puusername", Value("Main"));
        // User code 1 is also the key under which the tests write and look up their formposn rows.
        v.set("puusercd", Value(1));
        v.set("dbusername", Value("Any User: Password Protection DISABLED"));
        v.set("dbusercd", Value(1));
        v.set("windowshade", Value(true));
        // Off, so that opening a screen does not restore a saved window size; the test of the
        // first activation turns it on itself.
        v.set("pufirstcycle", Value(false));
    }
    // Deletes the window with the area, the screens and the bar inside it while the session they
    // were built with still exists.
    void TearDown() override { window.reset(); }

    // Adds translations for three controls only. The "-" in ecaption matches no caption a test
    // expects, so it would show up at once if the screen took its English text from this table.
    void addCaptions() {
        tablestore::Table& c = t->session.tables.open("captions");
        const std::pair<const char*, const char*> rows[] = {
            {"LBLFORMHEAD5", "Arbeitsprogramme"},
            {"cmdBS421", "Buchungen verwalten - BS421"},
            {"cmdQuit", "Beenden"},
        };
        // Label names are stored in upper case although the controls are named in mixed case:
        // "cmdQuit" goes in as "CMDQUIT".
        for (const auto& [label, german] : rows)
            c.appendFrom({{"formcd", FieldValue(std::string("MUSCREN4"))},
                          {"dadname", FieldValue(std::string("MUSCREN4"))},
                          {"labelname", FieldValue(runtime::upper(label))},
                          {"ecaption", FieldValue(std::string("-"))},
                          {"ocaption", FieldValue(std::string(german))},
                          {"canvary", FieldValue(false)},
                          {"altlangno", FieldValue(Decimal::fromInt(2))}});
        c.flush();
        t->session.tables.close("captions");
    }
    // Builds a tree with a single pad whose two texts differ, so the first action of the
    // data-driven bar tells which language it was built in: "File" or "Datei".
    void addNodes() {
        // The folder's program tree gives way to one with a File pad.
        for (const char* ext : {".dbf", ".cdx", ".fpt"})
            std::filesystem::remove(t->startupFolder() + "nodefile" + ext);
        // All three files of the old table are removed first, so no old index or memo file is left
        // beside the new table. The flush writes the row out before a menu bar reads it.
        auto n = TableDictionary::standard().createTable(t->startupFolder(), "nodefile");
        n->appendFrom({{"key", FieldValue(std::string("1_"))},
                       {"parent", FieldValue(std::string("0_"))},
                       {"etext", FieldValue(std::string("File"))},
                       {"otext", FieldValue(std::string("Datei"))},
                       {"padname", FieldValue(std::string("FILE"))}});
        n->flush();
    }

    // Opens the screen in the order the tests rely on: start it, show it in the workspace, make
    // its window the backdrop, then report the focus by hand so that the activation steps run
    // without waiting for the window system. sub remembers just the latest screen, so tests that
    // open in a loop call closeForm() before the next round.
    ClassicScreen* open() {
        auto* screen = new ClassicScreen(t->session);
        screen->start();
        sub = qobject_cast<QMdiSubWindow*>(menus->showScreen(screen, false));
        launcher::makeBackdrop(sub);
        screen->focusGained();
        return screen;
    }
    // A click on the screen while a module screen is in front.
    void clickScreen(ClassicScreen* screen) {
        // Only the activation is simulated; no mouse press reaches the shade. The test with a real
        // press is the one about the shaded screen asking once.
        area->setActiveSubWindow(sub);
        EXPECT_EQ(area->activeSubWindow(), sub);
        (void)screen;
    }
    // Names come in registry order, so the comparisons check the order of the rows as well as
    // their presence.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> out;
        for (const runtime::FormRow& r : registry->rows())
            out.push_back(r.name);
        return out;
    }
    // Reads the caption of a control whatever its kind; the button branch covers check boxes as
    // well as push buttons. A missing control, or one of another kind, yields "<missing name>", so
    // the comparison fails with the name in the message instead of dereferencing a null pointer.
    std::string text(ClassicScreen* s, const char* name) {
        QWidget* w = s->control(name);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text().toStdString();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text().toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text().toStdString();
        return "<missing " + std::string(name) + ">";
    }
    // Puts the test module into the programs folder under the wanted file name, unless it is there
    // already. A failed ASSERT leaves only this helper; the calling test carries on.
    void install(const std::string& file) {
        if (!std::filesystem::exists(t->programsFolder() + file)) {
            ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe", file));
        }
    }

    // Held by pointer because it must be created in SetUp, after the QApplication; a plain member
    // would be constructed before that.
    std::unique_ptr<TestSession> t;
    runtime::FormRegistry* registry = nullptr; // the session's own
    runtime::ModuleHost* host = nullptr;       // the session's own
    runtime::MenuHost* menus = nullptr;        // the session's own
    // Declared after t, so even plain member destruction would remove the window before the
    // session.
    std::unique_ptr<QMainWindow> window;
    QMdiArea* area = nullptr;
    // Window of the screen opened last, set by open(); null until then.
    QMdiSubWindow* sub = nullptr;
    StaticMenuBar* staticBar = nullptr;
    int quits = 0;
};

// The dash counts only with a blank on both sides, so "Net Worth -BS418" stays whole, and the
// first such dash wins: "Help - Topics - BS402" gives "Help". Outer blanks are trimmed, but " -
// BS400" must give an empty text, so the cut has to be found before the leading blank is removed.
TEST(ClassicShortCaption, UpToTheBlankBeforeTheFirstDash) {
    const std::pair<const char*, const char*> cases[] = {
        {"Manage Transactions - BS421", "Manage Transactions"},
        {"More Software", "More Software"},
        {"Help - Topics - BS402", "Help"},
        {"Net Worth -BS418", "Net Worth -BS418"},
        {"  Padded - BS1  ", "Padded"},
        {" - BS400", ""},
        {"", ""},
    };
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(launcher::shortCaption(caption), expected) << caption;
}

TEST_F(ClassicScreenTest, OpensWithItsCaptionsInformationAndRegistration) {
    ClassicScreen* s = open();
    const std::pair<const char*, const char*> fixed[] = {
        {"LBLFORMHEAD1", "Cofferly - Program Selection Screen"},
        {"LBLFORMHEAD5", "Action Programs"},
        {"LBLFORMHEAD2", "Configure your system"},
        {"LBLFORMHEAD3", "Set-up Details"},
        {"LBLFORMHEAD6", "Import"},
        {"LBLFORMHEAD8", "Help"},
        {"chkBalloons", "Show Help Balloons"},
        {"chkProgNames", "Show  Program Names"},
        {"UGlink", "User Guide"},
    };
    for (const auto& [name, caption] : fixed)
        EXPECT_EQ(text(s, name), caption) << name;
    // The path is the one SetUp put into the spec as fipath.
    EXPECT_EQ(text(s, "dbname"), "Data source: " + t->dataFolder());
    // The user code is right-aligned in ten places: nine blanks and "1" here, eight blanks and
    // "12" in the test with the other database user.
    EXPECT_EQ(text(s, "username"), "User Preferences for: Main         1");
    EXPECT_EQ(text(s, "dbUsername"),
              "Database permissions: Any User: Password Protection DISABLED         1");
    for (const char* box : {"dbname", "username", "dbUsername"}) {
        auto* e = qobject_cast<QLineEdit*>(s->control(box));
        ASSERT_NE(e, nullptr) << box;
        EXPECT_TRUE(e->isReadOnly() && !e->isEnabled()) << box;
    }
    EXPECT_FALSE(s->control("hypUG")->isVisible());
    // MAINFORM is still registered at this point; it goes when the first module button resets the
    // registry.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MAINFORM", "MUSCREN4"}));
    EXPECT_TRUE(s->formlogged());
    EXPECT_EQ(t->session.vars.get("objmainform").object(), s);
    EXPECT_EQ(t->session.vars.text("progname"), "MUSCREN4");
    EXPECT_EQ(t->session.trap.name, "errtrapa");
    // It fills the workspace, without the workspace's maximized state.
    EXPECT_EQ(sub->geometry(), area->viewport()->rect());
    EXPECT_FALSE(sub->isMaximized());
    window->resize(1100, 760);
    // The new size reaches the workspace and the screen's window through events, so they are
    // processed before the geometry is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->geometry(), area->viewport()->rect());
    // Smaller than the screen needs: it keeps its minimum and scrolls.
    window->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), sub->minimumSizeHint());
}

// Runs once for each state at opening, so both the initial captions and the switch are seen in
// both directions. Setting puprgnams at the top of the loop undoes what the click of the previous
// round left in it.
TEST_F(ClassicScreenTest, ProgramNamesSwitchFullAndShortCaptions) {
    for (bool atOpening : {false, true}) {
        SCOPED_TRACE(atOpening ? "program names on at opening" : "off at opening");
        t->session.vars.set("puprgnams", Value(atOpening));
        ClassicScreen* s = open();
        auto* check = qobject_cast<QCheckBox*>(s->control("chkProgNames"));
        EXPECT_EQ(check->isChecked(), atOpening);
        for (const Caption& c : kCaptions)
            EXPECT_EQ(text(s, c.button), atOpening ? c.full : c.shortcap) << c.button;
        // The switch: puprgnams follows it for the rest of the run.
        check->click();
        EXPECT_EQ(t->session.vars.get("puprgnams").logical(), !atOpening);
        for (const Caption& c : kCaptions)
            EXPECT_EQ(text(s, c.button), !atOpening ? c.full : c.shortcap) << c.button;
        // Every command button is in the button list with its short caption.
        EXPECT_EQ(s->buttonList().size(), std::size(kCaptions));
        // Closes the screen so that the next round opens a fresh one that reads the new puprgnams.
        s->closeForm();
    }
}

// All starts run on one open screen, so from the second round on each click also has to end the
// module before it: after cmdBS408 the rows are MUSCREN4 and BS408S01, with BS421S01 gone.
TEST_F(ClassicScreenTest, ModuleButtonsStartTheirModuleAndShadeAllButPreferences) {
    ClassicScreen* s = open();
    for (const Start& st : kStarts) {
        SCOPED_TRACE(st.button);
        install(st.file);
        s->button(st.button)->click();
        EXPECT_EQ(t->session.vars.text("tm_lastfile"), st.file);
        // For Preferences this must already be false here; for the others the shade is up until
        // the screen is activated again.
        EXPECT_EQ(s->shadePicture()->isVisible(), st.shades);
        // The registry was reset to the screen's own row before the start.
        const std::string code = std::string(st.file).substr(0, 5);
        EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", code + "S01"}));
        // Back on the screen: the shade goes (click-out is off: the module stays).
        clickScreen(s);
        EXPECT_FALSE(s->shadePicture()->isVisible());
        EXPECT_EQ(registry->count(), 2);
        // It has the focus but stays behind the module's screen.
        QCoreApplication::processEvents();
        // Stacking order lists the topmost window last, so the front entry is the one at the very
        // back.
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).front(), sub);
        // The default order is by creation, so the last entry is the module's window.
        EXPECT_FALSE(area->subWindowList().back()->isMaximized());
    }
}

// A module button pressed while a long pass runs (by a timer, a test)
// starts its module once the pass is over, not under it.
TEST_F(ClassicScreenTest, AModuleButtonDuringAPassStartsOnceThePassIsOver) {
    ClassicScreen* s = open();
    install("BS421.exe");
    // The test module counts its runs here; starting from 0 makes the later 0 and 1 exact.
    t->session.vars.set("tm_runs", Value(0));
    // Kept to show that the registry reset is put off together with the start, not done at the
    // click.
    const std::vector<std::string> before = rowNames();
    {
        // The inner block bounds the pass: it ends when this object is destroyed at the closing
        // brace.
        platform::ProgressPass pass(t->session.progress(), "Calculating the forecast", 2);
        pass.reached(1);
        s->button("cmdBS421")->click();
        EXPECT_EQ(t->session.vars.number("tm_runs").toInt(), 0);
        EXPECT_EQ(rowNames(), before);
    }
    // The end of the pass alone does not start the module. The start waits for the event loop, so
    // it runs in processEvents() and not inside the destructor of the pass.
    EXPECT_EQ(t->session.vars.number("tm_runs").toInt(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->session.vars.number("tm_runs").toInt(), 1);
    EXPECT_EQ(t->session.vars.text("tm_lastfile"), "BS421.exe");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", "BS421S01"}));
}

// The screen activated while a long pass runs (the window system's
// activation, or one a closing screen hands on) with click-out on: the
// running module and the tables stay until the pass is over, and the module
// ends then.
TEST_F(ClassicScreenTest, AnActivationDuringAPassEndsTheModuleOnceThePassIsOver) {
    install("BS421.exe");
    ClassicScreen* s = open();
    s->button("cmdBS421")->click();
    // A QPointer turns null when the widget is deleted, which is how the tests see whether the
    // module has really ended.
    QPointer<QWidget> module = area->findChild<QWidget*>("BS421S01");
    ASSERT_FALSE(module.isNull());
    // Turned on only once the module is running, so that nothing before the pass can end it.
    t->session.vars.set("puclickout", Value(true));
    t->session.tables.open("formposn"); // a table the pass reads
    {
        platform::ProgressPass pass(t->session.progress(), "Calculating the forecast", 2);
        pass.reached(1);
        s->focusGained();
        // Carries out any deletion already requested with deleteLater(). Without this a module
        // ended too early would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(module.isNull());
        EXPECT_TRUE(t->session.tables.isOpen("formposn"));
        EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", "BS421S01"}));
    }
    QCoreApplication::processEvents();
    // processEvents() does not reliably carry out deferred deletions outside an event loop, so
    // they are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(module.isNull());
    // Ending the module also closes the open tables, which is why it must not happen while a pass
    // is reading them.
    EXPECT_FALSE(t->session.tables.isOpen("formposn"));
    EXPECT_EQ(rowNames(), std::vector<std::string>{"MUSCREN4"});
    s->closeForm();
}

// Every case starts the same module and then activates the screen. The shade goes each time, even
// when the user answers No; whether the module stays depends on the switch and the answer.
TEST_F(ClassicScreenTest, ClickOutEndsTheRunningModuleOnlyWhenOn) {
    struct Case {
        const char* name;
        bool clickout;
        bool pending;
        int reply; // 0: no question expected
        bool moduleStays;
    };
    const Case cases[] = {
        {"click-out off", false, false, 0, true},
        {"click-out off, pending changes: no question", false, true, 0, true},
        {"click-out on", true, false, 0, false},
        {"click-out on, pending, No keeps everything", true, true, answer::kNo, true},
        {"click-out on, pending, Yes discards", true, true, answer::kYes, false},
    };
    install("BS421.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the switch on; it is off while the module starts and
        // gets the case's value only just before the click.
        t->session.vars.set("puclickout", Value(false));
        ClassicScreen* s = open();
        s->button("cmdBS421")->click();
        QPointer<QWidget> module = area->findChild<QWidget*>("BS421S01");
        ASSERT_FALSE(module.isNull());
        ASSERT_TRUE(s->shadePicture()->isVisible());
        if (c.pending)
            registry->chgpending("BS421S01", true);
        t->session.vars.set("puclickout", Value(c.clickout));
        // The 0 in the table means that no expectation is set, so it works only while kYes and kNo
        // are not 0.
        if (c.reply)
            t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kDiscardTitle, c.reply);
        clickScreen(s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(s->shadePicture()->isVisible());
        EXPECT_EQ(!module.isNull(), c.moduleStays);
        if (c.moduleStays)
            EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", "BS421S01"}));
        else
            EXPECT_EQ(rowNames(), std::vector<std::string>{"MUSCREN4"});
        // The module ended with its error trap: none is left in force.
        if (!c.moduleStays) {
            EXPECT_EQ(t->session.trap.name, "");
        }
        t->dialogs.verifyDone();
        // Clears up for the next case: a module that stayed is closed, and its pending mark is
        // dropped before the screen itself closes, so that the mark does not carry over.
        if (module)
            module->close();
        registry->chgpending("BS421S01", false);
        s->closeForm();
        // Has to run before the next round, because findChild looks up "BS421S01" by name and
        // could otherwise return the old widget still waiting for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClassicScreenTest, WithClickOutOnAModuleClosedByTheUserLeavesOnlyTheScreen) {
    install("BS421.exe");
    // Here the switch is on before the screen opens, so this also shows that starting a module
    // with click-out on does not end it at once.
    t->session.vars.set("puclickout", Value(true));
    ClassicScreen* s = open();
    s->button("cmdBS421")->click();
    QPointer<QWidget> module = area->findChild<QWidget*>("BS421S01");
    ASSERT_FALSE(module.isNull());
    // Closing the module's screen hands the focus back to the classic screen.
    qobject_cast<QMdiSubWindow*>(module->parentWidget())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(module.isNull());
    EXPECT_EQ(area->activeSubWindow(), sub);
    EXPECT_FALSE(s->shadePicture()->isVisible());
    EXPECT_EQ(rowNames(), std::vector<std::string>{"MUSCREN4"});
    // The module's window is gone from the workspace, not just hidden or empty.
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST_F(ClassicScreenTest, KeepingPendingChangesStopsTheButton) {
    install("BS421.exe");
    // Installed so that only the answer No, and not a missing file, can explain why BS408 does not
    // start.
    install("BS408.exe");
    ClassicScreen* s = open();
    s->button("cmdBS421")->click();
    // Click-out is not turned on in this test, so the question comes from pressing the button.
    registry->chgpending("BS421S01", true);
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kDiscardTitle, answer::kNo);
    s->button("cmdBS408")->click();
    EXPECT_EQ(t->session.vars.text("tm_lastfile"), "BS421.exe");
    // The click set the screen's own name and trap before it asked.
    EXPECT_EQ(t->session.vars.text("progname"), "MUSCREN4");
    EXPECT_EQ(t->session.trap.name, "errtrapa");
    EXPECT_EQ(t->session.trap.program, "MUSCREN4");
    // Both rows are intact, so the question comes before the registry reset and No leaves the
    // running module registered.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", "BS421S01"}));
    EXPECT_NE(area->findChild<QWidget*>("BS421S01"), nullptr);
}

// BS418.exe is deliberately not installed. The shade goes up although the start fails, and since
// the screen is still the active window no activation will follow to remove it; the click on the
// shade has to do that.
TEST_F(ClassicScreenTest, AMissingModuleIsReportedAndTheShadeStaysUntilTheFocusReturns) {
    ClassicScreen* s = open();
    t->dialogs.expectContaining("BS418.exe");
    s->button("cmdBS418")->click();
    t->dialogs.verifyDone();
    EXPECT_TRUE(s->shadePicture()->isVisible());
    // No module screen took the focus away: a click on the shaded screen
    // brings it back.
    EXPECT_EQ(area->activeSubWindow(), sub);
    QTest::mouseClick(s->shadePicture(), Qt::LeftButton);
    EXPECT_FALSE(s->shadePicture()->isVisible());
}

TEST_F(ClassicScreenTest, FlagSwitchesCaptionsAndMenuBarsBackAndForth) {
    Variables& v = t->session.vars;
    // Must be set before open(): the flag is expected to be visible as soon as the screen is
    // there.
    v.set("pushowflag", Value(true));
    v.set("oflag", Value(7));
    v.set("eflag", Value(3));
    ClassicScreen* s = open();
    QWidget* flag = s->control("FLAG");
    ASSERT_TRUE(flag->isVisible());
    // Repeated so that a bar or caption left behind by one switch shows up in the next round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(flag, Qt::LeftButton);
        EXPECT_TRUE(s->altlang());
        EXPECT_EQ(text(s, "LBLFORMHEAD5"), "Arbeitsprogramme");
        EXPECT_EQ(text(s, "cmdQuit"), "Beenden");
        ASSERT_NE(qobject_cast<DataMenuBar*>(menus->bar()), nullptr);
        // "File" and not "Datei", although the captions are German now: the bar's language follows
        // pa_altlang, which the flag click has not changed.
        EXPECT_EQ(menus->bar()->actions().front()->text().toStdString(), "File");

        QTest::mouseClick(flag, Qt::LeftButton);
        EXPECT_FALSE(s->altlang());
        EXPECT_EQ(text(s, "LBLFORMHEAD5"), "Action Programs");
        EXPECT_EQ(text(s, "cmdQuit"), "Exit");
        EXPECT_EQ(menus->bar(), staticBar);
        // Each switch back drops a data-driven bar by deferred deletion. It is carried out here so
        // that the count below finds the static bar alone and would reveal bars piling up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->findChildren<QMenuBar*>().size(), 1);
    }
}

TEST_F(ClassicScreenTest, ProgramNamesAfterTranslationPutTheEnglishCaptionsBack) {
    Variables& v = t->session.vars;
    v.set("pushowflag", Value(true));
    v.set("oflag", Value(7));
    v.set("eflag", Value(3));
    v.set("puprgnams", Value(true));
    ClassicScreen* s = open();
    s->flagClick();
    EXPECT_EQ(text(s, "cmdBS421"), "Buchungen verwalten - BS421");
    // The switch does not shorten the text on display, which would give "Buchungen verwalten"; it
    // sets the English caption again, "Manage Transactions".
    s->setProgramNames(false);
    EXPECT_EQ(text(s, "cmdBS421"), "Manage Transactions");
    s->setProgramNames(true);
    EXPECT_EQ(text(s, "cmdBS421"), "Manage Transactions - BS421");
}

TEST_F(ClassicScreenTest, OpeningInTheOtherLanguageTranslatesAndPutsUpTheDataDrivenBar) {
    Variables& v = t->session.vars;
    v.set("pushowflag", Value(true));
    v.set("pa_altlang", Value(true));
    v.set("oflag", Value(7));
    v.set("eflag", Value(3));
    ClassicScreen* s = open();
    EXPECT_TRUE(s->altlang());
    EXPECT_EQ(text(s, "LBLFORMHEAD5"), "Arbeitsprogramme");
    auto* bar = qobject_cast<DataMenuBar*>(menus->bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().front()->text().toStdString(), "Datei"); // pa_altlang's texts
    // The data-driven bar is only the current one; the default stays the static bar, ready for
    // switching back.
    EXPECT_EQ(menus->defaultBar(), staticBar);
}

TEST_F(ClassicScreenTest, MenuVersionAndExit) {
    ClassicScreen* s = open();
    t->dialogs.expect("Menu version installed= 4.10 23rd March 16", style::kExclamation,
                      "Cofferly 4 - Menu Version");
    s->button("cmdMuVer")->click();
    // Has to be on before Exit is pressed, since the check below looks for the row that the
    // shutdown code writes.
    t->session.vars.set("pudoshutcode", Value(true));
    s->button("cmdQuit")->click();
    EXPECT_EQ(quits, 1);
    // MYshutdown recorded the main window for the profile.
    tablestore::Table& pos = t->session.tables.open("formposn");
    // The order must be set before the seek: the key is the user code made into text by str(),
    // followed directly by the form name.
    pos.setOrder("UCDxFNM");
    EXPECT_TRUE(pos.seek(tablestore::str(Decimal::fromInt(1)) + std::string("MENUSIZE")));
}

TEST_F(ClassicScreenTest, ClosingSavesTheBalloonSwitchAndPutsThePreviousValueBack) {
    ClassicScreen* s = open();
    auto* balloons = qobject_cast<QCheckBox*>(s->control("chkBalloons"));
    ASSERT_NE(balloons, nullptr);
    // Never opened before: balloons on.
    EXPECT_TRUE(balloons->isChecked());
    // Switches balloons off on this screen. The row saved at closing must say off although
    // pshowballoons holds true by then, so the saved value is the screen's own and not the
    // variable's.
    balloons->click();
    // A module's screen used balloons last.
    t->session.vars.set("pshowballoons", Value(true));
    s->closeForm();
    EXPECT_TRUE(t->session.vars.get("pshowballoons").logical());
    tablestore::Table& pos = t->session.tables.open("formposn");
    pos.setOrder("UCDxFNM");
    ASSERT_TRUE(pos.seek(tablestore::str(Decimal::fromInt(1)) + std::string("MUSCREN4")));
    EXPECT_FALSE(pos.logical("balloons"));
}

TEST_F(ClassicScreenTest, FirstActivationRestoresTheMainWindowOnce) {
    {
        // The saved row is written, flushed and closed again before the screen opens and looks for
        // it.
        tablestore::Table& pos = t->session.tables.open("formposn");
        pos.appendFrom({{"usercd", FieldValue(Decimal::fromInt(1))},
                        {"formname", FieldValue(std::string("MENUSIZE"))},
                        {"t", FieldValue(Decimal::fromInt(20))},
                        {"l", FieldValue(Decimal::fromInt(30))},
                        {"w", FieldValue(Decimal::fromInt(600))},
                        {"h", FieldValue(Decimal::fromInt(450))}});
        pos.flush();
        t->session.tables.close("formposn");
    }
    t->session.vars.set("pufirstcycle", Value(true));
    ClassicScreen* s = open();
    EXPECT_FALSE(t->session.vars.get("pufirstcycle").logical());
    // The saved top and left are the frame's corner, the size the client's.
    QCoreApplication::processEvents();
    // QPoint takes x first, so the saved l 30 and t 20 become (30, 20).
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(30, 20));
    EXPECT_EQ(window->size(), QSize(600, 450));
    // A size differing from the saved 600 by 450 shows whether the second activation restores the
    // window again; with pufirstcycle now false it must not.
    window->resize(500, 400);
    s->focusGained();
    EXPECT_EQ(window->size(), QSize(500, 400)); // later activations do nothing
}

// Walks Tab to BS408, Down to BS418 and Up back to BS408, then Enter. Only BS408 is started, so
// only that module is installed.
TEST_F(ClassicScreenTest, ButtonsAreReachedWithTabAndArrowsAndEnterStartsTheFocusedOne) {
    install("BS408.exe");
    ClassicScreen* s = open();
    // hasFocus() is true only inside the active window, so the window is activated before any
    // focus check.
    QApplication::setActiveWindow(window.get());
    QPushButton* first = s->button("cmdBS421");
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(s->button("cmdBS408")->hasFocus());
    QTest::keyClick(s->button("cmdBS408"), Qt::Key_Down);
    EXPECT_TRUE(s->button("cmdBS418")->hasFocus());
    QTest::keyClick(s->button("cmdBS418"), Qt::Key_Up);
    ASSERT_TRUE(s->button("cmdBS408")->hasFocus());
    QTest::keyClick(s->button("cmdBS408"), Qt::Key_Return);
    EXPECT_EQ(t->session.vars.text("tm_lastfile"), "BS408.exe");
    // The information boxes never take the focus.
    for (const char* box : {"dbname", "username", "dbUsername"})
        EXPECT_EQ(s->control(box)->focusPolicy(), Qt::NoFocus) << box;
}

// The screen opens under user code 1; the variables change afterwards, and the next focus has to
// rebuild the text from them.
TEST_F(ClassicScreenTest, TheDatabaseBoxShowsTheUserSignedInMeanwhile) {
    ClassicScreen* s = open();
    t->session.vars.set("pwon", Value(true));
    t->session.vars.set("dbusername", Value(std::string("Anna: Password Protection ON")));
    t->session.vars.set("dbusercd", Value(12));
    s->focusGained();
    EXPECT_EQ(text(s, "dbUsername"),
              "Database permissions: Anna: Password Protection ON        12");
}

// Follows the tab order from the program names box over the guide link and Exit to the flag. Space
// switches the language and Enter switches it back, so both keys are covered on the flag.
TEST_F(ClassicScreenTest, TheGuideLinkAndTheFlagAnswerTheKeyboard) {
    Variables& v = t->session.vars;
    v.set("pushowflag", Value(true));
    v.set("oflag", Value(7));
    v.set("eflag", Value(3));
    ClassicScreen* s = open();
    QApplication::setActiveWindow(window.get());
    QWidget* names = s->control("chkProgNames");
    names->setFocus();
    ASSERT_TRUE(names->hasFocus());
    QTest::keyClick(names, Qt::Key_Tab);
    QWidget* link = s->control("UGlink");
    ASSERT_TRUE(link->hasFocus());
    // Enter opens the guide page of "UGINFORM01" (the test folder lists none).
    t->dialogs.expectContaining("UGINFORM01");
    QTest::keyClick(link, Qt::Key_Return);
    t->dialogs.verifyDone();
    QTest::keyClick(link, Qt::Key_Tab);
    ASSERT_TRUE(s->control("cmdQuit")->hasFocus());
    QTest::keyClick(s->control("cmdQuit"), Qt::Key_Tab);
    QWidget* flag = s->control("FLAG");
    ASSERT_TRUE(flag->hasFocus());
    QTest::keyClick(flag, Qt::Key_Space);
    EXPECT_TRUE(s->altlang());
    EXPECT_EQ(text(s, "LBLFORMHEAD5"), "Arbeitsprogramme");
    QTest::keyClick(flag, Qt::Key_Return);
    EXPECT_FALSE(s->altlang());
    EXPECT_EQ(text(s, "LBLFORMHEAD5"), "Action Programs");
}

TEST_F(ClassicScreenTest, AClickOnTheShadedScreenAsksAboutPendingChangesOnce) {
    // A real click on the screen while the module is in front: the press
    // activates the screen and lands on the shade; the user is asked once.
    install("BS421.exe");
    ClassicScreen* s = open();
    QApplication::setActiveWindow(window.get());
    s->button("cmdBS421")->click();
    // Lets the module's window finish coming to the front; the click below tests something only if
    // the screen is not the active window, which the assertion then confirms.
    QCoreApplication::processEvents();
    QPointer<QWidget> module = area->findChild<QWidget*>("BS421S01");
    ASSERT_FALSE(module.isNull());
    ASSERT_NE(area->activeSubWindow(), sub);
    registry->chgpending("BS421S01", true);
    t->session.vars.set("puclickout", Value(true));
    // One expectation for one question. The press reaches the screen on two ways, as an activation
    // and as a click on the shade, and only one of them may ask.
    t->dialogs.expect(kDiscard, style::kYesNoNoDefault, kDiscardTitle, answer::kNo);
    QTest::mouseClick(s->shadePicture(), Qt::LeftButton, {}, QPoint(5, 5));
    // Handles anything the click has queued, so a late second question would come up before the
    // dialogs are verified.
    QCoreApplication::processEvents();
    t->dialogs.verifyDone();
    EXPECT_FALSE(s->shadePicture()->isVisible());
    EXPECT_FALSE(module.isNull());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MUSCREN4", "BS421S01"}));
}

} // namespace
