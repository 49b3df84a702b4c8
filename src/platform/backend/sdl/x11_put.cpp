/*
 * Sends small rectangles of SDL's window surface straight to the X11 window with XPutImage.
 * Opening looks up the functions in the Xlib that SDL loaded, notes the window's depth and colour
 * masks and makes a graphics context, all held in one file-wide state that drawing needs and
 * closing resets. Every refusal to draw comes before the first request goes out, so the caller can
 * still update the whole lot through SDL.
 */
#include "platform/backend/sdl/x11_put.h"
#include "platform/backend/sdl/loaded_xlib.h"

#include <dlfcn.h>

#include <cstdint>

namespace sdl {

namespace {

// Xlib is the library SDL loaded; its functions are looked up there, so
// there is nothing to link.
using CreateGcFn = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
using FreeGcFn = int (*)(Display*, GC);
using PutImageFn = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
using InitImageFn = int (*)(XImage*);
using FlushFn = int (*)(Display*);
using AttributesFn = int (*)(Display*, Window, XWindowAttributes*);

// Above this many pixels the shared-memory way wins, wait and all.
constexpr int64_t kMostPixels = 160 * 160;

// A null gc means closed: drawing tests nothing else to learn whether the other fields are filled.
struct X11Put {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int depth = 0;
    unsigned long red = 0, green = 0, blue = 0;  // the visual's masks
    FreeGcFn freeGc = nullptr;
    PutImageFn putImage = nullptr;
    InitImageFn initImage = nullptr;
    FlushFn flush = nullptr;
    XImage image{};  // the surface's pixels as Xlib sees them, made again when the surface changes
};
X11Put put;

}  // namespace

bool OpenX11Put(SDL_Window* window) {
    CloseX11Put();
    SDL_SysWMinfo info;
    void* xlib = nullptr;
    if (!LoadedXlib(window, info, xlib)) return false;
    auto createGc = reinterpret_cast<CreateGcFn>(dlsym(xlib, "XCreateGC"));
    auto attributes = reinterpret_cast<AttributesFn>(dlsym(xlib, "XGetWindowAttributes"));
    // Filled in a local and copied to put only once complete, so that each early return leaves the
    // closed state made above.
    X11Put opened;
    opened.freeGc = reinterpret_cast<FreeGcFn>(dlsym(xlib, "XFreeGC"));
    opened.putImage = reinterpret_cast<PutImageFn>(dlsym(xlib, "XPutImage"));
    opened.initImage = reinterpret_cast<InitImageFn>(dlsym(xlib, "XInitImage"));
    opened.flush = reinterpret_cast<FlushFn>(dlsym(xlib, "XFlush"));
    dlclose(xlib);  // SDL keeps it loaded
    if (!createGc || !attributes || !opened.freeGc || !opened.putImage || !opened.initImage || !opened.flush)
        return false;
    opened.display = info.info.x11.display;
    opened.window = info.info.x11.window;
    XWindowAttributes attrs;
    if (!attributes(opened.display, opened.window, &attrs) || !attrs.visual) return false;
    opened.depth = attrs.depth;
    opened.red = attrs.visual->red_mask;
    opened.green = attrs.visual->green_mask;
    opened.blue = attrs.visual->blue_mask;
    opened.gc = createGc(opened.display, opened.window, 0, nullptr);
    if (!opened.gc) return false;
    put = opened;
    return true;
}

void CloseX11Put() {
    // The context must go while its display is still open, and before the reset forgets both.
    if (put.gc) put.freeGc(put.display, put.gc);
    put = X11Put{};
}

bool PutX11Rects(SDL_Surface* surface, const SDL_Rect* rects, int count) {
    if (!put.gc || !surface || count <= 0) return false;
    const SDL_PixelFormat* format = surface->format;
    // Pixels go out unconverted, so the surface must have four bytes a pixel and the visual's own
    // masks.
    if (format->BytesPerPixel != 4 || format->Rmask != put.red || format->Gmask != put.green ||
        format->Bmask != put.blue)
        return false;
    int64_t pixels = 0;
    // Widened before multiplying so that large sides cannot overflow. One 200 by 128 rectangle
    // makes 25600 and still passes; 200 by 129 makes 25800 and is refused.
    for (int i = 0; i < count; ++i) pixels += int64_t(rects[i].w) * rects[i].h;
    if (pixels > kMostPixels) return false;
    // The surface's own pixels as an image: Xlib copies what it sends.
    XImage& image = put.image;
    if (image.data != surface->pixels || image.width != surface->w || image.height != surface->h ||
        image.bytes_per_line != surface->pitch) {
        image = XImage{};
        image.width = surface->w;
        image.height = surface->h;
        image.format = ZPixmap;
        image.data = static_cast<char*>(surface->pixels);
        image.byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = image.byte_order;
        image.bitmap_pad = 32;
        image.depth = put.depth;
        image.bytes_per_line = surface->pitch;
        image.bits_per_pixel = 32;
        image.red_mask = put.red;
        image.green_mask = put.green;
        image.blue_mask = put.blue;
        // XInitImage checks the fields and installs the image functions XPutImage calls, so it
        // comes after they are set. On failure the cleared image makes the next call build it
        // again.
        if (!put.initImage(&image)) {
            image = XImage{};
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        // A negative side would turn into a huge unsigned one below.
        if (r.w <= 0 || r.h <= 0) continue;
        put.putImage(put.display, put.window, put.gc, &image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h));
    }
    // Requests sit in Xlib's buffer until flushed; XFlush sends them without waiting for an
    // answer, as XSync would.
    put.flush(put.display);
    return true;
}

}  // namespace sdl
