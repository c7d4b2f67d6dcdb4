#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string_view>

namespace vantor::bench {

/// Holds the median time of one iteration against `limit_ms` in the report.
void target_ms(benchmark::State& state, double limit_ms);

/// Reports a figure that the benchmark measured by itself, in place of its time.
void at_most(benchmark::State& state, double figure, double limit, std::string_view unit);
void at_least(benchmark::State& state, double figure, double limit, std::string_view unit);

/// Prints a further figure after the target, as "{what}: {figure}".
void beside(benchmark::State& state, std::string_view what, double figure);

/// Runs `cleanup` when the benchmarks are done, before the process exits: a fixture that a static
/// would close at the exit could find the thread data of Qt's timers gone by then.
void when_done(std::function<void()> cleanup);

/// One `Fixture` for the whole run: made on first use, closed when the benchmarks are done.
template <class Fixture>
Fixture& for_the_run() {
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        when_done([fixture] { delete fixture; });
        return fixture;
    }();
    return *made;
}

/// The anonymous memory that a process holds (Linux; 0 elsewhere). 0 names this process.
double anonymous_memory_mb(int pid = 0);

/// The processor time of a process so far, every thread's, in seconds. 0 names this process.
double process_cpu_seconds(int pid = 0);

}  // namespace vantor::bench
