#include "StagedFolder.h"

#include "Installer.h"

#include <fstream>
#include <set>
#include <system_error>

namespace cofferly::setup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = ".new-files"; // in the backup folder, one path a line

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

// Back to the old files: the new files named in the manifest go, the backed
// up ones return. Then the staging and backup folders go.
void restore(const fs::path& folder) {
    const fs::path backup = folder / kBackupSubfolder;
    std::error_code ec;
    std::ifstream manifest(backup / kManifest);
    const fs::path staging = folder / kStagingSubfolder;
    // A new file that moved in (no longer staged) and replaced nothing goes;
    // one still staged never reached the folder, whose file is the old one.
    for (std::string line; std::getline(manifest, line);)
        if (!line.empty() && !fs::exists(backup / line, ec) && !fs::exists(staging / line, ec))
            fs::remove(folder / line, ec);
    for (const fs::path& rel : filesUnder(backup))
        if (rel != kManifest)
            moveFile(backup / rel, folder / rel);
    fs::remove_all(staging, ec);
    fs::remove_all(backup, ec);
}

} // namespace

bool recoverInterruptedSwap(const std::string& folderName) {
    const fs::path folder(folderName);
    std::error_code ec;
    if (!fs::is_directory(folder / kBackupSubfolder, ec)) {
        fs::remove_all(folder / kStagingSubfolder, ec); // killed before its swap began
        return false;
    }
    if (!fs::exists(folder / kStagingSubfolder, ec)) {
        fs::remove_all(folder / kBackupSubfolder, ec); // the swap had finished
        return false;
    }
    try {
        restore(folder);
    } catch (const fs::filesystem_error& e) {
        throw SetupError("undoing the interrupted installation in " + folderName +
                             " failed: " + e.what(),
                         kExitFailed);
    }
    return true;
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
            std::ofstream manifest(backup / kManifest);
            for (const fs::path& rel : staged)
                manifest << rel.string() << '\n';
            manifest.flush();
            if (!manifest)
                throw fs::filesystem_error("cannot write the list of new files", backup / kManifest,
                                           std::make_error_code(std::errc::io_error));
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
        restore(m_root);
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
