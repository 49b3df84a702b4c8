// The Xlib that SDL loaded for a window on an X11 display, for looking up the
// few Xlib functions the window calls itself: nothing to link, and nothing
// loaded that SDL did not load.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace sdl {

// The window's X11 details in info and Xlib's handle in xlib (give it back with
// dlclose once its functions are looked up: SDL keeps the library loaded);
// false under any other video driver.
bool LoadedXlib(SDL_Window* window, SDL_SysWMinfo& info, void*& xlib);

}  // namespace sdl
