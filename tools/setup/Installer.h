#pragma once
// The installer's run: checks the folders, refuses to replace an existing
// installation unless forced, then writes the start-up folder and the data
// folder. Only the two folders given are written to, and in them only the
// table files of this system (name.dbf, .cdx, .fpt); anything else that is
// there stays as it was.

#include "SetupOptions.h"
#include "StagedFolder.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cofferly::platform {
class Clock;
}

namespace cofferly::setup {

// Exit codes of the installer.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitExists = 3;

class SetupError : public std::runtime_error {
public:
    SetupError(const std::string& message, int exitCode)
        : std::runtime_error(message), m_exitCode(exitCode) {}
    int exitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

// Files in `folder` that belong to the tables `tables` (compared without
// regard to case), by file name; empty when the folder does not exist.
std::vector<std::string> tableFilesIn(const std::string& folder,
                                      const std::vector<std::string>& tables);

// Runs the installation; progress and the summary go to `out`. Throws
// SetupError (with the exit code to give) when it refuses or fails.
// `beforeMoveIn` sees each file as it moves into place (a seam for tests).
void install(const SetupOptions& options, const platform::Clock& clock, std::ostream& out,
             const BeforeMoveIn& beforeMoveIn = {});

} // namespace cofferly::setup
