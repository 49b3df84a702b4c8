// Small parts of the window put on an X11 display without a round trip.
// SDL's update of the window surface waits for the X server after every
// update (its shared-memory image must not change while the server reads it);
// pixels sent with the request need no wait, and for a few small rectangles
// (the text cursor, the pointer's cells) that is the cheaper way.
#pragma once

#include <SDL.h>

namespace sdl {

// Finds the window's X11 connection; false (and every put refused) under any
// other video driver.
bool OpenX11Put(SDL_Window* window);
void CloseX11Put();

// Shows these rectangles of the window's surface (SDL_GetWindowSurface) and
// sends them on; false, having sent nothing, when they are too large for the
// way without a wait or the surface's pixels are not the window's: the caller
// then updates through SDL.
bool PutX11Rects(SDL_Surface* surface, const SDL_Rect* rects, int count);

}  // namespace sdl
