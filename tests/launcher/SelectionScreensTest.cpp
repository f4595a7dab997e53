// The tree-view selection screen MAINFORM, the favourites screen MAINFRM2,
// the node-table writes behind them and the start-up pictures.
#include "ModuleFiles.h"
#include "SelectionTestSupport.h"
#include "StartupFixture.h"
#include "launcher/DataMenuBar.h"
#include "launcher/FavouriteNodes.h"
#include "launcher/Favourites.h"
#include "launcher/SelectionActions.h"
#include "launcher/StartupPictures.h"
#include "launcher/TreeMainForm.h"
#include "platform/Progress.h"
#include "platform/SystemInfo.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <filesystem>

using namespace cofferly;
using namespace cofferly::testing;
using namespace cofferly::launcher;
namespace style = cofferly::platform::style;
namespace answer = cofferly::platform::answer;

namespace {

// The tests rely on the order and flags of these rows. The fields are key, parent key, English
// text, second-language text, program and favourite, and "0_" as parent means top level. Row
// numbers on the favourites screen count from zero in this order, so row 2 is "3_", Standing
// Orders. A row without a program is a heading.
const std::vector<NodeSpec> kNodes = {
    {"1_", "0_", "Transactions", "Buchungen", "", true},
    {"2_", "1_", "Manage Transactions", "Buchungen verwalten", "BS421", true},
    {"3_", "1_", "Standing Orders", "Dauerauftraege", "BS423", false},
    {"4_", "0_", "Tools", "Werkzeuge", "", false},
    {"5_", "4_", "Import QIF files", "QIF einlesen", "BS419", false},
    {"6_", "0_", "Reports", "Berichte", "", true},
    {"7_", "6_", "Reports and Analysis", "Berichte und Auswertungen", "REPORTS", true},
};

// "H+" a heading, "P-" a program; + favourite, - not.
std::vector<NodeSpec> nodesFrom(const std::vector<std::string>& marks) {
    // Keys come from the position, and a program hangs under the last heading before it. {"H+",
    // "P-", "H+", "P-"} gives headings "1_" and "3_", with BS412 as "2_" under "1_" and BS414 as
    // "4_" under "3_". Programs before the first heading get "0_" as parent.
    std::vector<NodeSpec> out;
    std::string heading = "0_";
    int n = 0;
    for (const std::string& m : marks) {
        const std::string key = std::to_string(++n) + "_";
        const bool isHeading = m[0] == 'H';
        out.push_back({key, isHeading ? "0_" : heading, "Node " + key, "",
                       isHeading ? "" : "BS4" + std::to_string(10 + n), m[1] == '+'});
        // The heading changes only after its own row is stored, so the rows that follow hang under
        // it while the heading itself keeps "0_".
        if (isHeading)
            heading = key;
    }
    return out;
}

// Reads the marks back from the table file through a handle of its own, so a test sees what was
// stored and not what a screen still holds. The folder must end in a separator because the file
// name is simply appended.
std::vector<std::string> marksOf(const std::string& folder) {
    std::vector<std::string> out;
    auto t = tablestore::openTable(folder + "nodefile.dbf");
    for (t->goTop(); !t->eof(); t->skip())
        out.push_back(std::string(t->trimmed("progname").empty() ? "H" : "P") +
                      (t->logical("favourite") ? "+" : "-"));
    return out;
}

// Gives each test a fresh session with its own start-up folder, a node table and a signed-in user.
// Screens are created on the heap, and those a test does not delete are left to TearDown.
class SelectionTest : public ::testing::Test {
protected:
    // The application object comes first because no widget can exist without it. The node table is
    // written after the start-up folder is built, since it goes into that folder. Tests that need
    // other rows write the table again before they open a screen.
    void SetUp() override {
        ensureQApplication();
        StartupSpec spec;
        spec.fipath = t.dataFolder();
        buildStartupFolder(t.startupFolder(), spec);
        writeNodefile(t.startupFolder(), kNodes);
        // User code 1 is the profile that the picture tests write to with setStartupPicture(...,
        // 1, ...). Changing it to a code without a profile row makes setting a picture fail, which
        // SettingTheStartUpPicture uses.
        t.session.vars.set("puusercd", Value(1));
        t.session.vars.set("puusername", Value(std::string("Main")));
        t.session.vars.set("dbusercd", Value(1));
        t.session.vars.set("dbusername", Value(std::string("Any User")));
        t.session.vars.set("pshowballoons", Value(true));
        t.session.vars.set("punagger", Value(false));
        // Neither folder ends in a separator. The LOCALAPPDATA test expects paths joined with
        // exactly one, whether or not the stored path brings its own.
        t.system.folders[platform::folder::kProfile] = t.rootFolder() + "home";
        t.system.folders[platform::folder::kLocalAppData] = t.rootFolder() + "local";
    }
    // Screens are built on t.session, so whatever a test left open is deleted here, while the
    // fixture's members still exist. Leaving it to a later point would let a form outlive the
    // session it refers to.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
    }

    // Screens read the node table and the session variables as they open, so a test sets these
    // before calling this. The caller may delete the form early, for example to open another one
    // in a loop; otherwise TearDown does it.
    TreeMainForm* openTree() {
        auto* f = new TreeMainForm(t.session);
        f->start();
        f->show();
        return f;
    }
    // A module screen with changes the user has not saved.
    QWidget* pendingModuleScreen(const char* name) {
        // The widget is registered before its changes are marked as pending, and both calls must
        // use the same name, because the pending mark is set by name and not by widget.
        auto* w = new QWidget;
        w->setObjectName(name);
        w->show();
        forms.addtoformlist(w, name);
        forms.chgpending(name, true);
        return w;
    }
    // Names come in the registry's order, so a comparison checks which screens are registered and
    // also the order in which they were added, with MAINFORM first in these tests.
    std::vector<std::string> rowNames() {
        std::vector<std::string> out;
        for (const auto& r : forms.rows())
            out.push_back(r.name);
        return out;
    }

    // The session must be declared before the two references, because members are initialised in
    // declaration order and both references are taken from it.
    TestSession t;
    runtime::FormRegistry& forms = t.session.forms();
    runtime::ModuleHost& modules = t.session.modules();
};

// --- the node table ----------------------------------------------------------

TEST_F(SelectionTest, TheTreeHoldsTheFavouritesUnderTheirHeadingsInEitherLanguage) {
    struct Case {
        bool altlang;
        bool showCodes;
        std::vector<std::string> texts;
    } cases[] = {
        {false, false, {"Transactions", "Manage Transactions", "Reports", "Reports and Analysis"}},
        {true,
         false,
         {"Buchungen", "Buchungen verwalten", "Berichte", "Berichte und Auswertungen"}},
        {false,
         true,
         {"Transactions", "Manage Transactions - BS421", "Reports",
          "Reports and Analysis - REPORTS"}},
    };
    for (const Case& c : cases) {
        std::vector<NodeSpec> nodes = kNodes;
        // Whether program codes are shown is stored in each row, so the flag is set on all of
        // them. Headings carry it too, yet their expected texts have no code.
        for (NodeSpec& n : nodes)
            n.showprognm = c.showCodes;
        writeNodefile(t.startupFolder(), nodes);
        t.session.vars.set("pa_altlang", Value(c.altlang));
        TreeMainForm* f = openTree();
        std::vector<std::string> texts;
        // The iterator walks depth first, so each heading is followed at once by its programs.
        // Nodes "3_", "4_" and "5_" are not favourites and must be absent, which leaves "1_" and
        // "6_" as the two top-level items.
        for (QTreeWidgetItemIterator it(f->tree()); *it; ++it)
            texts.push_back((*it)->text(0).toStdString());
        EXPECT_EQ(texts, c.texts) << "altlang " << c.altlang << " codes " << c.showCodes;
        EXPECT_EQ(f->tree()->topLevelItemCount(), 2);
        EXPECT_FALSE(f->tree()->topLevelItem(0)->isExpanded());
        // The form goes before the next round rewrites the node table and opens a new one, so two
        // tree screens are not registered at once.
        delete f;
    }
}

// A heading is a favourite exactly when at least one program between it and the next heading is.
// In the last case the first heading has one "P-" and stays off, while the second has "P-" and
// "P+" and is switched on. Program marks are left as they were.
TEST_F(SelectionTest, TheClosingPassMakesEveryHeadingFollowItsPrograms) {
    struct Case {
        std::vector<std::string> before, after;
    } cases[] = {
        {{"H-", "P+", "P-"}, {"H+", "P+", "P-"}}, // first favourite under a heading
        {{"H+", "P-", "P-"}, {"H-", "P-", "P-"}}, // last favourite removed
        {{"P+", "H-", "P-"}, {"P+", "H-", "P-"}}, // programs before any heading
        {{"H+", "H-", "P+"}, {"H-", "H+", "P+"}}, // a heading without programs
        {{"H-", "P-", "H-", "P-", "P+"}, {"H-", "P-", "H+", "P-", "P+"}},
    };
    for (const Case& c : cases) {
        writeNodefile(t.startupFolder(), nodesFrom(c.before));
        alignHeadingFavourites(t.session);
        EXPECT_EQ(marksOf(t.startupFolder()), c.after);
        // The pass has to close the node table it worked on, because the next round writes the
        // same file again.
        EXPECT_FALSE(t.session.tables.isOpen("nodefile"));
    }
}

// The line depends on the row alone, so no session or fixture is needed. The blanks before a
// program that is no favourite are as wide as the mark and its space, 16 characters, which keeps
// the names in one column. The last case shows that a heading ignores the code switch.
TEST(NodeLine, HeadingsFavouritesAndCodes) {
    struct Case {
        NodeRow row;
        std::string line;
    } cases[] = {
        {{"", "", false, false, 1, "Setup"}, "---------------- Setup ----------------"},
        {{"", "BS421", true, false, 2, "Manage"}, "***Favourite*** Manage"},
        {{"", "BS421", false, false, 2, "Manage"}, "                Manage"},
        {{"", "BS421", true, true, 2, "Manage"}, "***Favourite*** Manage - BS421"},
        {{"", "", false, true, 1, "Setup"}, "---------------- Setup ----------------"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nodeLine(c.row), c.line);
}

// --- MAINFORM: starting programs ----------------------------------------------

TEST_F(SelectionTest, HeadingsOnlyFavouritesShowHeadingsAndAClickStartsNothing) {
    // Both headings are marked although none of their programs is, a state that the aligning pass
    // would remove. The tree must still cope with it and show two headings without children.
    writeNodefile(t.startupFolder(), nodesFrom({"H+", "P-", "H+", "P-"}));
    installModule(t.programsFolder(), "BS421.exe");
    TreeMainForm* f = openTree();
    ASSERT_EQ(f->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(f->tree()->topLevelItem(0)->childCount(), 0);
    // Closing the module may delete the widget, and a QPointer then turns null instead of
    // dangling. That is why the check below accepts either a null pointer or a hidden widget.
    QPointer<QWidget> module = pendingModuleScreen("BS403S02");
    t.dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                     answer::kYes);
    // treeClick works on the tree's selection, so the item is selected first. Even a heading,
    // which has no program to start, brings up the question about pending changes and closes the
    // running module on Yes.
    f->tree()->topLevelItem(0)->setSelected(true);
    f->treeClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!module || !module->isVisible()); // the running module was closed
    EXPECT_EQ(rowNames(), std::vector<std::string>{"MAINFORM"});
    EXPECT_FALSE(t.session.vars.has("tm_runs"));
}

TEST_F(SelectionTest, ATreeClickAsksAboutPendingChangesAndStartsTheProgram) {
    installModule(t.programsFolder(), "BS421.exe");
    TreeMainForm* f = openTree();
    QWidget* module = pendingModuleScreen("BS403S02");

    // Kept changes: nothing closes, nothing starts, the screen is shown again.
    t.dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                     answer::kNo);
    // Hiding the screen first makes the next check meaningful: it can be visible afterwards only
    // if answering No showed it again.
    module->hide();
    f->node("2_")->setSelected(true);
    f->treeClick();
    EXPECT_TRUE(module->isVisible());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MAINFORM", "BS403S02"}));
    EXPECT_FALSE(t.session.vars.has("tm_runs"));

    t.dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                     answer::kYes);
    // The item is not selected again here. Answering No kept the selection, so the same click can
    // be repeated and this time goes through.
    f->treeClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 1);
    EXPECT_EQ(t.session.vars.text("tm_lastfile"), "BS421.exe");
    EXPECT_EQ(t.session.vars.number("tm_tables").toInt(), 0);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MAINFORM", "BS421S01"}));
    // A start clears the selection. The next click therefore finds nothing to act on, and the run
    // count stays at 1.
    EXPECT_TRUE(f->tree()->selectedItems().isEmpty());
    // A click that selects nothing starts nothing.
    f->treeClick();
    EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 1);
}

TEST_F(SelectionTest, EnterOnTheTreeStartsTheCurrentProgram) {
    installModule(t.programsFolder(), "BS421.exe");
    TreeMainForm* f = openTree();
    // Making an item current also selects it, so the selection is cleared again. Enter must then
    // go by the current item, unlike a click, which goes by the selection.
    f->tree()->setCurrentItem(f->node("2_"));
    f->tree()->clearSelection();
    QTest::keyClick(f->tree(), Qt::Key_Return);
    EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 1);
}

// No module is installed in this test, so BS421.exe does not exist in the programs folder. The
// message must name the file, and the tree stays visible as the one registered screen.
TEST_F(SelectionTest, AMissingModuleIsReportedWithItsFileAndTheScreenStays) {
    TreeMainForm* f = openTree();
    t.dialogs.expectContaining("Program BS421.exe not found");
    f->node("2_")->setSelected(true);
    f->treeClick();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(rowNames(), std::vector<std::string>{"MAINFORM"});
}

// Home differs from a tree click: with the same pending changes it asks nothing, leaves the module
// open and adds the home screen as a third row behind it.
TEST_F(SelectionTest, HomeWithPendingChangesStartsTheHomeScreenWithoutAsking) {
    installModule(t.programsFolder(), "XH217.exe");
    TreeMainForm* f = openTree();
    QWidget* module = pendingModuleScreen("BS403S02");
    f->home();
    EXPECT_TRUE(t.dialogs.shown().empty());
    EXPECT_EQ(t.session.vars.text("tm_lastfile"), "XH217.exe");
    EXPECT_TRUE(module->isVisible());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"MAINFORM", "BS403S02", "XH217S01"}));
}

// A tree click or Home that reaches the screen while a long pass runs (from
// a timer, or a test) starts nothing then: the start closes the running
// module and its tables. It follows from the event loop once the pass is over.
TEST_F(SelectionTest, ATreeClickOrHomeDuringAPassStartsOnceThePassIsOver) {
    for (bool home : {false, true}) {
        SCOPED_TRACE(home ? "Home" : "a tree click");
        const std::string file = home ? "XH217.exe" : "BS421.exe";
        installModule(t.programsFolder(), file);
        // Both rounds share one session, so the counter is set back to zero. The checks can then
        // read it as a number, even before anything has run.
        t.session.vars.set("tm_runs", Value(0));
        TreeMainForm* f = openTree();
        QPointer<QWidget> module = pendingModuleScreen("BS403S02");
        // The pending mark is taken off again so that the question about discarding changes does
        // not come up, as this test is only about when the start happens.
        t.session.forms().chgpending("BS403S02", false);
        {
            // The pass lasts as long as this object, so the braces around the block mark its end.
            // The checks inside run during the pass, and those after the block run once it is
            // over.
            platform::ProgressPass pass(t.session.progress(), "Looking for potential problems", 2);
            pass.reached(1);
            if (home) {
                f->home();
            } else {
                f->node("2_")->setSelected(true);
                f->treeClick();
            }
            // This delivers outstanding deferred deletions and no other posted events. If the
            // click had already scheduled the module for deletion, the widget would be gone at the
            // next check, while a start that waits for the event loop is not set off.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 0);
            EXPECT_TRUE(module && module->isVisible());
            EXPECT_EQ(rowNames(), (std::vector<std::string>{"MAINFORM", "BS403S02"}));
        }
        // The end of the pass alone starts nothing. The waiting start runs when the event loop
        // next deals with events, and it runs once.
        EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(t.session.vars.number("tm_runs").toInt(), 1);
        EXPECT_EQ(t.session.vars.text("tm_lastfile"), file);
        // The tree screen is closed and the events are dealt with before the second round opens
        // its own, so nothing from the first round reaches the second.
        f->closeForm();
        QCoreApplication::processEvents();
    }
}

// The node's program is REPORTS, which is no module file. The click leaves the code "BS-Reports"
// in callcode and opens the message screen BS000S01, which is looked for among the top-level
// widgets because the click returns no pointer to it.
TEST_F(SelectionTest, TheReportsNodeOpensTheReportsHelpMessage) {
    TreeMainForm* f = openTree();
    f->node("7_")->setSelected(true);
    f->treeClick();
    EXPECT_EQ(t.session.vars.text("callcode"), "BS-Reports");
    bool open = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        open = open || (w->objectName() == "BS000S01" && w->isVisible());
    EXPECT_TRUE(open);
}

TEST_F(SelectionTest, TheInformationBoxesAndTheBalloonClosingRule) {
    TreeMainForm* f = openTree();
    // The user code is right-aligned in ten columns behind the name: 1 follows nine blanks, and 12
    // in a later test follows eight.
    EXPECT_EQ(f->control("username")->property("text").toString().toStdString(),
              "User Preferences for: Main         1");
    EXPECT_EQ(f->control("dbUsername")->property("text").toString().toStdString(),
              "Database permissions: Any User         1");
    EXPECT_EQ(f->control("dbname")->property("text").toString().toStdString(),
              "Data source: " + t.dataFolder());
    // Closing saves the box as the screen's switch and leaves the module's value.
    qobject_cast<QCheckBox*>(f->control("chkBalloons"))->setChecked(false);
    // The variable is set after the box was cleared, so the two now disagree. Closing must save
    // false, from the box, and leave the variable at true.
    t.session.vars.set("pshowballoons", Value(true)); // as a module left it
    f->close();
    EXPECT_TRUE(t.session.vars.logical("pshowballoons"));
    auto pos = tablestore::openTable(t.startupFolder() + "formposn.dbf");
    bool saved = false;
    for (pos->goTop(); !pos->eof(); pos->skip())
        if (pos->trimmed("formname") == "MAINFORM") {
            saved = true;
            EXPECT_FALSE(pos->logical("balloons"));
        }
    // Without this check the test would pass if the table had no row for MAINFORM, because the
    // loop would then compare nothing.
    EXPECT_TRUE(saved);
}

TEST_F(SelectionTest, ChooseOpensTheFavouritesAndTheTreeIsRebuiltOnReturn) {
    TreeMainForm* f = openTree();
    f->choose();
    EXPECT_TRUE(f->choosing());
    // choose() hands back no pointer, so the new screen is found by its type among the top-level
    // widgets.
    FavouritesForm* fav = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<FavouritesForm*>(w))
            fav = x;
    ASSERT_NE(fav, nullptr);
    fav->focusGained(); // registers itself
    fav->toggleRow(2);  // Standing Orders becomes a favourite
    // The calls follow the order of real use. The favourites screen registers itself on gaining
    // the focus, the change is made, and the tree's focusGained closes that screen and reads the
    // nodes again. Node "3_" was not in the tree before, so finding it proves the rebuild.
    f->focusGained();   // back: the favourites screen closes, the tree is rebuilt
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->choosing());
    ASSERT_NE(f->node("3_"), nullptr);
    EXPECT_EQ(f->node("3_")->text(0).toStdString(), "Standing Orders");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"MAINFORM"});
}

TEST_F(SelectionTest, TabWalksTheTreeAndTheButtonsInOrder) {
    // The flag settings are in place before the screen opens, because the expected order contains
    // FLAG and the walk below counts visible widgets only.
    t.session.vars.set("pushowflag", Value(true));
    t.session.vars.set("oflag", Value(7));
    t.session.vars.set("eflag", Value(3));
    TreeMainForm* f = openTree();
    std::vector<std::string> order;
    QWidget* w = f->tree();
    // The focus chain is a ring, so the walk starts at the tree and ends when it comes back to it.
    // Hidden, disabled and non-tab widgets are passed over, and the limit of 20 collected names
    // stops a walk that does not return.
    do {
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            order.push_back(w->objectName().toStdString());
        w = w->nextInFocusChain();
    } while (w != f->tree() && order.size() < 20);
    EXPECT_EQ(order, (std::vector<std::string>{"oletree", "cmdEditNodes", "cmdHome", "cmdPrevImg",
                                               "cmdNextImg", "cmdSetImg", "FLAG", "UGlink",
                                               "chkBalloons", "cmdQuit"}));
    // Space on the flag switches the language; Enter on the link opens the page.
    QTest::keyClick(f->control("FLAG"), Qt::Key_Space);
    EXPECT_TRUE(f->altlang());
    t.session.vars.set("puuserguid", Value(std::string("R")));
    // The test has no matching UGLINKS record, so the message is expected. callcode is set all the
    // same, which shows which page was asked for.
    t.dialogs.expectContaining("URL record not found in UGLINKS for UGINFORM01");
    QTest::keyClick(f->control("UGlink"), Qt::Key_Return);
    EXPECT_EQ(t.session.vars.text("callcode"), "UGINFORM01");
    for (const char* name : {"dbname", "username", "dbUsername"})
        EXPECT_EQ(f->control(name)->focusPolicy(), Qt::NoFocus) << name;
}

// A module signs a database user in (the session's dbusername and
// dbusercd): back on the tree the box shows him, not the start-up text.
TEST_F(SelectionTest, TheDatabaseBoxShowsTheUserSignedInMeanwhile) {
    TreeMainForm* f = openTree();
    const auto box = [&] {
        return f->control("dbUsername")->property("text").toString().toStdString();
    };
    EXPECT_EQ(box(), "Database permissions: Any User         1");
    t.session.vars.set("pwon", Value(true));
    t.session.vars.set("dbusername", Value(std::string("Anna: Password Protection ON")));
    t.session.vars.set("dbusercd", Value(12));
    f->focusGained();
    EXPECT_EQ(box(), "Database permissions: Anna: Password Protection ON        12");
}

TEST_F(SelectionTest, TheDatabaseBoxShowsAndFlipsTheInformationBoxesBackground) {
    TreeMainForm* f = openTree();
    QWidget* db = f->control("dbUsername");
    // The style is read from dbname while the events go to dbUsername, so the test shows that this
    // one box controls the background of another.
    const auto opaque = [&] {
        return f->control("dbname")->styleSheet().contains("palette(base)");
    };
    EXPECT_FALSE(opaque());
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(db, &enter);
    EXPECT_TRUE(opaque());
    QCoreApplication::sendEvent(db, &leave);
    EXPECT_FALSE(opaque());
    // Entering and leaving change the background just for the time of the visit. A right click
    // flips the lasting setting, so the boxes stay opaque when the mouse leaves afterwards.
    QTest::mouseClick(db, Qt::RightButton);
    EXPECT_TRUE(f->opaqueInfo());
    QCoreApplication::sendEvent(db, &leave);
    EXPECT_TRUE(opaque());
}

TEST_F(SelectionTest, TheUserGuideLinkOpensTheSelectionScreensPage) {
    TreeMainForm* f = openTree();
    t.session.vars.set("puuserguid", Value(std::string("R")));
    t.dialogs.expectContaining("URL record not found in UGLINKS for UGINFORM01");
    QTest::mouseClick(f->control("UGlink"), Qt::LeftButton);
    EXPECT_EQ(t.session.vars.text("callcode"), "UGINFORM01");
}

TEST_F(SelectionTest, TheTreeViewScreensCaptions) {
    TreeMainForm* f = openTree();
    const std::pair<const char*, const char*> captions[] = {
        {"Label1", "Favourites"}, {"cmdEditNodes", "Choose"},
        {"cmdHome", "Home"},      {"Label2", "Pictures"},
        {"cmdPrevImg", "<"},      {"cmdNextImg", ">"},
        {"cmdSetImg", "Set"},     {"UGlink", "User Guide"},
        {"hypUG", "UG"},          {"chkBalloons", "Show Help Balloons"},
        {"cmdQuit", "Exit"},
    };
    // Reading the caption as a property works for labels, buttons and check boxes alike, without
    // casting to each class. The null check comes first and names the control that is absent.
    for (const auto& [name, caption] : captions) {
        ASSERT_NE(f->control(name), nullptr) << name;
        EXPECT_EQ(f->control(name)->property("text").toString().toStdString(), caption) << name;
    }
    // hypUG must exist with its caption although it is not shown.
    EXPECT_FALSE(f->control("hypUG")->isVisible());
    EXPECT_FALSE(f->minMaxButtons());
}

TEST_F(SelectionTest, TheFlagSwitchesTheBarAndTheTreeFollowsTheProfilesLanguage) {
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    runtime::MenuHost& menus = t.session.menus();
    menus.setMainWindow(&window, area);
    auto* staticBar = new QMenuBar;
    menus.setBar(staticBar);
    // The static bar is in place when the default bar is made. It is therefore the bar that
    // defaultBar() still returns while the data-driven one is showing, and the one that the second
    // flag click brings back.
    menus.makeDefaultBar();
    t.session.vars.set("pushowflag", Value(true));
    t.session.vars.set("oflag", Value(7));
    t.session.vars.set("eflag", Value(3));
    t.session.vars.set("pa_altlang", Value(false));
    TreeMainForm* f = openTree();
    EXPECT_TRUE(f->control("FLAG")->isVisible());
    f->flagClick(); // to the other language: the data-driven bar
    EXPECT_TRUE(f->altlang());
    EXPECT_NE(qobject_cast<launcher::DataMenuBar*>(menus.bar()), nullptr);
    EXPECT_EQ(menus.defaultBar(), staticBar);
    // The flag changes the menu bar and altlang() but not the node texts. These follow pa_altlang,
    // which is false here, so the tree stays English after both clicks.
    EXPECT_EQ(f->node("1_")->text(0).toStdString(), "Transactions");
    f->flagClick(); // back to English: the static bar again
    EXPECT_FALSE(f->altlang());
    EXPECT_EQ(menus.bar(), staticBar);
    EXPECT_EQ(f->node("1_")->text(0).toStdString(), "Transactions");
    // The main window and its area are local to this test and end with it, before TearDown runs,
    // so the form is deleted while they still exist.
    delete f;
}

// --- MAINFRM2 ------------------------------------------------------------------

TEST_F(SelectionTest, TheFavouritesScreenTogglesProgramsAndRefusesHeadings) {
    auto* fav = new FavouritesForm(t.session);
    fav->start();
    EXPECT_EQ(fav->windowTitle().toStdString(),
              "Work with Program selection favourites - MainFrm2");
    ASSERT_EQ(fav->list()->count(), 7);
    EXPECT_EQ(fav->list()->item(0)->text().toStdString(),
              "---------------- Transactions ----------------");
    EXPECT_EQ(fav->list()->item(1)->text().toStdString(), "***Favourite*** Manage Transactions");
    EXPECT_EQ(fav->list()->item(2)->text().toStdString(), "                Standing Orders");

    t.dialogs.expect("Double click on a Program name and try again", style::kQuestion,
                     "Information");
    // One message is queued for four calls. The heading in row 0 is refused with that message,
    // rows 7 and -1 lie outside the seven rows and do nothing, and row 1 is switched off without a
    // word.
    fav->toggleRow(0);
    fav->toggleRow(7); // beyond the list: nothing
    fav->toggleRow(-1);
    fav->toggleRow(1); // Manage Transactions is no longer a favourite
    EXPECT_EQ(fav->list()->item(1)->text().toStdString(), "                Manage Transactions");

    auto* names = qobject_cast<QCheckBox*>(fav->control("chkProgNames"));
    EXPECT_EQ(names->text().toStdString(), "Show Program Names");
    EXPECT_FALSE(names->isChecked());
    // click() acts like a user's click and emits clicked, which setChecked() would not do. The
    // list must show the codes at once.
    names->click();
    EXPECT_EQ(fav->list()->item(2)->text().toStdString(),
              "                Standing Orders - BS423");

    t.dialogs.expect(
        "Programs can be renamed using the translation programs.\n\nClick the Translate tab "
        "on the Main Menu\nUse the program BS447 (Menu Options)",
        style::kQuestion, "Warning");
    qobject_cast<QPushButton*>(fav->control("cmdRename"))->click();

    // Closing brings the headings in line: Transactions has no favourite left.
    fav->close();
    EXPECT_EQ(marksOf(t.startupFolder()),
              (std::vector<std::string>{"H-", "P-", "P-", "H-", "P-", "H+", "P+"}));
    auto nodes = tablestore::openTable(t.startupFolder() + "nodefile.dbf");
    // The box applies to the whole table, so the flag must be stored in the heading rows as well
    // as in the program rows.
    for (nodes->goTop(); !nodes->eof(); nodes->skip())
        EXPECT_TRUE(nodes->logical("showprognm"));
}

TEST_F(SelectionTest, TheFavouritesScreensCaptionsAndShortcutMenu) {
    auto* fav = new FavouritesForm(t.session);
    fav->start();
    const std::pair<const char*, const char*> captions[] = {
        {"lblInfo", "Double click to toggle Favourite Setting - Right click for more options"},
        {"chkProgNames", "Show Program Names"},
        {"cmdRename", "Rename"},
        {"cmdClose", "Close"},
    };
    for (const auto& [name, caption] : captions) {
        ASSERT_NE(fav->control(name), nullptr) << name;
        EXPECT_EQ(fav->control(name)->property("text").toString().toStdString(), caption) << name;
    }
    EXPECT_FALSE(fav->minMaxButtons());

    std::vector<std::string> seen;
    int pick = 1;
    // Takes the place of the popup, which would wait for a user. It records the entries and
    // returns the action whose number equals pick, or null when there is none. Both locals are
    // captured by reference, so a later change of pick changes the choice.
    fav->setMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
        seen.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            seen.push_back(a->isSeparator() ? "-" : a->text().toStdString());
            if (a->data().toInt() == pick)
                chosen = a;
        }
        return chosen;
    });
    fav->rowMenu(-1, {}); // no row: no menu
    fav->rowMenu(7, {});  // beyond the list: no menu
    // An empty list shows that the chooser was not called for either row number, as it would have
    // recorded the entries.
    EXPECT_TRUE(seen.empty());
    fav->rowMenu(2, {}); // bar 1 on Standing Orders: it becomes a favourite
    EXPECT_EQ(seen, (std::vector<std::string>{"Toggle the Favourite setting", "-", "&Rename"}));
    EXPECT_EQ(fav->list()->item(2)->text().toStdString(), "***Favourite*** Standing Orders");
    pick = 3;
    t.dialogs.expect(kRenameText, style::kQuestion, "Warning");
    fav->rowMenu(2, {});
    // The one message is the rename text, so toggling the favourite from the menu raised none.
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
    // The chooser refers to locals of this test, so the form is deleted before they go out of
    // scope.
    delete fav;
}

// --- pictures -----------------------------------------------------------------

TEST_F(SelectionTest, ThePictureButtonsWalkTheFolderAndSayWhereTheyStop) {
    const std::string pics = t.makeFolder("pics");
    struct Case {
        std::vector<std::string> files; // ".jpg" in any case, other files, a folder
        std::string start;              // the picture shown, "" = none
        std::vector<std::string> actions;
        std::vector<std::string> texts; // every box, in order
        std::string finalPicture;
    } cases[] = {
        {{},
         "",
         {"PREV", "NEXT", "SETDEFA"},
         {"There are no photos in the required folder",
          "There are no photos in the required folder",
          "There are no photos in the required folder"},
         ""},
        {{"one.jpg", "notes.txt"},
         "one.jpg",
         {"PREV", "NEXT"},
         {"First picture has been reached", "Last picture has been reached"},
         "one.jpg"},
        {{"a.jpg", "B.JPG", "c.Jpg", "d.jpeg", "e.png"},
         "b.jpg",
         {"NEXT", "NEXT", "PREV", "PREV", "PREV"},
         {"Last picture has been reached", "First picture has been reached"},
         "a.jpg"},
    };
    // In the third case "b.jpg" must find B.JPG, so case is ignored. NEXT goes to c.Jpg, the
    // second NEXT reports the last picture, two PREV go back through B.JPG to a.jpg, and the third
    // PREV reports the first. d.jpeg and e.png are not part of the walk.
    for (const Case& c : cases) {
        std::filesystem::remove_all(pics);
        // The call makes the pictures folder anew together with a folder named like a picture. It
        // is there in all cases, so the first case shows that a folder with this name does not
        // count as a photo.
        std::filesystem::create_directories(pics + "folder.jpg");
        for (const std::string& f : c.files)
            writeJpeg(pics + f);
        StartupPictures list(t.session);
        std::string picname = c.start.empty() ? "" : pics + c.start;
        // The list of shown messages grows over all the cases, so each case remembers where its
        // own begin.
        const std::size_t before = t.dialogs.shown().size();
        // One answer is queued here and one for each further text, as many as the case expects
        // messages.
        t.dialogs.expectAny();
        for (std::size_t i = 1; i < c.texts.size(); ++i)
            t.dialogs.expectAny();
        // changeImage updates picname in place, so each action carries on from the picture that
        // the previous one reached.
        for (const std::string& a : c.actions)
            list.changeImage(a, picname);
        std::vector<std::string> texts;
        for (std::size_t i = before; i < t.dialogs.shown().size(); ++i) {
            const auto& s = t.dialogs.shown()[i];
            texts.push_back(s.text);
            // Reaching an end of the folder is mere information and closes by itself after two
            // seconds, whereas an empty folder is a warning.
            if (s.text.find("reached") != std::string::npos) {
                EXPECT_EQ(s.style, style::kInformation);
                EXPECT_EQ(s.title, "Information");
                EXPECT_EQ(s.timeoutMs, 2000);
            } else {
                EXPECT_EQ(s.style, style::kQuestion);
                EXPECT_EQ(s.title, "Warning");
            }
        }
        EXPECT_EQ(texts, c.texts);
        if (!c.finalPicture.empty()) {
            EXPECT_EQ(picname, pics + c.finalPicture);
        }
    }
}

TEST_F(SelectionTest, SettingTheStartUpPicture) {
    const std::string pics = t.makeFolder("pics");
    writeJpeg(pics + "a.jpg");
    writeJpeg(pics + "b.jpg");
    // The stored path differs from the file name in case only. The first SETDEFA must still
    // recognise the picture as the one already set.
    setStartupPicture(t.startupFolder(), 1, pics + "A.JPG");
    StartupPictures list(t.session);
    std::string picname = pics + "a.jpg";
    list.build(picname);

    t.dialogs.expect("This picture is already set as the Start up picture", style::kInformation,
                     "Information");
    list.changeImage("SETDEFA", picname);

    list.changeImage("NEXT", picname);
    t.dialogs.expect("Do you wish to make this photo the Cofferly startup picture?",
                     style::kYesNoNoDefault, "Confirmation Required", answer::kNo);
    list.changeImage("SETDEFA", picname);
    // Answering No leaves the profile as it was, including the spelling of the stored path.
    EXPECT_EQ(profileStartupPicture(t.session), pics + "A.JPG");

    t.dialogs.expect("Do you wish to make this photo the Cofferly startup picture?",
                     style::kYesNoNoDefault, "Confirmation Required", answer::kYes);
    t.dialogs.expect("This picture has been set as the Start up picture", style::kInformation,
                     "Information");
    list.changeImage("SETDEFA", picname);
    EXPECT_EQ(profileStartupPicture(t.session), pics + "b.jpg");

    // A path the profile cannot hold is refused, not stored cut short.
    const std::string deep = pics + std::string(200, 'd') + "/";
    std::filesystem::create_directories(deep);
    writeJpeg(deep + "long.jpg");
    StartupPictures longList(t.session);
    std::string longName = deep + "long.jpg";
    longList.build(longName);
    t.dialogs.expect(
        "Unable to apply this change. The path of this picture is longer than 200 characters",
        style::kQuestion, "Warning");
    longList.changeImage("SETDEFA", longName);
    EXPECT_EQ(profileStartupPicture(t.session), pics + "b.jpg");

    // There is no profile row for user 9, so nothing can be stored and the message says so.
    t.session.vars.set("puusercd", Value(9));
    t.dialogs.expect("Unable to apply this change. Profile not found in USERPREF", style::kQuestion,
                     "Warning");
    list.changeImage("SETDEFA", picname);
}

TEST_F(SelectionTest, LocalAppDataPicturesFallBackOnThePerUserDataFolder) {
    const std::string local = t.rootFolder() + "local/";
    std::filesystem::create_directories(local + "Wendleworks/pics");
    writeJpeg(local + "Wendleworks/pics/here.jpg");
    // A file that is absent below the local folder is looked up here instead. gone.jpg is in
    // neither place, so the fallback path is returned without the file having to exist.
    const std::string fallback = t.rootFolder() + "home/.local/share/";
    struct Case {
        std::string stored, shown;
    } cases[] = {
        {"<LOCALAPPDATA>Wendleworks/pics/here.jpg", local + "Wendleworks/pics/here.jpg"},
        {"<localappdata>\\Wendleworks\\pics\\here.jpg", local + "Wendleworks/pics/here.jpg"},
        {"<LOCALAPPDATA>\\Wendleworks\\pics\\gone.jpg", fallback + "Wendleworks/pics/gone.jpg"},
        {"  /srv/pictures/x.jpg  ", "/srv/pictures/x.jpg"},
        {"", ""},
    };
    // The tag is accepted in either case, with or without a backslash after it, and backslashes
    // become slashes. A plain path only loses the blanks around it, and an empty entry stays
    // empty.
    for (const Case& c : cases)
        EXPECT_EQ(resolveStartupPicture(t.session, c.stored), c.shown) << c.stored;
}

TEST_F(SelectionTest, MissingOrUnreadablePicturesLeaveTheDefaultPicture) {
    const std::string pics = t.makeFolder("pics");
    writeBytes(pics + "broken.jpg", "not a picture");
    struct Case {
        std::string screnimage;
        bool defaultShown;
    } cases[] = {{"", true}, {pics + "missing.jpg", true}, {pics + "broken.jpg", true}};
    for (const Case& c : cases) {
        setStartupPicture(t.startupFolder(), 1, c.screnimage);
        TreeMainForm* f = openTree();
        EXPECT_EQ(f->showsDefaultPicture(), c.defaultShown);
        // The screen keeps the configured path even when it shows its default picture instead.
        EXPECT_EQ(f->picname(), c.screnimage);
        delete f;
    }
    // Without a picture the buttons report the empty folder.
    setStartupPicture(t.startupFolder(), 1, "");
    TreeMainForm* f = openTree();
    t.dialogs.expect("There are no photos in the required folder", style::kQuestion, "Warning");
    qobject_cast<QPushButton*>(f->control("cmdNextImg"))->click();

    writeJpeg(pics + "good.jpg");
    setStartupPicture(t.startupFolder(), 1, pics + "good.jpg");
    TreeMainForm* g = openTree();
    EXPECT_FALSE(g->showsDefaultPicture());
}

TEST_F(SelectionTest, ThePictureFollowsTheSizeOfItsArea) {
    TreeMainForm* f = openTree();
    auto* image = qobject_cast<QLabel*>(f->control("Image1"));
    ASSERT_NE(image, nullptr);
    // The label's "original" property holds the unscaled picture, so the expected size is worked
    // out from that and not from an already scaled copy.
    const QSize picture = image->property("original").value<QPixmap>().size();
    ASSERT_FALSE(picture.isEmpty());
    // Wider, then only taller, then smaller: each time the picture fills the
    // area along one side with its shape kept, by the next paint at the
    // latest (a synchronous repaint here, before any event is dealt with).
    for (QSize size : {QSize(1000, 700), QSize(1000, 900), QSize(520, 400)}) {
        f->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(image->pixmap().size(), picture.scaled(image->size(), Qt::KeepAspectRatio))
            << size.width() << "x" << size.height();
        // No events are dealt with after this second resize. activate() makes the layout give the
        // label its new size now, and repaint() paints at once, so the paint itself has to bring
        // the picture up to date.
        f->resize(size + QSize(60, 0));
        if (QLayout* l = f->layout())
            l->activate();
        image->repaint();
        EXPECT_EQ(image->pixmap().size(), picture.scaled(image->size(), Qt::KeepAspectRatio))
            << "painted at " << size.width() + 60 << "x" << size.height();
    }
}

TEST_F(SelectionTest, APictureChangedOffScreenIsTheOneShownWhenTheScreenComesBack) {
    const std::string pics = t.makeFolder("pics");
    // Two pictures of the same size, striped in two colours each: a quick
    // scaling and a smooth one of them differ.
    for (const auto& [name, colour] :
         {std::pair{"a.jpg", qRgb(20, 40, 220)}, std::pair{"b.jpg", qRgb(220, 30, 20)}}) {
        QImage image(160, 100, QImage::Format_RGB32);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, (x / 3) % 2 ? colour : qRgb(250, 250, 250));
        // The files are written as PNG under a .jpg name. PNG loses nothing, so the colours come
        // back exactly and the pixel comparisons can ask for equality.
        ASSERT_TRUE(image.save(QString::fromStdString(pics + name), "PNG"));
    }
    setStartupPicture(t.startupFolder(), 1, pics + "a.jpg");
    TreeMainForm* f = openTree();
    f->resize(700, 500);
    QCoreApplication::processEvents();
    auto* image = qobject_cast<QLabel*>(f->control("Image1"));
    ASSERT_NE(image, nullptr);
    // What the area shows: its picture scaled smoothly to the area.
    const auto smoothlyShown = [image](QRgb colour) {
        const QPixmap original = image->property("original").value<QPixmap>();
        const QImage wanted =
            original.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        // The null test comes first so that no pixel is read from an empty picture. Comparing
        // whole images also catches a quick scaling, which has the right size but other pixels.
        return !original.isNull() && original.toImage().pixel(4, 4) == colour &&
               image->pixmap().toImage() == wanted;
    };
    EXPECT_TRUE(smoothlyShown(qRgb(20, 40, 220)));

    f->hide();
    // The picture changes while the screen is hidden. Showing the screen again must display b.jpg,
    // smoothly scaled, and not the copy of a.jpg made before.
    f->changeImage("NEXT");
    EXPECT_EQ(f->picname(), pics + "b.jpg");
    f->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(smoothlyShown(qRgb(220, 30, 20)));
    delete f;
}

TEST_F(SelectionTest, ThePictureShownIsTheSmoothOneAtTheAreasSizeAfterEveryChange) {
    // Three striped pictures of one size in a folder with a file that is no
    // picture ("c-broken.jpg" comes between "b" and "d" by name).
    const std::string pics = t.makeFolder("pics");
    // All three are 160x100, so neither the size nor the shape gives away a picture left over from
    // an earlier step; the pixels have to match.
    const std::pair<const char*, QRgb> stripes[] = {
        {"a.jpg", qRgb(20, 40, 220)}, {"b.jpg", qRgb(220, 30, 20)}, {"d.jpg", qRgb(30, 160, 40)}};
    for (const auto& [name, colour] : stripes) {
        QImage image(160, 100, QImage::Format_RGB32);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, (x / 3) % 2 ? colour : qRgb(250, 250, 250));
        ASSERT_TRUE(image.save(QString::fromStdString(pics + name), "PNG"));
    }
    writeBytes(pics + "c-broken.jpg", "not a picture");
    struct Case {
        const char* what;
        std::function<void(TreeMainForm*)> steps;
        bool defaultShown;
    } cases[] = {
        {"NEXT while shown", [](TreeMainForm* f) { f->changeImage("NEXT"); }, false},
        {"NEXT and PREV while shown, then smaller",
         [](TreeMainForm* f) {
             f->changeImage("NEXT");
             f->changeImage("PREV");
             f->resize(420, 300);
         },
         false},
        {"hidden, made larger, shown",
         [](TreeMainForm* f) {
             f->hide();
             f->resize(1100, 760);
             f->show();
         },
         false},
        {"hidden, NEXT, made smaller, shown",
         [](TreeMainForm* f) {
             f->hide();
             f->changeImage("NEXT");
             f->resize(500, 380);
             f->show();
         },
         false},
        {"hidden, NEXT twice to a file that is no picture, shown",
         [](TreeMainForm* f) {
             f->hide();
             // The first NEXT goes from a.jpg to b.jpg and the second to c-broken.jpg, which
             // cannot be loaded, so the default picture must appear.
             f->changeImage("NEXT");
             f->changeImage("NEXT");
             f->show();
         },
         true},
        {"hidden, shown, hidden, NEXT, shown",
         [](TreeMainForm* f) {
             f->hide();
             f->show();
             // Dealing with events here lets the first return to the screen finish before it is
             // hidden again, so the change that follows meets a screen that has already been
             // painted.
             QCoreApplication::processEvents();
             f->hide();
             f->changeImage("NEXT");
             QCoreApplication::processEvents();
             f->show();
         },
         false},
        {"a very small window", [](TreeMainForm* f) { f->resize(120, 90); }, false},
    };
    for (const Case& c : cases) {
        // Each case opens a new screen that starts from a.jpg, whatever picture the case before
        // had reached.
        setStartupPicture(t.startupFolder(), 1, pics + "a.jpg");
        TreeMainForm* f = openTree();
        f->resize(700, 500);
        QCoreApplication::processEvents();
        auto* image = qobject_cast<QLabel*>(f->control("Image1"));
        ASSERT_NE(image, nullptr);
        c.steps(f);
        QCoreApplication::processEvents();
        const QPixmap original = image->property("original").value<QPixmap>();
        ASSERT_FALSE(original.isNull()) << c.what;
        EXPECT_EQ(f->showsDefaultPicture(), c.defaultShown) << c.what;
        if (c.defaultShown) { // the screen's own picture, not an empty one
            // The striped files are 160x100 and the screen's own picture is 640x400, so the size
            // is enough to tell them apart.
            EXPECT_EQ(original.size(), QSize(640, 400)) << c.what;
        }
        // The picture area keeps a width of at least 200 even when a window of 120x90 is asked
        // for.
        EXPECT_GE(image->width(), 200) << c.what;
        EXPECT_EQ(
            image->pixmap().toImage(),
            original.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage())
            << c.what << ": " << image->pixmap().width() << "x" << image->pixmap().height()
            << " in " << image->width() << "x" << image->height();
        delete f;
    }
}

TEST_F(SelectionTest, AScreenWhoseStartNeverRanShowsItsOwnPicture) {
    // start() is left out on purpose, so the picture has to be there from construction and showing
    // alone.
    auto* f = new TreeMainForm(t.session);
    f->resize(700, 500);
    f->show();
    QCoreApplication::processEvents();
    auto* image = qobject_cast<QLabel*>(f->control("Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(f->showsDefaultPicture());
    // The picture is scaled by the tighter side: in an area of 600x300, for example, 640x400 would
    // become 480x300.
    EXPECT_EQ(image->pixmap().size(), QSize(640, 400).scaled(image->size(), Qt::KeepAspectRatio));
    delete f;
}

TEST_F(SelectionTest, ThePictureClickBringsModulesBackUnlessClickOutIsOn) {
    TreeMainForm* f = openTree();
    auto* module = new QWidget;
    module->setObjectName("BS421S01");
    forms.addtoformlist(module, "BS421S01");
    for (bool clickout : {true, false}) {
        // The module is hidden again in each round, so its visibility afterwards comes from that
        // round's click. With puclickout on, the click leaves it hidden; with it off, the click
        // shows it again.
        module->hide();
        t.session.vars.set("puclickout", Value(clickout));
        f->pictureClick();
        EXPECT_EQ(module->isVisible(), !clickout);
    }
}

} // namespace
