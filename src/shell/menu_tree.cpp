// The menu tree and the dispatch table from (bar title, item) to command.
#include "shell/menu_tree.h"

#include <iterator>
#include <string>

#include "canvas/overlay.h"
#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/area_transforms.h"
#include "edit/clipboard.h"
#include "edit/screen_commands.h"
#include "pcx/load_save.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "print/definitions_print.h"
#include "print/laserjet.h"
#include "print/print_menus.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/main_loop.h"
#include "shell/set_commands.h"
#include "show/cartoon.h"
#include "tools/tools.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"

namespace shell {

ui::MenuRecord MenuBar;
ui::MenuRecord FileMenu, EditMenu, DrawMenu, DrawCMenu, ScreenMenu, SetMenu;
ui::MenuRecord FontMenu, TypefaceMenu;
bool (*CommandFilter)(int16_t title, int16_t item) = nullptr;

namespace {

int16_t statusWord = 0;  // receives the toolkit's statuses; never read

// scReen item 7: the item's own text is the state of the grey view. "Grayscale"
// turns it on; any other text (a picture loaded while grey leaves "G_color  ")
// writes the working colours back.
void GreyToggle() {
    const bool turnGreyOn = ui::ItemText(ScreenMenu, 7) == kGreyCaption;
    ui::scheme.panelColour = canvas::GreyView(turnGreyOn);
    ui::SetItemText(ScreenMenu, 7, turnGreyOn ? kColourCaption : kGreyCaption);
}

// The colours cycling comes back to, for a rescue while they turn: the
// working ones, grey in the grey view.
void ShowCycledColoursBack(const void*) {
    if (ui::ItemText(ScreenMenu, 7) != kGreyCaption) static_cast<void>(canvas::WriteGreyPalette(*canvas::WorkingPalette));
    else canvas::WritePalette(*canvas::WorkingPalette);
}

// scReen item 8: the working colours turn through entries 1 to 254, 20 ms a
// step as in the demo, until a key (read and dropped) or a mouse button; then
// they are shown as before (in grey when the grey view is on).
void CycleColours() {
    devices::WaitRelease(1);
    ui::CloseTopArea(statusWord);  // the pull-down
    ui::CloseTopArea(statusWord);  // and the bar: the whole picture turns
    const canvas::OverlayGuard turned(ShowCycledColoursBack, &ScreenMenu);
    canvas::CyclePalette(*canvas::WorkingPalette, 1, 254, 20, [] {
        devices::ReadMouseState();
        return devices::MouseButtons != 0;
    });
    if (machine::KeyPressed()) {
        if (machine::ReadKey() == 0) machine::ReadKey();  // an extended key's second code
    } else {
        devices::WaitAllReleased();
    }
    // Cycling leaves the toolkit's panel colour as it was: the colours are too.
    const bool greyViewOn = ui::ItemText(ScreenMenu, 7) != kGreyCaption;
    static_cast<void>(greyViewOn ? canvas::WriteGreyPalette(*canvas::WorkingPalette)
                                 : canvas::WritePaletteSlow(*canvas::WorkingPalette));
}

enum class After { Close, Self };

// The bar's titles in order, each with its pull-down.
struct BarTitle {
    const char* text;
    ui::MenuRecord* menu;
};
const BarTitle kBarTitles[] = {
    {"File", &FileMenu}, {"Edit", &EditMenu},   {"Set", &SetMenu},
    {"Draw", &DrawMenu}, {"draw_C", &DrawCMenu}, {"scReen", &ScreenMenu},
};
constexpr int16_t kBarTitleCount = std::size(kBarTitles);

// One item of a pull-down: the pull-down's bar title (1..6), its text, its
// command and what follows it. The rows of one title, in order, are its
// items 1, 2, ...: the same rows build the menus and dispatch the choice.
// After::Close: the shell waits for the button's release and removes the
// pull-down; After::Self: the command removes the menus itself.
struct MenuRow {
    int16_t title;
    const char* text;
    void (*command)();
    After after;
};

const MenuRow kMenuRows[] = {
    {1, "Load", pcx::LoadCommand, After::Self},
    {1, "Save", pcx::SaveCommand, After::Close},
    {1, "saveAs", pcx::SaveAsCommand, After::Close},
    {1, "laser_Print", [] { ui::PlaceBesideItem(FileMenu, print::LaserQualityMenu); print::LaserPrintCommand(); }, After::Self},
    {1, "simple_prinT", [] { ui::PlaceBesideItem(FileMenu, print::PrintTargetMenu); print::SimplePrintCommand(); }, After::Self},
    {1, "Quit", QuitCommand, After::Close},

    {2, "Undo", edit::UndoCommand, After::Self},
    {2, "Cut", [] { edit::CutCopyCommand(true); }, After::Close},
    {2, "coPy", [] { edit::CutCopyCommand(false); }, After::Close},
    {2, "paSte", edit::PasteCommand, After::Close},
    {2, "Inverse", [] { edit::FlipInvertCommand(edit::kInverse); }, After::Close},
    {2, "Rotate", edit::RotateCommand, After::Close},
    {2, "Horizon", [] { edit::FlipInvertCommand(edit::kHorizon); }, After::Close},
    {2, "Vertical", [] { edit::FlipInvertCommand(edit::kVertical); }, After::Close},
    {2, "scaleXy", [] { edit::ScaleCommand(edit::ScaleFactors.x, edit::ScaleFactors.y); }, After::Close},

    {3, "Arrow_size", [] { ArrowCommand(0); }, After::Close},
    {3, "arrow_Width", [] { ArrowCommand(1); }, After::Close},
    {3, ">line_Style", LineStyleCommand, After::Self},
    {3, ">Pattern", PatternCommand, After::Self},
    {3, ">brush_Type", BrushTypeCommand, After::Self},
    {3, ">color_Back", [] { OpenColourPicker(DrawState.backColour, false); }, After::Self},
    {3, ">color_Front", [] { OpenColourPicker(DrawState.frontColour, true); }, After::Self},
    {3, ">font_scalE", FontCommand, After::Self},

    {4, "Draw", tools::FreehandTool, After::Close},
    {4, "Line", [] { tools::LineTool(tools::kLine); }, After::Close},
    {4, "Rectangle", [] { tools::RectangleTool(tools::kRectangle); }, After::Close},
    {4, "Triangle", [] { tools::ThreePointTool(tools::kTriangle); }, After::Close},
    {4, "Spray", tools::SprayTool, After::Close},
    {4, "Brush", tools::BrushTool, After::Close},
    {4, "Flood", tools::FloodTool, After::Close},
    {4, "dupArea", tools::DupAreaTool, After::Close},
    {4, "Pyramid", tools::PyramidTool, After::Close},
    {4, "polyGon", tools::PolygonTool, After::Self},
    {4, "duppOint", tools::DupPointTool, After::Close},

    {5, "Spline", [] { tools::ThreePointTool(tools::kSpline); }, After::Self},
    {5, "Bline", [] { tools::ThreePointTool(tools::kBline); }, After::Self},
    {5, "Circle", [] { tools::CircleTool(tools::kEllipse); }, After::Self},
    {5, "Ellipse", [] { tools::EllipseTool(tools::kEllipse); }, After::Self},
    {5, "Arc", tools::ArcTool, After::Close},
    {5, "Text", tools::TextTool, After::Close},
    {5, "aRrow", [] { tools::LineTool(tools::kArrow); }, After::Self},
    {5, "wideLine", [] { tools::LineTool(tools::kWideLine); }, After::Self},

    {6, "zooM 4x", [] { edit::ZoomCommand(4); }, After::Close},
    {6, "Zoom 8x", [] { edit::ZoomCommand(8); }, After::Close},
    {6, "Clear", edit::ClearCommand, After::Self},
    {6, "flipX", [] { edit::FlipCommand(false); }, After::Close},
    {6, "flipY", [] { edit::FlipCommand(true); }, After::Close},
    {6, "Inverse", edit::InvertScreenCommand, After::Close},
    {6, kGreyCaption, GreyToggle, After::Self},
    {6, "cyclE", CycleColours, After::Self},
    {6, "Shrink", [] { show::ShrinkScreen(2, 2); /* asks for its scales */ }, After::Self},
    {6, "cartooN", show::SlideShow, After::Self},
};

// The row of item `item` of bar title `title`, or nullptr.
const MenuRow* RowOf(int16_t title, int16_t item) {
    int16_t n = 0;
    for (const MenuRow& row : kMenuRows)
        if (row.title == title && ++n == item) return &row;
    return nullptr;
}

}  // namespace

void BuildMenu(ui::MenuRecord& menu, std::initializer_list<const char*> items) {
    ui::NewMenu(machine::Wrap16(items.size()), menu, statusWord);
    int16_t i = 1;
    for (const char* text : items) ui::SetItemText(menu, i++, text);
}

void BuildMenus() {
    // One empty title after the six: the bar's choice counts to seven.
    ui::NewMenu(kBarTitleCount + 1, MenuBar, statusWord);
    for (int16_t t = 1; t <= kBarTitleCount; ++t) {
        ui::SetItemText(MenuBar, t, kBarTitles[t - 1].text);
        ui::MenuRecord& menu = *kBarTitles[t - 1].menu;
        int16_t count = 0;
        for (const MenuRow& row : kMenuRows) count = machine::Wrap16(count + (row.title == t));
        ui::NewMenu(count, menu, statusWord);
        int16_t i = 1;
        for (const MenuRow& row : kMenuRows)
            if (row.title == t) ui::SetItemText(menu, i++, row.text);
    }
    MenuBar.x = ui::toolkit.shadowDX;
    MenuBar.y = ui::toolkit.shadowDY;
    MenuBar.rightX = graph::GetMaxX();
    MenuBar.title.clear();

    BuildMenu(FontMenu, {">Type", "Scale", "X_y"});
    BuildMenu(TypefaceMenu, {"Triplex", "Sansserif", "Gothic", "Small"});
}

ui::MenuRecord* PullDownOf(int16_t title) {
    return title >= 1 && title <= kBarTitleCount ? kBarTitles[title - 1].menu : nullptr;
}

void Dispatch(int16_t title, int16_t item) {
    const MenuRow* row = RowOf(title, item);
    if (!row) return;
    if (!CommandFilter || CommandFilter(title, item)) row->command();
    tools::ForgetBand();  // what the command left on the screen is the picture
    if (row->after == After::Close) {
        devices::WaitRelease(1);
        ui::CloseTopArea(statusWord);
    }
}

}  // namespace shell
