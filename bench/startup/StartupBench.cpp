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

#include "Installation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace cofferly::bench;

namespace {

constexpr int kRounds = 9;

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

} // namespace

int main() {
    const fs::path root = fs::path(COFFERLY_BENCH_DATA_DIR);
    const std::string tolvane = (binFolder() / "tolvane").string();
    const std::string empty = (binFolder() / "bench_empty_window").string();

    const fs::path demo = install(root / "demo", "--demo");
    const fs::path large = largeInstallation(root, root.parent_path() / "overview");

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
