/*
 * Turns the command line into a complete set of options or a message saying why it cannot. The
 * arguments are first only collected, then conflicts are checked, and last the folders are
 * resolved, because the data folder's default depends on the final start-up folder. The
 * environment and both base folders come in as parameters, so the result depends on nothing but
 * the arguments passed.
 */
#include "SetupOptions.h"

#include <cctype>
#include <filesystem>

namespace cofferly::setup {

namespace {

// Makes the path absolute and normal, always ending in "/", because callers append names by plain
// concatenation. With the current folder /home/u, "x/../data" becomes /home/u/data/. This works on
// the text alone: the folder need not exist and symbolic links are not resolved.
std::string folderOf(const std::string& path, const std::string& currentFolder) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::path(currentFolder) / p;
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

} // namespace

// An empty result means that neither variable is set. XDG_DATA_HOME=/srv gives
// "/srv/Wendleworks/cofferly 4/".
std::string defaultStartupFolder(const EnvLookup& env) {
    std::string base = env("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = env("HOME");
        if (home.empty())
            return {};
        base = home + "/.local/share";
    }
    if (base.back() != '/')
        base += '/';
    return base + "Wendleworks/cofferly 4/";
}

// The length, dashes and digits are checked before any conversion, so std::stoi cannot throw
// below. "2024-2-9" is refused for its length, and years before 1900 are refused too.
std::optional<Date> parseIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // The cast matters: std::isdigit is undefined for negative char values, which bytes outside
    // ASCII can be.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    const int d = std::stoi(text.substr(8, 2));
    if (y < 1900 || !Date::isValidYmd(y, m, d))
        return std::nullopt;
    return Date::fromYmd(y, m, d);
}

ParseResult parseSetupOptions(const std::vector<std::string>& args, const EnvLookup& env,
                              const std::string& programFolder, const std::string& currentFolder) {
    SetupOptions o;
    std::string startup, data, programs;
    bool sawDemo = false, sawEmpty = false;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, so that the loop does not read it as an option next. Fails
        // when the value is missing or empty, which lets an empty string below mean "not given".
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return false;
            into = args[++i];
            return true;
        };
        // An option given twice keeps its last value.
        if (a == "--startup" || a == "--data" || a == "--programs" || a == "--today") {
            std::string v;
            if (!value(v))
                return fail(a + " needs a value");
            if (a == "--startup")
                startup = v;
            else if (a == "--data")
                data = v;
            else if (a == "--programs")
                programs = v;
            else if (!(o.today = parseIsoDate(v)))
                return fail("--today expects a date as YYYY-MM-DD, not \"" + v + "\"");
        } else if (a == "--demo") {
            sawDemo = true;
        } else if (a == "--empty") {
            sawEmpty = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    // Comes before the help return, so this conflict is reported even with --help.
    if (sawDemo && sawEmpty)
        return fail("--demo and --empty exclude each other");
    o.demo = !sawEmpty;
    // Help needs no folders, so it also works when no start-up folder can be found; the folder
    // fields are not filled in then.
    if (o.help)
        return {o, {}};

    if (startup.empty()) {
        startup = defaultStartupFolder(env);
        if (startup.empty())
            return fail("no start-up folder: give --startup DIR (neither XDG_DATA_HOME nor HOME "
                        "is set)");
    }
    o.startupFolder = folderOf(startup, currentFolder);
    // "--startup /a" alone gives /a/ and /a/data/. A relative --data is resolved against the
    // current folder, not the start-up folder.
    o.dataFolder = data.empty() ? o.startupFolder + "data/" : folderOf(data, currentFolder);
    o.programsFolder = folderOf(programs.empty() ? programFolder : programs, currentFolder);
    // Both paths are normalised by now, so "/a" and "/a/./" count as equal.
    if (o.startupFolder == o.dataFolder)
        return fail("the start-up folder and the data folder must differ: each holds its own "
                    "wsecfile");
    return {o, {}};
}

// The defaults described here are set in parseSetupOptions and defaultStartupFolder; change them
// together.
std::string usageText() {
    return "Usage: cofferly-setup [--startup DIR] [--data DIR] [--demo|--empty]\n"
           "                      [--programs DIR] [--today YYYY-MM-DD] [--force]\n"
           "\n"
           "Writes a complete Cofferly 4 installation: the start-up folder with its\n"
           "settings, texts and program tree, and a data folder.\n"
           "\n"
           "  --startup DIR   start-up folder (default: $XDG_DATA_HOME or\n"
           "                  ~/.local/share, then \"Wendleworks/cofferly 4/\")\n"
           "  --data DIR      data folder (default: the sub-folder data/ of the\n"
           "                  start-up folder)\n"
           "  --demo          fill the data folder with demonstration accounts (default)\n"
           "  --empty         leave the data folder's tables empty\n"
           "  --programs DIR  folder of the launcher and its program modules (default:\n"
           "                  the folder of this program)\n"
           "  --today DATE    the day the demonstration data leads up to (default:\n"
           "                  today); the same date always gives the same data\n"
           "  --force         replace the tables of an existing installation\n";
}

} // namespace cofferly::setup
