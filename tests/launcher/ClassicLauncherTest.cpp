// The launcher with a profile that asks for the classic selection screen:
// MUSCREN4 behind everything, no module started, the static bar; its flag
// switches to the data-driven bar and back, whose Exit ends the program
// without recording the main window.
#include "launcher/ClassicScreen.h"
#include "launcher/DataMenuBar.h"
#include "launcher/Launcher.h"
#include "launcher/StaticMenuBar.h"

#include "ModuleFiles.h"
#include "StartupFixture.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::Launcher;
using cofferly::launcher::StartupResult;

namespace {

TEST(ClassicLauncher, StartsIntoTheClassicScreenAndSwitchesMenuBarsWithTheFlag) {
    ensureQApplication();
    TestSession t;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(t.makeFolder("cwd")));
    const std::string startup = t.makeFolder("demo");
    StartupSpec spec;
    spec.fipath = t.dataFolder();
    spec.profiles = {makeProfile(2, "Demo")};
    spec.profiles[0].useclassic = true;
    spec.profiles[0].showflag = true;
    buildStartupFolder(startup, spec);
    buildDataFolder(t.dataFolder());
    installModule(t.programsFolder(), "XH217.exe");
    launcher::LauncherOptions options;
    options.startupFolder = startup;
    options.programsFolder = t.programsFolder();

    {
        Launcher l(t.session.services(), options);
        ASSERT_EQ(l.start(), StartupResult::Ready);
        QMdiArea* area = l.window().workspace();
        ASSERT_EQ(area->subWindowList().size(), 1); // no module is started
        auto* screen = qobject_cast<launcher::ClassicScreen*>(area->subWindowList()[0]->widget());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), "MUSCREN4");
        std::vector<std::string> rows;
        for (const auto& r : l.forms().rows())
            rows.push_back(r.name);
        EXPECT_EQ(rows, (std::vector<std::string>{"MAINFORM", "MUSCREN4"}));
        EXPECT_EQ(l.session().vars.text("progname"), "MENU");
        EXPECT_EQ(l.menus().bar(), l.menuBar());

        // The flag: the folder's program tree names no pad identifier, so
        // only Edit is there; then back.
        screen->flagClick();
        auto* data = qobject_cast<launcher::DataMenuBar*>(l.menus().bar());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->actions().size(), 1);
        screen->flagClick();
        EXPECT_EQ(l.menus().bar(), l.menuBar());
        screen->flagClick();
        data = qobject_cast<launcher::DataMenuBar*>(l.menus().bar());
        ASSERT_NE(data, nullptr);

        // Exit from the data-driven bar: the program ends, MYshutdown does not run.
        launcher::choice(l.session(), "PopFile", 17);
        EXPECT_TRUE(l.menus().quitRequested());
        EXPECT_FALSE(l.menus().hasShutdownHook());
    }
    auto pos = tablestore::openTable(startup + "formposn.dbf");
    for (pos->goTop(); !pos->eof(); pos->skip())
        EXPECT_NE(pos->trimmed("formname"), "MENUSIZE");
    QDir::setCurrent(cwd);
}

} // namespace
