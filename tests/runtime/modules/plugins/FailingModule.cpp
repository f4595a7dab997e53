// A module whose main program reports that it cannot start.
#include "runtime/modules/ModuleAbi.h"

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)session;
    (void)moduleFile;
    return 3;
}
