#include "runtime/Session.h"
#include "platform/Clock.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace cofferly {
namespace {

// A service that was never handed in is a programmer error, not a failure
// of a statement: every caller of a service may rely on it being there.
template <typename T> T& require(T* service) {
    if (service == nullptr) {
        std::fputs("cofferly: a platform service is not set on the Session\n", stderr);
        std::abort();
    }
    return *service;
}

} // namespace

Session::Session(PlatformServices services)
    : vars(Variables::forSession()), m_services(services),
      m_forms(std::make_unique<runtime::FormRegistry>(*this)),
      m_modules(std::make_unique<runtime::ModuleHost>(*this)),
      m_menus(std::make_unique<runtime::MenuHost>()) {
    // Tables stamp their header's last-update date from the session's clock,
    // so a test's fixed "today" reaches the files too.
    if (m_services.clock)
        tables.settings.today = [clock = m_services.clock] { return clock->today(); };
    // Until the launcher hands the menu host its own way to end the program,
    // ending it goes to quitApplication, or else to the Qt event loop.
    m_menus->setQuitHandler([this] {
        if (quitApplication)
            quitApplication();
        else if (QCoreApplication::instance())
            QCoreApplication::exit(0);
    });
}

Session::~Session() = default;

platform::Dialogs& Session::dialogs() const {
    return require(m_services.dialogs);
}
platform::Clock& Session::clock() const {
    return require(m_services.clock);
}
platform::SystemInfo& Session::system() const {
    return require(m_services.system);
}
platform::Browser& Session::browser() const {
    return require(m_services.browser);
}
platform::FolderPicker& Session::folderPicker() const {
    return require(m_services.folderPicker);
}
platform::Printer& Session::printer() const {
    return require(m_services.printer);
}
platform::WebFetcher& Session::webFetcher() const {
    return require(m_services.webFetcher);
}
platform::Progress& Session::progress() const {
    if (m_services.progress)
        return *m_services.progress;
    return m_noProgress;
}

} // namespace cofferly
