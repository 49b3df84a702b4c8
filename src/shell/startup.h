// Start-up and shut-down: the title screen's answer and the program's exit codes.
#pragma once

#include <cstdint>

#include "devices/shared_types.h"  // DemoFlag

namespace shell {

// Exit codes: 0 normal end; 1 driver refused, Ctrl-C in a toolkit poll, or
// EMS page counts failing at start-up; 2 and 3 EMS page frame or version failing.
constexpr int kExitNormal = 0;
constexpr int kExitDriverOrBreak = 1;
constexpr int kExitEmsPageFrame = 2;
constexpr int kExitEmsVersion = 3;
// No font file at all: the window's own refusals (no display, no text font) use the same.
constexpr int kExitNoFont = 70;

// The program's name and version as the title and closing screens show them.
inline constexpr const char* kProgramTitle = "Chromapad 1.10";

// The first start-up steps, in the order the program takes them (the title
// screen comes between the first two); tests replay them to start one part.
// Every unit to its start values (the program may run twice in one process).
void InitUnits();
// Graphics mode 13h with the library, the toolkit and the canvas.
void SetUpGraphics();
// Drawing settings, picker geometry, file names and the buffers.
void StartUpDefaults();
// Row buffers, the text font, the working palette from the DAC.
void StartUpBuffers();

// Title screen in text mode: draws it, reads one key, sets DemoFlag.
void TitleScreen();
// Back in text mode: the closing notice in its frame, cursor at column 1, row 22.
void ClosingScreen();

}  // namespace shell
