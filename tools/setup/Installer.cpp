#include "Installer.h"

#include "DataFolder.h"
#include "LocalGuide.h"
#include "Pictures.h"
#include "StagedFolder.h"
#include "StartupFolder.h"

#include "platform/Clock.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace cofferly::setup {

namespace fs = std::filesystem;

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < 6; ++i)
        out += (i ? ", " : "") + names[i];
    if (names.size() > 6)
        out += ", ... (" + std::to_string(names.size()) + " files)";
    return out;
}

// Refuses before anything is touched: both folders are checked first.
std::vector<std::string> checkFolder(const std::string& folder,
                                     const std::vector<std::string>& tables, bool force,
                                     const char* what) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        throw SetupError(std::string("the ") + what + " folder " + folder + " is not a folder",
                         kExitUsage);
    std::vector<std::string> existing = tableFilesIn(folder, tables);
    if (!existing.empty() && !force)
        throw SetupError(std::string("the ") + what + " folder " + folder +
                             " already holds an installation (" + joinNames(existing) +
                             "); nothing was changed. Use --force to replace its tables.",
                         kExitExists);
    return existing;
}

std::string hoursAndMinutes(const DateTime& now) {
    char buf[16]; // room for any int the compiler cannot rule out
    std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour(), now.minute());
    return buf;
}

} // namespace

std::vector<std::string> tableFilesIn(const std::string& folder,
                                      const std::vector<std::string>& tables) {
    std::set<std::string> wanted;
    for (const std::string& t : tables)
        for (const char* ext : {".dbf", ".cdx", ".fpt"})
            wanted.insert(text::lowerAscii(t) + ext);
    std::vector<std::string> found;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (wanted.count(text::lowerAscii(name)))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void install(const SetupOptions& o, const platform::Clock& clock, std::ostream& out,
             const BeforeMoveIn& beforeMoveIn) {
    const Date today = o.today ? *o.today : clock.today();
    {
        std::error_code ec;
        if (!fs::is_directory(o.programsFolder, ec))
            throw SetupError("the programs folder " + o.programsFolder + " does not exist",
                             kExitUsage);
    }

    // The data is built before any file is touched, so a failure here
    // leaves both folders as they were.
    const DataFolderContents data = o.demo ? demoDataFolder(today) : emptyDataFolder();

    // A run killed while it moved files in is undone first.
    for (const std::string& folder : recoverInterruptedSwaps({o.startupFolder, o.dataFolder}))
        out << "Undid the interrupted installation in " << folder << "\n";

    // Both folders are checked, and shown to be writable, before either is
    // written to; the old tables go only once the new ones are complete.
    StagedFolder startup(o.startupFolder,
                         checkFolder(o.startupFolder, startupTableNames(), o.force, "start-up"),
                         "start-up");
    StagedFolder dataFolder(o.dataFolder,
                            checkFolder(o.dataFolder, dataTableNames(), o.force, "data"), "data");
    startup.prepare();
    dataFolder.prepare();

    try {
        // The demo profile's start-up picture is the first of the pictures,
        // drawn into the staging folder with the rest and named where it
        // will lie once moved in.
        std::string picture;
        if (o.demo) {
            writeDemoPictures(startup.staging());
            picture = o.startupFolder + kPicturesSubfolder + demoPictureFiles().front();
            if (picture.size() > kStartupPictureWidth)
                picture.clear(); // cut short it would name no file; the screen's own picture
        }
        writeStartupFolder({o.startupFolder, o.dataFolder, today, hoursAndMinutes(clock.now()),
                            picture, startup.staging()});
        writeDataFolder(dataFolder.staging(), data);
        writeLocalGuide(startup.staging());
        // Both folders swap, or neither: a failure in the second puts the
        // first back too.
        dataFolder.swapIn(beforeMoveIn);
        try {
            startup.swapIn(beforeMoveIn);
        } catch (...) {
            dataFolder.undo();
            throw;
        }
    } catch (const std::exception& e) {
        throw SetupError(std::string("writing the installation failed: ") + e.what() +
                             "; the folders hold what they held before",
                         kExitFailed);
    }
    dataFolder.markDone();
    startup.markDone();
    dataFolder.dropBackup();
    startup.dropBackup();

    auto count = [&](const char* table) {
        auto it = data.tables.find(table);
        return it == data.tables.end() ? std::size_t{0} : it->second.size();
    };
    out << "Start-up folder: " << o.startupFolder << " (" << startupTableNames().size()
        << " tables, the local user guide in " << kLocalGuideSubfolder << ")\n";
    out << "Data folder:     " << o.dataFolder << " ("
        << (o.demo ? "demonstration data up to " + today.iso() : std::string("empty")) << ")\n";
    if (o.demo)
        out << "                 " << count("banks") << " accounts, " << count("bankstat")
            << " statements, " << count("trans") << " transactions, " << count("storders")
            << " standing orders\n";

    std::error_code ec;
    if (!fs::exists(fs::path(o.programsFolder) / "XH217.exe", ec))
        out << "Note: the programs folder " << o.programsFolder
            << " holds no home-screen module XH217.exe.\n";
    const fs::path launcher = fs::path(o.programsFolder) / "tolvane";
    out << "Start with:      \"" << launcher.string() << "\" --startup \"" << o.startupFolder
        << "\"\n";
}

} // namespace cofferly::setup
