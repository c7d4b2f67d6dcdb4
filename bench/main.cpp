// Runs every benchmark five times and prints its median beside its target.

#include "base/files.hpp"
#include "base/text.hpp"
#include "target.hpp"

#include <unistd.h>

#include <ctime>
#include <vector>

namespace vantor::bench {

// Sets a bound but no figure, so the reporter compares the measured time with it, converted to
// milliseconds whatever unit the benchmark uses.
void target_ms(benchmark::State& state, double limit_ms) {
    state.counters["at most"] = limit_ms;
}

// The figure replaces the time in the report. The label carries the unit, so a benchmark calling
// this can't use the label for anything else.
void at_most(benchmark::State& state, double figure, double limit, std::string_view unit) {
    state.counters["figure"] = figure;
    state.counters["at most"] = limit;
    state.SetLabel(std::string(unit));
}

void at_least(benchmark::State& state, double figure, double limit, std::string_view unit) {
    state.counters["figure"] = figure;
    state.counters["at least"] = limit;
    state.SetLabel(std::string(unit));
}

// The reporter finds these counters by the prefix "beside " and cuts its seven characters off
// again.
void beside(benchmark::State& state, std::string_view what, double figure) {
    state.counters[fmt::format("beside {}", what)] = figure;
}

// A pid of 0 means this process. The kernel gives the figure in kB, so a line with 20480 returns
// 20. An unreadable file or a missing line gives 0.
double anonymous_memory_mb(int pid) {
    const auto status = read_file(pid == 0 ? "/proc/self/status" : fmt::format("/proc/{}/status", pid));
    const std::string text = status.value_or("");
    for (const auto line : split(text, '\n')) {
        if (line.starts_with("RssAnon:")) return parse_double(split_words(line).at(1)).value_or(0) / 1024;
    }
    return 0;
}

double process_cpu_seconds(int pid) {
    if (pid == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    // The user and system times follow the command, which is in parentheses and may hold spaces.
    const std::string text = read_file(fmt::format("/proc/{}/stat", pid)).value_or("");
    // The last parenthesis is sought because the command may itself contain one.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    const auto fields = split_words(std::string_view(text).substr(close + 1));
    // The first field after the command is the state, the third of the whole line. User and system
    // time, the 14th and 15th, are thus at 11 and 12, which takes at least 13 fields.
    if (fields.size() < 13) return 0;
    const double ticks = parse_double(fields[11]).value_or(0) + parse_double(fields[12]).value_or(0);
    // At 100 ticks a second, 250 ticks are 2.5 seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

namespace {

std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> registered;
    return registered;
}

}  // namespace

void when_done(std::function<void()> cleanup) {
    cleanups().push_back(std::move(cleanup));
}

namespace {

class TargetReporter final : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A median exists only from two repetitions up, so with a single one nothing is
            // printed.
            if (run.aggregate_name == "median") print(run);
        }
    }

  private:
    static void print(const Run& run) {
        const auto& counters = run.counters;
        const bool own_figure = counters.contains("figure");
        // The time comes in the benchmark's own unit: 5,000,000 ns * 1e3 / 1e9 is 5 ms.
        const double time_ms =
            run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const double figure = own_figure ? counters.at("figure").value : time_ms;
        const std::string unit = own_figure ? run.report_label : "ms";

        const std::string& args = run.run_name.args;
        const std::string name = run.run_name.function_name + (args.empty() ? "" : "/") + args;
        fmt::print("{:<52}{:>10.2f} {:<12} ", name, figure, unit);
        for (const std::string bound : {"at most", "at least"}) {
            if (!counters.contains(bound)) continue;
            const double limit = counters.at(bound).value;
            // A figure equal to its bound meets it. A miss only marks the row and leaves the exit
            // code alone.
            const bool met = bound == "at most" ? figure <= limit : figure >= limit;
            fmt::print("{} {:g}{}", bound, limit, met ? "" : "   MISSED");
        }
        for (const auto& [name, counter] : counters) {
            if (name.starts_with("beside ")) fmt::print("   {}: {:.2f}", name.substr(7), counter.value);
        }
        fmt::print("\n");
        // Shows each row as soon as it is ready, even when the output goes to a pipe.
        std::fflush(stdout);
    }
};

}  // namespace
}  // namespace vantor::bench

int main(int argc, char** argv) {
    // Given first, so that the command line overrides them.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string min_time = "--benchmark_min_time=0.1";
    // These are pointers into the two strings above, which must therefore outlive the vector's
    // use.
    std::vector<char*> arguments{argv[0], repetitions.data(), min_time.data()};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());

    benchmark::Initialize(&count, arguments.data());
    vantor::bench::TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& cleanups = vantor::bench::cleanups();
    // The last registered runs first. A cleanup must not register another, since growing the
    // vector would invalidate these iterators.
    for (auto cleanup = cleanups.rbegin(); cleanup != cleanups.rend(); ++cleanup) (*cleanup)();
}
