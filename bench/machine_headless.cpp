// Headless speed: virtual seconds per real second for programs that poll in
// a tight loop (keyboard, mouse, retrace) until the script's key arrives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "platform/backend/headless/headless.h"
#include "platform/machine/machine.h"

namespace {

// The scripted program runs poll and then a keyboard check on every turn, so the benchmarks differ
// only in the poll they pass.
template <typename PollOnce>
void RunPolling(benchmark::State& state, PollOnce poll) {
    const int virtualSeconds = int(state.range(0));
    // The script waits in milliseconds: an argument of 60 gives "wait 60000", then the key.
    const std::string script = "wait " + std::to_string(virtualSeconds * 1000) + "\nkey Esc\n";
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    double virtualTotal = 0;
    for (auto _ : state) {
        auto out = headless::RunScript(script, [&] {
            for (;;) {
                poll();
                // KeyPressed guards ReadKey, so a turn without a key goes straight back to poll; a
                // key other than 27 (Esc) is consumed and ignored.
                if (machine::KeyPressed() && machine::ReadKey() == 27) return;
            }
        }, dir);
        if (out.status != 0) state.SkipWithError(out.error.c_str());
        // Adds the scripted seconds, not measured ones; kIsRate later divides the sum by the
        // measured time.
        virtualTotal += virtualSeconds;
    }
    state.counters["virtual_s_per_s"] = benchmark::Counter(virtualTotal, benchmark::Counter::kIsRate);
}

void KeyboardPoll(benchmark::State& state) {
    RunPolling(state, [] {});
}

void MousePoll(benchmark::State& state) {
    RunPolling(state, [] {
        machine::Registers r;
        r.ax = 3;
        machine::Intr(0x33, r);
    });
}

void RetraceWait(benchmark::State& state) {
    RunPolling(state, [] {
        // Bit 3 is set during vertical retrace, so a poll begun inside one returns at once.
        while (!(machine::PortIn8(0x3DA) & 8)) {}
    });
}

}  // namespace

BENCHMARK(KeyboardPoll)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(MousePoll)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(RetraceWait)->Arg(60)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
