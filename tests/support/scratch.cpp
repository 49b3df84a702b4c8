/*
 * Gives a running test an empty folder named after it and copies the picture out of the video
 * segment. Screen() is a snapshot, while Vram() points at the live bytes.
 */
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/machine/machine.h"

namespace testing_support {

std::filesystem::path TestScratchDir(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise nest folders.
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
