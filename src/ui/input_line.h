// The one-line text entry with an editable default, and number entries that
// insist on a valid number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/short_string.h"

namespace ui {

// A box with the prompt and an entry line starting as defaultText; result gets
// the edited text. result and defaultText may be the same string.
void InputLine(std::string_view prompt, std::string& result, std::string_view defaultText);
// The same for the state records' fixed-size texts.
void InputLine(std::string_view prompt, ShortString& result, std::string_view defaultText);

// The editing engine: text is edited in place, at most maxLen characters. The
// first printable key replaces the whole text; Esc puts back the text given at
// entry; Enter, Up, Down, other control keys or a mouse button accept. The
// field is filled from row fieldTop down at the highest, so that what stands
// just above it (a prompt's descenders) stays readable.
void EditLine(int16_t x, int16_t y, int16_t marginX, int16_t marginY, int16_t maxLen, bool insert,
              std::string& text, uint16_t backColour, uint16_t textColour, bool bevel,
              int16_t fieldTop = INT16_MIN);
// The widest any text of length characters can be drawn in the current font:
// length times its widest character.
int32_t WidestTextWidth(int16_t length);

// One or two whole numbers (an empty prompt2 asks only the first). A non-number
// asks "Error!.   Reenter data ?"; declining gives 0.
void AskIntegers(std::string_view prompt1, std::string_view prompt2, std::string_view default1,
                 std::string_view default2, int16_t& first, int16_t& second);

// The same for real numbers; a declined re-entry gives 0.0.
void AskReals(std::string_view prompt1, std::string_view prompt2, std::string_view default1,
              std::string_view default2, double& first, double& second);

}  // namespace ui
