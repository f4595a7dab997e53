#pragma once
// The installer's command line:
//   cofferly-setup [--startup DIR] [--data DIR] [--demo|--empty]
//                  [--programs DIR] [--today YYYY-MM-DD] [--force] [--help]
// Folders are kept absolute and end in "/".

#include "tablestore/Date.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cofferly::setup {

struct SetupOptions {
    std::string startupFolder;
    std::string dataFolder;
    std::string programsFolder;
    bool demo = true; // --demo (the default) or --empty
    bool force = false;
    std::optional<Date> today; // --today; absent: the clock's date
    bool help = false;
};

struct ParseResult {
    std::optional<SetupOptions> options;
    std::string error; // set when options is empty
};

// Looks up an environment variable; empty when unset.
using EnvLookup = std::function<std::string(const char*)>;

// The local application-data folder plus the maker's sub-folder:
// $XDG_DATA_HOME, else $HOME/.local/share, then "Wendleworks/cofferly 4/".
// Empty when neither variable is set.
std::string defaultStartupFolder(const EnvLookup& env);

// `args` without the program name. `programFolder` is the folder of the
// installer itself, the default programs folder (the launcher and its module
// files are built beside it). `currentFolder` makes relative paths absolute.
ParseResult parseSetupOptions(const std::vector<std::string>& args, const EnvLookup& env,
                              const std::string& programFolder, const std::string& currentFolder);

// "YYYY-MM-DD" to a date; nullopt for anything else or an impossible date.
std::optional<Date> parseIsoDate(const std::string& text);

std::string usageText();

} // namespace cofferly::setup
