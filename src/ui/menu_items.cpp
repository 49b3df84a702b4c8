// Menus' item storage and the item queries.
#include "ui/menu_items.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace ui {

namespace {

// Keeps item texts as a length byte followed by the characters, in blocks numbered from 1, and
// answers which items can be chosen. Both ways of creating a menu share one setup and differ only
// in where the blocks come from. The searches step through the items and leave the decision to
// Selectable, which reads the texts through ItemText.
constexpr uint32_t kItemBlock = kItemCapacity + 1;

// Every field of a new menu; block(i) gives item i's text block.
template <typename Block>
void SetUpMenu(int16_t count, MenuRecord& menu, Block block) {
    for (int16_t i = 1; i <= count; ++i) {
        menu.items[i] = block(i);
        // A zero length byte makes the item read as empty, so it cannot be selected until
        // SetItemText fills it.
        std::memset(menu.items[i], 0, kItemBlock);
        menu.enabled[i] = true;
        menu.hotChar[i] = 0;
        menu.hotScan[i] = 0;
    }
    // Overwrites pointers from an earlier use without freeing them; a heap menu must go through
    // FreeMenu before its record is set up again.
    for (int16_t i = machine::Wrap16(count + 1); i <= kMenuItems; ++i) {
        menu.items[i] = nullptr;
        menu.enabled[i] = false;
    }
    // Position, rightX and box are not touched here; they keep what the record held.
    menu.count = count;
    menu.shadow = true;
    menu.current = 1;
    menu.scrollKeysLeave = false;
    menu.highlight = Rect{};
    menu.highlightX = -1;
    menu.firstShown = 1;
    menu.lastShown = count;
    menu.title.clear();
}

bool CountFits(int16_t count, int16_t& status) {
    // 0 and 70 pass, -1 and 71 fail, and a failed call leaves the record as it was.
    status = count > kMenuItems || count < 0 ? -1 : 0;
    return status == 0;
}

}  // namespace

void NewMenu(int16_t count, MenuRecord& menu, int16_t& status) {
    if (!CountFits(count, status)) return;
    SetUpMenu(count, menu, [](int16_t) { return static_cast<uint8_t*>(machine::GetMem(kItemBlock)); });
}

void NewMenuOn(int16_t count, MenuRecord& menu, uint8_t (*blocks)[kItemCapacity + 1], int16_t& status) {
    if (!CountFits(count, status)) return;
    SetUpMenu(count, menu, [blocks](int16_t i) { return blocks[i - 1]; });
}

// Clearing the pointers and the count makes a second call harmless.
void FreeMenu(MenuRecord& menu) {
    for (int16_t i = 1; i <= menu.count && i <= kMenuItems; ++i) {
        if (menu.items[i]) machine::FreeMem(menu.items[i], kItemBlock);
        menu.items[i] = nullptr;
    }
    menu.count = 0;
}

void SetItemText(MenuRecord& menu, int16_t i, std::string_view text) {
    if (i < 1 || i > menu.count || !menu.items[i]) return;
    // The cut keeps the text inside its block and its length within one byte. Bytes of a longer
    // earlier text stay behind it, hidden by the length.
    size_t n = std::min<size_t>(text.size(), kItemCapacity);
    menu.items[i][0] = static_cast<uint8_t>(n);
    std::memcpy(menu.items[i] + 1, text.data(), n);
}

// The view points into the item's block: it ends with FreeMenu, and SetItemText changes what it
// shows.
std::string_view ItemText(const MenuRecord& menu, int16_t i) {
    if (i < 1 || i > menu.count || !menu.items[i]) return {};
    return std::string_view(reinterpret_cast<const char*>(menu.items[i] + 1), menu.items[i][0]);
}

bool IsSeparator(const MenuRecord& m, int16_t i) { return ItemText(m, i) == "_"; }

bool Selectable(const MenuRecord& m, int16_t i) {
    return i >= 1 && i <= m.count && m.enabled[i] && !IsSeparator(m, i) && !ItemText(m, i).empty();
}

// Case matters and any position counts: with "Save" and "Exit", 'E' finds item 2 and 'a' item 1.
int16_t FindByChar(const MenuRecord& m, char c) {
    for (int16_t i = 1; i <= m.count; ++i)
        if (Selectable(m, i) && ItemText(m, i).find(c) != std::string_view::npos) return i;
    return -1;
}

int16_t FindStep(const MenuRecord& m, int16_t from, int16_t step) {
    if (m.count <= 0) return -1;
    int16_t i = from;
    // A start outside the list is put just before the end the step comes from, so the first step
    // lands on item 1 or on the last.
    if (i < 1 || i > m.count) i = step > 0 ? 0 : machine::Wrap16(m.count + 1);
    // As many tries as items lead back to the start, so a lone selectable item finds itself. With
    // 3 items, stepping on from 3 tries 1, 2 and 3.
    for (int n = 0; n < m.count; ++n) {
        i = machine::Wrap16(i + step);
        if (i > m.count) i = 1;
        if (i < 1) i = m.count;
        if (Selectable(m, i)) return i;
    }
    return -1;
}

int16_t FirstSelectable(const MenuRecord& m) { return FindStep(m, 0, 1); }
int16_t LastSelectable(const MenuRecord& m) { return FindStep(m, machine::Wrap16(m.count + 1), -1); }

}  // namespace ui
