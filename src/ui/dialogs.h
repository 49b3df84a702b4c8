// Small modal dialogs: the yes/no question and the message box. Each saves the
// screen under itself and puts it back before returning.
#pragma once

#include <string_view>

namespace ui {

// Set by a message box whose first key is not Enter (Esc closes the box, a
// letter it passes over): a caller that goes on from box to box, the slide
// show, clears it first and stops on it. Nothing else reads it.
extern bool MessageBoxOtherKey;

// The yes/no box at its fixed place; true for yes. "Y"/"y" answer yes,
// "N"/"n"/Esc no, or a click in a button cell.
bool AskYesNo(std::string_view question);

// MessageBox, then the pointer is moved to the top of the screen (y = 10).
void ShowMessage(std::string_view text);

// A one-item menu titled text; waits for Enter, a click or the close box.
void MessageBox(std::string_view text);

}  // namespace ui
