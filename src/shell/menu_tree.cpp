// The menu tree and the dispatch table from (bar title, item) to command.
#include "shell/menu_tree.h"
#include "platform/machine/wrap16.h"

#include <string>

#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/area_transforms.h"
#include "edit/clipboard.h"
#include "edit/screen_commands.h"
#include "pcx/load_save.h"
#include "shell/main_loop.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/set_commands.h"
#include "show/cartoon.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "print/definitions_print.h"
#include "print/laserjet.h"
#include "print/print_menus.h"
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
    const bool grey = ui::ItemText(ScreenMenu, 7) == kGreyCaption;
    ui::scheme.panelColour = canvas::GreyView(grey);
    ui::SetItemText(ScreenMenu, 7, grey ? kColourCaption : kGreyCaption);
}

// scReen item 8: the working colours turn through entries 1 to 254, 20 ms a
// step as in the demo, until a key (read and dropped) or a mouse button; then
// they are shown as before (in grey when the grey view is on).
void CycleColours() {
    devices::WaitRelease(1);
    ui::CloseTopArea(statusWord);  // the pull-down
    ui::CloseTopArea(statusWord);  // and the bar: the whole picture turns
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
    const bool grey = ui::ItemText(ScreenMenu, 7) != kGreyCaption;
    static_cast<void>(grey ? canvas::WriteGreyPalette(*canvas::WorkingPalette)
                           : canvas::WritePaletteSlow(*canvas::WorkingPalette));
}

enum class After { Close, Self };

struct DispatchEntry {
    int16_t title;      // 1 File, 2 Edit, 3 Set, 4 Draw, 5 draw_C, 6 scReen
    int16_t item;
    void (*command)();  // nullptr: not there yet, only the after-step runs
    After after;
};

// One line an entry. After::Close: the shell waits for the button's release and
// removes the pull-down; After::Self: the command removes the menus itself.
const DispatchEntry kDispatch[] = {
    {1, 1, pcx::LoadCommand, After::Self},
    {1, 2, pcx::SaveCommand, After::Close},
    {1, 3, pcx::SaveAsCommand, After::Close},
    {1, 4, [] { ui::PlaceBesideItem(FileMenu, print::LaserQualityMenu); print::LaserPrintCommand(); }, After::Self},
    {1, 5, [] { ui::PlaceBesideItem(FileMenu, print::PrintTargetMenu); print::SimplePrintCommand(); }, After::Self},
    {1, 6, QuitCommand, After::Close},

    {2, 1, edit::UndoCommand, After::Self},
    {2, 2, [] { edit::CutCopyCommand(true); }, After::Close},
    {2, 3, [] { edit::CutCopyCommand(false); }, After::Close},
    {2, 4, edit::PasteCommand, After::Close},
    {2, 5, [] { edit::FlipInvertCommand(edit::kInverse); }, After::Close},
    {2, 6, edit::RotateCommand, After::Close},
    {2, 7, [] { edit::FlipInvertCommand(edit::kHorizon); }, After::Close},
    {2, 8, [] { edit::FlipInvertCommand(edit::kVertical); }, After::Close},
    {2, 9, [] { edit::ScaleCommand(edit::ScaleFactors.x, edit::ScaleFactors.y); }, After::Close},

    {3, 1, [] { ArrowCommand(0); }, After::Close},
    {3, 2, [] { ArrowCommand(1); }, After::Close},
    {3, 3, LineStyleCommand, After::Self},
    {3, 4, PatternCommand, After::Self},
    {3, 5, BrushTypeCommand, After::Self},
    {3, 6, [] { OpenColourPicker(DrawState.backColour, false); }, After::Self},
    {3, 7, [] { OpenColourPicker(DrawState.frontColour, true); }, After::Self},
    {3, 8, FontCommand, After::Self},

    {4, 1, tools::FreehandTool, After::Close},
    {4, 2, [] { tools::LineTool(tools::kLine); }, After::Close},
    {4, 3, [] { tools::RectangleTool(tools::kRectangle); }, After::Close},
    {4, 4, [] { tools::ThreePointTool(tools::kTriangle); }, After::Close},
    {4, 5, tools::SprayTool, After::Close},
    {4, 6, tools::BrushTool, After::Close},
    {4, 7, tools::FloodTool, After::Close},
    {4, 8, tools::DupAreaTool, After::Close},
    {4, 9, tools::PyramidTool, After::Close},
    {4, 10, tools::PolygonTool, After::Self},
    {4, 11, tools::DupPointTool, After::Close},

    {5, 1, [] { tools::ThreePointTool(tools::kSpline); }, After::Self},
    {5, 2, [] { tools::ThreePointTool(tools::kBline); }, After::Self},
    {5, 3, [] { tools::CircleTool(tools::kEllipse); }, After::Self},
    {5, 4, [] { tools::EllipseTool(tools::kEllipse); }, After::Self},
    {5, 5, tools::ArcTool, After::Close},
    {5, 6, tools::TextTool, After::Close},
    {5, 7, [] { tools::LineTool(tools::kArrow); }, After::Self},
    {5, 8, [] { tools::LineTool(tools::kWideLine); }, After::Self},

    {6, 1, [] { edit::ZoomCommand(4); }, After::Close},
    {6, 2, [] { edit::ZoomCommand(8); }, After::Close},
    {6, 3, edit::ClearCommand, After::Self},
    {6, 4, [] { edit::FlipCommand(false); }, After::Close},
    {6, 5, [] { edit::FlipCommand(true); }, After::Close},
    {6, 6, edit::InvertScreenCommand, After::Close},
    {6, 7, GreyToggle, After::Self},
    {6, 8, CycleColours, After::Self},
    {6, 9, [] { show::ShrinkScreen(2, 2); /* asks for its scales */ }, After::Self},
    {6, 10, show::SlideShow, After::Self},
};

}  // namespace

void BuildMenu(ui::MenuRecord& menu, std::initializer_list<const char*> items) {
    ui::NewMenu(machine::Wrap16(items.size()), menu, statusWord);
    int16_t i = 1;
    for (const char* text : items) ui::SetItemText(menu, i++, text);
}

void BuildMenus() {
    ui::NewMenu(7, MenuBar, statusWord);
    const char* titles[] = {"File", "Edit", "Set", "Draw", "draw_C", "scReen"};
    for (int16_t i = 1; i <= 6; ++i) ui::SetItemText(MenuBar, i, titles[i - 1]);
    MenuBar.x = ui::toolkit.shadowDX;
    MenuBar.y = ui::toolkit.shadowDY;
    MenuBar.rightX = graph::GetMaxX();
    MenuBar.title.clear();

    BuildMenu(FileMenu, {"Load", "Save", "saveAs", "laser_Print", "simple_prinT", "Quit"});
    BuildMenu(EditMenu, {"Undo", "Cut", "coPy", "paSte", "Inverse", "Rotate", "Horizon", "Vertical", "scaleXy"});
    BuildMenu(DrawMenu, {"Draw", "Line", "Rectangle", "Triangle", "Spray", "Brush", "Flood", "dupArea", "Pyramid",
                         "polyGon", "duppOint"});
    BuildMenu(DrawCMenu, {"Spline", "Bline", "Circle", "Ellipse", "Arc", "Text", "aRrow", "wideLine"});
    BuildMenu(ScreenMenu, {"zooM 4x", "Zoom 8x", "Clear", "flipX", "flipY", "Inverse", kGreyCaption, "cyclE",
                           "Shrink", "cartooN"});
    BuildMenu(SetMenu, {"Arrow_size", "arrow_Width", ">line_Style", ">Pattern", ">brush_Type", ">color_Back",
                        ">color_Front", ">font_scalE"});
    BuildMenu(FontMenu, {">Type", "Scale", "X_y"});
    BuildMenu(TypefaceMenu, {"Triplex", "Sansserif", "Gothic", "Small"});
}

ui::MenuRecord* PullDownOf(int16_t title) {
    switch (title) {
        case 1: return &FileMenu;
        case 2: return &EditMenu;
        case 3: return &SetMenu;
        case 4: return &DrawMenu;
        case 5: return &DrawCMenu;
        case 6: return &ScreenMenu;
        default: return nullptr;
    }
}

void Dispatch(int16_t title, int16_t item) {
    for (const DispatchEntry& e : kDispatch) {
        if (e.title != title || e.item != item) continue;
        if (e.command && (!CommandFilter || CommandFilter(title, item))) e.command();
        if (e.after == After::Close) {
            devices::WaitRelease(1);
            ui::CloseTopArea(statusWord);
        }
        return;
    }
}

}  // namespace shell
