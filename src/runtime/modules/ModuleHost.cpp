#include "runtime/modules/ModuleHost.h"

#include "runtime/Session.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleAbi.h"
#include "tablestore/Failure.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <dlfcn.h>
#include <sys/stat.h>

namespace cofferly::runtime {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A module file is named by its program code: letters and digits, with the
// ".exe" ending the menus give (any case). Names come from tables (the
// program tree, the data-driven menu), so nothing else - no "/", no "..",
// no other folder - may reach the file system.
bool isProgramFileName(const std::string& name) {
    std::string code = name;
    if (code.size() > 4) {
        if (text::lowerAscii(code.substr(code.size() - 4)) == ".exe")
            code.resize(code.size() - 4);
    }
    return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string lastDlError() {
    const char* e = ::dlerror();
    return e ? std::string(e) : std::string("unknown loader error");
}

} // namespace

ModuleHost::ModuleHost(Session& session) : m_session(session) {}

// Handles stay open: a module's screens and their code outlive its entry
// point, and the process ends soon after the host goes.
ModuleHost::~ModuleHost() = default;

ModuleLoad ModuleHost::load(const std::string& path) {
    ModuleLoad result;
    if (!isRegularFile(path)) {
        result.status = LoadStatus::NotFound;
        result.reason = "File '" + path + "' does not exist.";
        return result;
    }
    void* handle = nullptr;
    if (auto it = m_libraries.find(path); it != m_libraries.end()) {
        handle = it->second;
    } else {
        ::dlerror();
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.status = LoadStatus::NotAModule;
            result.reason = "'" + path + "' is not a program module: " + lastDlError();
            return result;
        }
    }
    auto abi = reinterpret_cast<CofferlyModuleAbiFn>(::dlsym(handle, kModuleAbiSymbol));
    if (!abi) {
        result.status = LoadStatus::NotAModule;
        result.reason = "'" + path + "' is not a program module: it has no module interface.";
        ::dlclose(handle);
        m_libraries.erase(path);
        return result;
    }
    if (const int version = abi(); version != kModuleAbiVersion) {
        result.status = LoadStatus::WrongVersion;
        result.reason = "'" + path + "' was built for module interface " + std::to_string(version) +
                        ", this program runs interface " + std::to_string(kModuleAbiVersion) + ".";
        ::dlclose(handle);
        m_libraries.erase(path);
        return result;
    }
    void* entry = ::dlsym(handle, kModuleEntrySymbol);
    if (!entry) {
        result.status = LoadStatus::NotAModule;
        result.reason = "'" + path + "' is not a program module: it has no entry point.";
        ::dlclose(handle);
        m_libraries.erase(path);
        return result;
    }
    m_libraries[path] = handle;
    result.status = LoadStatus::Loaded;
    result.entry = entry;
    return result;
}

void ModuleHost::run(const std::string& fileName) {
    const std::string folder = m_session.vars.textOr("progspath");
    const std::string statement = "DO (progspath + \"" + fileName + "\")";
    if (!isProgramFileName(fileName))
        throw Failure(err::kModuleNotLoadable,
                      "'" + fileName +
                          "' is not a program code (letters and digits); nothing was "
                          "loaded.",
                      statement, "ModuleHost::run");
    const std::string path = folder + fileName;

    const ModuleLoad loaded = load(path);
    switch (loaded.status) {
    case LoadStatus::NotFound:
        throw Failure(err::kFileNotFound, loaded.reason, statement, "ModuleHost::run");
    case LoadStatus::NotAModule:
        throw Failure(err::kModuleNotLoadable, loaded.reason, statement, "ModuleHost::run");
    case LoadStatus::WrongVersion:
        throw Failure(err::kModuleWrongVersion, loaded.reason, statement, "ModuleHost::run");
    case LoadStatus::Loaded:
        break;
    }
    ++m_starts[fileName];
    auto entry = reinterpret_cast<CofferlyModuleEntryFn>(loaded.entry);
    const int rc = entry(m_session, fileName.c_str());
    // A module whose first screen failed under the screen's own trap has been
    // reported there and has asked the program to end: a second report of
    // the same failure would only repeat it.
    if (rc != 0 && m_session.menus().quitRequested())
        return;
    if (rc != 0)
        throw Failure(err::kModuleStartFailed,
                      "Program " + fileName + " could not start (code " + std::to_string(rc) + ").",
                      statement, "ModuleHost::run");
}

int ModuleHost::starts(const std::string& fileName) const {
    auto it = m_starts.find(fileName);
    return it == m_starts.end() ? 0 : it->second;
}

} // namespace cofferly::runtime
