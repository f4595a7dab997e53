#pragma once
// The entry point of a program module ("BS421.exe", "XH217.exe"): a shared
// object that links libcofferly and exports two plain C functions. The file
// keeps the suite's ".exe" name; the launcher loads it by path.
//
//   int cofferly_module_abi(void);
//       The interface version the module was built for: kModuleAbiVersion.
//   int cofferly_module_entry_v1(cofferly::Session& session, const char* moduleFile);
//       The module's main program: puts up its first screen (modeless) and
//       returns 0 while that screen stays open; nonzero when it could not
//       start. `moduleFile` is the file name it was started as ("BS421.exe").
//
// A module never unwinds an exception through the entry point: failures of
// its statements go to the session's trap like everyone else's.
//
// In a module's source:
//   COFFERLY_MODULE_ENTRY(session, moduleFile) { ...open the first screen...; return 0; }

namespace cofferly {
class Session;
}

namespace cofferly::runtime {
inline constexpr int kModuleAbiVersion = 1;
inline constexpr const char* kModuleAbiSymbol = "cofferly_module_abi";
inline constexpr const char* kModuleEntrySymbol = "cofferly_module_entry_v1";
} // namespace cofferly::runtime

using CofferlyModuleAbiFn = int (*)();
using CofferlyModuleEntryFn = int (*)(cofferly::Session&, const char*);

#define COFFERLY_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#define COFFERLY_MODULE_ENTRY(sessionName, fileName)                                               \
    COFFERLY_MODULE_EXPORT int cofferly_module_abi() {                                             \
        return cofferly::runtime::kModuleAbiVersion;                                               \
    }                                                                                              \
    COFFERLY_MODULE_EXPORT int cofferly_module_entry_v1(cofferly::Session& sessionName,            \
                                                        const char* fileName)
