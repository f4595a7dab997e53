#pragma once
// Installations for the benchmarks that run the launcher: cofferly-setup's
// demonstration one, and its empty one whose data folder takes the tables
// of the overview benchmark's data (100 accounts, 10,000 transactions each).

#include <filesystem>
#include <string>
#include <vector>

namespace cofferly::bench {

// The folder of the running benchmark program, where tolvane, the module
// files and cofferly-setup lie too.
std::filesystem::path binFolder();

// Runs `argv` offscreen with standard output and error discarded; the exit status.
int runQuiet(const std::vector<std::string>& argv);

// An installation written by cofferly-setup into `root` with `kind`
// ("--demo" or "--empty"), once; the start-up folder. Ends the program when
// cofferly-setup fails.
std::filesystem::path install(const std::filesystem::path& root, const char* kind);

// Fills an installation's own data folder with the tables of `from` (all but
// wsecfile, whose supervisor the installation wrote), once.
void fillDataFolder(const std::filesystem::path& data, const std::string& from);

// The large installation under `root` / "large": the empty one filled with
// the overview benchmark's data (built on first use under `benchDataRoot`,
// or the folder COFFERLY_BENCH_DATA names); its start-up folder.
std::filesystem::path largeInstallation(const std::filesystem::path& root,
                                        const std::filesystem::path& benchDataRoot);

} // namespace cofferly::bench
