// The data-driven menu bar: pads and bars from the node table, choice for
// every popup, Exit without the shutdown procedure, and switching between it
// and the static bar as often as the user likes.
#include "launcher/DataMenuBar.h"
#include "launcher/EscapeAsEnter.h"
#include "launcher/StaticMenuBar.h"

#include "ModuleFiles.h"
#include "foundation/TableDictionary.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::DataMenuBar;
using cofferly::launcher::DoOtherMenu;
using cofferly::launcher::StaticMenuBar;
namespace style = cofferly::platform::style;
using tablestore::FieldValue;

namespace {

// One record of nodefile as the tests write it. Records belong to a pad by padname, and an empty
// progname marks the pad's own heading. None of the texts may be null, since writeNodes builds
// strings from them and looks at the first character of progname.
struct Node {
    const char* padname;
    const char* progname; // "" for a pad's heading record
    const char* etext;
    const char* otext;
};

// Every pad and every program the bar can show, with the texts typed here.
const Node kAllNodes[] = {
    {"FILE", "", "File", "Ffeil"},
    {"FILE", "BS496", "Create a New database", "Creu cronfa"},
    {"FILE", "BS426", "Open another database", "Agor cronfa arall"},
    {"FILE", "BS481", "Quick Backup", "Copi cyflym"},
    {"FILE", "BS491", "Backup", "Copi wrth gefn"},
    {"FILE", "BS492", "PACK", "Pacio"},
    {"FILE", "BS493", "Restore", "Adfer"},
    {"FILE", "BS494", "Import and Upgrade", "Mewnforio"},
    {"FILE", "BS912", "Special", "Arbennig"},
    {"FILE", "BS499", "Error File", "Ffeil gwallau"},
    {"SETUP", "", "Setup", "Gosod"},
    {"SETUP", "BS498", "User Preferences", "Dewisiadau"},
    {"SETUP", "BS428", "More Preferences", "Rhagor"},
    {"SETUP", "BS403", "My Accounts", "Fy nghyfrifon"},
    {"SETUP", "BS415", "Account Groups", "Grwpiau"},
    {"SETUP", "BS420", "My Categories", "Categoriau"},
    {"SETUP", "BS416", "Category Groups", "Grwpiau categori"},
    {"SETUP", "BS430", "Currencies", "Arian"},
    {"SETUP", "BS423", "Direct Debits/Standing Orders", "Debydau"},
    {"SECURITY", "", "Security", "Diogelwch"},
    {"SECURITY", "BS424", "Password Protection", "Cyfrinair"},
    {"SECURITY", "BS414", "Database Users", "Defnyddwyr"},
    {"SECURITY", "BS411", "Account Permissions", "Caniatad"},
    {"SECURITY", "BS490", "Change Password", "Newid"},
    {"SECURITY", "BS404", "Security Log", "Log"},
    {"TRANSACTIONS", "", "Transactions", "Trafodion"},
    {"TRANSACTIONS", "BS421", "Manage Transactions", "Rheoli"},
    {"TRANSACTIONS", "BS429", "Process Standing Orders", "Prosesu"},
    {"TRANSACTIONS", "BS412", "On-line Banking Transactions", "Ar-lein"},
    {"TRANSACTIONS", "BS408", "Transaction Analyser", "Dadansoddi"},
    {"TRANSACTIONS", "BS418", "Net Worth", "Gwerth"},
    {"BUSINESS", "", "Business", "Busnes"},
    {"BUSINESS", "BS427", "Invoices", "Anfonebau"},
    {"BUSINESS", "BS409", "Tax Accounting Groups", "Treth"},
    {"BUSINESS", "BS410", "Profit and Loss", "Elw"},
    {"TOOLS", "", "Tools", "Offer"},
    {"TOOLS", "BS419", "Import QIF files", "QIF"},
    {"TOOLS", "BS422", "Currency Converter", "Trosi"},
    {"TOOLS", "BS425", "Health Check", "Gwirio"},
    {"TOOLS", "BS901", "System Information", "System"},
    {"TRANSLATE", "", "Translate", "Cyfieithu"},
    {"TRANSLATE", "BS442", "Program Names", "Enwau"},
    {"TRANSLATE", "BS443", "Help Topics", "Pynciau"},
    {"TRANSLATE", "BS441", "Messages", "Negeseuon"},
    {"TRANSLATE", "BS448", "Help Balloons", "Balwnau"},
    {"TRANSLATE", "BS446", "Captions", "Penawdau"},
    {"TRANSLATE", "BS447", "Menu Options", "Dewislen"},
    {"HELP", "", "Help", "Cymorth"},
    {"HELP", "BS402", "Help Topics", "Pynciau cymorth"},
    {"HELP", "BS453", "Program Updates", "Diweddariadau"},
    {"HELP", "BS456", "More Software", "Meddalwedd"},
    {"HELP", "BS400", "About Cofferly", "Ynglyn"},
};

// "code bar": popup, bar number, program code it starts.
struct CodeBar {
    // Popup names are not the padname values of the node table: PopSecur shows the SECURITY
    // programs and PopLang the TRANSLATE ones.
    const char* popup;
    // Counts from 1 and includes the separators, so it is the bar's fixed number and not an index
    // into the program bars.
    int bar;
    const char* code;
};

// Numbers left out here are separators or bars without a program: PopFile 17 is Exit, PopTools 1
// and 3 are the accessories, PopHelp 9 is the menu version. BS423 stands in two popups, PopSetup
// 12 and PopTrans 3, although the node table holds it once, under SETUP, so PopTrans 3 has to
// appear without a TRANSACTIONS record of its own.
const CodeBar kCodeBars[] = {
    {"PopFile", 1, "BS496"},   {"PopFile", 2, "BS426"},   {"PopFile", 4, "BS481"},
    {"PopFile", 5, "BS491"},   {"PopFile", 7, "BS492"},   {"PopFile", 9, "BS493"},
    {"PopFile", 11, "BS494"},  {"PopFile", 13, "BS912"},  {"PopFile", 15, "BS499"},
    {"PopSetup", 1, "BS498"},  {"PopSetup", 2, "BS428"},  {"PopSetup", 4, "BS403"},
    {"PopSetup", 5, "BS415"},  {"PopSetup", 7, "BS420"},  {"PopSetup", 8, "BS416"},
    {"PopSetup", 10, "BS430"}, {"PopSetup", 12, "BS423"}, {"PopSecur", 1, "BS424"},
    {"PopSecur", 3, "BS414"},  {"PopSecur", 5, "BS411"},  {"PopSecur", 7, "BS490"},
    {"PopSecur", 9, "BS404"},  {"PopTrans", 1, "BS421"},  {"PopTrans", 3, "BS423"},
    {"PopTrans", 4, "BS429"},  {"PopTrans", 6, "BS412"},  {"PopTrans", 8, "BS408"},
    {"PopTrans", 10, "BS418"}, {"PopBiz", 1, "BS427"},    {"PopBiz", 3, "BS409"},
    {"PopBiz", 5, "BS410"},    {"PopTools", 5, "BS419"},  {"PopTools", 6, "BS422"},
    {"PopTools", 8, "BS425"},  {"PopTools", 9, "BS901"},  {"PopLang", 1, "BS442"},
    {"PopLang", 3, "BS443"},   {"PopLang", 5, "BS441"},   {"PopLang", 7, "BS448"},
    {"PopLang", 9, "BS446"},   {"PopLang", 11, "BS447"},  {"PopHelp", 1, "BS402"},
    {"PopHelp", 3, "BS453"},   {"PopHelp", 5, "BS456"},   {"PopHelp", 7, "BS400"},
};

// Separators of every popup, and the bar count (separators included).
struct PopupShape {
    const char* popup;
    std::vector<int> separators;
    // Also the highest bar number. PopBiz has 3 programs and 2 separators, which makes 5.
    int bars;
};

// Holds for a full node table. A missing program leaves a gap in the numbers, and the separators
// keep theirs.
const PopupShape kShapes[] = {
    {"PopFile", {3, 6, 8, 10, 12, 14, 16}, 17},
    {"PopSetup", {3, 6, 9, 11}, 12},
    {"PopSecur", {2, 4, 6, 8}, 9},
    {"PopTrans", {2, 5, 7, 9}, 10},
    {"PopBiz", {2, 4}, 5},
    {"PopTools", {2, 4, 7}, 9},
    {"PopLang", {2, 4, 6, 8, 10}, 11},
    {"PopHelp", {2, 4, 6, 8}, 9},
};

// Gives each test a session, a shown main window and the static bar as the default, so that
// writeNodes and DoOtherMenu are enough to put the data-driven bar up. Leaving the program and the
// shutdown procedure are replaced by counters.
class DataMenuBarTest : public ::testing::Test {
protected:
    // The order matters: widgets need the QApplication, the static bar needs the session and the
    // window, and makeDefaultBar takes no argument, so setBar must have put the static bar up
    // before it.
    void SetUp() override {
        ensureQApplication();
        t = std::make_unique<TestSession>();
        registry = &t->session.forms();
        host = &t->session.modules();
        menus = &t->session.menus();
        // Counts instead of ending the process, so a test can choose Exit and carry on.
        menus->setQuitHandler([this] { ++quits; });
        window = std::make_unique<QMainWindow>();
        auto* area = new QMdiArea(window.get());
        window->setCentralWidget(area);
        menus->setMainWindow(window.get(), area);
        staticBar = new StaticMenuBar(t->session, window.get());
        menus->setBar(staticBar);
        menus->makeDefaultBar();
        // With a hook in place from the start, the Exit test can tell that choosing Exit removed
        // it.
        menus->setShutdownHook([this] { ++shutdowns; });
        window->show();
    }
    // The bars were built with the session, so the window that holds them goes while the session
    // still exists.
    void TearDown() override { window.reset(); }

    // Creates nodefile in the start-up folder and appends the nodes in order. Keys are running
    // numbers with an underscore: the FILE heading gets 1_ and its first program 2_. Headings get
    // parent 0_ and every program gets 1_, whatever its pad, so only padname ties a SETUP program
    // to SETUP, whose heading has key 11_ in the full table.
    void writeNodes(const std::vector<Node>& nodes) {
        auto table = TableDictionary::standard().createTable(t->startupFolder(), "nodefile");
        int key = 0;
        for (const Node& n : nodes) {
            ++key;
            table->appendFrom({{"key", FieldValue(std::to_string(key) + "_")},
                               {"parent", FieldValue(std::string(*n.progname ? "1_" : "0_"))},
                               {"etext", FieldValue(std::string(n.etext))},
                               {"otext", FieldValue(std::string(n.otext))},
                               {"progname", FieldValue(std::string(n.progname))},
                               {"favourite", FieldValue(false)},
                               {"showprognm", FieldValue(false)},
                               {"padname", FieldValue(std::string(n.padname))}});
        }
        // Puts the appended records into the file, from which DoOtherMenu then builds the bar.
        table->flush();
    }
    // Copies the full list without the named pads and programs. One set serves for both kinds:
    // BS430 drops a single record, SECURITY drops its heading and 5 programs. An empty string in
    // the set would drop every heading.
    std::vector<Node> allBut(const std::set<std::string>& left) {
        std::vector<Node> out;
        // A pad left out takes every record of its identifier with it.
        for (const Node& n : kAllNodes)
            if (!left.count(n.padname) && !left.count(n.progname))
                out.push_back(n);
        return out;
    }
    // Texts as stored in the actions, in the order of the pads, with any & marks still in them.
    static std::vector<std::string> padTexts(const QMenuBar* bar) {
        std::vector<std::string> out;
        for (QAction* a : bar->actions())
            out.push_back(a->text().toStdString());
        return out;
    }
    // The bars in the menu area, after the deferred deletes have run.
    int barsAlive() {
        // A deferred delete is just a queued event, and no event loop runs between the steps of a
        // test, so without this a replaced bar would still be found as a child. Hidden bars are
        // counted too: with the data-driven bar up the answer is 2, because the static one is
        // hidden but alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return static_cast<int>(window->findChildren<QMenuBar*>().size());
    }

    std::unique_ptr<TestSession> t;
    runtime::FormRegistry* registry = nullptr; // the session's own
    runtime::ModuleHost* host = nullptr;       // the session's own
    runtime::MenuHost* menus = nullptr;        // the session's own
    // Declared after t, so even without TearDown it would be destroyed before the session.
    std::unique_ptr<QMainWindow> window;
    // Owned by the window, so this pointer dangles once TearDown has run.
    StaticMenuBar* staticBar = nullptr;
    int quits = 0;
    int shutdowns = 0;
};

// Compares the finished bar with a full node table: the pad texts, a sample of prompts, and for
// every popup in kShapes which numbers are separators.
TEST_F(DataMenuBarTest, PadsAndBarsComeFromTheNodeTableInEnglish) {
    writeNodes(allBut({}));
    DataMenuBar* bar = DoOtherMenu(t->session);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(menus->bar(), bar);
    EXPECT_EQ(menus->defaultBar(), staticBar);
    // Edit has no node record; it is a fixed pad in second place. With the 8 headings of the table
    // that makes 9 pads.
    EXPECT_EQ(padTexts(bar),
              (std::vector<std::string>{"File", "Edit", "Setup", "Security", "Transactions",
                                        "Business", "Tools", "Translate", "Help"}));
    // A bar from the table reads as its text, a dash and the program code. Fixed bars such as Exit
    // show their own text without a code.
    const std::pair<const char*, const char*> prompts[] = {
        {"PopFile_1", "Create a New database - BS496"},
        {"PopFile_7", "PACK - BS492"},
        {"PopFile_17", "E&xit"},
        {"PopSetup_1", "User Preferences - BS498"},
        {"PopSetup_10", "Currencies - BS430"},
        {"PopSecur_9", "Security Log - BS404"},
        {"PopBiz_3", "Tax Accounting Groups - BS409"},
        {"PopTools_1", "&Calculator"},
        {"PopTools_3", "Calendar/&Diary"},
        {"PopTools_9", "System Information - BS901"},
        {"PopLang_11", "Menu Options - BS447"},
        {"PopHelp_9", "Menu Version"},
    };
    for (const auto& [name, text] : prompts) {
        const std::string n = name;
        // PopFile_17 is cut at position 7 into the popup PopFile and the number 17.
        const auto cut = n.find('_');
        QAction* a = bar->bar(n.substr(0, cut), std::stoi(n.substr(cut + 1)));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text().toStdString(), text) << name;
    }
    for (const PopupShape& s : kShapes) {
        SCOPED_TRACE(s.popup);
        QMenu* menu = bar->popup(s.popup);
        ASSERT_NE(menu, nullptr);
        // Stops the test on a wrong count, since the loop below uses the bars without a null
        // check.
        ASSERT_EQ(menu->actions().size(), s.bars);
        for (int n = 1; n <= s.bars; ++n) {
            const bool sep =
                std::find(s.separators.begin(), s.separators.end(), n) != s.separators.end();
            EXPECT_EQ(bar->bar(s.popup, n)->isSeparator(), sep) << n;
        }
    }
    // The Edit popup is the static bar's, messages and keys included.
    ASSERT_NE(bar->popup("Edit"), nullptr);
    EXPECT_EQ(bar->bar("Edit", 1)->text().toStdString(), "&Undo");
    EXPECT_EQ(bar->bar("Edit", 9)->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(bar->bar("Edit", 4)->statusTip().toStdString(),
              "Copies the selection onto the Clipboard");
    EXPECT_TRUE(bar->bar("Edit", 3)->isSeparator());
    // No Reports pad, and nodefile is closed again.
    EXPECT_EQ(bar->pad("Reports"), nullptr);
    // The table is needed just while the bar is built. PadsAndCodeBarsAppearOnlyForNodeRecords
    // deletes and rewrites the file between two bars and counts on it being closed.
    EXPECT_FALSE(t->session.tables.isOpen("nodefile"));
}

// Rewrites the node table for each case with some records left out, then checks the pads and one
// popup. Bars are not renumbered: without BS430, number 10 of PopSetup is null, while 11 is still
// a separator and 12 still exists.
TEST_F(DataMenuBarTest, PadsAndCodeBarsAppearOnlyForNodeRecords) {
    struct Case {
        const char* name;
        std::set<std::string> missing;
        std::vector<std::string> pads;
        const char* popup;
        std::vector<int> absentBars;
    };
    // An empty absentBars list checks that dropping a different pad leaves this popup whole.
    const Case cases[] = {
        {"no SECURITY record",
         {"SECURITY"},
         {"File", "Edit", "Setup", "Transactions", "Business", "Tools", "Translate", "Help"},
         "PopSetup",
         {}},
        {"no BUSINESS and no HELP",
         {"BUSINESS", "HELP"},
         {"File", "Edit", "Setup", "Security", "Transactions", "Tools", "Translate"},
         "PopTrans",
         {}},
        {"no BS430: separators 9 and 11 side by side",
         {"BS430"},
         {"File", "Edit", "Setup", "Security", "Transactions", "Business", "Tools", "Translate",
          "Help"},
         "PopSetup",
         {10}},
        {"no programs of a pad: only its separators",
         {"BS427", "BS409", "BS410"},
         {"File", "Edit", "Setup", "Security", "Transactions", "Business", "Tools", "Translate",
          "Help"},
         "PopBiz",
         {1, 3, 5}},
        {"Tools without programs keeps its fixed bars",
         {"BS419", "BS422", "BS425", "BS901"},
         {"File", "Edit", "Setup", "Security", "Transactions", "Business", "Tools", "Translate",
          "Help"},
         "PopTools",
         {5, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index goes along with the table, so writeNodes starts from nothing. In the first
        // round neither file exists, and remove then just returns false.
        std::filesystem::remove(t->startupFolder() + "nodefile.dbf");
        std::filesystem::remove(t->startupFolder() + "nodefile.cdx");
        writeNodes(allBut(c.missing));
        DataMenuBar* bar = DoOtherMenu(t->session);
        std::vector<std::string> pads;
        // Taken from the object names, without their three-character prefix, so the check is on
        // which pads exist and not on the texts they display.
        for (QAction* a : bar->actions())
            pads.push_back(a->objectName().mid(3).toStdString());
        EXPECT_EQ(pads, c.pads);
        const PopupShape* shape = nullptr;
        for (const PopupShape& s : kShapes)
            if (std::string(s.popup) == c.popup)
                shape = &s;
        // Catches a popup name in the cases that has no entry in kShapes, as shape is dereferenced
        // next.
        ASSERT_NE(shape, nullptr);
        for (int n = 1; n <= shape->bars; ++n) {
            const bool absent =
                std::find(c.absentBars.begin(), c.absentBars.end(), n) != c.absentBars.end();
            // Works both ways: a number listed as absent must give null, and every other number up
            // to shape->bars must give a bar.
            EXPECT_EQ(bar->bar(c.popup, n) == nullptr, absent) << n;
        }
        // Every separator is drawn, also two side by side.
        QMenu* menu = bar->popup(c.popup);
        // popup() returns at once, and the geometry read below means something only when the menu
        // has been laid out and shown, hence the wait.
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (int sep : shape->separators) {
            QAction* a = bar->bar(c.popup, sep);
            EXPECT_TRUE(a->isSeparator()) << sep;
            // QMenu collapses neighbouring separators by default, which would leave one of 9 and
            // 11 without height when BS430 is missing.
            EXPECT_GT(menu->actionGeometry(a).height(), 0) << sep;
        }
        menu->hide();
        // Back to the static bar, so each round starts from the same state as the first.
        menus->restoreDefaultBar();
    }
}

// With pa_altlang true the pads and program bars take otext, with false etext. Edit and Exit have
// no node record and stay in English. The variable is set before each DoOtherMenu, and a new bar
// is built to see the change.
TEST_F(DataMenuBarTest, TextsFollowTheProfilesLanguageNotTheFlag) {
    writeNodes(allBut({}));
    t->session.vars.set("pa_altlang", Value(true));
    DataMenuBar* bar = DoOtherMenu(t->session);
    EXPECT_EQ(padTexts(bar),
              (std::vector<std::string>{"Ffeil", "Edit", "Gosod", "Diogelwch", "Trafodion",
                                        "Busnes", "Offer", "Cyfieithu", "Cymorth"}));
    // The otext of BS421 is Rheoli, and the code follows it just as it does after the English
    // text.
    EXPECT_EQ(bar->bar("PopTrans", 1)->text().toStdString(), "Rheoli - BS421");
    EXPECT_EQ(bar->bar("PopFile", 17)->text().toStdString(), "E&xit");

    menus->restoreDefaultBar();
    t->session.vars.set("pa_altlang", Value(false));
    bar = DoOtherMenu(t->session);
    EXPECT_EQ(bar->bar("PopTrans", 1)->text().toStdString(), "Manage Transactions - BS421");
}

// Starts every entry of kCodeBars twice, once by triggering the bar and once through choice(), and
// both must start the same file. The 45 entries give 90 runs.
TEST_F(DataMenuBarTest, ChoiceStartsTheModuleOfEveryCodeBar) {
    writeNodes(allBut({}));
    DataMenuBar* bar = DoOtherMenu(t->session);
    int expectedRuns = 0;
    for (const CodeBar& c : kCodeBars) {
        SCOPED_TRACE(std::string(c.popup) + " " + std::to_string(c.bar));
        const std::string file = std::string(c.code) + ".exe";
        // Installed once: a loaded module file is never overwritten.
        if (!std::filesystem::exists(t->programsFolder() + file)) {
            // The one test module BS421.exe is installed under the name of each program. BS423
            // comes up twice in kCodeBars, so its file is already there the second time.
            ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe", file));
        }
        // Through the bar as the user chooses it, and through choice itself.
        bar->bar(c.popup, c.bar)->trigger();
        EXPECT_EQ(t->session.vars.text("tm_lastfile"), file);
        // Cleared so that the check after choice() cannot pass on the value left by the trigger.
        t->session.vars.set("tm_lastfile", Value(""));
        launcher::choice(t->session, c.popup, c.bar);
        EXPECT_EQ(t->session.vars.text("tm_lastfile"), file);
        expectedRuns += 2;
        // The started module's trap stays current.
        EXPECT_EQ(t->session.trap.name, "errtrapa");
    }
    // tm_runs must have gone up once for each start, which rules out a choice that ran the module
    // twice.
    EXPECT_EQ(static_cast<int>(t->session.vars.number("tm_runs").toInt()), expectedRuns);
    // The bar that starts a module whose file is missing: errcatcher names it.
    std::filesystem::remove(t->programsFolder() + "BS404.exe");
    // Announced beforehand, because the message box comes up inside the choice() call. The loop
    // had installed BS404.exe, so it had to be removed to get here.
    t->dialogs.expectContaining("Program BS404.exe not found");
    launcher::choice(t->session, "PopSecur", 9);
    EXPECT_EQ(menus->bar(), bar); // the bar stays usable
}

// No node table is written and no data-driven bar is put up, so choice() has just the popup name
// and the number to go by.
TEST_F(DataMenuBarTest, ChoiceOfSeparatorsAccessoriesAndUnknownBarsDoesNothing) {
    // PopFile 18 lies past the last bar and 0 before the first. PopTools 1 and 3 are real bars,
    // but the accessories start from the bar's own action and not through choice().
    const std::pair<const char*, int> nothing[] = {
        {"PopFile", 3},  {"PopFile", 16},  {"PopFile", 18}, {"PopSetup", 9}, {"PopSecur", 2},
        {"PopTrans", 2}, {"PopBiz", 4},    {"PopTools", 1}, {"PopTools", 3}, {"PopLang", 10},
        {"PopHelp", 8},  {"PopHelp", 10},  {"PopEdit", 1},  {"Edit", 1},     {"", 1},
        {"PopFile", 0},  {"PopReports", 1}};
    for (const auto& [popup, number] : nothing) {
        launcher::choice(t->session, popup, number);
        EXPECT_EQ(quits, 0) << popup << " " << number;
    }
    EXPECT_TRUE(t->dialogs.shown().empty());
    // Running the test module leaves tm_runs behind, so its absence shows that no module was
    // started.
    EXPECT_FALSE(t->session.vars.has("tm_runs"));
}

// Covers bars that start no module: the version box in PopHelp and the two accessories in
// PopTools.
TEST_F(DataMenuBarTest, MenuVersionAndAccessoryBars) {
    writeNodes(allBut({}));
    DataMenuBar* bar = DoOtherMenu(t->session);
    t->dialogs.expect("Menu version installed= 4.16 12th Jan 11", style::kExclamation,
                      "Cofferly Pro Menu Version");
    bar->bar("PopHelp", 9)->trigger();

    std::vector<QStringList> started;
    // Captured by reference, so setting it to false further down changes what the same callback
    // answers.
    bool canStart = true;
    DataMenuBar::Accessories a;
    // Takes the place of the real program start, so nothing is launched. It receives a list of
    // program names and reports by its result whether the start worked.
    a.startProgram = [&](const QStringList& names) {
        started.push_back(names);
        return canStart;
    };
    bar->setAccessories(a);
    bar->bar("PopTools", 1)->trigger();
    bar->bar("PopTools", 3)->trigger();
    // Stops here if a call is missing, since started[0] and started[1] are read next.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(started[0].contains("xcalc"));
    EXPECT_TRUE(started[1].contains("gnome-calendar"));
    canStart = false;
    // A false result from startProgram has to end in this warning and not pass unnoticed.
    t->dialogs.expect("No calculator program was found on this computer", style::kExclamation,
                      "Warning");
    bar->bar("PopTools", 1)->trigger();
}

// The hook from SetUp is in place and would count a call. Exit must remove it and call the quit
// handler exactly once.
TEST_F(DataMenuBarTest, ExitEndsTheProgramWithoutTheShutdownProcedure) {
    // The table exists but is empty, so a position saved on the way out would show up as a record
    // in the count at the end.
    TableDictionary::standard().createTable(t->startupFolder(), "formposn");
    t->session.vars.set("pudoshutcode", Value(true));
    writeNodes(allBut({}));
    DataMenuBar* bar = DoOtherMenu(t->session);
    bar->bar("PopFile", 17)->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(shutdowns, 0);
    // The hook is gone and not merely uncalled, so nothing later in the exit can run it.
    EXPECT_FALSE(menus->hasShutdownHook());
    // The main window's size and position are not recorded.
    EXPECT_EQ(t->session.tables.open("formposn").recCount(), 0u);
}

// Goes through six rounds of data-driven and static bar and checks after each switch which bar is
// up, which one is hidden and how many exist.
TEST_F(DataMenuBarTest, SwitchingBackAndForthKeepsOneStaticBarAndNoStrayBars) {
    writeNodes(allBut({}));
    const auto staticPads = padTexts(staticBar);
    // Becomes null by itself when the bar is deleted. In the first round it has not been set yet,
    // so the check there holds from the start.
    QPointer<DataMenuBar> previous;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        DataMenuBar* bar = DoOtherMenu(t->session);
        EXPECT_EQ(menus->bar(), bar);
        EXPECT_TRUE(staticBar->isHidden());
        EXPECT_FALSE(bar->isHidden());
        // The hidden static bar and the new one. A third would be a bar left over from an earlier
        // round.
        EXPECT_EQ(barsAlive(), 2);
        EXPECT_TRUE(previous.isNull()); // the last round's bar is gone
        EXPECT_EQ(padTexts(bar).size(), 9u);
        previous = bar;
        menus->restoreDefaultBar();
        EXPECT_EQ(menus->bar(), staticBar);
        EXPECT_FALSE(staticBar->isHidden());
        EXPECT_EQ(barsAlive(), 1);
        EXPECT_EQ(padTexts(staticBar), staticPads);
    }
    // Two calls in a row (a screen that opens in the other language and
    // is switched again): the static bar stays the default.
    DoOtherMenu(t->session);
    // This time the bar being replaced is itself a data-driven one. It must not be taken for the
    // default, and it must be deleted, which leaves 2 bars and not 3.
    DataMenuBar* second = DoOtherMenu(t->session);
    EXPECT_EQ(menus->defaultBar(), staticBar);
    EXPECT_EQ(menus->bar(), second);
    EXPECT_EQ(barsAlive(), 2);
    menus->restoreDefaultBar();
    EXPECT_EQ(menus->bar(), staticBar);
    EXPECT_EQ(barsAlive(), 1);
}

// A file that is no table makes DoOtherMenu throw. The exception has to reach the caller with the
// static bar still up and no half-built bar left in the window.
TEST_F(DataMenuBarTest, AnUnreadableNodeTableLeavesTheBarThatIsUp) {
    writeTextFile(t->startupFolder() + "nodefile.dbf", "not a table");
    t->dialogs.allowNotices();
    EXPECT_ANY_THROW(DoOtherMenu(t->session));
    EXPECT_EQ(menus->bar(), staticBar);
    EXPECT_EQ(barsAlive(), 1);
}

// Runs the same dialog before DoOtherMenu, after it and after the return to the static bar, then
// tries Escape on an open popup, where the key must keep its usual meaning.
TEST_F(DataMenuBarTest, EscapeActsAsEnterOnceTheBarHasBeenPutUp) {
    writeNodes(allBut({}));
    // Escape normally rejects a QDialog, while Enter presses the default button, here OK, which
    // accepts. The result of exec() therefore tells how the key was taken.
    auto dialogResult = [&] {
        QDialog dialog(window.get());
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // exec() blocks, so the key press is queued first and arrives from within the dialog's own
        // event loop.
        QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        return dialog.exec();
    };
    // Has to come before DoOtherMenu, which installs the mapping for good.
    EXPECT_EQ(dialogResult(), QDialog::Rejected);
    DoOtherMenu(t->session);
    EXPECT_TRUE(launcher::EscapeAsEnter::installed());
    EXPECT_EQ(dialogResult(), QDialog::Accepted);
    menus->restoreDefaultBar(); // the mapping is never removed
    EXPECT_EQ(dialogResult(), QDialog::Accepted);

    // An open popup still closes with Escape and chooses nothing.
    DataMenuBar* bar = DoOtherMenu(t->session);
    QMenu* file = bar->popup("PopFile");
    // Making the pad active opens its popup, as choosing it with the mouse would.
    bar->setActiveAction(bar->pad("File"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // If Escape were taken as Enter here, it would choose Exit and quits would become 1.
    file->setActiveAction(bar->bar("PopFile", 17)); // Exit highlighted
    // As the window system delivers it: to the popup's window first.
    QTest::keyClick(file->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(t->dialogs.shown().empty());
}

} // namespace
