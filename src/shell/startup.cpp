// The program's run from the title screen to the closing screen. Start-up
// happens in a fixed order, each step complete before the next; the steps
// that belong to other subsystems are called at their places below.
#include "shell/program.h"
#include "shell/startup.h"

#include <iterator>

#include "devices/ems.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/clipboard.h"
#include "edit/screen_commands.h"
#include "edit/undo_buffer.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/colour_scheme.h"
#include "ui/pointer_shape.h"
#include "ui/toolkit_graphics.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/main_loop.h"
#include "shell/menu_tree.h"
#include "shell/set_commands.h"
#include "show/cartoon.h"
#include "show/demo.h"

#include "canvas/canvas.h"
#include "pcx/load_save.h"
#include "pcx/pcx_codec.h"
#include "pcx/rescue.h"
#include "print/definitions_print.h"
#include "print/laserjet.h"
#include "canvas/overlay.h"
#include "canvas/palette.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"

namespace shell {

namespace {

// The 256-colour driver's detection: always mode 1.
int16_t DetectVga256() { return 1; }

void SetBiosVideoMode(uint8_t mode) {
    machine::Registers regs;
    regs.ah = 0x00;
    regs.al = mode;
    machine::Intr(0x10, regs);
}

}  // namespace

void InitUnits() {
    devices::DemoFlag = false;
    graph::InitGraphLibrary();
    canvas::InitCanvas();
    canvas::InitPalettes();
    canvas::InitOverlays();
    // mouse layer: show counter 0; the toolkit's input, pointer, EMS and records
    devices::InitMouseLayer();
    devices::InitInput();
    devices::InitPointer();
    devices::InitEms();
    ui::InitToolkit();
    edit::InitUndoBuffer();
    edit::InitEdit();  // empty clipboard, scale factors 2 and 2
    show::InitSlideShow();  // the control file's name and the delay text
    tools::InitToolPoints();
    devices::hooks.FrontColourHook = [] { return DrawState.frontColour; };
    print::OpenPrinterOut();  // printer port: "LPT1" opened for writing, raw mode
    print::InitPrintDefinitions();  // the print settings and the printer-definition library
    pcx::InitPcx();  // the picture-file library: no mode selected, the built-in buffer
    // A signal or a lost display ends the run at a poll: keep the picture first.
    machine::SetRescueRoutine(pcx::RescuePicture);
}

namespace {

void SetUpGraphics() {
    // The mouse layer halves x (mode 13h reports 0..639).
    devices::HalveX = true;
    if (graph::InstallUserDriver("VGA256", DetectVga256) == graph::grError)
        machine::Halt(kExitDriverOrBreak);
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    // Without any stroked font no menu or message could be read; the library
    // has said so on stderr.
    if (!graph::FontAvailable(graph::DefaultFont)) machine::Halt(kExitNoFont);
    SetBiosVideoMode(0x13);
    // The panels' colour before the toolkit's graphics set-up reads its scheme.
    ui::scheme.panelColour = 40;
    ui::GM_init();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    ui::SetLineHeight();
    ui::GM_initAreas();
    devices::hooks.AfterPollHook = SpaceBarHook;
    canvas::SetUpCanvasSegment();
    // the tools' start values; the circle tool takes the mode's aspect ratio
    tools::InitTools();
    ui::toolkit.inputPadding = 3;  // the input-line box's padding
}

void StartUpDefaults() {
    InitDrawState();
    InitPickerLayout();
    pcx::InitLoadSave();  // file names
    edit::AllocUndoBuffer();
    canvas::AllocatePalettes();
}

void StartUpBuffers() {
    canvas::AllocateRowBuffers();
    DrawState.textFont = 1;
    canvas::ReadDacPalette(*canvas::WorkingPalette);
}

void ChoosePictureMode() { pcx::SelectPcxMode(); }

void RunDemoIfAsked() {
    if (!devices::DemoFlag) return;
    canvas::ReadDacPalette(*canvas::WorkingPalette);
    canvas::BuildRainbowPalette();
    canvas::ReadDacPalette(*canvas::DemoPalette);
    show::DemoShow();
    ShowPalette(*canvas::WorkingPalette);
}

void ShowPointerAndRanges() {
    devices::ShowPointer();
    devices::SetPointerRange();
    devices::DemoFlag = false;
    devices::ShowPointer();  // already shown: a show never counts above visible
}

void BuildAllMenus() {
    BuildMenus();
    BuildSettingsMenus();
}

// The main loop, until Quit is confirmed.
void RunMainLoop() {
    InitMainLoop();
    MainLoop();
}

// Graphics closed, text mode 3, the closing screen.
void ShutDown() {
    ui::GM_close();
    SetBiosVideoMode(0x03);
    ClosingScreen();
}

void StartPointer() {
    devices::StartPointer();
    if (devices::MousePresent) ui::LoadPointerShape("Larrow.CUR");
}

// One entry a StartStep, in its order.
constexpr void (*kStartSteps[])() = {
    SetUpGraphics, StartUpDefaults, StartUpBuffers, StartPointer, ChoosePictureMode,
    RunDemoIfAsked, ShowPointerAndRanges, BuildAllMenus, edit::ClearCanvas,
};
static_assert(std::size(kStartSteps) == size_t(StartStep::ClearCanvas) + 1);

}  // namespace

void StartUpThrough(StartStep last) {
    for (size_t i = 0; i <= size_t(last); ++i) kStartSteps[i]();
}

void ProgramMain() {
    InitUnits();
    TitleScreen();
    StartUpThrough(StartStep::ClearCanvas);
    pcx::OpenCommandLineFile();
    RunMainLoop();
    ShutDown();
}

}  // namespace shell
