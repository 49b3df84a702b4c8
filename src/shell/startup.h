// Start-up and shut-down: the title screen's answer and the program's exit codes.
#pragma once

#include <cstdint>

#include "devices/shared_types.h"  // DemoFlag

namespace shell {


// The program's name and version as the title and closing screens show them.
inline constexpr const char* kProgramTitle = "Chromapad 1.10";

// Every unit to its start values (the program may run twice in one process):
// the first step of start-up, before the title screen.
void InitUnits();

// The start-up steps after the title screen, in the order the program takes them.
enum class StartStep : uint8_t {
    Graphics,      // mode 13h with the library, the toolkit and the canvas
    Defaults,      // drawing settings, picker geometry, file names and the buffers
    Buffers,       // row buffers, the text font, the working palette from the DAC
    Pointer,       // the mouse, or the keyboard pointer when there is no driver
    PictureMode,   // the picture-file library to the current video mode
    Demo,          // the demo if asked for, with its own palette
    PointerShown,  // pointer shown, the mouse's ranges, DemoFlag cleared
    Menus,         // the menus, then the settings' submenus
    ClearCanvas,   // an empty canvas in the background colour
};
// The steps from the graphics set-up through `last`. The program runs them
// all; tests that need a started program run them as far as they need.
void StartUpThrough(StartStep last);

// Title screen in text mode: draws it, reads one key, sets DemoFlag.
void TitleScreen();
// Back in text mode: the closing notice in its frame, cursor at column 1, row 22.
void ClosingScreen();

}  // namespace shell
