#pragma once
// The module host: resolves a program module's file in the programs folder,
// loads it (one loaded library per file, kept for the rest of the run since
// the module's screens live on after its entry point returns) and calls its
// entry point with the session.
//
// Failures, as the error traps see them (numbers in tablestore/ErrorNumbers.h):
//   1                   the file does not exist
//   kModuleNotLoadable  the file is not a loadable module (not a shared
//                       object, or no entry point), or the name given is not
//                       a program code (letters and digits, then ".exe"):
//                       names from tables never reach other folders
//   kModuleWrongVersion the module was built for another interface version
//   kModuleStartFailed  the entry point reported that the module could not start
//                       (not raised when the module's own screen trap has
//                       already reported the failure and asked the program to
//                       end: the report would only repeat)

#include <map>
#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

enum class LoadStatus { Loaded, NotFound, NotAModule, WrongVersion };

struct ModuleLoad {
    LoadStatus status = LoadStatus::NotFound;
    std::string reason; // for the failure message; empty when loaded
    void* entry = nullptr;
};

class ModuleHost {
public:
    explicit ModuleHost(Session& session);
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // Loads the module file at `path` (or finds it loaded) and says why not.
    ModuleLoad load(const std::string& path);
    // Runs `progspath` + `fileName`. Throws Failure (numbers above); returns
    // once the module's first screen is up.
    void run(const std::string& fileName);

    // How many times a module file has been started in this run.
    int starts(const std::string& fileName) const;

private:
    Session& m_session;
    std::map<std::string, void*> m_libraries; // path -> dlopen handle
    std::map<std::string, int> m_starts;
};

} // namespace cofferly::runtime
