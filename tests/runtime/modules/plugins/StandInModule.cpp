// A stand-in program module for the launcher's tests. Its main program puts
// up one screen "<code>S01" (registered as a module's first screen does at
// its first focus), installs errtrapa as its form's Load would, and leaves
// notes in session variables for the test:
//   tm_runs       how many times a module of this kind was started
//   tm_lastfile   the file name it was started as
//   tm_gohome     `pugohome` as the module found it
//   tm_tables     how many tables were open when it started
#include "runtime/Session.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleAbi.h"
#include "runtime/traps/ErrorTraps.h"

#include <QWidget>

#include <string>

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    const std::string file = moduleFile;
    const std::string code = file.substr(0, file.find('.'));
    const int runs = session.vars.has("tm_runs") && session.vars.get("tm_runs").isNumber()
                         ? static_cast<int>(session.vars.number("tm_runs").toInt())
                         : 0;
    session.vars.set("tm_runs", cofferly::Value(runs + 1));
    session.vars.set("tm_lastfile", cofferly::Value(file));
    session.vars.set("tm_gohome", session.vars.get("pugohome"));
    session.vars.set("tm_tables",
                     cofferly::Value(static_cast<int>(session.tables.aliases().size())));
    session.vars.set("progname", cofferly::Value(code));
    cofferly::runtime::installErrtrapa(session, code);

    auto* screen = new QWidget;
    screen->setObjectName(QString::fromStdString(code + "S01"));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    session.menus().showScreen(screen);
    cofferly::runtime::addtoformlist(session, screen, code + "S01");
    return 0;
}
