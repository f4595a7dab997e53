// The BS421 module's main program: opens the transactions screen BS421S01
// modeless and returns; the module's work ends when that screen closes.
#include "bs421/BS421S01.h"
#include "runtime/forms/Form.h"
#include "runtime/modules/ModuleAbi.h"

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)moduleFile;
    return cofferly::runtime::openModuleScreen(
        session, "BS421", [&] { return new cofferly::bs421::BS421S01(session); });
}
