// The program's run from the title screen to the closing screen. Start-up
// happens in a fixed order, each step complete before the next; the steps
// that belong to other subsystems are called at their places below.
#include "shell/program.h"
#include "shell/startup.h"

#include "devices/ems.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/undo_buffer.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/main_loop.h"
#include "shell/menu_tree.h"
#include "shell/set_commands.h"

#include "canvas/canvas.h"
#include "pcx/pcx_codec.h"
#include "print/laserjet.h"
#include "canvas/palette.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"

namespace shell {

bool DemoFlag = false;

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

// Step 1: every unit to its start values (the program may run twice in one process).
void InitUnits() {
    DemoFlag = false;
    graph::InitGraphLibrary();
    canvas::InitCanvas();
    canvas::InitPalettes();
    // mouse layer: show counter 0; the toolkit's input, pointer, EMS and records
    devices::InitMouseLayer();
    devices::InitInput();
    devices::InitPointer();
    devices::InitEms();
    ui::InitToolkit();
    edit::InitUndoBuffer();
    tools::InitToolPoints();
    devices::shellLinks.demoRunning = [] { return DemoFlag; };
    devices::shellLinks.frontColour = [] { return static_cast<uint16_t>(DrawState.frontColour); };
    devices::shellLinks.openColourPicker = [] { OpenColourPicker(DrawState.frontColour, true); };
    // console: keyboard input and screen output
    print::OpenPrinterOut();  // printer port: "LPT1" opened for writing, raw mode
    // printer-definition library
    pcx::InitPcx();  // the picture-file library: no mode selected, the built-in buffer
}

// Step 3: graphics mode 13h with the library, the toolkit and the canvas.
void SetUpGraphics() {
    // 3.1 the mouse layer halves x (mode 13h reports 0..639)
    devices::HalveX = true;
    if (graph::InstallUserDriver("VGA256", DetectVga256) == graph::grError)
        machine::Halt(kExitDriverOrBreak);
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    // Without any stroked font no menu or message could be read; the library
    // has said so on stderr.
    if (!graph::FontAvailable(graph::DefaultFont)) machine::Halt(kExitNoFont);
    SetBiosVideoMode(0x13);
    // 3.5 panelColour := 40, then the toolkit's graphics set-up (GM_init)
    ui::scheme.panelColour = 40;
    ui::GM_init();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    // 3.6 the toolkit's line height
    ui::SetLineHeight();
    // 3.7 the toolkit's areas, EMS detection and "Rarrow.CUR" (GM_initAreas)
    ui::GM_initAreas();
    devices::AfterPollHook = SpaceBarHook;
    canvas::SetUpCanvasSegment();
    // the tools' start values; the circle tool takes the mode's aspect ratio
    tools::InitTools();
    ui::toolkit.inputPadding = 3;  // the input-line box's padding
}

// Step 4: drawing settings, picker geometry, file names and the buffers.
void StartUpDefaults() {
    InitDrawState();
    // file names
    // the undo buffer (64000 bytes, zeroed)
    edit::AllocUndoBuffer();
    canvas::AllocatePalettes();
}

// Step 5: row buffers, the text font, the working palette from the DAC.
void StartUpBuffers() {
    canvas::AllocateRowBuffers();
    DrawState.textFont = 1;
    canvas::ReadDacPalette(*canvas::WorkingPalette);
}

namespace {

// Step 6: the mouse, or the keyboard pointer when there is no driver.
void StartPointer() {
    devices::StartPointer();
}

// Step 7: the picture-file library to the current video mode.
void ChoosePictureMode() {
}

// Step 8: the demo, with its own palette; the user's colours come back after.
void RunDemoIfAsked() {
    if (!DemoFlag) return;
    canvas::ReadDacPalette(*canvas::WorkingPalette);
    canvas::BuildRainbowPalette();
    canvas::ReadDacPalette(*canvas::DemoPalette);
    // the demo show
    canvas::WritePaletteSlow(*canvas::WorkingPalette);
}

// Step 9: pointer shown, the mouse's ranges, DemoFlag cleared, shown again.
void ShowPointerAndRanges() {
    // show the pointer; ranges vertical 0..199, horizontal 0..639
    devices::ShowPointer();
    devices::SetPointerRange();
    DemoFlag = false;
    // show the pointer
    devices::ShowPointer();
}

// Step 10: the menus, then the settings' submenus.
void BuildAllMenus() {
    BuildMenus();
    BuildSettingsMenus();
}

// Step 11: an empty canvas in the background colour.
void ClearCanvas() {
    const int16_t backColour = DrawState.backColour;
    // hide the pointer
    devices::HidePointer();
    graph::SetWriteMode(graph::CopyPut);
    graph::SetFillStyle(graph::SolidFill, backColour);
    graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
    graph::SetColor(backColour);
    graph::Line(0, 0, 0, graph::GetMaxY());
    // show the pointer
    devices::ShowPointer();
}

// Step 12: the main loop, until Quit is confirmed.
void RunMainLoop() {
    InitMainLoop();
    MainLoop();
}

// Step 13: graphics closed, text mode 3, the closing screen.
void ShutDown() {
    ui::GM_close();
    SetBiosVideoMode(0x03);
    ClosingScreen();
}

}  // namespace

void ProgramMain() {
    InitUnits();
    TitleScreen();
    SetUpGraphics();
    StartUpDefaults();
    StartUpBuffers();
    StartPointer();
    ChoosePictureMode();
    RunDemoIfAsked();
    ShowPointerAndRanges();
    BuildAllMenus();
    ClearCanvas();
    RunMainLoop();
    ShutDown();
}

}  // namespace shell
