// The home screen XH217S01 on a small data folder: what it shows on
// opening, filters, views and date moves against the model's own lines, the
// account actions and their refusals, the hand-over to BS421, the timer, and
// the recount when the screen regains the focus.

#include "HomeScreen.h"

#include "home/xh217/HomeRules.h"
#include "platform/Dialogs.h"
#include "tablestore/Table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QApplication>

#include <filesystem>
#include <functional>

namespace cofferly::testing {
namespace {

using platform::style::kExclamation;
using platform::style::kInformation;
using platform::style::kQuestion;

// Finds a control by its object name and type. The expectation reports the missing name, but does
// not end the test, and the null pointer is still returned.
template <typename W> W* child(home::XH217S01& f, const char* name) {
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << "no control " << name;
    return w;
}

// The folder's few transactions stay under the default limit, so the forecast has run by the time
// open() returns and the list can be compared without running the event loop.
TEST_F(HomeScreenTest, OpensOnTheForecastOfTodayWithEveryFilterAtAll) {
    home::XH217S01& f = open();
    const auto& view = f.overview();

    EXPECT_EQ(f.windowTitle().toStdString(), "Home screen   Ver:- 6");
    EXPECT_EQ(view.showmode, "FORECAST");
    EXPECT_EQ(view.AccTypeMode, "ALL");
    // The rows of the filters count from 1, so 1 is the first entry of each list, the one that
    // filters nothing.
    EXPECT_EQ(view.currencyRow, 1);
    EXPECT_EQ(view.groupRow, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.dt[i], kToday.addDays(i));
    EXPECT_EQ(listed(), modelLines(view));
    EXPECT_EQ(child<QLineEdit>(f, "lblcolHeader")->text().toStdString(), view.colHeader);
    EXPECT_EQ(list().currentRow(), 0);
    // Character positions line up: every character is as wide as any other.
    for (QWidget* w : {static_cast<QWidget*>(&list()), child<QWidget>(f, "lblcolHeader")}) {
        // Both strings have six characters, one mostly narrow and one mostly wide, so their widths
        // agree when the font has a fixed pitch.
        const QFontMetrics m(w->font());
        EXPECT_EQ(m.horizontalAdvance(QStringLiteral("iiii.1")),
                  m.horizontalAdvance(QStringLiteral("MMMM-W")))
            << w->objectName().toStdString();
    }
    // Two currencies and an inactive account: both filters and the check box.
    EXPECT_FALSE(child<QComboBox>(f, "MCDSx")->isHidden());
    // isHidden() tells whether the control itself was hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(child<QCheckBox>(f, "chkHideDead")->isHidden());
    EXPECT_TRUE(child<QCheckBox>(f, "chkHideDead")->isChecked()); // puHomHidAct starts true
    EXPECT_TRUE(child<QWidget>(f, "lblAllActive")->isHidden());
    EXPECT_EQ(rowOf(3), 0) << "the inactive account is hidden";
    EXPECT_EQ(view.labelColour("lblAccType1"), home::kGreen);
    EXPECT_EQ(view.labelColour("lblAccOption2"), home::kGreen);

    // Load counted the active accounts, set the program name and the screen.
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(3));
    EXPECT_EQ(t.session.vars.text("progname"), "XH217");
    EXPECT_EQ(t.session.vars.get("objThisform").object(), &f);
    // The fixture closed its tables before the screen was opened, so an alias found open here was
    // opened by the screen.
    for (const char* alias : {"parametr", "trans", "expelts", "bankstat", "banks", "currency",
                              "wsecfile", "wsecuser", "storders", "bankgrps", "mybkgrps"})
        EXPECT_TRUE(t.session.tables.isOpen(alias)) << alias;
}

// One step of the filter test: act works a control as the user would, and check looks for a
// telltale text in the list that results.
struct FilterCase {
    const char* name;
    std::function<void(home::XH217S01&)> act;
    std::function<void(const std::vector<std::string>&)> check;
};

// Each step is checked twice: against a fresh model in the same state, and for a text that must
// have come or gone. The second check catches a filter that never reached the model, where screen
// and model would still agree.
TEST_F(HomeScreenTest, FiltersAndViewsRefillTheListAsTheModelDoes) {
    home::XH217S01& f = open();
    const std::vector<std::string> opening = listed();
    // Returns a function instead of clicking at once, because the table of cases is built before
    // its first step runs.
    const auto clickLabel = [](const char* name) {
        return [name](home::XH217S01& s) {
            QTest::mouseClick(child<QWidget>(s, name), Qt::LeftButton);
        };
    };
    const auto choose = [](const char* name, int index) {
        return [name, index](home::XH217S01& s) {
            auto* combo = child<QComboBox>(s, name);
            // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so
            // the signal is sent by hand afterwards.
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        };
    };
    // Searches the lines for a part of their text; expected false means that no line may contain
    // it.
    const auto has = [](const char* text, bool expected) {
        return [text, expected](const std::vector<std::string>& lines) {
            bool found = false;
            for (const auto& l : lines)
                found = found || l.find(text) != std::string::npos;
            EXPECT_EQ(found, expected) << text;
        };
    };
    // Each step keeps the filters of the steps before it.
    const FilterCase cases[] = {
        {"account details", clickLabel("lblAccOption1"), has("11111111", true)},
        {"inactive shown", [](home::XH217S01& s) { child<QCheckBox>(s, "chkHideDead")->click(); },
         has("Old savings", true)},
        {"pounds only", choose("MCDSx", 2), has("Euro cash", false)},
        {"one group", choose("BGPSx", 1), has("Credit card", false)},
        {"potential problems", clickLabel("lblAccOption3"), has("OK", true)},
        {"credit cards only", clickLabel("lblAccType3"), has("Current", false)},
        {"a (Soon) label changes nothing", clickLabel("lblAccType5"),
         has("No accounts to match this selection", true)},
    };
    // The filters add up. Group 1 holds account 1 alone, so "Credit card" goes at that step, and
    // the choice of credit cards then removes "Current" as well. The list is left with its notice
    // that nothing matches, which the click on lblAccType5 must not change.
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(f);
        EXPECT_EQ(listed(), modelLines(f.overview()));
        c.check(listed());
    }
    // Guards against steps that all left the list as it was on opening.
    EXPECT_NE(listed(), opening);
    // Unticking the check box is written through to the session variable that gave it its state on
    // opening.
    EXPECT_FALSE(t.session.vars.logical("puHomHidAct"));
    EXPECT_EQ(f.overview().AccTypeMode, "CC");
    EXPECT_EQ(f.overview().showmode, "PROBLEMS");
    // The problem view shows the horizon list and takes the date buttons away, as it has no four
    // dates to move.
    EXPECT_FALSE(child<QComboBox>(f, "REDDAYSx")->isHidden());
    EXPECT_TRUE(child<QPushButton>(f, "cmdForeNext")->isHidden());
}

TEST_F(HomeScreenTest, HorizonChoiceRerunsTheProblemPass) {
    home::XH217S01& f = open();
    QTest::mouseClick(child<QWidget>(f, "lblAccOption3"), Qt::LeftButton);
    // No activated signal is sent here, so the change of the index must itself start the new pass.
    // Index 3 becomes row 4, since rows count from 1.
    child<QComboBox>(f, "REDDAYSx")->setCurrentIndex(3);
    EXPECT_EQ(f.overview().horizonRow, 4);
    EXPECT_EQ(listed(), modelLines(f.overview()));
}

// A long pass lets the event loop run; a change asked for meanwhile does not
// start a second pass inside it but runs once the first has ended.
TEST_F(HomeScreenTest, ChangeDuringALongPassWaitsForItsEnd) {
    home::XH217S01& f = open();
    // Drops the passes of the opening, so that the first one recorded below belongs to the date
    // move.
    t.progress.clear();
    bool asked = false;
    t.progress.onReached = [&](const RecordingProgress::Pass& p) {
        // The callback can be reached many times in the course of a change, also by passes with
        // another caption. The flag keeps it to a single click.
        if (asked || p.caption != "Calculating the forecast")
            return;
        asked = true;
        QTest::mouseClick(child<QWidget>(f, "lblAccOption3"), Qt::LeftButton);
        // The click has been delivered but must not have taken effect yet, as the forecast is
        // still reading the tables for the old view.
        EXPECT_EQ(f.overview().showmode, "FORECAST");
    };
    child<QPushButton>(f, "cmdForeNext")->click();
    t.progress.onReached = nullptr;
    ASSERT_TRUE(asked);
    // The date move is over by now, yet the waiting change still needs a turn of the event loop,
    // which follows on the next line.
    EXPECT_EQ(f.overview().showmode, "FORECAST");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.overview().showmode, "PROBLEMS");
    // The date move's passes, then the one problem pass; none inside another.
    const auto& passes = t.progress.passes();
    // The date move may take more than one pass, so the count is a lower bound; the order is
    // checked by the first and last captions.
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes.front().caption, "Calculating the forecast");
    EXPECT_EQ(passes.back().caption, "Looking for potential problems");
    EXPECT_EQ(t.progress.passes("Looking for potential problems").size(), 1u);
    // Depth 0 means that a pass did not start within another one, and ended that it ran to its
    // end.
    for (const auto& p : passes) {
        EXPECT_EQ(p.depth, 0) << p.caption;
        EXPECT_TRUE(p.ended) << p.caption;
    }
    EXPECT_EQ(listed(), modelLines(f.overview()));
}

// Over many transactions the screen is up before its forecast: the list
// says so until the forecast has run, then shows what the screen shows when
// it calculates the forecast before it is up.
TEST_F(HomeScreenTest, OverManyTransactionsTheForecastFollowsTheOpenedScreen) {
    // The default limit gives the list as calculated before the screen is up, the standard for the
    // deferred openings below.
    open();
    const std::vector<std::string> direct = listed();
    // The pending notice has two lines, so a longer list cannot be mistaken for it.
    ASSERT_GT(direct.size(), 2u);
    const std::vector<std::string> pending{"", "               Calculating the forecast ..."};
    for (bool changeMeanwhile : {false, true}) {
        SCOPED_TRACE(changeMeanwhile ? "a date move asked for meanwhile" : "no change");
        // Destroys the screen of the round before, in the first round the one opened above, so
        // that open() starts afresh.
        delete form->frame();
        QCoreApplication::processEvents();
        t.progress.clear();

        // Two transactions are more than the limit of 1, so the forecast is put off until the
        // screen is up.
        home::XH217S01& f = open(1); // the folder holds two transactions
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(listed(), pending);
        EXPECT_TRUE(list().property("figuresPending").toBool());
        EXPECT_TRUE(t.progress.passes("Calculating the forecast").empty());
        if (changeMeanwhile) {
            // It waits for the forecast instead of filling the list before it.
            child<QPushButton>(f, "cmdForeNext")->click();
            EXPECT_EQ(listed(), pending);
        }
        // Several turns of the loop, because work done in one turn may post more for the next.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(list().property("figuresPending").toBool());
        ASSERT_FALSE(t.progress.passes("Calculating the forecast").empty());
        if (changeMeanwhile) {
            // The date move was kept and carried out after the forecast, so the first date goes
            // from 15 to 19 June.
            EXPECT_EQ(f.overview().dt[0], kToday.addDays(4));
            EXPECT_EQ(listed(), modelLines(f.overview()));
        } else {
            // Without a change in between, the deferred way has to end in the same lines as the
            // direct one.
            EXPECT_EQ(listed(), direct);
        }
    }
}

// Closed while a calculation waits (the opening forecast over many
// transactions, or a change asked for during a pass): it does not run on
// the tables the closing let go of.
TEST_F(HomeScreenTest, ClosedWhileACalculationWaitsTheScreenCalculatesNothing) {
    for (bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "the opening forecast" : "a change asked for during a pass");
        // The limit of 1 leaves the opening forecast waiting; the default limit lets it finish, so
        // that the change asked for below is what waits.
        home::XH217S01& f = open(opening ? 1 : home::kForecastLaterAbove);
        t.progress.clear();
        if (!opening) {
            t.progress.onReached = [&](const RecordingProgress::Pass&) {
                t.progress.onReached = nullptr;
                QTest::mouseClick(child<QWidget>(f, "lblAccOption3"), Qt::LeftButton);
            };
            child<QPushButton>(f, "cmdForeNext")->click();
            // The date move's own passes are dropped, so whatever is recorded from here on would
            // come from the waiting change.
            t.progress.clear();
        }
        // No pass is running at this moment, so the close is carried out at once and returns true,
        // although a calculation still waits.
        EXPECT_TRUE(f.closeForm());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The event loop has had its turns, so an empty record shows that the waiting calculation
        // was dropped and not merely late.
        EXPECT_TRUE(t.progress.passes().empty());
    }
}

// The four dates move as one block. From 15 to 18 June a step forward gives 19 to 22 June, so the
// heading of the 22nd must appear. Two steps back then give 11 to 14 June, whose last day is
// yesterday.
TEST_F(HomeScreenTest, DateButtonsMoveTheForecastByFourDays) {
    home::XH217S01& f = open();
    auto* header = child<QLineEdit>(f, "lblcolHeader");
    child<QPushButton>(f, "cmdForeNext")->click();
    EXPECT_EQ(f.overview().dt[0], kToday.addDays(4));
    EXPECT_NE(header->text().toStdString().find(home::dateHeading(kToday.addDays(7))),
              std::string::npos);
    EXPECT_EQ(listed(), modelLines(f.overview()));
    child<QPushButton>(f, "cmdForePrev")->click();
    child<QPushButton>(f, "cmdForePrev")->click();
    EXPECT_EQ(f.overview().dt[3], kToday.addDays(-1));
    EXPECT_EQ(listed(), modelLines(f.overview()));
}

// A header whose text is wider than its box (a narrow screen, a large
// font) still starts at its first column, over the list's first column.
TEST_F(HomeScreenTest, AHeaderWiderThanItsBoxShowsItsStart) {
    home::XH217S01& f = open();
    auto* header = child<QLineEdit>(f, "lblcolHeader");
    header->setMaximumWidth(200);
    // The new maximum width takes effect through the layout, which needs the event loop to run.
    QCoreApplication::processEvents();
    child<QPushButton>(f, "cmdForeNext")->click();
    ASSERT_LE(header->width(), 200);
    // A QLineEdit scrolls to keep its cursor in sight, and setText() leaves the cursor at the end.
    // A long header would therefore show its tail unless the cursor is put back to 0 after each
    // change of text.
    EXPECT_EQ(header->cursorPosition(), 0) << "forecast";
    for (const char* view : {"lblAccOption1", "lblAccOption3"}) {
        QTest::mouseClick(child<QWidget>(f, view), Qt::LeftButton);
        // Makes sure that the case is a real one: with a text that fits the box, the position of
        // the cursor would not matter.
        ASSERT_GT(header->fontMetrics().horizontalAdvance(header->text()), header->width()) << view;
        EXPECT_EQ(header->cursorPosition(), 0) << view;
    }
}

TEST_F(HomeScreenTest, AddTransactionsRefusesLinesThatAreNoActiveAccount) {
    home::XH217S01& f = open();
    // Rows are counted from 1 here, so 0 stands for no selection.
    f.selectRow(0);
    t.dialogs.expect("Click on an Account and try again", kQuestion, "Invalid selection");
    f.addTransactions();
    // The box is asked to go away by itself after two seconds.
    EXPECT_EQ(t.dialogs.last().timeoutMs, 2000);

    // The total line of the pounds.
    int total = 0;
    for (int i = 0; i < list().count(); ++i)
        if (list().item(i)->text().contains(QStringLiteral("Totals:-")))
            total = i + 1;
    // A row of 0 would silently repeat the case of nothing selected.
    ASSERT_GT(total, 0);
    f.selectRow(total);
    t.dialogs.expect("Click on an Account and try again", kQuestion, "Invalid selection");
    f.addTransactions();

    // Account 3 has no row while inactive accounts are hidden, so the box is unticked before its
    // row is looked up.
    child<QCheckBox>(f, "chkHideDead")->click();
    f.selectRow(rowOf(3));
    t.dialogs.expect(home::inactiveTransactionsText(), kQuestion, "Warning");
    f.addTransactions();
    EXPECT_TRUE(f.isVisible());
    // The refusals have to come before the hand-over begins: no request to come home is set and no
    // module is started.
    EXPECT_FALSE(t.session.vars.logical("pugohome"));
    EXPECT_EQ(host.starts("BS421.exe"), 0);
}

TEST_F(HomeScreenTest, AddTransactionsHandsTheAccountToBS421AndCloses) {
    open();
    // Lets the list be laid out first, since the place of the click is taken from the item's
    // rectangle.
    QApplication::processEvents();
    const QPoint at = list().visualItemRect(list().item(rowOf(2) - 1)).center();
    // The click selects the row of account 2, and the double click then acts on the selection, as
    // with a real mouse.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, at);
    // The account travels to the other module in session variables, which have to be set before
    // that module starts.
    EXPECT_EQ(t.session.vars.number("pugobankno"), Decimal::fromInt(2));
    EXPECT_TRUE(t.session.vars.logical("pugohome"));
    EXPECT_EQ(host.starts("BS421.exe"), 1);
    EXPECT_EQ(t.session.vars.text("tm_lastfile"), "BS421.exe");
    EXPECT_TRUE(t.session.vars.logical("tm_gohome"));
    // The tables stay open for BS421's screen.
    EXPECT_GT(t.session.vars.number("tm_tables"), Decimal::fromInt(0));
    EXPECT_TRUE(t.session.tables.isOpen("banks"));
    QApplication::processEvents();
    // Deferred deletions are not sure to be carried out by processEvents(), so they are sent
    // explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form) << "the home screen closed";
    // The started module's window does not belong to the fixture, so the test deletes it itself
    // and leaves nothing to the tests that follow.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("BS421S01"))
            delete w;
}

TEST_F(HomeScreenTest, MissingBS421IsReportedByTheErrorCatcher) {
    home::XH217S01& f = open();
    // Removed after the opening, so the screen is up normally and the launch is the step that
    // fails.
    std::filesystem::remove(t.programsFolder() + "BS421.exe");
    // An active account passes the checks on the line, so the action gets as far as the launch.
    f.selectRow(rowOf(1));
    // The catcher names the module file, as the same box from the menus does.
    t.dialogs.expect("Program BS421.exe not found\n\n"
                     "Click on the Cofferly on the Web option on the Help menu\n"
                     "Use the link to visit the Cofferly web site. On the web site,\n"
                     "navigate to Program Updates and download program: BS421.exe",
                     kExclamation, "Warning");
    f.addTransactions();
    EXPECT_EQ(host.starts("BS421.exe"), 0);
}

TEST_F(HomeScreenTest, TimerClearsTheHomeRequestASecondAfterActivation) {
    home::XH217S01& f = open();
    f.focusGained();
    EXPECT_FALSE(f.timer()->isActive()) << "no request, no timer";

    t.session.vars.set("pugohome", Value(true));
    // The second activation finds the request and starts the timer. The request itself stays set
    // until the timer fires, as checked below.
    f.focusGained();
    EXPECT_TRUE(f.timer()->isActive());
    EXPECT_EQ(f.timer()->interval(), 1000);
    EXPECT_EQ(f.timercode(), "RESET-PUGOHOME");
    EXPECT_TRUE(t.session.vars.logical("pugohome"));
    // Runs the event loop until the one-second timer has cleared the request; five seconds leave
    // room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.session.vars.logical("pugohome"); }, 5000));
    // The timer must stop itself and clear its code, or it would fire again every second.
    EXPECT_FALSE(f.timer()->isActive());
    EXPECT_EQ(f.timercode(), "");
}

// One refusal of the edit button. The row is a function because rows are known only once the list
// is filled, and -1 reports that no fitting line was found.
struct EditCase {
    const char* name;
    std::function<int(HomeScreenTest&)> row; // the row to select
    const char* text;
    const char* title;
    int style;
};

TEST_F(HomeScreenTest, EditAccountChecksTheLineAndTheRightFirst) {
    home::XH217S01& f = open();
    data->right(2, 1, false, false, false, false); // dbusercd 1 may not read account 2 ...
    t.session.vars.set("pwon", Value(true));
    // ... yet sees it listed: the list was built before protection went on.
    const EditCase cases[] = {
        {"nothing selected", [](HomeScreenTest&) { return 0; }, "Invalid selection", "Warning",
         kQuestion},
        {"a separator line",
         [](HomeScreenTest& h) {
             for (int i = 0; i < h.list().count(); ++i)
                 if (h.list().item(i)->text().startsWith(QStringLiteral("---")))
                     return i + 1;
             return -1;
         },
         "Click on a line showing an account", "Warning", kQuestion},
        {"no read right", [](HomeScreenTest& h) { return h.rowOf(2); },
         "You do not have access to this Account", "Warning", kQuestion},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = c.row(*this);
        // Row 0 is valid here and means no selection, so just the -1 of a failed search stops the
        // test.
        ASSERT_GE(row, 0);
        f.selectRow(row);
        t.dialogs.expect(c.text, c.style, c.title);
        QTest::mouseClick(child<QPushButton>(f, "cmdEdit"), Qt::LeftButton);
        // Called inside the loop, so a box that did not come up is reported under the case that
        // expected it.
        t.dialogs.verifyDone();
    }
    // The last case was refused for want of the read right, yet the screen already holds the row
    // and the record number of account 2: they are taken before the right is checked.
    EXPECT_EQ(f.hbksx(), rowOf(2));
    EXPECT_EQ(f.hldrec(), recordOf(2));
    EXPECT_EQ(f.offdoing(), "") << "nothing opened, nothing awaited";
}

// Scripts the list menu: records each entry's state and picks entry `pick`.
struct MenuScript {
    // Counts from 1 and includes the separators, so 3 is the main account entry and 5 the active
    // switch; 0 picks nothing.
    int pick = 0;
    std::vector<std::pair<std::string, bool>> seen; // text, enabled
    runtime::Form::MenuChooser chooser() {
        // The function returned keeps a pointer to this script, so the script has to live as long
        // as menus are shown with it.
        return [this](QMenu& menu, const QPoint&) -> QAction* {
            // Starting afresh means that seen describes the latest menu and not all menus so far.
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

TEST_F(HomeScreenTest, ListMenuOnATotalLineOffersNothing) {
    home::XH217S01& f = open();
    MenuScript menu;
    f.setMenuChooser(menu.chooser());
    for (int i = 0; i < list().count(); ++i)
        if (list().item(i)->text().contains(QStringLiteral("Totals:-")))
            f.selectRow(i + 1);
    // Picks an entry although it is disabled, which a real menu would not allow, to show that even
    // then nothing is switched.
    menu.pick = 5;
    f.listMenu({});
    ASSERT_EQ(menu.seen.size(), 5u);
    // The separators are among the five entries and have to be disabled too.
    for (const auto& [text, enabled] : menu.seen)
        EXPECT_FALSE(enabled) << text;
    EXPECT_EQ(menu.seen[4].first, "Set as InActive");
    EXPECT_EQ(listed(), modelLines(f.overview())) << "nothing switched";
}

TEST_F(HomeScreenTest, ListMenuSwitchesAnAccountInactiveAndHidesIt) {
    home::XH217S01& f = open();
    MenuScript menu;
    f.setMenuChooser(menu.chooser());
    // The menu acts on the selected row, so the selection comes before listMenu().
    f.selectRow(rowOf(2));
    menu.pick = 5;
    f.listMenu({});
    ASSERT_EQ(menu.seen.size(), 5u);
    EXPECT_EQ(menu.seen[4], std::make_pair(std::string("Set as InActive"), true));
    EXPECT_TRUE(menu.seen[2].second) << "account 2 is not the main account";
    // The hide box is ticked from the opening on, so an account made inactive leaves the list with
    // the refill that follows the switch.
    EXPECT_EQ(rowOf(2), 0) << "hidden at once";
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(2));
    // Puts banks on the record of account 2 for the check on the next line.
    recordOf(2);
    EXPECT_FALSE(banks().logical("active"));
    EXPECT_EQ(listed(), modelLines(f.overview()));

    // Shown again, it offers "Set as ACTIVE"; a user without the write right
    // is refused.
    child<QCheckBox>(f, "chkHideDead")->click();
    f.selectRow(rowOf(2));
    // Read without write: the account may be shown, but not changed. The record counts once pwon
    // is on, which is why the switch before it went through.
    data->right(2, 1, true, false, false, false);
    t.session.vars.set("pwon", Value(true));
    t.dialogs.expect("You do not have permissions to make changes to this record", kQuestion,
                     "Warning");
    f.listMenu({});
    // The entry is offered and picked all the same; the right is checked after the choice, and the
    // record stays inactive.
    EXPECT_EQ(menu.seen[4].first, "Set as ACTIVE");
    recordOf(2);
    EXPECT_FALSE(banks().logical("active"));
}

TEST_F(HomeScreenTest, ListMenuSetsTheMainAccount) {
    home::XH217S01& f = open();
    MenuScript menu;
    f.setMenuChooser(menu.chooser());
    f.selectRow(rowOf(1));
    // Picks nothing, so the menu is shown just to have the state of its entries recorded.
    menu.pick = 0;
    f.listMenu({});
    EXPECT_FALSE(menu.seen[2].second) << "account 1 is the main account already";

    f.selectRow(rowOf(4));
    menu.pick = 3;
    f.listMenu({});
    // Both records are read, because setting the new main account has to clear the flag of the old
    // one as well.
    recordOf(4);
    EXPECT_TRUE(banks().logical("mainbank"));
    recordOf(1);
    EXPECT_FALSE(banks().logical("mainbank"));

    // An inactive account is refused and the main flag stays where it was.
    if (rowOf(3) == 0)
        child<QCheckBox>(f, "chkHideDead")->click();
    ASSERT_GT(rowOf(3), 0);
    f.selectRow(rowOf(3));
    t.dialogs.expect("An INACTIVE account cannot be the Main Account", kQuestion, "Warning");
    f.listMenu({});
    // The entry is enabled for an inactive account; the refusal comes from the check made after it
    // is picked.
    EXPECT_TRUE(menu.seen[2].second);
    recordOf(3);
    EXPECT_FALSE(banks().logical("mainbank"));
    recordOf(4);
    EXPECT_TRUE(banks().logical("mainbank"));
}

TEST_F(HomeScreenTest, RegainingTheFocusAfterAnEditMovesTheMainFlag) {
    home::XH217S01& f = open();
    f.focusGained(); // the first activation registers the screen
    f.selectRow(rowOf(1));
    // Opens the account form and notes EDITACC, which tells the next gain of focus what it has to
    // finish.
    f.editAccount();
    EXPECT_EQ(f.offdoing(), "EDITACC");
    // The form is not needed further, as the test makes its change directly in the table.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("BS403S02"))
            delete w;
    // What the account form may do: the main account made inactive.
    banks().go(f.hldrec());
    banks().replace("active", false);
    // With inactive accounts shown, account 1 keeps a row after its change and can be selected
    // again.
    child<QCheckBox>(f, "chkHideDead")->setChecked(false);
    // Set again after the form is gone, so that the next gain of focus has an edit to follow up.
    f.setOffdoing("EDITACC");
    f.focusGained();

    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(2));
    recordOf(1);
    EXPECT_FALSE(banks().logical("mainbank"));
    // Active accounts in description order: Credit card, Euro cash.
    recordOf(4);
    // Account 2 comes first in that order, yet the flag goes to account 4.
    EXPECT_TRUE(banks().logical("mainbank"));
    EXPECT_EQ(f.overview().showmode, "DETS");
    EXPECT_EQ(f.selectedRow(), rowOf(1)) << "the edited account stays selected";
    EXPECT_EQ(f.offdoing(), "");
}

TEST_F(HomeScreenTest, RegainingTheFocusAfterAnAddSelectsTheNewAccount) {
    home::XH217S01& f = open();
    f.focusGained();
    BankSpec s;
    s.bankno = 5;
    s.desc = "Added";
    const std::uint32_t recno = data->bank(s);
    // The new record's number is handed over in this variable, from which the screen finds the
    // account to select.
    t.session.vars.set("pubRecno", Value(static_cast<int>(recno)));
    f.setOffdoing("ADDACC");
    f.focusGained();
    // The three active accounts of the folder and the new one.
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(4));
    EXPECT_EQ(f.overview().showmode, "DETS");
    // A row of 0 would mean that the account is missing, and the comparison after it could then
    // agree on no selection.
    ASSERT_GT(rowOf(5), 0);
    EXPECT_EQ(f.selectedRow(), rowOf(5));
    EXPECT_EQ(listed(), modelLines(f.overview()));
}

TEST_F(HomeScreenTest, OtherLanguageAddsTheVersionToTheCaption) {
    // These variables are set before open(), because the caption is put together during the
    // opening.
    t.session.vars.set("pushowflag", Value(true));
    t.session.vars.set("oflag", Value(2));
    t.session.vars.set("eflag", Value(1));
    t.session.vars.set("pa_altlang", Value(true));
    t.session.vars.set("puVersText", Value("- Version:-"));
    home::XH217S01& f = open();
    EXPECT_TRUE(f.altlang());
    EXPECT_EQ(f.windowTitle().toStdString(), "Home screen   Ver:- 6 - Version:- 6");
    // The flag switches back to English, and the caption has to lose the added version again.
    f.flagClick();
    EXPECT_FALSE(f.altlang());
    EXPECT_EQ(f.windowTitle().toStdString(), "Home screen   Ver:- 6");
}

// The column header is written by the screen; in the other language its
// words come from their caption rows and the weekdays from the calendar's
// messages, each word kept to the English width over its column.
TEST_F(HomeScreenTest, TheColumnHeadersFollowTheLanguage) {
    {
        // The handles live in this block, so both tables are closed before the screen reads them.
        auto captions = tablestore::openTable(t.startupFolder() + "captions.dbf");
        const auto row = [&](const char* name, const char* english, const char* other) {
            captions->appendFrom({{"formcd", std::string("XH217S01")},
                                  {"dadname", std::string("XH217S01.LBLCOLHEADER")},
                                  {"labelname", std::string(name)},
                                  {"ecaption", std::string(english)},
                                  {"ocaption", std::string(other)},
                                  {"canvary", false}});
        };
        row("HDRCUR", "Cur", "Währung"); // cut to three characters, not bytes
        row("HDRDESC", "Account Description", "Kontobezeichnung");
        row("HDRCURBAL", "Curr.Bal", "Saldo");
        // HDRACCNO has no row at all.
        row("HDRLIMIT", "O/D or Credit Limit", "Dispo- oder Kreditrahmen");
        row("HDRPROBLEM", "First Potential Problem", ""); // not translated
        auto messages = tablestore::openTable(t.startupFolder() + "messages.dbf");
        const char* days[][2] = {{"Sunday", "Sonntag"},      {"Monday", "Montag"},
                                 {"Tuesday", "Dienstag"},    {"Wednesday", "Mittwoch"},
                                 {"Thursday", "Donnerstag"}, {"Friday", "Freitag"},
                                 {"Saturday", "Samstag"}};
        // The codes run from CALDAY1 for Sunday to CALDAY7 for Saturday.
        for (int d = 0; d < 7; ++d)
            messages->appendFrom({{"callcode", "CALDAY" + std::to_string(d + 1)},
                                  {"mesage", std::string(days[d][0])},
                                  {"omesage", std::string(days[d][1])}});
    }
    // Without pa_altlang the screen opens in English, and the first click on the flag brings the
    // other language.
    t.session.vars.set("pushowflag", Value(true));
    t.session.vars.set("oflag", Value(2));
    t.session.vars.set("eflag", Value(1));
    home::XH217S01& f = open();
    auto* header = child<QLineEdit>(f, "lblcolHeader");
    // "Cur", a blank, the description (19), two blanks, four headings of
    // ten ("Mon 15/6" right-aligned) a blank apart.
    const std::string b2(2, ' '), b3(3, ' ');
    // "Mon 15/6" has eight characters, so two blanks fill it up to ten. With the blank between
    // columns, three blanks separate one date from the next.
    const std::string english = "Cur Account Description" + b2 + b2 + "Mon 15/6 " + b2 +
                                "Tue 16/6 " + b2 + "Wed 17/6 " + b2 + "Thu 18/6";
    EXPECT_EQ(header->text().toStdString(), english);

    f.flagClick();
    ASSERT_TRUE(f.altlang());
    // "Kontobezeichnung" has 16 characters and gets three blanks to reach 19. "Dienstag" is cut to
    // "Die", like the English weekdays, so the dates stay over their amounts.
    EXPECT_EQ(header->text().toStdString(), "Wäh Kontobezeichnung" + b3 + b2 + b2 + "Mon 15/6 " +
                                                b2 + "Die 16/6 " + b2 + "Mit 17/6 " + b2 +
                                                "Don 18/6");
    // Description (19), 4 blanks, balance (8, over the amounts' last
    // digits), 3 blanks, account number (10), 14 blanks, the limit.
    QTest::mouseClick(child<QWidget>(f, "lblAccOption1"), Qt::LeftButton);
    // "Saldo" is set to the right in its eight characters by three blanks, and the account number
    // keeps its English word for want of a row. The limit runs to 24 characters against 19 in
    // English: the last column is not cut.
    EXPECT_EQ(header->text().toStdString(), "Wäh Kontobezeichnung" + b3 + std::string(4, ' ') + b3 +
                                                "Saldo" + b3 + "Account No" + std::string(14, ' ') +
                                                "Dispo- oder Kreditrahmen");
    // Description and a blank (20), 3 blanks, the untranslated problem word.
    QTest::mouseClick(child<QWidget>(f, "lblAccOption3"), Qt::LeftButton);
    // The row exists, but its other text is empty, so the English words are used as if there were
    // no row.
    EXPECT_EQ(header->text().toStdString(),
              "Wäh Kontobezeichnung" + b3 + " " + b3 + "First Potential Problem");

    f.flagClick();
    QTest::mouseClick(child<QWidget>(f, "lblAccOption2"), Qt::LeftButton);
    // After the language and the views have changed, the header must be the very text of the
    // opening, with no word or width left over.
    EXPECT_EQ(header->text().toStdString(), english);
}

TEST_F(HomeScreenTest, ThePlugInPutsTheHomeScreenUp) {
    namespace fs = std::filesystem;
    // The plug-in comes from the build folder, so it has to be built before this test can run.
    const fs::path plugin = fs::path(COFFERLY_BINARY_DIR) / "bin" / "XH217.exe";
    ASSERT_TRUE(fs::exists(plugin)) << plugin;
    fs::copy_file(plugin, fs::path(t.programsFolder()) / "XH217.exe",
                  fs::copy_options::overwrite_existing);
    host.run("XH217.exe");
    QWidget* screen = nullptr;
    // The module creates the screen itself, so form stays null and the screen is looked up by its
    // object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("XH217S01"))
            screen = w;
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->windowTitle().toStdString(), "Home screen   Ver:- 6");
    auto* bks = screen->findChild<QListWidget*>(QStringLiteral("BKSx"));
    ASSERT_TRUE(bks);
    EXPECT_GT(bks->count(), 3);
    EXPECT_EQ(t.session.vars.text("progname"), "XH217");
    // The fixture's destructor deletes what form points to, and that is nothing here, so the test
    // deletes the screen.
    delete screen;
}

TEST_F(HomeScreenTest, MoreExplainsTheHomeButton) {
    home::XH217S01& f = open();
    // The box has to be announced before the click, which shows it at once.
    t.dialogs.expect(home::moreText(), kInformation, "For your information");
    child<QPushButton>(f, "cmdMore")->click();
}

TEST_F(HomeScreenTest, HintPanelSitsOnTheButton) {
    home::XH217S01& f = open();
    // A fixed size and a turn of the event loop give the buttons their final places before they
    // are measured.
    f.resize(900, 600);
    QApplication::processEvents();
    auto* addTrans = child<QPushButton>(f, "AddTrans");
    auto* more = child<QPushButton>(f, "cmdMore");
    auto* close = child<QPushButton>(f, "cmdClose");
    auto* panel = child<QWidget>(f, "PF1");
    f.setVizMsg("ADDTRANS", true);
    EXPECT_TRUE(panel->isVisible());
    // The panel starts at the left edge of AddTrans, reaches to cmdMore and is 200 high, so its
    // lower edge meets the top of the button.
    EXPECT_EQ(panel->geometry(),
              QRect(addTrans->x(), addTrans->y() - 200, more->x() - addTrans->x(), 200));
    f.setVizMsg("CLOSE", true);
    // For the close button the panel is lined up by its right edge instead of its left.
    EXPECT_EQ(panel->geometry().right(), close->geometry().right());
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, so 1 is
    // added to get the edge that touches the button.
    EXPECT_EQ(panel->geometry().bottom() + 1, close->y());
    f.setVizMsg("CLOSE", false);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace cofferly::testing
