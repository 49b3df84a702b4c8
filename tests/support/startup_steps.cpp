/*
 * Brings graphics up in a fixed order for tests that drive one part of the program, and gives them
 * a scratch folder and the picture. StartGraphics sets up the graph library and driver first, then
 * the video mode, and the toolkit on top of both. TestScratchDir needs a running test, because it
 * builds the folder name from it.
 */
#include "support/startup_steps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "devices/mouse.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "ui/toolkit_graphics.h"

namespace testing_support {

void StartGraphics() {
    graph::InitGraphLibrary();
    devices::HalveX = true;
    graph::InstallUserDriver("VGA256", [] { return int16_t(1); });
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    machine::Registers r;
    // AH = 00h asks the video BIOS to set a mode and AL = 13h selects 320 x 200 in 256 colours.
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    ui::GM_init();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    ui::SetLineHeight();
    ui::GM_initAreas();
}

std::filesystem::path TestScratchDir(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (auto& c : name)
        if (c == '/') c = '_';
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

uint8_t* Vram() { return machine::Segment(machine::kVideoSegment); }

std::vector<uint8_t> Screen() { return std::vector<uint8_t>(Vram(), Vram() + 64000); }

}  // namespace testing_support
