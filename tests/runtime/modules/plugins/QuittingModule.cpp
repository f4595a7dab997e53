// A module whose first screen fails under the screen trap it installed: the
// trap records the failure and ends the program; the main program then
// reports that it could not start, as a module whose screen never came up.
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/modules/ModuleAbi.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Failure.h"

#include <string>

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    const std::string file = moduleFile;
    const std::string code = file.substr(0, file.find('.'));
    bool up = false;
    cofferly::runtime::eventEntry(session, code, [&] {
        cofferly::runtime::installErrtrapa(session, code);
        throw cofferly::Failure(1, "File 'nosuch.dbf' does not exist.", "USE nosuch SHARED",
                                code + "S01.Load");
    });
    return up ? 0 : 1;
}
