// Mouse pointer shapes: the driver's masks and hot spot, read from .CUR files
// (66 bytes: hot spot x, hot spot y, 32 bytes screen mask, 32 bytes pointer
// mask, high byte first), which are read as a text stream.
#pragma once

#include <cstdint>
#include <string_view>

#include "devices/mouse.h"

namespace ui {

using devices::PointerShape;
constexpr int kCurFileBytes = 66;
extern PointerShape pointerShape;  // the shape last handed to the driver

// The shape before any file is loaded: the left arrow.
void InitPointerShape();
// Our arrow with a one-pixel outline, hot spot at its tip: tip at the top
// left ("Larrow.CUR") or, mirrored, at the top right ("Rarrow.CUR").
PointerShape ArrowShape(bool pointsRight);
// Text-stream decoding of a .CUR image: bytes 13, 10 and 26 end a mask string
// early, missing bytes read as end-of-text (26). Returns the bytes taken.
int DecodeCurText(const uint8_t* data, uint32_t size, PointerShape& shape);
// The 66 bytes of a shape; false when one of them is 10, 13 or 26 (unstorable).
bool EncodeCur(const PointerShape& shape, uint8_t out[kCurFileBytes]);
// Resets and sets up the driver and hands it the shape in fileName (unchanged
// when the file is missing). Nothing visible without a mouse driver.
void LoadPointerShape(std::string_view fileName);

}  // namespace ui
