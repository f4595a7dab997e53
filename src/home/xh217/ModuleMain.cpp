// The XH217 module's main program: opens the home screen XH217S01 modeless
// and returns; the module's work ends when that screen closes.
#include "home/xh217/XH217S01.h"
#include "runtime/forms/Form.h"
#include "runtime/modules/ModuleAbi.h"

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)moduleFile;
    return cofferly::runtime::openModuleScreen(
        session, "XH217", [&] { return new cofferly::home::XH217S01(session); });
}
