// What the benchmarks share: a scratch folder of their own, the machine
// started afresh in it, and the canvas opened on it as start-up does.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "canvas/canvas.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "shell/startup.h"

namespace bench_support {

// A new, empty folder under the system's temporary one, named for the
// benchmark and the process.
inline std::filesystem::path NewScratchFolder(const std::string& name) {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// The machine afresh with dir as its current folder and the project's data.
inline void ResetMachineIn(const std::filesystem::path& dir) {
    machine::Settings settings;
    settings.currentDir = dir;
    settings.dataDir = CHROMAPAD_DATA_DIR;
    machine::host::Reset(settings);
}

// The graphics library in mode 13h and the canvas on its segment.
inline void OpenCanvas() {
    graph::InitGraphLibrary();
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    canvas::InitCanvas();
    canvas::SetUpCanvasSegment();
}

// The program in dir, started by its own start-up steps through last.
inline void StartProgramIn(const std::filesystem::path& dir, shell::StartStep last) {
    ResetMachineIn(dir);
    shell::InitUnits();
    shell::StartUpThrough(last);
}

}  // namespace bench_support
