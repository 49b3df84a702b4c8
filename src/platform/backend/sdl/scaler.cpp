/*
 * Fits the largest 4:3 rectangle into a window, centred, and builds the tables that turn window
 * positions into source positions.
 */
#include "platform/backend/sdl/scaler.h"

#include <algorithm>

#include "platform/machine/screen.h"

namespace sdl {

Viewport FitViewport(int windowWidth, int windowHeight) {
    Viewport view;
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    // Multiplied in 64 bits to avoid overflow. 1920 x 1080 compares 5760 with 4320, so the height
    // decides: 1440 x 1080 at x 240.
    if (int64_t(windowWidth) * 3 >= int64_t(windowHeight) * 4) {
        view.height = windowHeight;
        view.width = std::max(1, windowHeight * 4 / 3);
    } else {
        view.width = windowWidth;
        view.height = std::max(1, windowWidth * 3 / 4);
    }
    view.x = (windowWidth - view.width) / 2;
    view.y = (windowHeight - view.height) / 2;
    view.column = machine::screen::AxisTable(view.width, 640);
    view.row = machine::screen::AxisTable(view.height, 400);
    return view;
}

// Positions in the borders count as the nearest picture edge; rows come in 400 units and are
// halved.
void WindowToDriver(const Viewport& view, int windowX, int windowY, int& driverX, int& driverY) {
    int cx = std::clamp(windowX - view.x, 0, view.width - 1);
    int cy = std::clamp(windowY - view.y, 0, view.height - 1);
    driverX = view.column[cx];
    driverY = view.row[cy] / 2;
}

}  // namespace sdl
