// The window's 4:3 layout and its mouse mapping: the machine's viewport
// tables, shared with the web page.
#pragma once

#include "platform/machine/viewport.h"

namespace sdl {

using machine::screen::FitViewport;
using machine::screen::Viewport;
using machine::screen::WindowToDriver;

}  // namespace sdl
