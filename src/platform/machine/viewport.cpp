/*
 * Fits a 4:3 picture into a window and uses one pair of lookup tables for both drawing and mouse
 * positions. FitViewport must run first, since WindowToDriver and ScaleIntoView index the tables
 * it fills. Both work from the view's own corner; only WindowToDriver subtracts the border.
 */
#include "platform/machine/viewport.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/screen.h"

namespace machine::screen {

Viewport FitViewport(int windowWidth, int windowHeight) {
    Viewport view;
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    // Cross-multiplied in 64 bits, so no rounding or overflow affects the choice: 1000 x 600 gives
    // 3000 >= 2400, hence an 800 x 600 picture at x = 100.
    if (int64_t(windowWidth) * 3 >= int64_t(windowHeight) * 4) {
        view.height = windowHeight;
        view.width = std::max(1, windowHeight * 4 / 3);
    } else {
        view.width = windowWidth;
        // A 1 x 1 window gets here with 3 / 4 = 0; the minimum of 1 keeps WindowToDriver's clamp
        // bounds in order.
        view.height = std::max(1, windowWidth * 3 / 4);
    }
    view.x = (windowWidth - view.width) / 2;
    view.y = (windowHeight - view.height) / 2;
    view.column = AxisTable(view.width, 640);
    view.row = AxisTable(view.height, 400);
    return view;
}

void WindowToDriver(const Viewport& view, int windowX, int windowY, int& driverX, int& driverY) {
    int cx = std::clamp(windowX - view.x, 0, view.width - 1);
    int cy = std::clamp(windowY - view.y, 0, view.height - 1);
    driverX = view.column[cx];
    driverY = view.row[cy] / 2;
}

ViewPart ScaleIntoView(const Viewport& view, int width, int height, const uint8_t* source, int sourceWidth, int shift,
                       const uint32_t* colours, int x0, int x1, int y0, int y1, uint8_t* pixels, size_t pitch) {
    width = std::min(width, view.width);
    height = std::min(height, view.height);
    // Trimming from both ends relies on tables that never decrease; if nothing matches, the part
    // is empty and no pixel is written.
    ViewPart part{0, 0, width, height};
    while (part.x0 < width && view.column[part.x0] < x0) ++part.x0;
    while (part.x1 > part.x0 && view.column[part.x1 - 1] >= x1) --part.x1;
    while (part.y0 < height && view.row[part.y0] < y0) ++part.y0;
    while (part.y1 > part.y0 && view.row[part.y1 - 1] >= y1) --part.y1;
    // Rows that show the same source row are copies of the first.
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int dy = part.y0; dy < part.y1; ++dy) {
        uint32_t* out = reinterpret_cast<uint32_t*>(pixels + size_t(dy) * pitch);
        // Clipping used unshifted units; with shift 1, table rows 6 and 7 both read source row 3.
        const int row = view.row[dy] >> shift;
        if (row == previousRow) {
            std::memcpy(out + part.x0, previous + part.x0, size_t(part.x1 - part.x0) * 4);
            continue;
        }
        const uint8_t* in = source + size_t(row) * sourceWidth;
        for (int dx = part.x0; dx < part.x1; ++dx) out[dx] = colours[in[view.column[dx] >> shift]];
        previous = out;
        previousRow = row;
    }
    return part;
}

}  // namespace machine::screen
