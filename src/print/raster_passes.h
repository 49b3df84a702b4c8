// The shading patterns the program hands the printer library at start-up.
#pragma once

#include <cstdint>

namespace print {

// One entry a colour 0..15, byte r the pattern of dot row (or column) r mod 8;
// a set bit prints the dot. A: colour 0 blank, 15 solid (black background
// not printed); B for a white background: colour 0 solid, 15 blank.
extern const uint8_t ShadeTableA[16][8];
extern const uint8_t ShadeTableB[16][8];

}  // namespace print
