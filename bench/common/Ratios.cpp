#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <unistd.h>

namespace cofferly::bench {

namespace {

// The console report as usual, and each run's real time per iteration in
// seconds, by benchmark name. With repetitions the median of the repeated
// runs counts (a shared machine's noise spares the median).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const double s =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.run_type == Run::RT_Iteration)
                iterations[r.benchmark_name()] = s;
            else if (r.aggregate_name == "median")
                medians[r.run_name.str()] = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration of `name`: the median when it was repeated.
    const double* seconds(const std::string& name) const {
        for (const auto* m : {&medians, &iterations})
            if (auto it = m->find(name); it != m->end())
                return &it->second;
        return nullptr;
    }
    std::map<std::string, double> iterations;
    std::map<std::string, double> medians;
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
        const double* a = reporter.seconds(p.ours);
        const double* b = reporter.seconds(p.reference);
        if (!a || !b || *b <= 0)
            std::printf("ratio %s not measured (%s or %s did not run)\n", p.name.c_str(),
                        p.ours.c_str(), p.reference.c_str());
        else
            // Two places, more for a ratio that would read 0.00.
            std::printf("ratio %s %.*f\n", p.name.c_str(), *a / *b < 0.01 ? 4 : 2, *a / *b);
    }
    return 0;
}

} // namespace cofferly::bench
