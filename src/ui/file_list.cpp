// The file selector's list: building, sorting and freeing it.
#include "ui/file_list.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"
#include "ui/heap_reserve.h"
#include "ui/stand_by.h"

namespace ui {

namespace {

constexpr const char* kSortMessage = "Sorting by name (ascending).";
// One byte of the block holds the length, so 50 remain for characters.
constexpr size_t kNameMax = kFileNameBlock - 1;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Upper-case forms compared as byte strings, the shorter first on a common prefix.
bool NameGreater(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The casts make bytes above 127 compare as large values even where char is signed.
        const auto ca = static_cast<uint8_t>(UpperAscii(a[i])), cb = static_cast<uint8_t>(UpperAscii(b[i]));
        if (ca != cb) return ca > cb;
    }
    // Reached when one name is a prefix of the other: "ab" is greater than "a", while equal names
    // give false and so are not swapped.
    return a.size() > b.size();
}

}  // namespace

bool FileSpecMatches(std::string_view fileSpec) {
    machine::SearchRec rec;
    const bool found = machine::FindFirst(fileSpec, kFileSearchAttr, rec) == 0;
    machine::FindClose(rec);
    return found;
}

std::string_view FileListName(const FileList& list, int16_t i) {
    // Index 0, an index past count or an empty slot gives an empty view. Otherwise the view points
    // into the heap block itself and is valid only until FreeFileList releases it.
    if (i < 1 || i > list.count || !list.name[i]) return {};
    return std::string_view(reinterpret_cast<const char*>(list.name[i] + 1), list.name[i][0]);
}

void FreeFileList(FileList& list) {
    for (int16_t i = 1; i <= list.count; ++i) {
        if (list.name[i]) machine::FreeMem(list.name[i], kFileNameBlock);
        list.name[i] = nullptr;
        list.marked[i] = 0;
    }
    // Cleared only after the loop, which needs the old count to reach every block.
    list.count = 0;
    list.top = 1;
    list.visible = 0;
}

void BuildFileList(std::string_view fileSpec, FileList& list) {
    FreeFileList(list);
    list.cut = false;
    machine::SearchRec rec;
    for (uint16_t e = machine::FindFirst(fileSpec, kFileSearchAttr, rec); e == 0; e = machine::FindNext(rec)) {
        // A name the 50-character block cannot hold could never be opened again.
        if (rec.name.size() > kNameMax) continue;
        // Both the largest free block and the total free memory must cover the name block plus
        // kHeapReserve, so that listing names leaves the reserve untouched.
        if (list.count >= MaxFileEntries || machine::MaxAvail() < kFileNameBlock + kHeapReserve ||
            machine::MemAvail() < kFileNameBlock + kHeapReserve) {
            list.cut = true;
            continue;
        }
        auto* block = static_cast<uint8_t*>(machine::GetMem(kFileNameBlock));
        std::memset(block, 0, kFileNameBlock);
        block[0] = static_cast<uint8_t>(rec.name.size());
        for (size_t k = 0; k < rec.name.size(); ++k) block[1 + k] = static_cast<uint8_t>(LowerAscii(rec.name[k]));
        // Raised before the stores because entries are 1-based: the first name goes to slot 1.
        ++list.count;
        list.name[list.count] = block;
        list.marked[list.count] = 0;
    }
    machine::FindClose(rec);
    list.top = 1;
}

void SortFileListByName(FileList& list) {
    ShowStandBy(kSortMessage);
    for (int16_t i = 1; i < list.count; ++i) {
        // Each pass leaves the smallest remaining name at i. With c, a, b the first pass swaps c
        // with b, then b with a, giving a, b, c.
        for (int16_t j = list.count; j >= i + 1; --j) {
            if (NameGreater(FileListName(list, i), FileListName(list, j))) {
                // Only the pointers move, and the mark travels with its name.
                std::swap(list.name[i], list.name[j]);
                std::swap(list.marked[i], list.marked[j]);
            }
        }
    }
    RemoveStandBy();
}

}  // namespace ui
