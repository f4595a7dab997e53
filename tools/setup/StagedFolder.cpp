#include "StagedFolder.h"

#include "Installer.h"

#include <fstream>
#include <set>
#include <system_error>

namespace cofferly::setup {

namespace fs = std::filesystem;

namespace {

// In the backup folder, one path a line: the new files that replace no old
// file. Written before anything moves, so that undoing knows which files to
// delete without looking at what is where: after a restore cut short, an old
// file already moved back must not be taken for a new one. It is written
// under a second name and renamed once complete, so a list cut short (whose
// last name may be the start of another file's) is never read; until the
// rename nothing has moved.
constexpr const char* kAddedList = ".added-files";
constexpr const char* kAddedListPart = ".added-files.part";

// A listed path names a file inside the folder: the backup lies in a folder
// others may write to (a shared data folder), so a line that leaves it
// (absolute, or with a ".." step) is not followed.
bool insideFolder(const fs::path& rel) {
    if (rel.empty() || rel.is_absolute() || rel.has_root_name())
        return false;
    for (const fs::path& step : rel)
        if (step == "..")
            return false;
    return true;
}

// Every regular file under `dir`, as paths relative to it.
std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file(ec))
            out.push_back(fs::relative(it->path(), dir, ec));
    return out;
}

void moveFile(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::rename(from, to);
}

// Back to the old files: the added files go, the backed up ones return
// (each rename replaces the new file of its name), then the staging and
// backup folders go, the backup last, since it is what says a restore is
// still owed. Every step can be repeated, so a restore killed part way is
// finished by the next one.
void restore(const fs::path& folder, const BeforeMoveIn& beforeMoveBack) {
    const fs::path backup = folder / kBackupSubfolder;
    std::error_code ec;
    {
        std::ifstream added(backup / kAddedList);
        for (std::string line; std::getline(added, line);)
            if (insideFolder(fs::path(line)))
                fs::remove(folder / line, ec);
    }
    for (const fs::path& rel : filesUnder(backup)) {
        if (rel == kAddedList || rel == kAddedListPart)
            continue;
        if (beforeMoveBack)
            beforeMoveBack(rel.string());
        moveFile(backup / rel, folder / rel);
    }
    fs::remove_all(folder / kStagingSubfolder, ec);
    fs::remove_all(backup, ec);
}

enum class SwapState { None, Finished, PartWay };

SwapState swapState(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder / kBackupSubfolder, ec))
        return SwapState::None;
    return fs::exists(folder / kStagingSubfolder, ec) ? SwapState::PartWay : SwapState::Finished;
}

} // namespace

std::vector<std::string> recoverInterruptedSwaps(const std::vector<std::string>& folders,
                                                 const BeforeMoveIn& beforeMoveBack) {
    std::vector<SwapState> states;
    bool partWay = false;
    for (const std::string& name : folders) {
        states.push_back(swapState(fs::path(name)));
        partWay = partWay || states.back() == SwapState::PartWay;
    }
    const auto undoFailed = [&](std::size_t i, const std::string& why) {
        return SetupError("undoing the interrupted installation in " + folders[i] +
                              " failed: " + why,
                          kExitFailed);
    };
    // The folders of one installation swap together: one swap left part way
    // means the run never completed, so a folder whose swap had finished
    // (backup kept, staging gone) goes back too. Backups go only once every
    // swap has finished, so a finished folder still holds what it replaced.
    // Such a folder is first marked part way (its staging folder made
    // again) before any folder is undone: a restore ends by removing its own
    // folder's marks, and a kill after that must not leave the finished
    // folder looking like the end of a completed installation.
    if (partWay)
        for (std::size_t i = 0; i < folders.size(); ++i)
            if (states[i] == SwapState::Finished) {
                std::error_code ec;
                fs::create_directory(fs::path(folders[i]) / kStagingSubfolder, ec);
                if (ec)
                    throw undoFailed(i, ec.message());
                states[i] = SwapState::PartWay;
            }
    std::vector<std::string> undone;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const fs::path folder(folders[i]);
        std::error_code ec;
        switch (states[i]) {
        case SwapState::None:
            fs::remove_all(folder / kStagingSubfolder, ec); // killed before its swap began
            break;
        case SwapState::Finished:
            fs::remove_all(folder / kBackupSubfolder, ec); // the installation had finished
            break;
        case SwapState::PartWay:
            try {
                restore(folder, beforeMoveBack);
            } catch (const fs::filesystem_error& e) {
                throw undoFailed(i, e.what());
            }
            undone.push_back(folders[i]);
            break;
        }
    }
    return undone;
}

void StagedFolder::prepare() {
    std::error_code ec;
    if (!fs::exists(m_folder, ec)) {
        fs::create_directories(m_folder, ec);
        if (ec)
            throw SetupError(std::string("cannot create the ") + m_what + " folder " + m_folder +
                                 ": " + ec.message(),
                             kExitFailed);
        m_created = true;
    }
    m_root = fs::path(m_folder);
    m_staging = (m_root / kStagingSubfolder).string() + "/";
    fs::remove_all(m_staging, ec); // left by a run that failed before its swap
    fs::create_directory(m_staging, ec);
    if (ec)
        throw SetupError(std::string("cannot write to the ") + m_what + " folder " + m_folder +
                             ": " + ec.message() + "; nothing was changed",
                         kExitFailed);
}

void StagedFolder::swapIn(const BeforeMoveIn& hook) {
    const fs::path staging(m_staging);
    const fs::path backup = m_root / kBackupSubfolder;
    const std::vector<fs::path> staged = filesUnder(staging);
    m_swapped = true;
    try {
        fs::create_directory(backup);
        {
            std::error_code ec;
            std::ofstream added(backup / kAddedListPart);
            for (const fs::path& rel : staged)
                if (!fs::exists(m_root / rel, ec))
                    added << rel.string() << '\n';
            added.close();
            if (!added)
                throw fs::filesystem_error("cannot write the list of new files",
                                           backup / kAddedListPart,
                                           std::make_error_code(std::errc::io_error));
            fs::rename(backup / kAddedListPart, backup / kAddedList);
        }
        std::set<fs::path> goes(staged.begin(), staged.end());
        for (const std::string& name : m_existing)
            goes.insert(fs::path(name));
        std::error_code ec;
        for (const fs::path& rel : goes)
            if (fs::exists(m_root / rel, ec))
                moveFile(m_root / rel, backup / rel);
        for (const fs::path& rel : staged) {
            if (hook)
                hook(rel.string());
            moveFile(staging / rel, m_root / rel);
        }
    } catch (...) {
        undo();
        throw;
    }
}

void StagedFolder::markDone() {
    std::error_code ec;
    fs::remove_all(m_staging, ec);
    m_staging.clear();
    m_created = false;
}

void StagedFolder::dropBackup() {
    std::error_code ec;
    fs::remove_all(m_root / kBackupSubfolder, ec);
    m_swapped = false;
}

void StagedFolder::undo() {
    if (!m_swapped)
        return;
    m_swapped = false;
    try {
        restore(m_root, {});
    } catch (const fs::filesystem_error&) {
        // What could not go back stays in the backup, which the next run
        // restores: the staging folder stays to say so.
        m_staging.clear();
        m_created = false;
    }
}

void StagedFolder::discard() {
    std::error_code ec;
    if (m_swapped)
        undo();
    if (!m_staging.empty())
        fs::remove_all(m_staging, ec);
    if (m_created)
        fs::remove(m_folder, ec); // only when still empty
}

} // namespace cofferly::setup
