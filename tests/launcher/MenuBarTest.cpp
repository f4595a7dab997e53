/*
 * Checks the static menu bar twice over: first as data, by comparing its pads, bars, shortcuts and
 * messages with lists written out by hand, and then in use, by triggering its actions inside a
 * real main window. SetUp joins a session, its menu host, a window and the bar, and replaces the
 * outside effects (quitting, starting programs, the help message, text prompts) with callbacks
 * that record into the fixture or answer from it. The tests then read those records, the session's
 * variables and the scripted dialogs. An expected dialog has to be announced before the action
 * that raises it is triggered.
 */
#include "launcher/MenuTable.h"
#include "launcher/StaticMenuBar.h"

#include "ModuleFiles.h"
#include "foundation/TableDictionary.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "support/TestSession.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::MenuAction;
using cofferly::launcher::StaticMenuBar;
using cofferly::launcher::staticMenuTable;
namespace style = cofferly::platform::style;

namespace {

// The bar as the user sees it, written out independently of the table:
// pad, bar number, prompt with the access key marked, shortcut, program.
struct Expected {
    const char* pad;
    // The other numbers count from 1 and include the separators, which is why the rows of a pad
    // leave gaps.
    int bar; // 0 = the pad itself
    const char* text;
    // For a pad this is compared with the action's "key" property, for a bar with its real
    // shortcut.
    const char* key;
    const char* program;
};

// The numbers a pad skips here must appear in kSeparators. File lists 11 bars and has 7
// separators, which makes 18 and matches its last bar. A bar added to the menu table therefore
// needs a row here or a number there, or the count in the first test fails. Transactions and
// Reports both carry Alt+P on purpose; the key test settles which one opens.
const Expected kExpected[] = {
    {"File", 0, "&File", "Alt+S", ""},
    {"File", 1, "&Create a New  database- BS496", "", "BS496.exe"},
    {"File", 2, "&Open another database - BS426", "", "BS426.exe"},
    {"File", 4, "&Quick Backup - BS481", "", "BS481.exe"},
    {"File", 5, "&Backup - BS491", "", "BS491.exe"},
    {"File", 7, "Re-&Index Files - BS495", "", "BS495.exe"},
    {"File", 8, "&PACK - BS492", "", "BS492.exe"},
    {"File", 10, "&Restore - BS493", "", "BS493.exe"},
    {"File", 12, "Import and &Upgrade - BS494", "", "BS494.exe"},
    {"File", 14, "Special - BS912", "", "BS912.exe"},
    {"File", 16, "&Error File - BS499", "", "BS499.exe"},
    {"File", 18, "E&xit", "", ""},
    {"Edit", 0, "&Edit", "Alt+E", ""},
    {"Edit", 1, "&Undo", "Ctrl+Z", ""},
    {"Edit", 2, "Cu&t", "Ctrl+X", ""},
    {"Edit", 4, "&Copy", "Ctrl+C", ""},
    {"Edit", 5, "&Paste", "Ctrl+V", ""},
    {"Edit", 6, "Se&lect All", "Ctrl+A", ""},
    {"Edit", 8, "&Find...", "Ctrl+F", ""},
    {"Edit", 9, "R&eplace...", "Ctrl+L", ""},
    {"Setup", 0, "&Setup", "Alt+F", ""},
    {"Setup", 1, "&My Preferences - BS497", "", "BS497.exe"},
    {"Setup", 2, "&More Preferences - BS428", "", "BS428.exe"},
    {"Setup", 4, "&My Accounts - BS403", "", "BS403.exe"},
    {"Setup", 5, "Account &Groups - BS415", "", "BS415.exe"},
    {"Setup", 7, "&My Categories - BS420", "", "BS420.exe"},
    {"Setup", 8, "Category Groups - BS416", "", "BS416.exe"},
    {"Setup", 10, "&Direct Debits/Standing Orders - BS423", "", "BS423.exe"},
    {"Transactions", 0, "&Transactions", "Alt+P", ""},
    {"Transactions", 1, "&Manage Transactions - BS421", "", "BS421.exe"},
    {"Transactions", 3, "&Direct Debits/Standing Orders - BS423", "", "BS423.exe"},
    {"Transactions", 4, "Process Standing Orders - BS429", "", "BS429.exe"},
    {"Transactions", 6, "&On-line Banking Transactions - BS412", "", "BS412.exe"},
    {"Transactions", 8, "&Transaction Analyser - BS408", "", "BS408.exe"},
    {"Transactions", 10, "&Net Worth - BS418", "", "BS418.exe"},
    {"Reports", 0, "Re&ports", "Alt+P", ""},
    {"Tools", 0, "&Tools", "Alt+T", ""},
    {"Tools", 1, "&Calculator", "", ""},
    {"Tools", 3, "Calendar/&Diary", "", ""},
    {"Tools", 5, "Health Check - BS425", "", "BS425.exe"},
    {"Translate", 0, "Trans&late", "Alt+L", ""},
    {"Translate", 1, "Program Names -BS442", "", "BS442.exe"},
    {"Translate", 3, "Help Topics - BS443", "", "BS443.exe"},
    {"Translate", 5, "Messages - BS441", "", "BS441.exe"},
    {"Translate", 7, "Help Balloons - BS448", "", "BS448.exe"},
    {"Translate", 9, "Captions - BS446", "", "BS446.exe"},
    {"Translate", 11, "Menu Options - BS447", "", "BS447.exe"},
    {"Help", 0, "&Help", "Alt+H", ""},
    {"Help", 1, "&Help Topics - BS402", "", "BS402.exe"},
    {"Help", 3, "&Program Updates - BS453", "", "BS453.exe"},
    {"Help", 5, "More &Software - BS456", "", "BS456.exe"},
    {"Help", 7, "&About Cofferly - BS400", "", "BS400.exe"},
    {"Help", 9, "&Menu Version", "", ""},
};

// Separator bars, by pad.
const std::map<std::string, std::vector<int>> kSeparators = {
    {"File", {3, 6, 9, 11, 13, 15, 17}},
    {"Edit", {3, 7}},
    {"Setup", {3, 6, 9}},
    {"Transactions", {2, 5, 7, 9}},
    {"Tools", {2, 4}},
    {"Translate", {2, 4, 6, 8, 10}},
    {"Help", {2, 4, 6, 8}},
};

// Gives every test a session, window and bar of its own. The session owns the registry and both
// hosts, so those plain pointers are valid only as long as `t` is.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        // Built here and not as a plain member, so that the application object exists before the
        // session does.
        t = std::make_unique<TestSession>();
        registry = &t->session.forms();
        host = &t->session.modules();
        menus = &t->session.menus();
        // Counts the requests to quit, so a test can see that the program would have ended while
        // the test run goes on.
        menus->setQuitHandler([this] { ++quits; });
        window = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea(window.get());
        window->setCentralWidget(area);
        menus->setMainWindow(window.get(), area);
        // The window is the bar's Qt parent, so the fixture keeps only a plain pointer and must
        // not delete it.
        bar = new StaticMenuBar(t->session, window.get());
        StaticMenuBar::Accessories a;
        // Records the whole list of candidate names of one call as one entry and reports success
        // or failure as the test has set canStart.
        a.startProgram = [this](const QStringList& names) {
            started.push_back(names);
            return canStart;
        };
        // Copies callcode at the moment of the call, which shows that the bar had set the variable
        // before it asked for the message.
        a.openHelpMessage = [this] { helpCodes.push_back(t->session.vars.text("callcode")); };
        // Hands out the prepared answers in order, one for each prompt, and ignores the prompt's
        // texts. Once the answers have run out it returns a null string instead of failing.
        a.askText = [this](const QString&, const QString&) {
            const QString s = answers.empty() ? QString() : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return s;
        };
        // The callbacks capture the fixture, so they may run only while the fixture lives.
        bar->setAccessories(a);
        menus->setBar(bar);
        window->show();
    }
    // Destroys the window while the session still exists, since the bar under it was built on that
    // session.
    void TearDown() override { window.reset(); }
    // The variable is looked for first, so a test may ask before any module has run and gets 0.
    int runs() const {
        return t->session.vars.has("tm_runs")
                   ? static_cast<int>(t->session.vars.number("tm_runs").toInt())
                   : 0;
    }

    std::unique_ptr<TestSession> t;
    runtime::FormRegistry* registry = nullptr; // the session's own
    runtime::ModuleHost* host = nullptr;       // the session's own
    runtime::MenuHost* menus = nullptr;        // the session's own
    // Declared after the session, so that it would also be destroyed before it without TearDown.
    std::unique_ptr<QMainWindow> window;
    StaticMenuBar* bar = nullptr;
    std::vector<QStringList> started;
    std::vector<std::string> helpCodes;
    std::vector<QString> answers;
    // Set to false to play a machine on which none of the candidate programs can be started.
    bool canStart = true;
    int quits = 0;
};

// Compares both ways: each expected entry must be on the bar, and the menu table must hold no bar
// beyond the expected ones.
TEST_F(MenuBarTest, PadsAndBarsAreAsTheUserSeesThem) {
    std::vector<std::string> pads;
    for (QAction* a : bar->actions())
        pads.push_back(a->objectName().toStdString());
    EXPECT_EQ(pads,
              (std::vector<std::string>{"padFile", "padEdit", "padSetup", "padTransactions",
                                        "padReports", "padTools", "padTranslate", "padHelp"}));
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(std::string(e.pad) + " " + std::to_string(e.bar));
        // Number 0 stands for the pad itself, which is reached by another call than its bars.
        QAction* a = e.bar == 0 ? bar->pad(e.pad) : bar->bar(e.pad, e.bar);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), e.text);
        EXPECT_FALSE(a->isSeparator());
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(a->isVisible());
        // A pad's key is only a property of its action, while a bar's key is a shortcut that Qt
        // handles.
        if (e.bar == 0)
            EXPECT_EQ(a->property("key").toString().toStdString(), e.key);
        else
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(e.key)));
        EXPECT_EQ(a->property("program").toString().toStdString(), e.program);
    }
    // Every bar is either listed above or a separator; numbers run without gaps.
    int listedBars = 0;
    // The comparison adds 1 for a bar and 0 for a pad, so the eight pad rows do not count.
    for (const Expected& e : kExpected)
        listedBars += e.bar != 0;
    int separators = 0;
    for (const auto& [pad, numbers] : kSeparators) {
        for (int n : numbers) {
            QAction* a = bar->bar(pad, n);
            ASSERT_NE(a, nullptr) << pad << " " << n;
            EXPECT_TRUE(a->isSeparator()) << pad << " " << n;
        }
        separators += static_cast<int>(numbers.size());
        const QMenu* popup = bar->popup(pad);
        ASSERT_NE(popup, nullptr);
        // The position in the popup must agree with the stored number: the third action of File, a
        // separator, carries barNumber 3.
        for (int i = 0; i < popup->actions().size(); ++i)
            EXPECT_EQ(popup->actions()[i]->property("barNumber").toInt(), i + 1) << pad;
    }
    int total = 0;
    for (const auto& pad : staticMenuTable())
        total += static_cast<int>(pad.bars.size());
    // With the present lists this is 45 bars and 27 separators against 72 table entries. It
    // catches a table entry that neither list names, which the loops above would pass over.
    EXPECT_EQ(total, listedBars + separators);
    // Reports opens no popup; its pad is triggered directly.
    EXPECT_EQ(bar->popup("Reports"), nullptr);
    // The key text each pad shows (none for Reports and Translate).
    const std::pair<const char*, const char*> keyTexts[] = {
        {"File", "ALT+S"}, {"Edit", "ALT+E"},  {"Setup", "ALT+F"}, {"Transactions", "ALT+P"},
        {"Reports", ""},   {"Tools", "ALT+T"}, {"Translate", ""},  {"Help", "ALT+H"}};
    // The text shown is kept apart from the key itself: Reports has the key Alt+P in kExpected and
    // yet shows none.
    for (const auto& [pad, text] : keyTexts)
        EXPECT_EQ(bar->pad(pad)->property("keyText").toString().toStdString(), text) << pad;
    // The Edit popup's status-bar messages.
    const std::pair<int, const char*> messages[] = {
        {1, "Undoes the last command or action"},
        {2, "Removes the selection and places it onto the Clipboard"},
        {4, "Copies the selection onto the Clipboard"},
        {5, "Pastes the contents of the Clipboard"},
        {6, "Selects all text or items in the current window"},
        {8, "Searches for specified text"},
        {9, "Replaces specified text with different text"}};
    for (const auto& [number, message] : messages)
        EXPECT_EQ(bar->bar("Edit", number)->statusTip().toStdString(), message) << number;
}

// The access letters would lead elsewhere: "&File" marks F, but Alt+F opens Setup and Alt+S opens
// File. Alt+P opens Transactions, although Reports has the same key.
TEST_F(MenuBarTest, PadKeysOpenThePadsOfTheTableNotTheAccessLetters) {
    struct Case {
        Qt::Key key;
        const char* pad;
    };
    const Case cases[] = {{Qt::Key_S, "File"},  {Qt::Key_F, "Setup"},
                          {Qt::Key_E, "Edit"},  {Qt::Key_P, "Transactions"},
                          {Qt::Key_T, "Tools"}, {Qt::Key_L, "Translate"},
                          {Qt::Key_H, "Help"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        const launcher::PadDef* def = bar->padForKey(QKeySequence(Qt::ALT | c.key));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->name, c.pad);

        // Qt delivers keyboard shortcuts by the active window, so the window is made active again
        // before each key press.
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), c.key, Qt::AltModifier);
        QMenu* shown = bar->popup(c.pad);
        EXPECT_TRUE(shown->isVisible());
        // Closes the popup and clears the active pad, so that the next key starts from an idle bar
        // and cannot pass because of what this one left open.
        shown->hide();
        bar->setActiveAction(nullptr);
    }
    // Alt+Q belongs to no pad, and the lookup answers with null.
    EXPECT_EQ(bar->padForKey(QKeySequence(Qt::ALT | Qt::Key_Q)), nullptr);
}

TEST_F(MenuBarTest, ModuleBarsStartTheirModule) {
    // Only this module is installed; the missing BS496.exe is what the second half of the test
    // relies on.
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    bar->bar("Transactions", 1)->trigger();
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(t->session.vars.text("tm_lastfile"), "BS421.exe");
    EXPECT_EQ(t->session.trap.name, "errtrapa"); // the module's, left in force

    // A missing module: errcatcher, the bar stays usable.
    t->dialogs.expectContaining("Program BS496.exe not found");
    bar->bar("File", 1)->trigger();
    bar->bar("Transactions", 1)->trigger();
    // One run from before and one after the failed start: the missing module adds none.
    EXPECT_EQ(runs(), 2);
}

TEST_F(MenuBarTest, ReportsOpensTheHelpMessageAndStartsNothing) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    // Starts a module first, so that there is a screen Reports could wrongly close.
    bar->bar("Transactions", 1)->trigger();
    bar->pad("Reports")->trigger();
    EXPECT_EQ(helpCodes, std::vector<std::string>{"BS-Reports"});
    EXPECT_EQ(runs(), 1);
    // An assertion and not an expectation, because the next line reads the last row and needs one
    // to be there.
    ASSERT_EQ(registry->count(), 2); // the module's screen is still registered
    EXPECT_NE(registry->rows().back().form, nullptr);
}

TEST_F(MenuBarTest, MenuVersionExitAndAccessories) {
    t->dialogs.expect("Menu version installed= 4.10 23rd March 16", style::kExclamation,
                      "Cofferly 4 - Menu Version");
    bar->bar("Help", 9)->trigger();

    // With this variable false, Exit comes back without asking to quit, so the test can go on
    // using the bar.
    t->session.vars.set("pudoshutcode", Value(false));
    bar->bar("File", 18)->trigger();
    EXPECT_EQ(quits, 0);

    bar->bar("Tools", 1)->trigger();
    ASSERT_EQ(started.size(), 1u);
    // Looks for one candidate only, so the list may hold others in any order.
    EXPECT_TRUE(started[0].contains("xcalc"));
    canStart = false;
    t->dialogs.expectContaining("No calculator program");
    bar->bar("Tools", 1)->trigger();
    // canStart is still false here, so the calendar cannot be started either.
    t->dialogs.expectContaining("No calendar");
    bar->bar("Tools", 3)->trigger();
}

// The counterpart of the Exit above: pudoshutcode is left as the session has it, and the quit
// handler runs exactly once.
TEST_F(MenuBarTest, ExitRunsTheShutdownProcedure) {
    // MYshutdown records the main window in formposn.
    TableDictionary::standard().createTable(t->startupFolder(), "formposn");
    bar->bar("File", 18)->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarTest, EditBarsActOnTheFocusedControl) {
    auto* edit = new QLineEdit("alpha beta", window->centralWidget());
    edit->show();
    edit->setFocus();
    QApplication::setActiveWindow(window.get());
    // The Edit bars work on whichever control has the focus, so without it the steps below would
    // test nothing.
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // The order of the steps matters: Copy and Cut need this selection, Paste needs the clipboard
    // they fill, and Undo needs the paste.
    bar->bar("Edit", 6)->trigger(); // Select All
    EXPECT_EQ(edit->selectedText(), "alpha beta");
    bar->bar("Edit", 4)->trigger(); // Copy
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta");
    bar->bar("Edit", 2)->trigger(); // Cut
    EXPECT_EQ(edit->text(), "");
    bar->bar("Edit", 5)->trigger(); // Paste
    EXPECT_EQ(edit->text(), "alpha beta");
    // Takes back the paste alone, so the field is empty again as it was after the cut.
    bar->bar("Edit", 1)->trigger(); // Undo
    EXPECT_EQ(edit->text(), "");
    edit->setText("one two one");
    // The first answer is the text to look for, the second its replacement. Both places where
    // "one" stands are changed in a single run.
    answers = {"one", "three"};
    bar->bar("Edit", 9)->trigger(); // Replace...
    EXPECT_EQ(edit->text(), "three two three");
    answers = {"two"};
    bar->bar("Edit", 8)->trigger(); // Find...
    EXPECT_EQ(edit->selectedText(), "two");
}

} // namespace

namespace {

TEST_F(MenuBarTest, TheDefaultBarComesBackAfterAnotherBar) {
    // SetUp has already put the static bar up, so that is the bar which becomes the default.
    menus->makeDefaultBar();
    // A guarded pointer, which turns null when the bar is deleted; a plain one could not show that
    // at the end.
    QPointer<QMenuBar> other = new QMenuBar;
    other->addAction("Ffeil");
    menus->setBar(other);
    EXPECT_EQ(menus->bar(), other.data());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(other->isHidden());

    menus->restoreDefaultBar();
    // Deferred deletions wait for an event loop, and none runs here, so they are carried out by
    // hand before the pointer is examined.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menus->bar(), bar);
    EXPECT_FALSE(bar->isHidden()); // kept alive and shown again
    EXPECT_TRUE(other.isNull());   // a replaced bar that is not the default goes
}

} // namespace
