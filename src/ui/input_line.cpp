// The entry line and the number entries built on it.
#include "ui/input_line.h"

#include <algorithm>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/dialogs.h"
#include "ui/toolkit_graphics.h"

namespace ui {

namespace {

using devices::keyEvent;

// AskOne asks this after a refused text: yes opens the entry line again, no stores 0.
constexpr const char* kReenter = "Error!.   Reenter data ?";

// Redraws the line: the old text in the back colour, the new in the fore colour.
void Redraw(int16_t x, int16_t base, const std::string& old, const std::string& now, uint16_t back,
            uint16_t fore) {
    // The caret is taken off before the text under it is repainted. The old text is then erased by
    // drawing it over itself in the back colour, which works because both texts start at the same
    // point in the same font.
    devices::CaretOff();
    DrawGuard guard;
    graph::SetColor(back);
    graph::MoveTo(x, base);
    ShowText(old);
    graph::SetColor(fore);
    graph::MoveTo(x, base);
    ShowText(now);
}

// The entry field filled in back (with its bevel), the text on it in fore.
void DrawField(const Rect& field, int16_t x, int16_t base, const std::string& text, uint16_t back,
               uint16_t fore, bool bevel) {
    DrawGuard guard;
    if (bevel) {
        // The bevel lies one pixel outside the field, top and left in one colour, bottom and right
        // in another, so filling the field afterwards leaves it standing.
        graph::SetColor(15);
        graph::Line(machine::Wrap16(field.x1 - 1), machine::Wrap16(field.y1 - 1),
                    machine::Wrap16(field.x2 + 1), machine::Wrap16(field.y1 - 1));
        graph::Line(machine::Wrap16(field.x1 - 1), machine::Wrap16(field.y1 - 1),
                    machine::Wrap16(field.x1 - 1), machine::Wrap16(field.y2 + 1));
        graph::SetColor(8);
        graph::Line(machine::Wrap16(field.x1 - 1), machine::Wrap16(field.y2 + 1),
                    machine::Wrap16(field.x2 + 1), machine::Wrap16(field.y2 + 1));
        graph::Line(machine::Wrap16(field.x2 + 1), machine::Wrap16(field.y1 - 1),
                    machine::Wrap16(field.x2 + 1), machine::Wrap16(field.y2 + 1));
    }
    graph::SetColor(back);
    FillRect(field);
    graph::SetColor(fore);
    graph::MoveTo(x, base);
    ShowText(text);
}

// The entry line's box with its shadow, framed, the prompt on its first line.
void DrawPromptBox(const Rect& box, int16_t x, int16_t base, std::string_view prompt) {
    DrawGuard guard;
    // The shadow goes first, because the panel has to cover the part of it that lies under the
    // box.
    FillRect(OffsetRect(box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(box, scheme.panelColour);
    FrameRect(box, scheme.textColour);
    graph::MoveTo(x, base);
    ShowText(prompt);
}

// Parses into 32 bits so that the 16-bit range can be tested before narrowing: "32767" is
// accepted, "32768" parses but is refused. value is written only on success, and an empty text is
// refused before Val sees it.
bool ParseInteger(const std::string& text, int16_t& value) {
    int32_t v = 0;
    int16_t code = 0;
    if (text.empty()) return false;
    machine::Val(text, v, code);
    if (code != 0 || v < -32768 || v > 32767) return false;
    value = machine::Wrap16(v);
    return true;
}

// Follows ParseInteger without a range test; value again stays untouched when the text is refused.
bool ParseReal(const std::string& text, double& value) {
    double v = 0;
    int16_t code = 0;
    if (text.empty()) return false;
    machine::Val(text, v, code);
    if (code != 0) return false;
    value = v;
    return true;
}

// One number with re-entry: the refused text is shown again; a declined
// re-entry gives 0.
template <typename T, typename Parse>
void AskOne(std::string_view prompt, std::string_view defaultText, T& out, Parse parse) {
    // This copy serves as both default and result of InputLine, which is how a refused text comes
    // back for correction instead of the first default.
    std::string text(defaultText);
    for (;;) {
        InputLine(prompt, text, text);
        if (parse(text, out)) return;
        if (!AskYesNo(kReenter)) {
            out = 0;
            return;
        }
        // The press that answered the question is let go before the entry line opens again, where
        // a button would accept the text at once.
        devices::WaitAllReleased();
    }
}

// Waits for the left button to come up without taking keys from the
// keyboard, so that what is typed meanwhile reaches the entry line. A key
// typed with the button still held is taken as the input poll takes it.
void WaitLeftUp() {
    for (;;) {
        int16_t x = devices::MouseX, y = devices::MouseY, count = 0, buttons = 0;
        devices::GetMouse(x, y, count, buttons);
        if ((buttons & 1) == 0) return;
        if (machine::KeyPressed()) {
            devices::WaitRelease(1);
            return;
        }
        machine::Delay(1);
    }
}

}  // namespace

// Takes the larger of a character's advance and its drawn extent, since a glyph may reach past its
// advance. Extents are inclusive and start at 0, hence x2 + 1: an advance of 8 with pixels up to
// column 9 counts as 10, and 20 such characters as 200. The product stays in 32 bits for the
// caller to clip.
int32_t WidestTextWidth(int16_t length) {
    int32_t widest = 0;
    for (int c = 32; c <= 255; ++c) {
        const std::string one(1, static_cast<char>(c));
        widest = std::max<int32_t>(widest, graph::TextWidth(one));
        int16_t x1, y1, x2, y2;
        if (graph::TextExtent(0, 0, one, x1, y1, x2, y2)) widest = std::max<int32_t>(widest, x2 + 1);
    }
    return widest * length;
}

// The loop places the caret, waits for a press, changes text and redraws it. column counts from 1
// and text[column - 1] is the character at the caret; column stays between 1 and text.size() + 1
// and does not pass maxLen, except that it is 1 when maxLen is 0. The index arithmetic below
// relies on this.
void EditLine(int16_t x, int16_t y, int16_t marginX, int16_t marginY, int16_t maxLen, bool insert,
              std::string& text, uint16_t backColour, uint16_t textColour, bool bevel, int16_t fieldTop) {
    ToolkitText toolkitText;
    const int16_t lh = toolkit.lineHeight;
    const int16_t charW = machine::Wrap16(graph::TextWidth("X"));
    maxLen = std::clamp<int16_t>(maxLen, 0, machine::Wrap16(kShortStringMax));
    if (text.size() > static_cast<size_t>(maxLen)) text.resize(static_cast<size_t>(maxLen));
    // Taken after the text is cut to maxLen, so Esc brings back the cut text and the field's limit
    // holds then too.
    const std::string original = text;
    const int16_t base = machine::Wrap16(y + lh);
    // The right edge is computed in 32 bits and capped before narrowing, so a long field cannot
    // wrap to a negative x. With x 200, marginX 2, maxLen 20 and charW 8 the field runs from 198
    // to 362.
    const Rect field{machine::Wrap16(x - marginX), std::max(machine::Wrap16(y - marginY), fieldTop),
                     machine::Wrap16(std::min<int32_t>(x + marginX + int32_t{maxLen} * charW, 32767)),
                     machine::Wrap16(y + marginY + lh)};
    DrawField(field, x, base, text, backColour, textColour, bevel);

    devices::caret.enabled = true;
    devices::caret.colour = static_cast<uint16_t>(scheme.caretColour);
    devices::caret.height = toolkit.lineHeight;
    devices::caret.vertical = insert;
    int16_t column = 1;
    // The first key of any kind clears this flag, so pressing an arrow or Backspace first keeps
    // the old text for editing.
    bool firstKey = true;
    for (;;) {
        // Columns are spaced by the width of "X": with charW 8, column 4 puts the caret at x + 24.
        int16_t caretX = machine::Wrap16(x + charW * (column - 1));
        // A caret that has to move is erased at its old place before the coordinates change.
        if (devices::caret.x != caretX || devices::caret.y != base) {
            devices::CaretOff();
            devices::caret.x = caretX;
            devices::caret.y = base;
        }
        // Both fields are reset so that after the wait pressed tells a key from a mouse button and
        // no old direction is left over.
        keyEvent.pressed = false;
        keyEvent.direction = devices::kDirNone;
        devices::WaitPress(1);
        if (!keyEvent.pressed) break;  // a mouse button accepts
        const uint8_t ch = keyEvent.ch;
        const int16_t d = ch == 0 ? keyEvent.direction : devices::kDirNone;
        const bool wasFirst = firstKey;
        firstKey = false;
        // Control characters other than Backspace (8) accept the text as it stands; Enter (13) is
        // one of them.
        if (ch >= 1 && ch <= 26 && ch != 8) break;
        if (ch == 0 && d != devices::kDirRight && d != devices::kDirLeft && d != devices::kDirHome &&
            d != devices::kDirEnd && d != devices::kDirIns && d != devices::kDirDel && d != devices::kDirEsc)
            break;
        const size_t len = text.size();
        if (ch > 26) {
            // The old text is kept because Redraw needs it for erasing. With default "10" and a
            // first key of 5, old is "10", text is cleared and becomes "5", and column ends at 2
            // if maxLen allows.
            std::string old = text;
            if (wasFirst) {
                text.clear();
                column = 1;
            }
            size_t at = static_cast<size_t>(column - 1);
            if (insert) {
                if (text.size() < static_cast<size_t>(maxLen)) text.insert(std::min(at, text.size()), 1, static_cast<char>(ch));
            } else if (column <= maxLen) {
                // Overwriting at the end appends. As column is at most text.size() + 1, this
                // leaves no gap.
                if (at < text.size()) text[at] = static_cast<char>(ch);
                else text.push_back(static_cast<char>(ch));
            }
            Redraw(x, base, old, text, backColour, textColour);
            // The caret stops on the last permitted column instead of passing it: with maxLen 5
            // and column 5 it stays at 5. The next line also holds it to one place past the text.
            column = machine::Wrap16(std::max<int>(1, std::min<int>(column + 1, maxLen)));
            column = machine::Wrap16(std::min<size_t>(column, text.size() + 1));
        } else if (ch == 8) {
            // Backspace removes the character left of the caret: in "abc" with column 3 it erases
            // index 1, giving "ac" and column 2.
            if (column > 1 && static_cast<size_t>(column - 2) < len) {
                std::string old = text;
                text.erase(static_cast<size_t>(column - 2), 1);
                --column;
                Redraw(x, base, old, text, backColour, textColour);
            }
        } else if (d == devices::kDirRight) {
            if (column + 1 <= maxLen && static_cast<size_t>(column + 1) <= len + 1) ++column;
        } else if (d == devices::kDirLeft) {
            if (column > 1) --column;
        } else if (d == devices::kDirHome) {
            column = 1;
        } else if (d == devices::kDirEnd) {
            // End goes one place past the text, or to the last column when the text is full; the
            // lower bound keeps column at 1 for a maxLen of 0.
            column = machine::Wrap16(std::max<int>(1, std::min<int>(static_cast<int>(len) + 1, maxLen)));
        } else if (d == devices::kDirIns) {
            insert = !insert;
            devices::CaretOff();
            devices::caret.vertical = insert;
        } else if (d == devices::kDirDel) {
            // Del removes the character at the caret and leaves column alone, so repeated presses
            // eat the text to the right.
            if (column <= maxLen && static_cast<size_t>(column) <= len) {
                std::string old = text;
                text.erase(static_cast<size_t>(column - 1), 1);
                Redraw(x, base, old, text, backColour, textColour);
            }
        } else if (d == devices::kDirEsc) {
            std::string old = text;
            text = original;
            Redraw(x, base, old, text, backColour, textColour);
            column = 1;
            // The pause leaves the restored text visible for a moment before the entry line
            // closes.
            machine::Delay(375);
            break;
        }
    }
    // Every way out of the loop passes here, so the caret is taken off and disabled however the
    // entry ended.
    devices::CaretOff();
    devices::caret.enabled = false;
}

// Sizes the box, saves the screen under it and the field, draws the prompt, lets EditLine edit
// result on the second line, then puts the screen back.
void InputLine(std::string_view prompt, std::string& result, std::string_view defaultText) {
    ToolkitText toolkitText;
    // The default is copied before result is assigned, which is what lets both be the same string.
    std::string defaults(ShortStringPart(defaultText));
    std::string shownPrompt(ShortStringPart(prompt));
    if (machine::Tracing())
        machine::Trace("prompt " + machine::TraceQuote(shownPrompt) + " " + machine::TraceQuote(defaults));
    const int16_t maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    const int16_t lh = toolkit.lineHeight;
    const int16_t left = machine::Wrap16(maxX / 3);
    const int16_t top = machine::Wrap16(maxY / 3);
    // The longer text by character count sets the width. With maxX 639 left is 213; a prompt 160
    // wide with marginX 8 gives w 176 and a right edge at 389.
    int32_t w = defaults.size() < shownPrompt.size()
                    ? int32_t{TextWidthOf(shownPrompt)} + 2 * scheme.marginX
                    : int32_t{TextWidthOf(defaults)} + scheme.marginX;
    Rect box{machine::Wrap16(left - scheme.marginX), top,
             machine::Wrap16(std::min<int32_t>(left + w, maxX)),
             machine::Wrap16(top + 2 * lh + 2 * scheme.marginY + 2 * toolkit.inputPadding)};
    result = defaults;
    // The longer of default and prompt also limits the entry: an 18-character prompt over "12"
    // allows 18 characters.
    const int16_t maxLen = machine::Wrap16(std::max(result.size(), shownPrompt.size()));
    // The entry field may reach past the box, and typed wide letters past the
    // field: the saved area covers all of it.
    const int32_t fieldRight = left + 2 + std::max<int32_t>(int32_t{maxLen} * graph::TextWidth("X"),
                                                            WidestTextWidth(maxLen));
    Rect saved{box.x1, box.y1,
               machine::Wrap16(std::min<int32_t>(std::max<int32_t>(box.x2 + toolkit.shadowDX, fieldRight), maxX)),
               machine::Wrap16(std::min<int32_t>(box.y2 + toolkit.shadowDY, maxY))};
    int16_t status = 0;
    // The depth of the area stack is noted before saving, and the end restores down to it, so
    // status need not be consulted.
    const int before = AreaCount();
    KeepArea(saved, status);
    DrawPromptBox(box, left, machine::Wrap16(top + lh), shownPrompt);
    // A left button still down from the choice that led here must come up first, since EditLine
    // takes a button as acceptance.
    WaitLeftUp();
    // The field starts under the prompt's lowest pixels, which it would cover.
    int16_t px1 = 0, py1 = 0, px2 = 0, py2 = -1;
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    graph::TextExtent(left, machine::Wrap16(top + lh), shownPrompt, px1, py1, px2, py2);
    // The field starts at the text row or just below the prompt's lowest pixel, whichever is
    // lower: with top 159 and lh 16 the row is 175, and a descender down to 178 moves the start to
    // 179. If no extent was delivered, py2 is still -1 and the row wins.
    EditLine(left, machine::Wrap16(top + lh), 2, 0, maxLen, true, result,
             static_cast<uint16_t>(scheme.panelColour), static_cast<uint16_t>(scheme.textColour), false,
             machine::Wrap16(std::max<int32_t>(top + lh, py2 + 1)));
    // The accepting key is used up here so that the caller does not act on it as well.
    keyEvent.pressed = false;
    RestoreAreasDownTo(before);
    devices::WaitRelease(1);
    if (machine::Tracing()) machine::Trace("entered " + machine::TraceQuote(result));
}

void InputLine(std::string_view prompt, ShortString& result, std::string_view defaultText) {
    std::string text;
    InputLine(prompt, text, defaultText);
    // result is assigned after the edit is over, so defaultText may refer to its contents.
    result = text;
}

void AskIntegers(std::string_view prompt1, std::string_view prompt2, std::string_view default1,
                 std::string_view default2, int16_t& first, int16_t& second) {
    AskOne(prompt1, default1, first, ParseInteger);
    // With an empty prompt2 second keeps the value the caller gave it.
    if (prompt2.empty()) return;
    AskOne(prompt2, default2, second, ParseInteger);
}

void AskReals(std::string_view prompt1, std::string_view prompt2, std::string_view default1,
              std::string_view default2, double& first, double& second) {
    AskOne(prompt1, default1, first, ParseReal);
    if (prompt2.empty()) return;
    AskOne(prompt2, default2, second, ParseReal);
}

}  // namespace ui
