// The steps of the program's start-up that tests replay before driving one
// part of it, and the scratch folders and video memory those tests look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Graphics set-up as start-up does it, after the units' Init... calls: the
// 256-colour driver (the mouse layer halving x), mode 13h, the toolkit's
// graphics, the small font, the line height and the toolkit's areas.
void StartGraphics();

// An empty folder for the running test, below temp/PREFIX-PID/.
std::filesystem::path TestScratchDir(const std::string& prefix);

// The canvas: the first 64000 bytes of video memory.
uint8_t* Vram();
std::vector<uint8_t> Screen();

}  // namespace testing_support
