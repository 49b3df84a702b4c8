// Shared by the print tests: the shell's start-up on the headless player, a
// picture and palette of the test's choosing, the main loop under a script,
// and what reached the printer port's capture file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "support/shell_support.h"

namespace printtest {

using shelltest::Bytes;

// The shell run's outcome, trace and its Has/Count, with the printer's side.
struct PrintRun : shelltest::ShellRun {
    Bytes before;   // the canvas when the script started
    Bytes after;    // the canvas when the program ended
    Bytes lpt1;     // lpt1.prn
};

// Keys that end the main loop.
inline const std::string kQuit = "wait 100\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\n";

// Every canvas pixel colour c.
inline void FillCanvas(uint8_t c) {
    uint8_t* v = canvas::Canvas();
    for (int i = 0; i < 64000; ++i) v[i] = c;
}

// Runs the main loop after start-up and `setup` (which may paint the canvas
// and change the palettes). `prepare` runs on the work folder first (files
// to put there); `settings` go before the script's trace step.
inline PrintRun RunPrint(const std::string& script, const std::function<void()>& setup,
                         const std::string& settings = "",
                         const std::function<void(testing_support::ScriptRun&)>& prepare = {},
                         bool withData = true) {
    testing_support::ScriptRun work;
    if (prepare) prepare(work);
    PrintRun run;
    run.outcome = work.Run(
        settings + "trace t.txt\nwait 100\n" + script,
        [&] {
            shelltest::StartShell();
            if (setup) setup();
            run.before = shelltest::Screen();
            shell::MainLoop();
            ui::CloseAllAreas();  // the bar that is still up
            run.after = shelltest::Screen();
        },
        withData ? std::filesystem::path(CHROMAPAD_DATA_DIR) : work.Dir() / "no-data");
    run.trace = work.TraceEvents("t.txt");
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(work.Dir() / "lpt1.prn")))
        run.lpt1 = work.Bytes("lpt1.prn");
    for (const char* name : {"d.bin"})  // a script's vram step
        if (work.Exists(name)) run.files[name] = work.Bytes(name);
    return run;
}

}  // namespace printtest
