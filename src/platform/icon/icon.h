// Chromapad's icon, drawn by code: the same drawing for the desktop's icon
// theme (chromapad-icon) and the window's own icon.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// The icon at size x size pixels, RGBA rows top to bottom, clear outside the
// rounded tile.
std::vector<uint8_t> DrawRgba(int size);

}  // namespace icon
