// The picture on the screen kept when something outside ends the program (a
// signal, a lost display), so that no painting is lost to a kill.
#pragma once

#include <string>

namespace pcx {

// First name tried; then chromapad-rescue-1.pcx, -2, ... (never over a file).
constexpr const char* kRescueName = "chromapad-rescue.pcx";
constexpr int kRescueTries = 1000;

// In graphics mode with a canvas not all of the background colour: closes the
// open menus and boxes (their saved areas go back, so the picture is what Save
// would write) and writes the screen with its palette under the first free
// rescue name in the current folder (a name nothing at all uses), or, when
// that folder cannot take it, in the machine's per-user folder, named in full. Returns the line to tell the
// user, "" when there was no picture to keep.
std::string RescuePicture();

}  // namespace pcx
