#include "pcx/rescue.h"

#include <cstring>

#include "canvas/overlay.h"
#include "devices/pointer.h"
#include "pcx/pcx_codec.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "ui/area_stack.h"

namespace pcx {

namespace {

constexpr int kWidth = 320, kHeight = 200;

// The screen as the program left it, put back after the rescue so that
// whatever still looks at the final screen sees it unchanged.
uint8_t screenAsLeft[kWidth * kHeight];

bool InGraphicsMode() {
    machine::Registers r;
    r.ah = 0x0F;  // video BIOS: current mode in AL
    machine::Intr(0x10, r);
    return r.al == 0x13;
}

bool AllBackground(const uint8_t* canvas) {
    const uint8_t background = uint8_t(graph::GetBkColor());
    for (int i = 0; i < kWidth * kHeight; ++i)
        if (canvas[i] != background) return false;
    return true;
}

// Anything of that name (a file, a folder, a FIFO, a dangling link) takes it:
// the rescue never writes over or through it.
bool Taken(const std::string& name) {
    machine::SearchRec rec;
    const uint16_t error = machine::FindFirst(name, 0x3F, rec);
    machine::FindClose(rec);
    return error != 18;
}

std::string StatusText(int16_t status) {
    switch (status) {
    case kPcxOpenFailed: return "the file cannot be created";
    case kPcxWriteError: return "write error (disk full?)";
    default: return "status " + std::to_string(status);
    }
}

// Saves under the first free rescue name in folder ("" for the current one);
// true when saved. line says what happened.
bool SaveInFolder(const std::string& folder, std::string& line) {
    std::string name;
    for (int n = 0; n < kRescueTries && name.empty(); ++n) {
        std::string candidate = folder + (n == 0 ? kRescueName : "chromapad-rescue-" + std::to_string(n) + ".pcx");
        if (!Taken(candidate)) name = candidate;
    }
    const std::string shown = folder.empty() ? name : machine::HostName(name);
    if (name.empty()) {
        line = "the picture was not saved: chromapad-rescue-1.pcx to -999.pcx all exist";
        return false;
    }
    if (int16_t status = PcxSaveFile(name, 0, 0, kWidth - 1, kHeight - 1, 0)) {
        line = "the picture could not be saved as " + shown + ": " + StatusText(status);
        return false;
    }
    line = "the picture was saved as " + shown;
    return true;
}

// The current folder first; where it cannot take the picture (read-only, full),
// the user's own folder for such files.
std::string SaveUnderFreeName() {
    if (PcxGetMode() != kPcxVga256) PcxSetMode(kPcxVga256);
    std::string line;
    if (SaveInFolder("", line)) return line;
    const std::string perUser = machine::PerUserFolder();
    std::string second;
    if (perUser.empty()) return line;
    if (SaveInFolder(perUser, second)) return second;
    return line + "; " + second;
}

}  // namespace

std::string RescuePicture() {
    if (!InGraphicsMode()) return {};
    uint8_t* canvas = machine::Segment(machine::kVideoSegment);
    std::memcpy(screenAsLeft, canvas, sizeof screenAsLeft);
    // The picture under the menu bar and any open box, as Save sees it, and
    // under what a command shows over it, in the working colours. The arrow
    // drawn without a mouse lies over all of them: it goes first.
    if (devices::SoftPointerVisible()) devices::DrawSoftPointer(devices::SoftX, devices::SoftY);
    ui::CloseAllAreas();
    canvas::TakeOffOverlays();
    std::string line = AllBackground(canvas) ? std::string() : SaveUnderFreeName();
    canvas::PutOverlaysBack();
    std::memcpy(canvas, screenAsLeft, sizeof screenAsLeft);
    return line;
}

}  // namespace pcx
