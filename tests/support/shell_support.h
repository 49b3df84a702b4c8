// Shared by the menu, dialog and shell tests: the program's start-up as far as
// the shell goes, run on the headless player under a script, with the trace,
// video memory and program state to look at afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/backend/headless/headless.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/main_loop.h"
#include "shell/menu_tree.h"
#include "shell/set_commands.h"
#include "shell/startup.h"
#include "support/script_harness.h"
#include "support/program_start.h"
#include "support/scratch.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/menu.h"
#include "ui/toolkit_graphics.h"

namespace shelltest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline fs::path ScratchDir() { return testing_support::TestScratchDir("chromapad-shell"); }

using testing_support::Screen;
using testing_support::Vram;

// The graphics set-up, drawing settings and menus of start-up, then the canvas
// cleared to a pattern (so a restore in the wrong place shows) and `body`.
inline void StartShell() {
    testing_support::StartProgram(shell::StartStep::Menus);
    shell::CommandFilter = nullptr;
    uint8_t* v = Vram();
    for (uint32_t i = 0; i < 64000; ++i) v[i] = uint8_t((i * 2654435761u) >> 13);
}

struct ShellRun {
    headless::Outcome outcome;
    std::vector<std::string> trace;  // events without their times
    Bytes vram;                      // at the end of the run (areas still on the stack included)
    Bytes start;                     // right after start-up
    Bytes restored;                  // after every area still on the stack was put back
    int areasLeft = 0;               // areas on the stack when the run ended
    uint32_t memAvail = 0;           // heap free at the end, after the areas were put back
    uint32_t memAtStart = 0;
    std::map<std::string, Bytes> files;  // output files the script wrote, by name

    bool Has(const std::string& event) const {
        for (const auto& e : trace)
            if (e == event) return true;
        return false;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : trace)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

// Runs the main loop (or `body` instead) under the script; a "trace t.txt"
// step is put in front. `prepare` may put files into the work folder first.
// The picture is checked afterwards by the caller.
inline ShellRun RunShell(const std::string& script, const std::function<void()>& body = {},
                    const std::string& settings = "",
                    const std::function<void(const fs::path&)>& prepare = {}) {
    ShellRun run;
    fs::path dir = ScratchDir();
    if (prepare) prepare(dir);
    // Input starts once start-up is over (it resets the mouse driver).
    std::string text = settings + "trace t.txt\nwait 100\n" + script;
    run.outcome = headless::RunScript(
        text,
        [&] {
            StartShell();
            run.start = Screen();
            run.memAtStart = machine::MemAvail();
            if (body) body();
            else shell::MainLoop();
        },
        dir);
    run.vram = Screen();
    run.areasLeft = ui::AreaCount();
    ui::CloseAllAreas();
    run.restored = Screen();
    run.memAvail = machine::MemAvail();
    run.trace = testing_support::ReadTraceEvents(dir / "t.txt");
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        run.files[entry.path().filename().string()] =
            Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    fs::remove_all(dir);
    return run;
}

// The main loop with every command left out: only the menus and their after-steps run.
inline void MenusOnly() {
    shell::CommandFilter = [](int16_t, int16_t) { return false; };
    shell::MainLoop();
}

// Script lines for a drag from a bar title into its pull-down and a release on
// an item; the waits let the program take in each step as a person would.
inline std::string PickWithMouse(int titleX, int itemY) {
    std::ostringstream s;
    s << "move " << titleX << " 8\npress left\nwait 30\nmove " << titleX << " " << itemY
      << "\nwait 30\nrelease left\nwait 50\n";
    return s.str();
}

}  // namespace shelltest
