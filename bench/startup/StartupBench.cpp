// Start-up time: from starting `tolvane --quit-when-ready` until the home
// screen's account list is filled and the program has ended, against the
// same for a Qt program that shows an empty main window, both offscreen,
// in the same run. Two installations: the demonstration data written by
// cofferly-setup, and a data folder of 100 accounts with 10,000
// transactions each (the overview benchmark's, built on first use).
//
// The large installation is cofferly-setup's empty one with the benchmark
// data's tables copied over its own.
//
// Each program runs kRounds times after one warm-up run; the median wall
// time counts. The last lines are the ratios (ratio NAME VALUE).

#include "BenchData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cofferly::bench::BenchFolders;

namespace {

constexpr int kRounds = 9;

fs::path binFolder() {
    return fs::canonical("/proc/self/exe").parent_path();
}

// Runs `argv` with standard output and error discarded; the exit status.
int runQuiet(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Median wall time of kRounds runs, in milliseconds; negative when a run failed.
double medianMs(const std::vector<std::string>& argv) {
    if (runQuiet(argv) != 0)
        return -1;
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (runQuiet(argv) != 0)
            return -1;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(ms.begin(), ms.begin() + kRounds / 2, ms.end());
    return ms[kRounds / 2];
}

// An installation written by cofferly-setup into `root` (once).
fs::path install(const fs::path& root, const char* kind) {
    const fs::path startup = root / "startup";
    if (!fs::exists(startup / "syspaths.dbf")) {
        fs::remove_all(root);
        const int rc = runQuiet({(binFolder() / "cofferly-setup").string(), "--startup",
                                 startup.string(), "--data", (root / "data").string(), kind,
                                 "--programs", binFolder().string()});
        if (rc != 0) {
            std::fprintf(stderr, "cofferly-setup %s failed (%d)\n", kind, rc);
            std::exit(1);
        }
    }
    return startup;
}

// Fills the installation's own data folder, which holds every table the
// suite needs, with the benchmark data's tables (once).
void fillDataFolder(const fs::path& data, const std::string& from) {
    const fs::path marker = data / "filled-from-benchmark-data";
    if (fs::exists(marker))
        return;
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename() != "wsecfile.dbf" && entry.path().filename() != "wsecfile.cdx")
            fs::copy_file(entry.path(), data / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    std::FILE* f = std::fopen(marker.c_str(), "w");
    if (f)
        std::fclose(f);
}

} // namespace

int main() {
    const fs::path root = fs::path(COFFERLY_BENCH_DATA_DIR);
    const std::string tolvane = (binFolder() / "tolvane").string();
    const std::string empty = (binFolder() / "bench_empty_window").string();

    const fs::path demo = install(root / "demo", "--demo");
    const fs::path large = install(root / "large", "--empty");
    const char* env = std::getenv("COFFERLY_BENCH_DATA");
    const BenchFolders big =
        cofferly::bench::ensureBenchData(env ? env : (root.parent_path() / "overview").string());
    fillDataFolder(root / "large" / "data", big.plain);

    const double window = medianMs({empty});
    const double demoMs = medianMs({tolvane, "--startup", demo.string(), "--quit-when-ready"});
    const double largeMs = medianMs({tolvane, "--startup", large.string(), "--quit-when-ready"});
    std::printf("%-40s %10s\n", "start-up, median of 9 runs", "ms");
    std::printf("%-40s %10.1f\n", "empty Qt main window", window);
    std::printf("%-40s %10.1f\n", "tolvane, demo installation", demoMs);
    std::printf("%-40s %10.1f\n", "tolvane, 100 accounts x 10,000", largeMs);
    if (window <= 0 || demoMs <= 0 || largeMs <= 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("ratio startup_demo %.2f\n", demoMs / window);
    std::printf("ratio startup_100x10k %.2f\n", largeMs / window);
    return 0;
}
