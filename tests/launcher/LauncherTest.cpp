#include "launcher/Launcher.h"

#include "ModuleFiles.h"
#include "StartupFixture.h"
#include "launcher/ShutdownSignals.h"
#include "launcher/StaticMenuBar.h"
#include "platform/QtProgress.h"
#include "runtime/forms/Form.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <filesystem>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::Launcher;
using cofferly::launcher::StartupResult;

namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        m_cwd = QDir::currentPath();
        // Settings not found elsewhere are looked for in the current folder.
        QDir::setCurrent(QString::fromStdString(t.makeFolder("cwd")));
        startup = t.makeFolder("demo");
        StartupSpec spec;
        spec.fipath = t.dataFolder();
        spec.profiles = {cofferly::testing::makeProfile(2, "Demo")};
        buildStartupFolder(startup, spec);
        buildDataFolder(t.dataFolder());
        installModule(t.programsFolder(), "XH217.exe");
        options.startupFolder = startup;
        options.programsFolder = t.programsFolder();
    }
    void TearDown() override { QDir::setCurrent(m_cwd); }

    std::vector<std::string> subWindows(Launcher& l) {
        std::vector<std::string> out;
        for (QMdiSubWindow* w : l.window().workspace()->subWindowList())
            out.push_back(w->widget()->objectName().toStdString());
        return out;
    }

    TestSession t;
    std::string startup;
    launcher::LauncherOptions options;

private:
    QString m_cwd;
};

TEST_F(LauncherTest, StartsIntoTheSelectionScreenTheHomeModuleAndTheStaticBar) {
    Launcher l(t.session.services(), options);
    ASSERT_EQ(l.start(), StartupResult::Ready);
    EXPECT_EQ(l.window().windowTitle().toStdString(),
              "Cofferly 4 - Software for Personal Finances. (c) Wendleworks");
    EXPECT_FALSE(l.window().isMaximized());
    // Closable, minimizable, maximizable; the status bar is back after the
    // screen probe, since the Edit popup's messages show in it.
    const Qt::WindowFlags flags = l.window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    ASSERT_NE(l.window().findChild<QStatusBar*>(), nullptr);
    EXPECT_FALSE(l.window().findChild<QStatusBar*>()->isHidden());
    EXPECT_GT(l.session().vars.number("scrheight").toInt(), 0);
    EXPECT_GT(l.session().vars.number("scrwidth").toInt(), 0);
    EXPECT_EQ(subWindows(l), (std::vector<std::string>{"MAINFORM", "XH217S01"}));
    std::vector<std::string> rows;
    for (const auto& r : l.forms().rows())
        rows.push_back(r.name);
    EXPECT_EQ(rows, (std::vector<std::string>{"MAINFORM", "XH217S01"}));
    EXPECT_EQ(l.session().vars.get("objmainform").object()->objectName(), "MAINFORM");
    ASSERT_NE(l.menuBar(), nullptr);
    EXPECT_EQ(l.menus().bar(), l.menuBar());
    EXPECT_EQ(l.menus().defaultBar(), l.menuBar());
    EXPECT_EQ(l.window().menuWidget()->findChild<launcher::StaticMenuBar*>(), l.menuBar());
    EXPECT_TRUE(l.menus().hasShutdownHook());
    EXPECT_EQ(l.session().vars.text("puusername").substr(0, 5), "Demo ");

    // Reports: the help message screen for "BS-Reports"; the module stays.
    l.menuBar()->pad("Reports")->trigger();
    EXPECT_EQ(l.session().vars.text("callcode"), "BS-Reports");
    EXPECT_EQ(subWindows(l), (std::vector<std::string>{"MAINFORM", "XH217S01", "BS000S01"}));
    // The selection screen fills the workspace behind the others without
    // being maximized, so the other screens keep their own size; the help
    // message screen has neither minimise nor maximise.
    const QList<QMdiSubWindow*> subs = l.window().workspace()->subWindowList();
    EXPECT_FALSE(subs[0]->isMaximized());
    EXPECT_EQ(subs[0]->geometry(), l.window().workspace()->viewport()->rect());
    EXPECT_FALSE(subs[1]->isMaximized());
    EXPECT_FALSE(subs[2]->isMaximized());
    EXPECT_FALSE(subs[2]->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(subs[2]->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(LauncherTest, TheScreenProbeStoresWhatAMaximizedEmptyWindowGets) {
    // Measured against such a window itself, opened with the status bar off
    // (a message in it, so that it would take room if it were left on), for
    // two sizes of the main window.
    auto text = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    for (QSize size : {QSize(1024, 720), QSize(700, 500)}) {
        launcher::MainWindow w(t.session, t.session.menus());
        w.resize(size);
        w.showNormal();
        w.statusBar()->showMessage("Ready");
        w.probeScreen();
        EXPECT_FALSE(w.statusBar()->isHidden());
        const std::string probed =
            text(static_cast<int>(t.session.vars.number("scrwidth").toInt()),
                 static_cast<int>(t.session.vars.number("scrheight").toInt()));
        w.statusBar()->hide();
        QMdiSubWindow* sub = w.workspace()->addSubWindow(new QWidget);
        sub->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_EQ(probed, text(sub->width(), sub->height()))
            << "main window " << text(size.width(), size.height());
    }
}

TEST_F(LauncherTest, ClosingTheMainWindowRunsTheShutdownProcedure) {
    Launcher l(t.session.services(), options);
    ASSERT_EQ(l.start(), StartupResult::Ready);
    l.window().close();
    EXPECT_TRUE(l.menus().quitRequested());
    auto pos = tablestore::openTable(startup + "formposn.dbf");
    int rows = 0;
    std::vector<std::string> screens;
    for (pos->goTop(); !pos->eof(); pos->skip()) {
        if (pos->trimmed("formname") != "MENUSIZE") {
            screens.push_back(pos->trimmed("formname"));
            continue;
        }
        ++rows;
        EXPECT_EQ(pos->number("usercd").toInt(), 2);
        EXPECT_EQ(pos->number("w").toInt(), l.window().width());
    }
    EXPECT_EQ(rows, 1);
    // The screens still open were closed on the way out, so each recorded
    // its own size and position too.
    EXPECT_NE(std::find(screens.begin(), screens.end(), "MAINFORM"), screens.end());
}

TEST_F(LauncherTest, ARequestFromOutsideEndsTheProgramEvenWhenTheHookDoesNot) {
    Launcher l(t.session.services(), options);
    ASSERT_EQ(l.start(), StartupResult::Ready);
    l.session().vars.set("pudoshutcode", Value(false));
    l.window().close(); // the hook runs and leaves the program running
    EXPECT_FALSE(l.menus().quitRequested());
    l.endRequested(); // a termination signal or a logout
    EXPECT_TRUE(l.menus().quitRequested());
    auto pos = tablestore::openTable(startup + "formposn.dbf");
    for (pos->goTop(); !pos->eof(); pos->skip())
        EXPECT_NE(pos->trimmed("formname"), "MENUSIZE"); // the hook wrote nothing
}

// A termination signal (true) or a close of the main window (false) that
// the event loop delivers while a long pass keeps it alive: the shutdown
// procedure waits until the pass is over and its caller has returned to the
// event loop, then runs.
class EndDuringAPass : public LauncherTest, public ::testing::WithParamInterface<bool> {
protected:
    bool menuSizeRecorded() {
        auto pos = tablestore::openTable(startup + "formposn.dbf");
        for (pos->goTop(); !pos->eof(); pos->skip())
            if (pos->trimmed("formname") == "MENUSIZE")
                return true;
        return false;
    }
};

TEST_P(EndDuringAPass, WaitsForThePassToEnd) {
    platform::QtProgress progress;
    PlatformServices services = t.session.services();
    services.progress = &progress;
    Launcher l(services, options);
    ASSERT_EQ(l.start(), StartupResult::Ready);
    int requests = 0;
    launcher::ShutdownSignals watch([&] {
        ++requests;
        l.endRequested();
    });
    ASSERT_TRUE(watch.installed());
    {
        platform::ProgressPass pass(l.session().progress(), "Calculating the forecast", 100);
        if (GetParam())
            ::raise(SIGTERM); // the handler only writes to the pipe
        else
            QTimer::singleShot(0, &l.window(), [&] {
                ++requests;
                l.window().close();
            });
        for (std::uint64_t i = 1; i <= 100 && requests == 0; ++i) {
            QThread::msleep(platform::QtProgress::kPumpMs + 5);
            pass.reached(i); // the event loop runs here
        }
        ASSERT_EQ(requests, 1);
        EXPECT_FALSE(l.menus().quitRequested());
        EXPECT_FALSE(menuSizeRecorded());
        EXPECT_TRUE(l.window().isVisible());
    }
    EXPECT_FALSE(l.menus().quitRequested());
    QCoreApplication::processEvents();
    EXPECT_TRUE(l.menus().quitRequested());
    EXPECT_TRUE(menuSizeRecorded());
}

INSTANTIATE_TEST_SUITE_P(SignalOrClose, EndDuringAPass, ::testing::Bool());

TEST_F(LauncherTest, WithoutSettingsTheFailureScreenFillsTheWindow) {
    options.startupFolder = t.makeFolder("empty");
    t.dialogs.expectContaining("Error Message: Folder exists, but Cofferly files are missing");
    t.dialogs.expectContaining("Error using DBLIST file");
    t.dialogs.expectContaining("Error using SYSPATHS file");
    Launcher l(t.session.services(), options);
    ASSERT_EQ(l.start(), StartupResult::FailureScreen);
    ASSERT_EQ(subWindows(l), std::vector<std::string>{"MUSCREEN"});
    QMdiSubWindow* sub = l.window().workspace()->subWindowList().front();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(sub->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_NE(l.menuBar(), nullptr); // the bar is still put up
}

} // namespace

namespace {

TEST_F(LauncherTest, SeveralProfilesOpenTheProfileScreenModal) {
    StartupSpec spec;
    spec.fipath = t.dataFolder();
    spec.profiles = {makeProfile(1, "Anna"), makeProfile(2, "Bert")};
    spec.profiles[0].showflag = true; // shown first, in the other language
    spec.profiles[0].altlang = true;
    std::filesystem::remove_all(startup);
    buildStartupFolder(startup, spec);
    Launcher l(t.session.services(), options);
    // The screen waits for the user: choose Bert and press OK from the loop.
    bool seen = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "BS000S07" || !w->isVisible())
                continue;
            user.stop();
            seen = w->isModal() && w->windowTitle() == "Choose Preferences - BS000S07" &&
                   w->property("language").toString() == "o";
            w->findChild<QComboBox*>("UCDSx")->setCurrentIndex(1);
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        }
    });
    user.start();
    ASSERT_EQ(l.start(), StartupResult::Ready);
    EXPECT_TRUE(seen);
    EXPECT_EQ(l.session().vars.number("puusercd").toInt(), 2);
    EXPECT_FALSE(l.session().vars.logical("oklogin"));
    EXPECT_FALSE(l.session().vars.logical("pa_altlang")); // Bert's
}

TEST(ShutdownSignals, ATerminationSignalReachesTheEventLoop) {
    ensureQApplication();
    int requests = 0;
    launcher::ShutdownSignals watch([&] { ++requests; });
    ASSERT_TRUE(watch.installed());
    ::raise(SIGTERM); // the handler only writes to the pipe
    for (int i = 0; i < 50 && requests == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(requests, 1);
}

} // namespace

namespace {

TEST_F(LauncherTest, TheSelectionScreenRestoresTheMainWindowOnceAndClosesNothing) {
    {
        auto pos = tablestore::openTable(startup + "formposn.dbf");
        pos->appendFrom({{"usercd", tablestore::FieldValue(Decimal::fromInt(2))},
                         {"formname", tablestore::FieldValue(std::string("MENUSIZE"))},
                         {"t", tablestore::FieldValue(Decimal::fromInt(20))},
                         {"l", tablestore::FieldValue(Decimal::fromInt(30))},
                         {"w", tablestore::FieldValue(Decimal::fromInt(600))},
                         {"h", tablestore::FieldValue(Decimal::fromInt(450))}});
        pos->flush();
    }
    Launcher l(t.session.services(), options);
    ASSERT_EQ(l.start(), StartupResult::Ready);
    QCoreApplication::processEvents();
    EXPECT_FALSE(l.session().vars.logical("pufirstcycle"));
    EXPECT_EQ(l.window().size(), QSize(600, 450));

    // Back to the selection screen: the module's screen stays open.
    auto* main = qobject_cast<runtime::Form*>(l.session().vars.get("objmainform").object());
    ASSERT_NE(main, nullptr);
    l.window().resize(500, 400);
    main->focusGained();
    EXPECT_EQ(l.forms().count(), 2);
    EXPECT_EQ(subWindows(l), (std::vector<std::string>{"MAINFORM", "XH217S01"}));
    EXPECT_EQ(l.window().size(), QSize(500, 400)); // later activations do nothing
}

} // namespace
