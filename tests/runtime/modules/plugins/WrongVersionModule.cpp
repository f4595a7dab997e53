// A module file built for another interface version.
#include "runtime/modules/ModuleAbi.h"

COFFERLY_MODULE_EXPORT int cofferly_module_abi() {
    return cofferly::runtime::kModuleAbiVersion + 1;
}
COFFERLY_MODULE_EXPORT int cofferly_module_entry_v2(void*, const char*) {
    return 0;
}
