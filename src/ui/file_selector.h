// The file selector: a file spec typed on an entry line, then the
// matching directory entries, sorted by name, in a list box of eight rows
// with a scroll bar, picked with the mouse or the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/short_string.h"

namespace ui {

constexpr int16_t FileListRows = 8;       // rows shown at once
constexpr size_t kFileDirMax = 67;        // longest directory part of a file spec

// Asks "Enter file spec:   " with name as the default, then runs the selector.
// True with name = the file spec's directory part + the chosen entry;
// false with name emptied (the selector was left without a choice) or holding
// the typed text (nothing matched it).
bool AskFileName(std::string& name);
// The same for the state records' fixed-size names.
bool AskFileName(ShortString& name);

// The dialog over the entries matching fileSpec, titled directory.
// status 0 with name the chosen entry; -1 with name unchanged when nothing
// matches, -1 with name emptied when nothing was chosen.
void SelectFile(std::string_view directory, std::string_view fileSpec, std::string& name,
                int16_t& status);

}  // namespace ui
