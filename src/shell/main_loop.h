// The main loop: polls the menu bar, opens the chosen pull-down and runs the
// command of the chosen item.
#pragma once

namespace shell {

// False whenever the bar has to be drawn again at the top of the next pass.
extern bool BarShown;
// Set when the user confirms Quit; ends the main loop.
extern bool QuitFlag;

// Runs until QuitFlag is set (the last step of start-up).
void MainLoop();

// File/Quit: asks "Quit the program?"; yes sets QuitFlag.
void QuitCommand();

// Sets the loop's start values (the program may start twice in one process).
void InitMainLoop();

}  // namespace shell
