// Waiting for the display's next event without asking the display. Under X11
// the window back end blocks in poll() on the connection to the X server and
// on a pipe that a signal writes to, so a wait that ends at its time costs one
// system call instead of the rounds of reads of SDL's own wait.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl {

// Finds the window's X11 connection; false (and nothing to use) under any
// other video driver, where SDL's own wait serves.
bool OpenDisplayWait(SDL_Window* window);
void CloseDisplayWait();
bool DisplayWaitOpen();

enum class DisplayWaitEnd : uint8_t { Input, TimedOut, Signal };
// Blocks until the display has something to read (or already holds events),
// a signal came, or timeoutMs passed.
DisplayWaitEnd WaitForDisplay(uint32_t timeoutMs);
// Without waiting: the display sent something not yet read, or Xlib or SDL
// hold events.
bool DisplayHasInput();
// From a signal handler (async-signal-safe): ends a wait at once.
void WakeDisplayWait();

}  // namespace sdl
