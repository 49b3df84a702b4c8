// The laser-quality and print-target submenus.
#include "print/print_menus.h"

#include <cstdint>
#include <initializer_list>

#include "devices/input.h"
#include "devices/pointer.h"
#include "platform/machine/wrap16.h"
#include "tools/tool_frame.h"
#include "ui/area_stack.h"

namespace print {

ui::MenuRecord LaserQualityMenu;
ui::MenuRecord PrintTargetMenu;

namespace {

void Build(ui::MenuRecord& menu, std::initializer_list<const char*> items) {
    int16_t status = 0;  // as the shell's status word: never read
    ui::NewMenu(machine::Wrap16(items.size()), menu, status);
    int16_t i = 1;
    for (const char* text : items) ui::SetItemText(menu, i++, text);
}

}  // namespace

void BuildPrintMenus() {
    Build(LaserQualityMenu, {"A_5_level/75dpi", "B_16_level/150dpi", "C_64_level/300dpi"});
    Build(PrintTargetMenu, {"Laserjet", "Inverse", "Dotmatrix", "Eps-24pin", "Scale", "Window"});
}

int16_t RunPrintMenu(ui::MenuRecord& menu) {
    ui::OpenMenu(menu, true);
    int16_t item = 0;
    // As a submenu opened from the pull-down, so that it stays open for a
    // mouse whose button was let go on the File entry.
    ui::SubmenuChoice(menu, item, false);
    if (item <= 0) ui::CloseAllAreas();
    return item;
}

void EndPrintCommand() {
    ui::CloseAllAreas();
    devices::WaitRelease(1);
}

void ClearMenusForPrint() {
    int16_t status = 0;
    tools::BeginTool();
    ui::CloseTopArea(status);
    ui::CloseTopArea(status);
    devices::HidePointer();
    tools::BeginTool();
    ui::CloseTopArea(status);
    ui::CloseTopArea(status);
}

}  // namespace print
