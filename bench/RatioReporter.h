#pragma once
// The console table as usual, then a summary of how the cases compare (our
// frame against the bare libraries' frame). Each benchmark program says what
// it compares in its own summary; this keeps the mean real time per case.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LibraryAllocations.h"

namespace BenchRatios {

// Mean real time per iteration in microseconds, by benchmark name without a
// fixed iteration count ("BM_Match/iterations:3000" is "BM_Match").
class Times {
public:
    void Add(std::string name, double microseconds) {
        if (auto cut = name.find("/iterations:"); cut != std::string::npos) {
            auto end = name.find('/', cut + 1);
            name.erase(cut, end == std::string::npos ? std::string::npos : end - cut);
        }
        Mean& mean = means[name];
        mean.sum += microseconds;
        ++mean.count;
    }
    // 0 for a case that did not run (filtered out, or failed).
    double Of(const std::string& name) const {
        auto found = means.find(name);
        return found == means.end() || found->second.count == 0
                   ? 0.0
                   : found->second.sum / found->second.count;
    }
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [name, mean] : means)
            if (mean.count) f(name, mean.sum / mean.count);
    }

private:
    struct Mean {
        double sum = 0.0;
        int count = 0;
    };
    std::map<std::string, Mean> means;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using Summary = std::function<void(const Times&)>;
    explicit RatioReporter(Summary summary)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular),
          summary(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            times.Add(run.benchmark_name(),
                      run.GetAdjustedRealTime() *
                          benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary(times);
        std::fflush(stdout);
    }

private:
    Summary summary;
    Times times;
};

// The whole main of a comparing benchmark: Bullet's and Detour's allocations
// are counted from before their first object, then the cases named on the
// command line run, then the summary.
inline int RunWithSummary(int argc, char** argv, RatioReporter::Summary summary) {
    BenchAllocations::CountLibraryAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace BenchRatios
