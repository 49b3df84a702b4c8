// The SDL2 back end: the machine shown in a resizable window, keyboard and
// mouse from it, the speaker as a square wave.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/screen.h"

namespace sdl {

struct WindowOptions {
    std::filesystem::path unifont = machine::screen::kUnifontPath;  // text-mode glyphs
    int width = 960;   // 3 x 320, 3.6 x 200: the picture at 4:3
    int height = 720;
};

// Exit status when the window could not be opened (error says why).
constexpr int kNoWindow = 70;

// Opens the window, runs program on the machine in it until it ends, closes
// the window. Returns the program's exit code, 128 + the signal number when
// SIGTERM, SIGINT or SIGHUP ended it (error then holds the line of the
// program's rescue, if it had one), or kNoWindow with a one-line error when
// there is no display or the text font cannot be read. A lost display ends
// the process with Xlib's status 1 after the program's rescue.
int RunInWindow(const machine::Settings& settings, const std::function<void()>& program,
                const WindowOptions& options, std::string& error);

}  // namespace sdl
