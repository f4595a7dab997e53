#pragma once
// Every benchmark program ends with its ratios against the reference that
// ran in the same process, one line each:
//
//     ratio NAME VALUE
//
// VALUE is ours divided by the reference (real time per iteration), so a
// reader sees 0.66 instead of dividing 61.7 ms by 93.2 ms; below 1 is faster.

#include <string>
#include <vector>

namespace cofferly::bench {

struct RatioPair {
    std::string name;      // the NAME printed
    std::string ours;      // benchmark name as Google Benchmark reports it
    std::string reference; // the reference run it is compared with
};

// Runs the registered benchmarks (after benchmark::Initialize) with the
// console output as usual, then prints one ratio line per pair whose two
// runs both ran; a pair with a missing or failed side says so in place of
// its value. Returns the benchmark library's exit status.
int runWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs);

} // namespace cofferly::bench
