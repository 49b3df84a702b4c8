// "cartooN": pictures named in a text control file, one a line, shown with a
// fixed pause; a line that begins with a blank is drawn over what is on the
// screen. Outside the demo the passes repeat until a key is pressed.
#include <cmath>
#include <cstring>
#include <string>

#include "canvas/canvas.h"
#include "canvas/overlay.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "edit/undo_buffer.h"
#include "pcx/load_save.h"
#include "platform/machine/machine.h"
#include "shell/draw_state.h"
#include "show/cartoon.h"
#include "tools/tool_frame.h"
#include "ui/dialogs.h"
#include "ui/input_line.h"

namespace show {

ui::ShortString CartoonListName = "cartoon.lst";
ui::ShortString SlideDelayText = "0.1";

namespace {

constexpr const char* kDefaultList = "cartoon.lst";
constexpr uint16_t kFallbackPause = 100;  // ms, after a delay text that is no number
constexpr int32_t kFullPicture = 1;
constexpr int32_t kOverlay = 2;

// The control file as the run time reads text: CR, LF or CR LF end a line,
// Ctrl-Z or the end of the file ends the text, a line keeps at most 255
// characters (the rest of a longer one is passed over). Read in blocks, so a
// file of any size costs one small buffer.
struct ControlFile {
    machine::DosHandle handle = 0;
    uint8_t block[512];
    uint16_t size = 0, pos = 0;
    bool ended = false;
};

constexpr uint8_t kEndOfText = 26;
constexpr size_t kLineMax = 255;

// The next byte without taking it; false at the end of the text. A read that
// fails ends the text too, so a bad disk cannot keep a pass going for ever.
bool Peek(ControlFile& f, uint8_t& byte) {
    if (f.ended) return false;
    if (f.pos == f.size) {
        uint16_t got = 0;
        if (machine::DosRead(f.handle, f.block, sizeof f.block, got) != 0 || got == 0) {
            f.ended = true;
            return false;
        }
        f.size = got;
        f.pos = 0;
    }
    byte = f.block[f.pos];
    if (byte == kEndOfText) f.ended = true;
    return !f.ended;
}

bool AtEnd(ControlFile& f) {
    uint8_t byte;
    return !Peek(f, byte);
}

std::string ReadLine(ControlFile& f) {
    std::string line;
    uint8_t byte;
    while (Peek(f, byte) && byte != '\r' && byte != '\n') {
        if (line.size() < kLineMax) line.push_back(char(byte));
        ++f.pos;
    }
    if (Peek(f, byte) && byte == '\r') ++f.pos;
    if (Peek(f, byte) && byte == '\n') ++f.pos;
    return line;
}

// Back to the first line for the next pass.
void Rewind(ControlFile& f) {
    uint32_t position = 0;
    f.ended = machine::DosSeek(f.handle, 0, machine::kSeekStart, position) != 0;
    f.size = f.pos = 0;
}

// The typed pause in ms, seconds times 1000 rounded half away from zero;
// false for a text that is no number. Below 0 counts as 0 and above 65.535
// seconds as 65535 ms, the longest pause there is.
bool PauseOfText(const std::string& text, uint16_t& ms) {
    double seconds = 0;
    int16_t code = 0;
    machine::Val(text, seconds, code);
    if (code != 0) return false;
    const double rounded = std::round(seconds * 1000.0);
    ms = rounded <= 0 ? 0 : rounded >= 65535 ? 65535 : static_cast<uint16_t>(rounded);
    return true;
}

// One pass over the file; false when a key waiting after a picture ends the show.
bool OnePass(ControlFile& f, uint16_t pause) {
    while (!AtEnd(f)) {
        const std::string line = ReadLine(f);
        std::string name;
        for (char c : line)
            if (c != ' ') name.push_back(c);
        const int32_t frame = !line.empty() && line[0] == ' ' ? kOverlay : kFullPicture;
        // A key typed in the pause ends the show once this picture is drawn.
        // When the load fails, its message box takes that key, and a box
        // left with Esc or shown a letter says stop too: the show ends all
        // the same, or a file of pictures that all fail would never end.
        const bool keyBefore = machine::KeyPressed();
        ui::MessageBoxOtherKey = false;
        pcx::LoadPicture(name, canvas::ScratchPalette, frame);
        if (keyBefore || ui::MessageBoxOtherKey || machine::KeyPressed())
            return false;  // a key left unread stays for the caller
        machine::Delay(pause);
    }
    return true;
}

void RescueThePictureBeforeTheShow(const void*) {
    std::memcpy(canvas::Canvas(), edit::UndoBuffer, canvas::kCanvasBytes);
    canvas::WritePalette(*canvas::WorkingPalette);
}

}  // namespace

void InitSlideShow() {
    CartoonListName = kDefaultList;
    SlideDelayText = "0.1";
}

void SlideShow() {
    pcx::SlideShowRunning = true;
    uint16_t pause = 0;
    if (devices::DemoFlag) {
        CartoonListName = kDefaultList;
    } else {
        tools::BeginTool();
        ui::InputLine("Enter cartoon control filename:", CartoonListName, CartoonListName);
        ui::InputLine("Enter delay time [second]:   ", SlideDelayText, SlideDelayText);
        if (!PauseOfText(SlideDelayText, pause)) {
            ui::MessageBox("Delay data entry error!   0.1 second used.");
            pause = kFallbackPause;
        }
    }
    // Pictures are drawn straight into the canvas: keep the pointer off it.
    const devices::PointerHidden hidden;
    // While the frames are up a rescue keeps the picture they replaced (the
    // undo copy; the demo has none), in the working colours.
    if (!devices::DemoFlag) canvas::AddOverlay(RescueThePictureBeforeTheShow, &CartoonListName);
    ControlFile file;
    if (!CartoonListName.empty() && machine::DosOpen(CartoonListName, machine::kOpenRead, file.handle) == 0) {
        while (OnePass(file, pause) && !machine::KeyPressed() && !devices::DemoFlag) Rewind(file);
        machine::DosClose(file.handle);
    }
    canvas::RemoveOverlay(&CartoonListName);
    pcx::SlideShowRunning = false;
    std::memset(canvas::Canvas(), 0, canvas::kCanvasBytes);
    shell::ShowPalette(*canvas::WorkingPalette);
}

}  // namespace show
