// The toolkit's rectangle and all its helpers.
#pragma once

#include <cstdint>

#include "platform/machine/wrap16.h"

namespace ui {

// Four signed 16-bit coordinates, inclusive.
struct Rect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A Rect with ordered corners.
inline Rect MakeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Rect r;
    r.x1 = x1 < x2 ? x1 : x2;
    r.x2 = x1 < x2 ? x2 : x1;
    r.y1 = y1 < y2 ? y1 : y2;
    r.y2 = y1 < y2 ? y2 : y1;
    return r;
}

// The Rect of that size around (cx, cy); half sizes by integer division.
inline Rect CentredRect(int16_t cx, int16_t cy, int16_t width, int16_t height) {
    Rect r;
    r.x1 = machine::Wrap16(cx - width / 2);
    r.y1 = machine::Wrap16(cy - height / 2);
    r.x2 = machine::Wrap16(cx + width / 2);
    r.y2 = machine::Wrap16(cy + height / 2);
    return r;
}

inline bool PointInRect(int16_t x, int16_t y, const Rect& rect) {
    return rect.x1 <= x && x <= rect.x2 && rect.y1 <= y && y <= rect.y2;
}

// The same rectangle moved by (dx, dy).
inline Rect OffsetRect(const Rect& r, int16_t dx, int16_t dy) {
    return Rect{machine::Wrap16(r.x1 + dx), machine::Wrap16(r.y1 + dy),
                machine::Wrap16(r.x2 + dx), machine::Wrap16(r.y2 + dy)};
}

// False for the empty Rect{} that marks "nothing" (a highlight not on screen).
inline bool HasHeight(const Rect& r) { return r.y2 != r.y1; }

}  // namespace ui
