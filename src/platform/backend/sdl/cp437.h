// Code page 437 and Unicode: what the text screen shows and what typed text becomes.
#pragma once

#include <cstdint>

namespace sdl {

// The Unicode code point shown for each byte; 00h shows as a blank.
extern const uint16_t kCp437ToUnicode[256];

// The code page 437 byte for a typed code point, -1 when it has none.
int UnicodeToCp437(uint32_t codePoint);

}  // namespace sdl
