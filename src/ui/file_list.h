// The file selector's list: the directory entries matching a file spec,
// each name in a heap block of its own, sorted by name, freed at the end.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

constexpr int16_t MaxFileEntries = 350;   // most entries one list holds
constexpr uint8_t kFileSearchAttr = 63;   // every kind of entry, directories and the volume label too
constexpr uint32_t kFileNameBlock = 51;   // length byte + 50 characters

// One dialog's list, owned by SelectFile and released before it returns.
struct FileList {
    int16_t count = 0;                         // 0..MaxFileEntries
    int16_t top = 1;                           // entry shown in the first row
    int16_t visible = 0;                       // rows shown: 8 above 8 entries, else count
    uint8_t* name[MaxFileEntries + 1] = {};    // 1..count, 51-byte heap blocks
    uint8_t marked[MaxFileEntries + 1] = {};   // 1 once picked
    bool cut = false;                          // entries left out for want of room
};

// Some directory entry matches fileSpec.
bool FileSpecMatches(std::string_view fileSpec);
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

}  // namespace ui
