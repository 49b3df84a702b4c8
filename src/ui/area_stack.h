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

struct AreaRecord {
    void* image = nullptr;     // heap block of the band, or the EMS page frame
    uint32_t size = 0;         // bytes of the band (EMS: of the whole area)
    Rect rect;                 // the band (EMS: the whole area)
    bool free = true;
    uint16_t emsHandle = 0;
    uint8_t emsPages = 0;
    int16_t bandRows = 0;      // heap: 0 first band, -1 further bands; EMS: rows per band - 1
    bool inEms = false;        // this area went to expanded memory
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
// Pops the newest area back with restoreMode and frees it; -10 on an empty stack.
void RestoreArea(int16_t& status);
// RestoreArea in copy mode, drawing colour and restoreMode kept. Closes a menu.
void CloseTopArea(int16_t& status);
// RestoreArea until the stack is empty, drawing colour kept.
void CloseAllAreas();
// Number of areas on the stack (tests, GM_close).
int AreaCount();

}  // namespace ui
