// The Set menu's commands and the second-level menus of the settings.
#include "shell/set_commands.h"

#include <string>

#include "devices/input.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "print/print_menus.h"
#include "shell/draw_state.h"
#include "shell/menu_tree.h"
#include "ui/area_stack.h"
#include "ui/dialogs.h"
#include "ui/input_line.h"

namespace shell {

// Runs the settings submenus and stores the chosen or typed values in DrawState, where the tools
// find them later. RunBeside opens a submenu and closes everything when nothing is chosen; after a
// choice the menus stay open, so the command itself has to close them and wait for the button.
// BuildSettingsMenus must run before the commands, which decode the item numbers it lays down.
ui::MenuRecord LineStyleMenu;
ui::MenuRecord PatternMenu;
ui::MenuRecord BrushMenu;
ui::MenuRecord ColourMenu;

namespace {

// A whole number in lo..hi, as the entry line gave it.
bool WholeInRange(const std::string& text, int32_t lo, int32_t hi, int32_t& value) {
    if (text.empty()) return false;
    int16_t code = 0;
    int32_t v = 0;
    machine::Val(text, v, code);
    // Val reports unreadable text through a nonzero code. value is written only on success, so the
    // caller's setting survives a refused entry.
    if (code != 0 || v < lo || v > hi) return false;
    value = v;
    return true;
}

// Opens a settings submenu beside the highlighted item of parent and runs it:
// the item chosen, or 0 or less with every menu closed.
int16_t RunBeside(ui::MenuRecord& parent, ui::MenuRecord& sub) {
    ui::PlaceBesideItem(parent, sub);
    ui::OpenMenu(sub, true);
    int16_t k = 0;
    ui::SubmenuChoice(sub, k, false);
    if (k <= 0) ui::CloseAllAreas();
    return k;
}

void CloseMenusAndWait() {
    ui::CloseAllAreas();
    devices::WaitRelease(1);
}

}  // namespace

// The order of items carries meaning: the commands turn item numbers into settings by arithmetic,
// so an item inserted in the middle shifts those after it.
void BuildSettingsMenus() {
    print::BuildPrintMenus();
    BuildMenu(LineStyleMenu, {"Solid", "Dotted", "Center", "dAshed", "cusTom", "solId_t", "dOt_t", "ceNter_t",
                              "dasH_t", "cUst_t"});
    BuildMenu(PatternMenu, {"Empty", "Solid", "Line", "lTslash", "slAsh", "bKslash", "ltBlslh", "Hatch", "Xhatch"});
    BuildMenu(BrushMenu, {"Square", "Circle", "s_squarE", "s_cIrcle", "siZe"});
    BuildMenu(ColourMenu, {"blacK", "Blue", "Green", "Cyan", "Red", "Magenta", "browN", "lH_gray", "grAy", "l_blUe",
                           "l_grEen", "lT_cyan", "L_red", "lI_mage", "Yellow", "White"});
}

void ArrowCommand(int16_t which) {
    const bool size = which == 0;
    // The text is edited in place and kept even when refused, while the number in DrawState
    // changes only if the text is valid.
    ui::ShortString& text = size ? DrawState.arrowSizeText : DrawState.arrowWidthText;
    ui::InputLine(size ? "Enter arrow size: 0..100" : "Enter arrow line width : 1..50", text, text);
    int32_t value = 0;
    if (WholeInRange(text, size ? 0 : 1, size ? 100 : 50, value)) {
        (size ? DrawState.arrowSize : DrawState.arrowWidth) = machine::Wrap16(value);
    } else {
        ui::ShowMessage("Invalid data =>" + text);
    }
}

void LineStyleCommand() {
    int16_t k = RunBeside(SetMenu, LineStyleMenu);
    if (k <= 0) return;
    // Items 1 to 5 are styles 0 to 4 thin, items 6 to 10 the same styles thick: item 8 gives style
    // 2, thickness 3.
    DrawState.lineStyle = static_cast<uint16_t>(k <= 5 ? k - 1 : k - 6);
    DrawState.lineThickness = k <= 5 ? 1 : 3;
    if (DrawState.lineStyle == 4) {
        ui::ShortString& text = DrawState.linePatternText;
        ui::InputLine("Enter line pattern value [0..64000]", text, text);
        int32_t value = 0;
        // 64000 still fits the 16-bit pattern. A refused value leaves the previous pattern in use,
        // with style 4 already chosen.
        if (WholeInRange(text, 0, 64000, value)) DrawState.linePattern = static_cast<uint16_t>(value);
        else ui::ShowMessage("Data invalid :" + text);
    }
    CloseMenusAndWait();
}

void PatternCommand() {
    int16_t k = RunBeside(SetMenu, PatternMenu);
    if (k <= 0) return;
    DrawState.fillPattern = static_cast<uint16_t>(k - 1);
    // Item 1 is pattern 0, empty, so it turns filling off.
    DrawState.filled = k != 1;
    CloseMenusAndWait();
}

void BrushTypeCommand() {
    int16_t k = RunBeside(SetMenu, BrushMenu);
    if (k <= 0) return;
    // Items 1 to 4 become shapes 0 to 3; the last item changes the size and keeps the shape.
    if (k <= 4) {
        DrawState.brushShape = machine::Wrap16(k - 1);
    } else {
        int16_t w = DrawState.brushWidth, h = DrawState.brushHeight;
        ui::AskIntegers("Enter brush x size:", "Enter brush y size:", "10", "6", w, h);
        DrawState.brushWidth = w;
        DrawState.brushHeight = h;
    }
    CloseMenusAndWait();
}

void TextScaleCommand() {
    devices::WaitRelease(1);
    int16_t sx = DrawState.textScaleX, sy = DrawState.textScaleY;
    ui::AskIntegers("Enter Text X scale: [0..10]:", "Enter Text Y scale: [1..10]:", std::to_string(sx),
                    std::to_string(sy), sx, sy);
    DrawState.textScaleX = sx;
    DrawState.textScaleY = sy;
    CloseMenusAndWait();
}

void TextDirectionCommand() {
    devices::WaitRelease(1);
    DrawState.textVertical = ui::AskYesNo("Write text from bottom to top?") ? 1 : 0;
    CloseMenusAndWait();
}

void FontCommand() {
    int16_t sub = RunBeside(SetMenu, FontMenu);
    if (sub <= 0) return;
    if (sub == 1) {
        int16_t t = RunBeside(FontMenu, TypefaceMenu);
        if (t > 0) {
            // Indexed by item number, with entry 0 unused because t is at least 1: item 3, Gothic,
            // gives font 4 and item 4, Small, font 2.
            static constexpr int16_t kFontOf[] = {0, 1, 3, 4, 2};
            DrawState.textFont = kFontOf[t];
            ui::CloseAllAreas();
            devices::WaitRelease(1);
        }
        devices::WaitRelease(1);
    } else if (sub == 2) {
        TextScaleCommand();
    } else if (sub == 3) {
        TextDirectionCommand();
    }
}

}  // namespace shell
