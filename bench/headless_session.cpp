// The script player's speed on a real session: the drawing of the README's
// pictures (scripts/readme-pictures.sh: rectangle, flood fills, circle,
// spray, thick lines and text, each colour chosen in the picker), then Quit,
// played in-process; virtual seconds of the session per real second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "platform/backend/headless/headless.h"
#include "shell/program.h"

namespace {

// The drawing steps as the picture script has them, and the Quit after them.
std::string DrawingSession() {
    std::ifstream in(std::filesystem::path(CHROMAPAD_SOURCE_DIR) / "scripts" / "readme-pictures.sh");
    std::string line, steps;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("DRAWING=", 0) == 0) { inside = true; continue; }
        if (inside && line == "STEPS") break;
        if (inside) steps += line + "\n";
    }
    return steps + "key F\nkey Q\nkey Enter\nwait 50\nkey y\n";
}

// The session's virtual length: the time of its last trace event (the exit).
double VirtualSeconds(const std::string& session, const std::filesystem::path& dir) {
    headless::RunScript("trace t.txt\n" + session, shell::ProgramMain, dir, CHROMAPAD_DATA_DIR);
    std::ifstream trace(dir / "t.txt");
    std::string line, last;
    while (std::getline(trace, line)) last = line;
    return std::stod(last.substr(0, last.find(' '))) / 1000.0;
}

void DrawingSessionPlayed(benchmark::State& state) {
    const std::string session = DrawingSession();
    const std::filesystem::path dir = bench_support::NewScratchFolder("bench_headless_session");
    const double virtualSeconds = VirtualSeconds(session, dir);
    if (session.size() < 1000 || virtualSeconds <= 0) state.SkipWithError("no drawing session found");
    double total = 0;
    for (auto _ : state) {
        const headless::Outcome out = headless::RunScript(session, shell::ProgramMain, dir, CHROMAPAD_DATA_DIR);
        if (out.status != 0) state.SkipWithError(out.error.c_str());
        total += virtualSeconds;
    }
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["virtual_s_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(DrawingSessionPlayed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
