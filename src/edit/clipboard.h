// The clipboard and the Edit-menu commands that use it and the undo copy
// directly: Undo, Cut, coPy and paSte.
#pragma once

#include <cstdint>

namespace edit {

// The cut or copied piece, in the graphics library's image format. Both
// blocks are clipSize bytes, sized for the piece's box enlarged by 8 pixels
// each way so the area transforms can grow it in place. Empty exactly when
// clipImage is null or clipSize is 0.
struct ClipboardRecord {
    uint8_t* clipImage = nullptr;  // the piece: clipWidth + 1 by clipHeight + 1 pixels
    uint8_t* clipBack = nullptr;   // the canvas under the piece while it is shown
    uint16_t clipSize = 0;         // bytes of each block
    int16_t clipWidth = 0;         // |x2 - x1| of the rectangle it came from
    int16_t clipHeight = 0;        // |y2 - y1|
    int16_t clipX = 0;             // its home: the top-left corner it came from
    int16_t clipY = 0;
};
extern ClipboardRecord Clipboard;  // for the whole run

// Program start: an empty clipboard, scale factors 2 and 2 (the heap the
// blocks came from is reset with the machine).
void InitEdit();

// True when the clipboard holds a piece.
bool ClipboardFull();

// Replaces the clipboard with the rectangle with corners (x1, y1), (x2, y2);
// with cut the rectangle becomes backColour. done tells whether it was taken;
// a refused take ("Not enough memory to save image.") leaves it empty.
void TakeClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool cut, bool& done);

// Edit 1: exchanges the canvas with the undo copy; does not take a snapshot.
void UndoCommand();
// Edit 2 (cut true) and 3: drag a rectangle, confirm, take it; a no lets the
// user drag again, the right button or Esc ends.
void CutCopyCommand(bool cut);
// Edit 4: the piece hangs from the pointer by its top-left corner; each left
// click leaves a copy, the right button or Esc ends with only the copies.
void PasteCommand();

}  // namespace edit
