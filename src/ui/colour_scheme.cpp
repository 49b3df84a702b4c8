// The toolkit's colour scheme and its gmcolors.cfg records.
#include "ui/colour_scheme.h"

#include <cstddef>

#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/read_file.h"
#include "ui/toolkit_graphics.h"

namespace ui {

ColourScheme scheme;

namespace {

// The three columns of defaults, slot order: 16/256 colours, 4 colours, 2 colours.
constexpr int16_t kDefaults[3][kSchemeSlots] = {
    {3, 9, 14, 10, 0, 14, 12, 1, 15, 7, 4, 15, 0, 3, 10, 4, 5, 3, 1, 14, 1, 14, 0, 2, 12, 10,
     11, 9, 5, 4, 3, 2, 14, 13, 1, 0},
    {3, 5, 15, 15, 0, 3, 3, 0, 5, 0, 0, 15, 0, 3, 10, 4, 5, 3, 1, 5, 0, 5, 0, 15, 3, 5,
     3, 0, 5, 15, 3, 5, 3, 5, 0, 0},
    {0, 0, 15, 15, 0, 15, 15, 0, 15, 0, 0, 15, 0, 0, 10, 4, 5, 3, 1, 15, 0, 15, 0, 15, 15, 15,
     15, 0, 15, 15, 15, 15, 15, 15, 0, 0},
};

// Slot (1-based) that each of the 26 file words sets, in file order.
constexpr int kFileSlots[26] = {10, 12, 22, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                10, 11, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

void SetColumn(int column) {
    for (int i = 0; i < kSchemeSlots; ++i) SchemeSlot(i) = kDefaults[column][i];
}

// Record r (0-based) applied from the bytes when it is there whole.
bool ApplyRecord(const uint8_t* data, uint32_t size, int r) {
    uint32_t start = static_cast<uint32_t>(r) * kSchemeRecordBytes;
    if (size < start + kSchemeRecordBytes) return false;
    const uint8_t* words = data + start + 2;  // the first word is not used
    for (int w = 0; w < 26; ++w) {
        uint16_t v = static_cast<uint16_t>(words[2 * w] | (words[2 * w + 1] << 8));
        SchemeSlot(kFileSlots[w] - 1) = machine::Wrap16(v);
    }
    return true;
}

int16_t ScreenColours() { return machine::Wrap16(graph::GetMaxColor() + 1); }

}  // namespace

int16_t& SchemeSlot(int index) {
    static_assert(offsetof(ColourScheme, shadowColour) == (kSchemeSlots - 1) * sizeof(int16_t));
    return reinterpret_cast<int16_t*>(&scheme)[index];
}

void InitColourScheme() {
    SetColumn(0);
    scheme.fillColour = 0;
    scheme.marginX = 4;
    scheme.caretColour = machine::Wrap16(scheme.panelColour ^ 15);
}

void SetSchemeDefaults(int16_t colours) {
    if (colours == 16 || colours == 256) SetColumn(0);
    else if (colours == 4) SetColumn(1);
    else if (colours == 2) SetColumn(2);
}

int LoadColourSchemeBytes(int16_t colours, const uint8_t* data, uint32_t size) {
    int16_t n = colours == 0 ? ScreenColours() : colours;
    int records = 0;
    if (n == 16 || n == 256) records = 1;
    else if (n == 4) records = 2;
    else if (n == 2) records = 3;
    else return 0;
    SetSchemeDefaults(n);
    int read = 0;
    // A short record ends the reading: what came before it stays.
    while (read < records && data && ApplyRecord(data, size, read)) ++read;
    return read;
}

void LoadColourScheme(int16_t colours) {
    uint8_t bytes[3 * kSchemeRecordBytes] = {};
    uint16_t done = 0;
    machine::DosHandle handle = 0;
    if (machine::DosOpen("gmcolors.cfg", machine::kOpenRead, handle) != 0) {
        LoadColourSchemeBytes(colours, nullptr, 0);
        return;
    }
    done = static_cast<uint16_t>(ReadUpTo(handle, bytes, sizeof bytes));
    machine::DosClose(handle);
    LoadColourSchemeBytes(colours, bytes, done);
}

}  // namespace ui
