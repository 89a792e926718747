// Benchmark runner: prints every figure with its ratio to the 16.67 ms frame (or to the budget
// a benchmark names), and writes them all to --results FILE as [{"name","value","unit","ratio"}].
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kFrameUs = 1e6 / 60.0;

struct Figure {
    std::string name;
    double value;
    std::string unit;
    double ratio;
    std::string against;
    double budget = 0;  // its own budget, when it has one: a miss fails the run
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::vector<Figure> figures;
    std::vector<std::string> errors;  // benchmarks that could not measure

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) errors.push_back(r.benchmark_name() + ": " + r.error_message);
            if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
            std::string name = r.benchmark_name();
            double us = r.GetAdjustedRealTime() * multiplier(r.time_unit) * 1e6;
            figures.push_back({name, us, "us", us / kFrameUs, "16.67 ms frame"});
            // Figures other than time: a counter "X_MB" with a budget "budget_X_MB".
            for (auto& [key, counter] : r.counters) {
                if (key.starts_with("budget_")) continue;
                auto budget = r.counters.find("budget_" + key);
                // "_x": a speed-up against real time, read against its budget.
                std::string unit = key.ends_with("_MB")   ? "MB"
                                   : key.ends_with("_ms") ? "ms"
                                   : key.ends_with("_x")  ? "x"
                                   : key == "fps"         ? "fps"
                                                          : "";
                if (unit.empty()) continue;  // plain counters stay in the console table
                double b = budget != r.counters.end() ? double(budget->second)
                           : unit == "ms"             ? 1000.0 / 60.0
                           : unit == "fps"            ? 60.0
                                                      : 0;
                figures.push_back({name + "/" + key, double(counter), unit,
                                   b > 0 ? double(counter) / b : 0,
                                   budget != r.counters.end() ? "budget"
                                   : unit == "fps"            ? "60 fps target"
                                                              : "16.67 ms frame",
                                   budget != r.counters.end() ? double(budget->second) : 0});
            }
        }
    }

  private:
    static double multiplier(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond:
                return 1e-9;
            case benchmark::kMicrosecond:
                return 1e-6;
            case benchmark::kMillisecond:
                return 1e-3;
            case benchmark::kSecond:
                return 1;
        }
        return 1e-9;
    }
};

std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resultsFile;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--results") == 0 && i + 1 < argc) {
            resultsFile = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-60s %14s %10s\n", "figure", "value", "ratio");
    for (auto& f : reporter.figures)
        std::printf("%-60s %11.3f %-2s %9.2f%%  of the %s\n", f.name.c_str(), f.value,
                    f.unit.c_str(), f.ratio * 100, f.against.c_str());

    if (!resultsFile.empty()) {
        std::ofstream out(resultsFile);
        out << "[\n";
        for (size_t i = 0; i < reporter.figures.size(); ++i) {
            auto& f = reporter.figures[i];
            out << "  {\"name\": \"" << jsonEscape(f.name) << "\", \"value\": " << f.value
                << ", \"unit\": \"" << f.unit << "\", \"ratio\": " << f.ratio << "}"
                << (i + 1 < reporter.figures.size() ? "," : "") << "\n";
        }
        out << "]\n";
        std::printf("results written to %s\n", resultsFile.c_str());
    }

    // Figures with their own budget fail the run when they miss it: a rate below it, a time or
    // a size above it. The rest are for reading (their ratio to a 16.67 ms frame).
    int missed = 0;
    for (auto& f : reporter.figures) {
        if (f.budget <= 0) continue;
        // Rates (frames a second, times faster than real time) want at least their budget.
        bool rate = f.unit == "fps" || f.unit == "x";
        bool miss = rate ? f.value < f.budget : f.value > f.budget;
        if (!miss) continue;
        std::printf("bench: over budget: %s = %.2f %s (budget %s %.2f %s)\n", f.name.c_str(),
                    f.value, f.unit.c_str(), rate ? "at least" : "at most", f.budget,
                    f.unit.c_str());
        ++missed;
    }
    for (auto& e : reporter.errors) {
        std::printf("bench: not measured: %s\n", e.c_str());
        ++missed;
    }
    if (missed) {
        std::printf("bench: %d figure(s) missed their budget or were not measured\n", missed);
        return 1;
    }
    std::printf("bench: every figure within its budget\n");
    return 0;
}
