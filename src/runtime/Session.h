#pragma once
// Session: the context object. One lives from the launcher's first step to
// its last and is handed to every procedure, screen and module that needs it.
// There are no mutable globals: whatever a procedure needs of the session it
// finds here.

#include "foundation/DataSession.h"
#include "foundation/DateSettings.h"
#include "foundation/Variables.h"
#include "platform/Progress.h"
#include "runtime/ErrorTrap.h"

#include <functional>
#include <memory>

namespace cofferly::platform {
class Dialogs;
class Clock;
class SystemInfo;
class Browser;
class FolderPicker;
class Printer;
class WebFetcher;
} // namespace cofferly::platform

namespace cofferly::runtime {
class FormRegistry;
class ModuleHost;
class MenuHost;
} // namespace cofferly::runtime

namespace cofferly {

// The host's services; the Session does not own them. Tests hand in doubles.
struct PlatformServices {
    platform::Dialogs* dialogs = nullptr;
    platform::Clock* clock = nullptr;
    platform::SystemInfo* system = nullptr;
    platform::Browser* browser = nullptr;
    platform::FolderPicker* folderPicker = nullptr;
    platform::Printer* printer = nullptr;
    platform::WebFetcher* webFetcher = nullptr;
    // Optional: without one, long passes show nothing.
    platform::Progress* progress = nullptr;
};

class Session {
public:
    explicit Session(PlatformServices services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Variables vars;
    DataSession tables;
    // How every date of the program is shown and read (datefmt, century).
    DateSettings dates;
    // The one current error handler (see runtime/ErrorTrap.h).
    runtime::TrapSlot trap;

    platform::Dialogs& dialogs() const;
    platform::Clock& clock() const;
    platform::SystemInfo& system() const;
    platform::Browser& browser() const;
    platform::FolderPicker& folderPicker() const;
    platform::Printer& printer() const;
    platform::WebFetcher& webFetcher() const;
    // The progress of long passes; a silent one when none was handed in.
    platform::Progress& progress() const;
    const PlatformServices& services() const { return m_services; }

    // The open-form registry, the module host and the menu host: the
    // session's own from its first moment to its last, so that no caller
    // ever finds one missing. The launcher gives the menu host its window;
    // a session without a window (a tool, a test) opens screens as windows
    // of their own.
    runtime::FormRegistry& forms() const { return *m_forms; }
    runtime::ModuleHost& modules() const { return *m_modules; }
    runtime::MenuHost& menus() const { return *m_menus; }

    // Set by the launcher (or a test); empty before. The error traps call
    // them: releaseForms closes every open screen and window of the session,
    // quitApplication ends the program (the default asks the Qt event loop
    // to exit). The menu host's quit() comes here too until the launcher
    // gives it a quit handler of its own, so a quitApplication that calls
    // menus().quit() needs that handler first.
    std::function<void()> releaseForms;
    std::function<void()> quitApplication;

private:
    PlatformServices m_services;
    // Last, so that they go first: they refer to the session.
    std::unique_ptr<runtime::FormRegistry> m_forms;
    std::unique_ptr<runtime::ModuleHost> m_modules;
    std::unique_ptr<runtime::MenuHost> m_menus;
    mutable platform::NoProgress m_noProgress; // answers progress() when none was handed in
};

} // namespace cofferly
