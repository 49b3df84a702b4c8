// The program as the machine runs it: start-up, the main loop and shut-down.
#pragma once

namespace shell {

// Runs Chromapad from its title screen to its closing screen; returns for
// exit code 0, other exit codes leave through machine::Halt.
void ProgramMain();

}  // namespace shell
