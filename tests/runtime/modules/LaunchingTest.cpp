#include "runtime/modules/Launching.h"

#include "ModuleFiles.h"
#include "foundation/TableDictionary.h"
#include "platform/Progress.h"
#include "runtime/forms/Form.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "support/ChildProcess.h"
#include "support/TestSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::runtime::FormRegistry;
namespace answer = cofferly::platform::answer;
namespace style = cofferly::platform::style;

namespace {

class LaunchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        t = std::make_unique<TestSession>();
        registry = &t->session.forms();
        host = &t->session.modules();
        menus = &t->session.menus();
        menus->setQuitHandler([this] { ++quits; });
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::string lastBox() const { return t->dialogs.last().text; }
    int runs() const {
        return t->session.vars.has("tm_runs")
                   ? static_cast<int>(t->session.vars.number("tm_runs").toInt())
                   : 0;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : registry->rows())
            out.push_back(r.name);
        return out;
    }

    std::unique_ptr<TestSession> t;
    FormRegistry* registry = nullptr;    // the session's own
    runtime::ModuleHost* host = nullptr; // the session's own
    runtime::MenuHost* menus = nullptr;  // the session's own
    int quits = 0;
};

using Names = std::vector<std::string>;

TEST_F(LaunchingTest, AMissingModuleFileReachesErrcatcherWithCode1) {
    t->dialogs.expectContaining("Program BS421.exe not found");
    EXPECT_FALSE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    const std::string box = lastBox();
    EXPECT_EQ(t->dialogs.last().style, style::kExclamation);
    EXPECT_EQ(t->dialogs.last().title, "Warning");
    EXPECT_NE(box.find("download program: BS421.exe"), std::string::npos) << box;
    EXPECT_EQ(names(), Names{"MAINFORM"});
}

TEST_F(LaunchingTest, FilesThatAreNoModulesReportTheirOwnNumbers) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS430.exe"));
    ASSERT_TRUE(installModule(t->programsFolder(), "BS431.exe"));
    ASSERT_TRUE(installModule(t->programsFolder(), "BS432.exe"));
    writeTextFile(t->programsFolder() + "BS433.exe", "MZ this is not a shared object");
    struct Case {
        const char* file;
        int number;
        runtime::LoadStatus status;
    };
    const Case cases[] = {
        {"BS430.exe", err::kModuleNotLoadable, runtime::LoadStatus::NotAModule},
        {"BS433.exe", err::kModuleNotLoadable, runtime::LoadStatus::NotAModule},
        {"BS431.exe", err::kModuleWrongVersion, runtime::LoadStatus::WrongVersion},
        {"BS432.exe", err::kModuleStartFailed, runtime::LoadStatus::Loaded},
        {"BS499.exe", 1, runtime::LoadStatus::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(host->load(t->programsFolder() + c.file).status, c.status);
        t->dialogs.expectAny();
        EXPECT_FALSE(runtime::doProgramfromMenu(t->session, c.file));
        const std::string box = lastBox();
        if (c.number == 1) {
            EXPECT_EQ(box.rfind("Program BS499.exe not found", 0), 0u) << box;
        } else {
            EXPECT_EQ(box.rfind(std::string("Unexpected Error starting ") + c.file, 0), 0u) << box;
            const std::string tail = "Error No: " + std::to_string(c.number);
            EXPECT_EQ(box.substr(box.size() - tail.size()), tail) << box;
        }
    }
    EXPECT_EQ(runs(), 0);
}

// Program codes come from tables: a name that is not letters and digits
// (then ".exe") loads nothing, even when the file it names exists.
TEST_F(LaunchingTest, OnlyProgramCodesAreLoaded) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    std::filesystem::create_directories(t->programsFolder() + "sub");
    ASSERT_TRUE(installModule(t->programsFolder() + "sub/", "BS421.exe"));
    const std::string outside =
        "../" + std::filesystem::path(t->programsFolder()).parent_path().filename().string() +
        "/BS421.exe";
    for (const std::string& name : {std::string("sub/BS421.exe"), outside, std::string("/bin/true"),
                                    std::string("BS421.exe/"), std::string(".exe"),
                                    std::string("BS 421.exe"), std::string("BS421.exe\n")}) {
        SCOPED_TRACE(name);
        try {
            host->run(name);
            ADD_FAILURE() << "loaded";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), err::kModuleNotLoadable);
            EXPECT_NE(f.message().find("is not a program code"), std::string::npos) << f.message();
        }
        EXPECT_EQ(host->starts(name), 0);
    }
    // A program code passes the check and is looked for in the programs folder.
    try {
        host->run("BS499.exe");
        ADD_FAILURE() << "loaded";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kFileNotFound);
    }
}

TEST_F(LaunchingTest, AModuleStartsIntoAClearedSessionAndKeepsItsOwnTrap) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    TableDictionary::standard().createTable(t->startupFolder(), "formposn");
    t->session.tables.open("formposn");
    t->session.vars.set("pugohome", Value(true));

    EXPECT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(t->session.vars.text("tm_lastfile"), "BS421.exe");
    EXPECT_FALSE(t->session.vars.logical("tm_gohome"));
    EXPECT_EQ(t->session.vars.number("tm_tables").toInt(), 0);
    EXPECT_FALSE(t->session.vars.logical("pugohome"));
    // The module's first screen registered itself; its trap stays current.
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS421S01"}));
    EXPECT_EQ(t->session.trap.name, "errtrapa");
    EXPECT_EQ(t->session.trap.program, "BS421");
}

TEST_F(LaunchingTest, StartingTheRunningModuleAgainClosesItAndStartsItAfresh) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    ASSERT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    QPointer<QObject> first = registry->rows().back().form;
    ASSERT_FALSE(first.isNull());

    ASSERT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(runs(), 2);
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS421S01"}));
    EXPECT_NE(registry->rows().back().form, nullptr);
}

TEST_F(LaunchingTest, PendingChangesAskFirstAndNoStartsNothing) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    auto* editing = new QWidget;
    editing->setObjectName("BS403S02");
    QPointer<QWidget> watch(editing);
    registry->addtoformlist(editing, "BS403S02");
    registry->chgpending("BS403S02", true);
    t->session.vars.set("pugohome", Value(true));

    t->dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                      answer::kNo);
    EXPECT_FALSE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    EXPECT_EQ(runs(), 0);
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS403S02"}));
    EXPECT_TRUE(t->session.vars.logical("pugohome")); // nothing half done

    t->dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                      answer::kYes);
    EXPECT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS421S01"}));
}

TEST_F(LaunchingTest, ModuleScreensOpenInTheWorkspace) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    menus->setMainWindow(&window, area);
    ASSERT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->subWindowList().front()->widget()->objectName(), "BS421S01");
}

class ShutdownTest : public LaunchingTest {
protected:
    void SetUp() override {
        LaunchingTest::SetUp();
        TableDictionary::standard().createTable(t->startupFolder(), "formposn");
        window = std::make_unique<QMainWindow>();
        window->setGeometry(40, 30, 800, 600);
        menus->setMainWindow(window.get(), nullptr);
        t->session.vars.set("puusercd", Value(3));
    }
    int menusizeRows() {
        tablestore::Table& pos = t->session.tables.open("formposn");
        int n = 0;
        for (pos.goTop(); !pos.eof(); pos.skip())
            n += pos.trimmed("formname") == "MENUSIZE";
        t->session.tables.close("formposn");
        return n;
    }
    std::unique_ptr<QMainWindow> window;
};

TEST_F(ShutdownTest, WithPudoshutcodeFalseNothingIsWrittenAndTheProgramGoesOn) {
    t->session.vars.set("pudoshutcode", Value(false));
    EXPECT_FALSE(runtime::MYshutdown(t->session));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(menusizeRows(), 0);
}

// The failure screen's Exit: the settings tables were never found. The
// program ends without a box (ScriptedDialogs fails on any box) and the
// screen's own trap is back in place afterwards.
TEST_F(ShutdownTest, WithoutFormposnTheProgramEndsQuietly) {
    std::filesystem::remove(t->startupFolder() + "formposn.dbf");
    std::filesystem::remove(t->startupFolder() + "formposn.cdx");
    runtime::installErrtrapa(t->session, "MAINFORM");
    EXPECT_TRUE(runtime::MYshutdown(t->session));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(t->session.trap.name, "errtrapa");
    EXPECT_FALSE(t->session.tables.isOpen("formposn"));
}

// A session that no launcher has given a quit handler (a tool, a module's
// own test) ends through quitApplication, as the error traps do.
TEST(ShutdownWithoutLauncher, EndsThroughQuitApplication) {
    ensureQApplication();
    TestSession t;
    int quits = 0;
    t.session.quitApplication = [&] { ++quits; };
    EXPECT_TRUE(runtime::MYshutdown(t.session)); // no formposn: nothing to record
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(t.session.menus().quitRequested());
}

TEST_F(ShutdownTest, RecordsTheMainWindowForTheProfileAndEnds) {
    ASSERT_TRUE(t->session.vars.logical("pudoshutcode"));
    EXPECT_TRUE(runtime::MYshutdown(t->session));
    EXPECT_EQ(quits, 1);
    window->setGeometry(50, 60, 700, 500);
    EXPECT_TRUE(runtime::MYshutdown(t->session)); // updates the same row
    EXPECT_EQ(menusizeRows(), 1);

    tablestore::Table& pos = t->session.tables.open("formposn");
    pos.setOrder("UCDxFNM");
    ASSERT_TRUE(pos.seek(tablestore::FieldValue(tablestore::str(3) + std::string("MENUSIZE"))));
    EXPECT_EQ(pos.number("t").toInt(), 60);
    EXPECT_EQ(pos.number("l").toInt(), 50);
    EXPECT_EQ(pos.number("w").toInt(), 700);
    EXPECT_EQ(pos.number("h").toInt(), 500);
    EXPECT_FALSE(t->session.tables.isOpen("nosuch"));
}

// The frame (a title bar of 24, borders of 2) wholly on a screen's usable
// area: as saved when it fits, moved on when it does not, shrunk when the
// size was saved on a larger screen.
TEST(MainWindowPlace, TheWindowEndsUpWhollyOnAScreen) {
    const QList<QRect> one = {QRect(0, 0, 1280, 1024)};
    const QList<QRect> two = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    const QList<QRect> small = {QRect(0, 0, 800, 600)};
    const QList<QRect> panel = {QRect(0, 30, 800, 570)}; // a panel along the top
    const QMargins frame(2, 24, 2, 2);
    const QSize size(800, 560);
    struct Case {
        const char* why;
        QList<QRect> screens;
        QRect saved;
        QRect placed;
    };
    const Case cases[] = {
        {"on the screen", one, {{100, 100}, size}, {{100, 100}, size}},
        {"above the top", one, {{100, -500}, size}, {{100, 0}, size}},
        {"a few pixels above the top", one, {{129, -20}, size}, {{129, 0}, size}},
        {"off the left", one, {{-790, 100}, size}, {{0, 100}, size}},
        {"off the right", one, {{2000, 100}, size}, {{476, 100}, size}},
        {"below the bottom", one, {{100, 1010}, size}, {{100, 438}, size}},
        {"on the second screen", two, {{1500, 50}, size}, {{1500, 50}, size}},
        {"mostly on the second screen", two, {{1200, 50}, size}, {{1280, 50}, size}},
        {"below the second screen", two, {{1500, 1070}, size}, {{1500, 494}, size}},
        {"a size that fits a small screen", small, {40, 10, 700, 500}, {40, 10, 700, 500}},
        {"exactly the small screen", small, {0, 0, 796, 574}, {0, 0, 796, 574}},
        {"saved on a larger screen", small, {300, 200, 1024, 720}, {0, 0, 796, 574}},
        {"wider only", small, {300, 20, 1024, 400}, {0, 20, 796, 400}},
        {"under a panel", panel, {100, 0, 600, 400}, {100, 30, 600, 400}},
        {"larger than the area beside a panel", panel, {0, 0, 1024, 720}, {0, 30, 796, 544}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(runtime::MenuHost::placeOnScreen(c.saved, frame, c.screens), c.placed);
    }
}

// A first start has no saved place: the window's own size, unless the
// screen is smaller, when the whole frame is made to fit its usable area.
TEST(MainWindowPlace, AFirstSizeLargerThanTheScreenIsShrunkToIt) {
    ensureQApplication();
    QMainWindow window;
    runtime::MenuHost menus;
    menus.setMainWindow(&window, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    menus.sizeMain(QSize(300, 200));
    EXPECT_EQ(window.size(), QSize(300, 200));
    menus.sizeMain(QSize(area.width() + 500, area.height() + 400));
    EXPECT_EQ(window.size(), QSize(area.width(), area.height() - title));
    menus.sizeMain(QSize(400, area.height() + 400));
    EXPECT_EQ(window.size(), QSize(400, area.height() - title));
}

TEST(MainWindowPlace, SavedAndRestoredThreeTimesLandsOnTheSameFramePosition) {
    ensureQApplication();
    QMainWindow window;
    runtime::MenuHost menus;
    menus.setMainWindow(&window, nullptr);
    window.resize(500, 300);
    window.show();
    QCoreApplication::processEvents();
    menus.placeMain(QRect(129, 179, 500, 300));
    QCoreApplication::processEvents();
    const QRect first = menus.mainGeometry();
    EXPECT_EQ(first, QRect(129, 179, 500, 300));
    for (int run = 0; run < 3; ++run) {
        menus.placeMain(menus.mainGeometry());
        QCoreApplication::processEvents();
        EXPECT_EQ(menus.mainGeometry(), first) << "run " << run;
        EXPECT_EQ(window.frameGeometry().topLeft(), first.topLeft());
    }
    // A frame dragged above the top of the screen is recorded at top 0.
    window.move(40, -50);
    QCoreApplication::processEvents();
    ASSERT_LT(window.frameGeometry().top(), 0);
    EXPECT_EQ(menus.mainGeometry(), QRect(40, 0, 500, 300));
}

} // namespace

namespace {

// A module screen with nothing of its own: load, init and destroy do nothing,
// so only the registry's part of the screen pattern runs.
class BareScreen : public runtime::Form {
public:
    BareScreen(Session& s, const char* name) : Form(s, name) {}

protected:
    void load() override {}
    void init() override {}
    void destroyForm() override {}
};

// Closing the newest screen hands the focus to the one below it, whose
// GotFocus asks for a cut-back while the launch or cut-back is still closing:
// the user is asked once per pending screen, not again.
TEST_F(LaunchingTest, ScreensThatRegainTheFocusWhileClosingAskNothingMore) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    menus->setMainWindow(&window, area);
    window.show();
    const auto open = [&](const char* name) {
        auto* screen = new BareScreen(t->session, name);
        screen->start();
        menus->showScreen(screen); // the workspace's newest, active sub-window
        screen->focusGained();     // its first activation
        return QPointer<BareScreen>(screen);
    };
    auto home = open("XH217S01");
    auto groups = open("BS415S01");
    auto accounts = open("BS403S02");
    ASSERT_EQ(names(), (Names{"MAINFORM", "XH217S01", "BS415S01", "BS403S02"}));

    // Cut back to the home screen: one question for the pending screen.
    registry->chgpending("BS403S02", true);
    t->dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                      answer::kYes);
    home->focusGained();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groups.isNull());
    EXPECT_TRUE(accounts.isNull());
    EXPECT_EQ(names(), (Names{"MAINFORM", "XH217S01"}));

    // A launch over two screens, the newer one pending.
    accounts = open("BS403S02");
    registry->chgpending("BS403S02", true);
    t->dialogs.expect("Discard changes?", style::kYesNoNoDefault, "Confirmation required",
                      answer::kYes);
    EXPECT_TRUE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(home.isNull());
    EXPECT_EQ(names(), (Names{"MAINFORM", "BS421S01"}));
}

// While a long pass runs its event loop still delivers timers and window
// requests. What would close the screen or the tables under the pass (a
// launch, a cut-back, an activation that cuts back, a close of the screen,
// the shutdown) does nothing then, not even when the pass has just ended
// and its caller still holds the tables, and happens from the event loop.
TEST_F(LaunchingTest, WhatClosesScreensOrTablesWaitsForARunningPass) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    TableDictionary::standard().createTable(t->startupFolder(), "formposn");
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    menus->setMainWindow(&window, area);
    window.show();
    using Act = std::function<void(BareScreen & main, runtime::Form & running)>;
    struct Case {
        const char* name;
        Act act;
        int runsAfter;
        int quitsAfter;
    };
    const std::vector<Case> cases = {
        {"a launch",
         [&](BareScreen&, runtime::Form&) {
             EXPECT_FALSE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
         },
         1, 0},
        {"a cut-back", [&](BareScreen&, runtime::Form&) { registry->undoformlist("MAINFORM"); }, 0,
         0},
        {"the selection screen activated",
         [&](BareScreen& main, runtime::Form&) { main.focusGained(); }, 0, 0},
        {"a close of the running screen",
         [&](BareScreen&, runtime::Form& running) { EXPECT_FALSE(running.closeForm()); }, 0, 0},
        {"the shutdown",
         [&](BareScreen&, runtime::Form&) { EXPECT_FALSE(runtime::MYshutdown(t->session)); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->session.vars.set("tm_runs", Value(0));
        quits = 0;
        BareScreen main(t->session, "MAINFORM");
        registry->addtoformlist(&main, "MAINFORM");
        main.setFormlogged(true);
        QPointer<runtime::Form> running = new BareScreen(t->session, "XH217S01");
        running->start();
        menus->showScreen(running);
        running->focusGained(); // registered
        ASSERT_EQ(names(), (Names{"MAINFORM", "XH217S01"}));
        const auto unchanged = [&] {
            ASSERT_FALSE(running.isNull());
            EXPECT_FALSE(running->formDestroyed());
            EXPECT_TRUE(running->isVisible());
            EXPECT_EQ(runs(), 0);
            EXPECT_EQ(quits, 0);
            EXPECT_EQ(names(), (Names{"MAINFORM", "XH217S01"}));
            EXPECT_TRUE(t->session.tables.isOpen("formposn"));
        };
        t->session.tables.open("formposn"); // a table the pass reads
        {
            platform::ProgressPass pass(t->session.progress(), "Calculating the forecast", 2);
            pass.reached(1);
            c.act(main, *running);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            unchanged();
            pass.finished();
        }
        unchanged();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(runs(), c.runsAfter);
        EXPECT_EQ(quits, c.quitsAfter);
        if (c.quitsAfter == 0) { // closed once the pass was over
            EXPECT_TRUE(running.isNull() || running->formDestroyed());
        }
        if (running)
            delete running->frame();
        t->session.tables.closeAll();
    }
}

// Two requests to end during one pass (the window's close box pressed
// twice, a termination signal) and a launch asked for after them: once the
// pass is over the program ends once, and nothing put off behind the end
// runs after it.
TEST_F(ShutdownTest, WhatWaitsBehindTheShutdownOfAPassDoesNotRunAfterIt) {
    ASSERT_TRUE(installModule(t->programsFolder(), "BS421.exe"));
    t->session.vars.set("tm_runs", Value(0));
    {
        platform::ProgressPass pass(t->session.progress(), "Calculating the forecast", 2);
        pass.reached(1);
        EXPECT_FALSE(runtime::MYshutdown(t->session));
        EXPECT_FALSE(runtime::MYshutdown(t->session));
        EXPECT_FALSE(runtime::doProgramfromMenu(t->session, "BS421.exe"));
        pass.finished();
    }
    EXPECT_EQ(quits, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(menusizeRows(), 1);
    EXPECT_EQ(runs(), 0);
}

// Another launcher of the same profile holds formposn while it appends its
// row: this shutdown waits, then finds and updates that row.
TEST_F(ShutdownTest, WaitsForAnotherLauncherAndAppendsNoSecondRow) {
    auto other = tablestore::openTable(t->startupFolder() + "formposn.dbf");
    ASSERT_TRUE(other->lockTable());
    std::thread otherLauncher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->appendFrom({{"usercd", tablestore::FieldValue(Decimal::fromInt(3))},
                           {"formname", tablestore::FieldValue(std::string("MENUSIZE"))}});
        other->flush();
        other->unlockAll();
    });
    EXPECT_TRUE(runtime::MYshutdown(t->session));
    otherLauncher.join();
    EXPECT_EQ(menusizeRows(), 1);
    tablestore::Table& pos = t->session.tables.open("formposn");
    pos.goTop();
    EXPECT_EQ(pos.number("w").toInt(), 800);
}

// Eight launchers of one profile record their window at the same moment:
// one MENUSIZE row, holding one of the geometries.
TEST_F(ShutdownTest, EightLaunchersClosingTogetherKeepOneRow) {
    const std::string path = t->startupFolder() + "formposn.dbf";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        children.push_back(cofferly::testing::spawn([&, i] {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0) // released when the parent closes its end
                _exit(3);
            try {
                auto pos = tablestore::openTable(path);
                _exit(runtime::recordMenuSize(*pos, Decimal::fromInt(3),
                                              QRect(10 * i, 20, 640 + i, 480))
                          ? 0
                          : 1);
            } catch (...) {
                _exit(2);
            }
        }));
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : children)
        EXPECT_EQ(cofferly::testing::waitFor(pid), 0);
    EXPECT_EQ(menusizeRows(), 1);
    tablestore::Table& pos = t->session.tables.open("formposn");
    pos.goTop();
    EXPECT_GE(pos.number("w").toInt(), 640);
    EXPECT_LE(pos.number("w").toInt(), 647);
}

} // namespace
