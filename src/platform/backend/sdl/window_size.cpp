// The window's real size, asked from the X server.
#include "platform/backend/sdl/window_size.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace sdl {

void RealWindowSize(SDL_Window* window, int& width, int& height) {
    SDL_GetWindowSize(window, &width, &height);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Xlib is the one SDL loaded: nothing to link, nothing to do without X.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using GetAttributes = int (*)(Display*, Window, XWindowAttributes*);
    if (auto get = reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes"))) {
        XWindowAttributes attributes;
        if (get(info.info.x11.display, info.info.x11.window, &attributes) && attributes.width > 0 &&
            attributes.height > 0) {
            width = attributes.width;
            height = attributes.height;
        }
    }
    dlclose(xlib);
#endif
}

}  // namespace sdl
