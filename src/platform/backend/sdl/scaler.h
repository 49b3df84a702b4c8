// Where the 4:3 picture sits in the window and which source pixel each window
// pixel shows. The same tables draw the picture and map the mouse back, so a
// click lands on exactly the pixel under the pointer.
#pragma once

#include <cstdint>
#include <vector>

namespace sdl {

struct Viewport {
    int x = 0, y = 0;             // top left of the picture in the window
    int width = 0, height = 0;    // its size, 4:3, letterboxed
    std::vector<uint16_t> column; // window column - x -> source column of 640
    std::vector<uint16_t> row;    // window row - y -> source row of 400
};

// The largest 4:3 rectangle centred in a window of that size.
Viewport FitViewport(int windowWidth, int windowHeight);

// A window position in mouse driver units (x 0..639, y 0..199), clamped to
// the picture when the pointer is over the border.
void WindowToDriver(const Viewport& view, int windowX, int windowY, int& driverX, int& driverY);

}  // namespace sdl
