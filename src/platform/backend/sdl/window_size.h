// The size a window really has on the screen.
#pragma once

#include <SDL.h>

namespace sdl {

// Without a window manager an X window keeps its size when SDL is asked for
// full screen, while SDL then reports the display's; the X server's answer is
// the one to lay the picture out by. Elsewhere SDL's own size.
void RealWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace sdl
