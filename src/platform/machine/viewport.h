// Where the 4:3 picture sits in a window or page and which source pixel each
// of its pixels shows. The same tables draw the picture and map the mouse
// back, so a click lands on exactly the pixel under the pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine::screen {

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

// A part of the view, in its own pixels (x0..x1-1, y0..y1-1).
struct ViewPart {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Stretches the source pixels x0..x1-1, y0..y1-1 (in 640 x 400 units; shift 1
// when the source is 320 x 200) through colours into 32-bit pixels: pixels is
// the view's top left, pitch the bytes from one row to the next, and only its
// first width x height pixels are drawn. Returns the part it drew.
ViewPart ScaleIntoView(const Viewport& view, int width, int height, const uint8_t* source, int sourceWidth, int shift,
                       const uint32_t* colours, int x0, int x1, int y0, int y1, uint8_t* pixels, size_t pitch);

}  // namespace machine::screen
