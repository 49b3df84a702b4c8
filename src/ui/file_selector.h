// The file selector: a file spec typed on an entry line, then the
// matching directory entries, sorted by name, in a list box of eight rows
// with a scroll bar, picked with the mouse or the keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/shared_types.h"

namespace ui {

constexpr int16_t MaxFileEntries = 350;   // most entries one list holds
constexpr int16_t FileListRows = 8;       // rows shown at once
constexpr uint8_t kFileSearchAttr = 63;   // every kind of entry, directories and the volume label too
constexpr uint32_t kFileNameBlock = 51;   // length byte + 50 characters
constexpr size_t kFileDirMax = 67;        // longest directory part of a file spec

// One dialog's list, owned by SelectFile and released before it returns.
struct FileList {
    int16_t count = 0;                         // 0..MaxFileEntries
    int16_t top = 1;                           // entry shown in the first row
    int16_t visible = 0;                       // rows shown: 8 above 8 entries, else count
    uint8_t* name[MaxFileEntries + 1] = {};    // 1..count, 51-byte heap blocks
    uint8_t marked[MaxFileEntries + 1] = {};   // 1 once picked
    bool cut = false;                          // entries left out for want of room
};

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

// The matching entries in directory-search order, names in lower case, marks
// cleared, top 1. At most MaxFileEntries, and only while the heap has room
// (list.cut tells that some were left out); names over 50 characters are not listed.
void BuildFileList(std::string_view fileSpec, FileList& list);
// Ascending by name, ignoring the case of letters; equal names keep their order.
// Shows the stand-by box while it runs.
void SortFileListByName(FileList& list);
// Releases the name blocks; the list is empty afterwards.
void FreeFileList(FileList& list);
// Entry i's name (1-based).
std::string_view FileListName(const FileList& list, int16_t i);

// A framed box in the middle of the screen with message and "stand by" under
// it, saving what it covers; RemoveStandBy puts that back.
void ShowStandBy(std::string_view message);
// Unit start: no stand-by box on the screen, even when the last run ended
// while one was up (InitToolkit).
void InitFileSelector();
void RemoveStandBy();

}  // namespace ui
