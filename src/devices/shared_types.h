// The shared types every level of the program reads, declared once here at the
// bottom so that no level includes a higher one to reach them. Each keeps the
// namespace of the unit that gives it its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Four signed 16-bit coordinates, inclusive.
struct Rect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A length byte and at most kShortStringMax characters: menu items, prompts,
// file names and messages; some hold less, as their owners say.
constexpr size_t kShortStringMax = 255;
using ShortString = std::string;

// The part of text a ShortString can hold.
inline std::string_view ShortStringPart(std::string_view text) { return text.substr(0, kShortStringMax); }

}  // namespace ui

namespace shell {

// Set by the title screen's demo answer, cleared when the demo has run (start-up).
extern bool DemoFlag;

// The program's exit codes: 0 normal end; 1 driver refused, Ctrl-C in a
// toolkit poll, or EMS page counts failing at start-up; 2 and 3 EMS page
// frame or version failing.
constexpr int kExitNormal = 0;
constexpr int kExitDriverOrBreak = 1;
constexpr int kExitEmsPageFrame = 2;
constexpr int kExitEmsVersion = 3;
// No font file at all: the window's own refusals (no display, no text font) use the same.
constexpr int kExitNoFont = 70;

}  // namespace shell

namespace canvas {

// The demo's frame time in milliseconds, 1000 to 9000 (the demo sets it).
extern uint16_t FrameDelay;

}  // namespace canvas
