#include "launcher/Launcher.h"

#include "launcher/Backdrop.h"
#include "launcher/ClassicScreen.h"
#include "launcher/FailureScreen.h"
#include "launcher/ProfileScreen.h"
#include "launcher/StaticMenuBar.h"
#include "launcher/TreeMainForm.h"
#include "runtime/PassGate.h"
#include "runtime/help/BS000S01.h"
#include "runtime/modules/Launching.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#ifndef COFFERLY_MAKER_NOTICE
#define COFFERLY_MAKER_NOTICE "(c) Wendleworks"
#endif

namespace cofferly::launcher {

std::string defaultMakerNotice() {
    return COFFERLY_MAKER_NOTICE;
}

Launcher::Launcher(PlatformServices services, LauncherOptions options)
    : m_session(services), m_options(std::move(options)) {
    m_window = std::make_unique<MainWindow>(m_session, m_session.menus());
    // exit(), not quit(): quit() first closes every window, and the main
    // window answers a close with the shutdown hook.
    // Every screen still open closes first, so that its Destroy step records
    // its size and position as closing it by hand would.
    m_session.menus().setQuitHandler([this] {
        if (m_window)
            if (QMdiArea* w = m_window->workspace())
                w->closeAllSubWindows();
        QCoreApplication::exit(0);
    });
    m_session.quitApplication = [this] { m_session.menus().quit(); };
    m_session.releaseForms = [this] {
        if (QMdiArea* w = m_window->workspace())
            w->closeAllSubWindows();
    };

    m_hooks.chooseProfile = [this] { chooseProfile(); };
    m_hooks.openSelectionScreen = [this](bool classic) { openSelectionScreen(classic); };
    m_hooks.openFailureScreen = [this](double v) { openFailureScreen(v); };
    m_hooks.liveLinks = [] {}; // links in text boxes are always live here
    m_hooks.installShutdownHook = [this] {
        m_session.menus().setShutdownHook([this] { runtime::MYshutdown(m_session); });
    };
    m_hooks.putUpMenuBar = [this] { putUpMenuBar(); };
}

Launcher::~Launcher() {
    // Screens go before the session they refer to.
    m_window.reset();
}

StartupResult Launcher::start() {
    // 1: the date format is British with two-digit years until the settings
    // say otherwise (the session's start); no preference file of the
    // toolkit is read or written.
    // 2: the main window, normal state.
    m_window->setWindowTitle(QString::fromStdString(MainWindow::caption(m_options.makerNotice)));
    m_session.menus().sizeMain(QSize(1024, 720));
    m_window->showNormal();
    // 3: the variables exist with the session; the programs folder is fixed
    // now, before the start-up folder becomes current.
    m_session.vars.set("progspath", Value(m_options.programsFolder));
    m_window->probeScreen();

    StartupOptions opts;
    opts.startupFolder = m_options.startupFolder;
    m_sequence = std::make_unique<StartupSequence>(m_session, m_hooks, opts);
    const StartupResult result = m_sequence->run();
    if (result != StartupResult::Cancelled)
        m_session.menus().makeDefaultBar(); // the bar a restore brings back
    return result;
}

void Launcher::endRequested() {
    // A signal's notifier runs in the event loop a long pass keeps alive:
    // the shutdown waits until the pass has let go of its tables.
    if (runtime::putOffDuringPass(m_session, [this] { endRequested(); }))
        return;
    runtime::eventEntry(m_session, "ON SHUTDOWN", [this] { m_session.menus().runShutdownHook(); });
    if (!m_session.menus().quitRequested())
        m_session.menus().quit();
}

void Launcher::putUpMenuBar() {
    auto* bar = new StaticMenuBar(m_session, m_window.get());
    StaticMenuBar::Accessories a;
    a.openHelpMessage = [this] { openHelpMessage(); };
    bar->setAccessories(std::move(a));
    m_session.menus().setBar(bar);
    m_bar = bar;
}

void Launcher::openSelectionScreen(bool classic) {
    if (!classic) {
        openTreeScreen();
        return;
    }
    auto* screen = new ClassicScreen(m_session);
    runtime::guard(m_session, "DO FORM MUSCREN4", "MENU", [&] { screen->start(); });
    // It fills the workspace and stays behind the module screens.
    makeBackdrop(qobject_cast<QMdiSubWindow*>(m_session.menus().showScreen(screen, false)));
    // Its first activation, whether or not the window system reports one.
    screen->focusGained();
}

void Launcher::openTreeScreen() {
    auto* screen = new TreeMainForm(m_session);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    runtime::guard(m_session, "DO FORM MAINFORM", "MENU", [&] { screen->start(); });
    // It fills the workspace without title bar or buttons and stays behind
    // the module screens; not the workspace's "maximized" state, which would
    // maximize every module screen activated after it.
    makeBackdrop(qobject_cast<QMdiSubWindow*>(m_session.menus().showScreen(screen, false)));
    screen->focusGained();
}

void Launcher::openFailureScreen(double osVersion) {
    auto* screen = new FailureScreen(m_session, osVersion);
    runtime::guard(m_session, "DO FORM MUSCREEN", "MENU", [&] { screen->start(); });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_session.menus().showScreen(screen, true))) {
        // No title bar or control box: the user cannot close, minimize or
        // maximize it.
        sub->setWindowFlags(Qt::FramelessWindowHint);
        sub->showMaximized();
    }
}

void Launcher::chooseProfile() {
    ProfileScreen screen(m_session, m_window.get());
    screen.exec();
}

void Launcher::openHelpMessage() {
    // A sub-window of its own, without minimise and maximise buttons.
    runtime::openScreen(new runtime::HelpMessageScreen(m_session));
}

} // namespace cofferly::launcher
