// What every floor of the program reads, declared once here at the bottom so
// that no floor includes a higher one to reach it.
#pragma once

namespace devices {

// Set by the title screen's demo answer, cleared when the demo has run (start-up).
extern bool DemoFlag;

}  // namespace devices

namespace shell {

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
