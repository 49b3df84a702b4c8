// Shared by the toolkit and device tests: a fresh machine in mode 13h with
// the toolkit set up as start-up does it, in a scratch current directory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/ems.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/program_start.h"
#include "support/scratch.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"

namespace toolkittest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline void WriteHostFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A scratch directory per test, removed afterwards.
inline fs::path ScratchDir() { return testing_support::TestScratchDir("chromapad"); }

// The program's unit start and graphics set-up, as far as the toolkit goes.
inline void StartToolkit() { testing_support::StartProgram(shell::StartStep::Graphics); }

using testing_support::Screen;
using testing_support::Vram;

// Every pixel a different-looking value, so a misplaced copy shows.
inline void PaintPattern(uint32_t seed) {
    uint8_t* v = Vram();
    for (uint32_t i = 0; i < 64000; ++i) v[i] = uint8_t((i * 2654435761u + seed) >> 13);
}

// A machine reset with these settings and the toolkit started on it.
class ToolkitFixture : public ::testing::Test {
protected:
    void Start(bool mouse = true, machine::EmsSetting ems = machine::EmsSetting::On,
               uint32_t heapBytes = 400u * 1024u) {
        dir_ = ScratchDir();
        machine::Settings settings;
        settings.mouse = mouse;
        settings.ems = ems;
        settings.heapBytes = heapBytes;
        settings.currentDir = dir_;
        settings.dataDir = CHROMAPAD_DATA_DIR;
        machine::host::Reset(settings);
        StartToolkit();
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

}  // namespace toolkittest
