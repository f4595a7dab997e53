#pragma once
// StagedFolder: one folder being installed into. The new files are written
// into `.cofferly-setup-new/` inside it (same file system, so each file
// moves in with one rename) and the old installation is touched only once
// every new file is complete. The swap first moves each old file that goes
// (replaced, or a table file the new installation lacks) into
// `.cofferly-setup-old/`, beside a list of the new files, then moves the new
// files in. A failure part way moves everything back; a run killed part way
// is undone by the next run (recoverInterruptedSwaps). The staging folder is
// removed once all files are in, and that is the sign that a swap finished;
// the backups go once every folder's swap has finished.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cofferly::setup {

// Called with each file's path inside the folder just before it moves in
// (tests stop a swap there).
using BeforeMoveIn = std::function<void(const std::string& relativePath)>;

inline constexpr const char* kStagingSubfolder = ".cofferly-setup-new";
inline constexpr const char* kBackupSubfolder = ".cofferly-setup-old";

// Undoes what a killed run left in the folders of one installation: when any
// folder's swap was left part way, every folder that still holds a backup
// goes back to its old files (a folder whose swap had finished included, so
// that new data never stays beside an old start-up folder); otherwise only
// leftovers are cleared. The folders undone, in the order given.
// `beforeMoveBack` is called with each old file's path just before it moves
// back (tests stop an undo there).
std::vector<std::string> recoverInterruptedSwaps(const std::vector<std::string>& folders,
                                                 const BeforeMoveIn& beforeMoveBack = {});

class StagedFolder {
public:
    StagedFolder(std::string folder, std::vector<std::string> existing, const char* what)
        : m_folder(std::move(folder)), m_existing(std::move(existing)), m_what(what) {}
    ~StagedFolder() { discard(); }
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Creates the folder (when missing) and the staging folder in it: this is
    // the check that the folder can be written to.
    void prepare();
    const std::string& staging() const { return m_staging; }

    // Puts the staged files in place, keeping the files they replace in the
    // backup; on a failure everything is put back before the exception goes on.
    void swapIn(const BeforeMoveIn& hook);
    // After swapIn: the staging folder goes (the swap is then complete).
    void markDone();
    // After markDone (of every folder): the backup goes.
    void dropBackup();
    // After swapIn, when another folder's swap failed: back to the old files.
    void undo();

private:
    void discard();

    std::filesystem::path m_root;
    std::string m_folder;
    std::vector<std::string> m_existing;
    const char* m_what;
    std::string m_staging;
    bool m_created = false;
    bool m_swapped = false;
};

} // namespace cofferly::setup
