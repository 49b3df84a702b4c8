/*
 * Checks that a window is on X11, then takes a counted handle to the Xlib already in the process.
 */
#include "platform/backend/sdl/loaded_xlib.h"

#include <dlfcn.h>

namespace sdl {

bool LoadedXlib(SDL_Window* window, SDL_SysWMinfo& info, void*& xlib) {
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return xlib != nullptr;
}

}  // namespace sdl
