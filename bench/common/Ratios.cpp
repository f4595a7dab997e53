#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <unistd.h>

namespace cofferly::bench {

namespace {

// The console report as usual, and each run's real time per iteration in
// seconds, by benchmark name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int runWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    for (const RatioPair& p : pairs) {
        const auto a = reporter.seconds.find(p.ours);
        const auto b = reporter.seconds.find(p.reference);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0)
            std::printf("ratio %s not measured (%s or %s did not run)\n", p.name.c_str(),
                        p.ours.c_str(), p.reference.c_str());
        else
            std::printf("ratio %s %.2f\n", p.name.c_str(), a->second / b->second);
    }
    return 0;
}

} // namespace cofferly::bench
