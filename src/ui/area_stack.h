// The toolkit's stack of saved screen areas. Menus, dialogs and pickers push
// the rectangle they cover and pop it when they close, strictly last in first
// out. Areas live in conventional memory (bands of at most 64 KB) or, when
// present, in expanded memory (one handle per area, bands of four pages).
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace ui {

// Status codes of the area operations.
constexpr int16_t kAreaOk = 0;
constexpr int16_t kAreaNoMemory = -1;     // heap or expanded memory short, or an EMS error
constexpr int16_t kAreaBandsBelow = -2;   // an area's bands ran below record 1
constexpr int16_t kAreaSlotInUse = -3;    // slot in use, or bands passed record 60
constexpr int16_t kAreaStackLimit = -10;  // stack full (save) or empty (restore)

constexpr int kAreaRecords = 60;
// The fallback store of KeepArea: room for what the nested boxes of one
// moment cover (bar, pull-down, submenu, dialog and picker), up to three
// whole screens of them.
constexpr uint32_t kFallbackBytes = 3u * (64000u + 4u);

struct AreaRecord {
    void* image = nullptr;     // heap block of the band, or the EMS page frame
    uint32_t size = 0;         // bytes of the band (EMS: of the whole area)
    Rect rect;                 // the band (EMS: the whole area)
    bool free = true;
    uint16_t emsHandle = 0;
    uint8_t emsPages = 0;
    int16_t bandRows = 0;      // heap: 0 first band, -1 further bands; EMS: rows per band - 1
    bool inEms = false;        // this area went to expanded memory
    bool inFallback = false;   // kept in the fallback store outside the heap
};

struct AreaStack {
    AreaRecord records[kAreaRecords + 1];  // 1..60 used
    int16_t index = 1;                     // next free record
    int16_t restoreMode = 0;               // write mode of RestoreArea (0 copy, 1 XOR)
    bool emsInUse = false;                 // expanded memory found at start-up
    int16_t emsHandlesAtStart = 0;
    int16_t status = 0;                    // the toolkit's status word
    uint32_t bandLimit = 65536;            // most bytes one band may take (tests lower it)
};
extern AreaStack areaStack;  // for the whole run

// All records free, index 1, copy mode; memory still held is not touched.
void InitAreaStack();
// Pushes the screen contents of rect with the pointer hidden.
void SaveArea(const Rect& rect, int16_t& status);
// SaveArea for a box the toolkit draws over the picture (bar, menu, dialog,
// picker), which must be drawn and taken off again whatever the memory: an
// area that finds no room (status -1, after its double beep) is kept in a
// fixed store outside the heap instead. Only when that is full too is an empty
// record pushed, so the box still closes in its turn, restoring nothing.
// status: SaveArea's, or 0 when the store took the area.
void KeepArea(const Rect& rect, int16_t& status);
// Pops the newest area back with restoreMode and frees it; -10 on an empty stack.
void RestoreArea(int16_t& status);
// RestoreArea in copy mode, drawing colour and restoreMode kept. Closes a menu.
void CloseTopArea(int16_t& status);
// RestoreArea until the stack is empty, drawing colour kept.
void CloseAllAreas();
// Puts back the areas saved since the stack held `count` areas, newest first:
// a box closes only what it saved itself (nothing, when the stack was full).
void RestoreAreasDownTo(int count);
// Number of areas on the stack (tests, GM_close).
int AreaCount();

}  // namespace ui
