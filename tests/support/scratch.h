// The scratch folders and the video memory tests look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// An empty folder for the running test, below temp/PREFIX-PID/.
std::filesystem::path TestScratchDir(const std::string& prefix);

// The canvas: the first 64000 bytes of video memory.
uint8_t* Vram();
std::vector<uint8_t> Screen();

}  // namespace testing_support
