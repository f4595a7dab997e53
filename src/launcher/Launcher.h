#pragma once
// The launcher `tolvane` as an object: the session with its registry,
// module host and menu host, the main window, and the main program
// (environment, caption, variables, screen probe, start-up sequence, default
// bar). main() makes one and waits for events; tests make one on doubles.

#include "launcher/MainWindow.h"
#include "launcher/StartupSequence.h"
#include "runtime/Session.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"

#include <memory>
#include <string>

namespace cofferly::launcher {

class StaticMenuBar;

// The build's maker's notice (COFFERLY_MAKER_NOTICE).
std::string defaultMakerNotice();

struct LauncherOptions {
    // --startup DIR (empty: the per-user start-up folder).
    std::string startupFolder;
    // Where module files are found (`progspath`), ending in "/".
    std::string programsFolder;
    // The maker's notice in the main window's caption (a build setting).
    std::string makerNotice = defaultMakerNotice();
};

class Launcher {
public:
    Launcher(PlatformServices services, LauncherOptions options);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The main program up to the event wait.
    StartupResult start();

    Session& session() { return m_session; }
    MainWindow& window() { return *m_window; }
    runtime::MenuHost& menus() { return m_session.menus(); }
    runtime::FormRegistry& forms() { return m_session.forms(); }
    runtime::ModuleHost& modules() { return m_session.modules(); }
    StaticMenuBar* menuBar() const { return m_bar; }
    const StartupSequence* sequence() const { return m_sequence.get(); }

    // The hooks the sequence runs (public so that tests can replace some).
    StartupHooks& hooks() { return m_hooks; }

    // A request to end the program from outside (a signal, a logout): the
    // shutdown hook first; when it leaves the program running, ends it.
    void endRequested();

private:
    void putUpMenuBar();
    void openSelectionScreen(bool classic);
    void openTreeScreen();
    void openFailureScreen(double osVersion);
    void chooseProfile();
    void openHelpMessage();

    Session m_session;
    LauncherOptions m_options;
    std::unique_ptr<MainWindow> m_window;
    StaticMenuBar* m_bar = nullptr;
    StartupHooks m_hooks;
    std::unique_ptr<StartupSequence> m_sequence;
};

} // namespace cofferly::launcher
