// The toolkit's rectangle: four signed 16-bit coordinates, inclusive.
#pragma once

#include <cstdint>

namespace ui {

struct Rect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

}  // namespace ui
