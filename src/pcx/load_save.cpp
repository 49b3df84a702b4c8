// Load, Save and saveAs: the codec put to work with the file selector, the
// yes/no box and the message box. The codec's status numbers are never shown.
#include "pcx/load_save.h"

#include <cstring>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "pcx/pcx_codec.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "tools/tool_frame.h"
#include "ui/colour_scheme.h"
#include "ui/dialogs.h"
#include "ui/file_selector.h"

namespace pcx {

ui::ShortString LoadName = kNoFileName;
ui::ShortString SaveName = kNoFileName;
int16_t PcxModeIndex = -1;
bool SlideShowRunning = false;
uint8_t PcxWorkBuffer[kPcxWorkBufferSize];

namespace {

// The codec's index for a detected driver and mode; -1 where none fits.
int16_t IndexForDriver(int16_t driver, int16_t mode, int16_t index) {
    switch (driver) {
        case 1:  // CGA
        case 2:  // MCGA
            return mode == 4 ? 1 : 0;
        case 5: return mode == 3 ? 4 : index;  // EGA monochrome
        case 3:  // EGA
            if (mode == 1) return 5;
            if (mode == 0) return 3;
            return index;
        case 7: return mode == 0 ? 9 : index;  // Hercules
        case 9: return mode == 2 ? 7 : index;  // VGA
        default: return index;
    }
}

// A name Save may write to: not the "no name yet" mark, not emptied by a
// selector that was left without a choice.
bool UsableName(const std::string& name) { return !name.empty() && name != kNoFileName; }

// No file, folder or anything else of that name (a wildcard or a device
// never counts as missing): Save may create it.
bool Missing(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos || machine::IsDeviceName(name)) return false;
    machine::SearchRec rec;
    const bool missing = machine::FindFirst(name, 0x3F, rec) == 18;
    machine::FindClose(rec);
    return missing;
}

}  // namespace

void InitLoadSave() {
    LoadName = kNoFileName;
    SaveName = kNoFileName;
    PcxModeIndex = -1;
    SlideShowRunning = false;
}

void SelectPcxMode() {
    PcxSetWorkBuffer(PcxWorkBuffer, kPcxWorkBufferSize);
    int16_t driver = 0, mode = 0;
    graph::DetectGraph(driver, mode);
    PcxModeIndex = IndexForDriver(driver, mode, PcxModeIndex);
    if (graph::GetMaxX() == 719) PcxModeIndex = 9;
    if (graph::GetMaxX() == 319 && graph::GetMaxY() == 199) PcxModeIndex = kPcxVga256;
    const int16_t status = PcxSetMode(PcxModeIndex);
    if (PcxModeIndex == -1) {
        ui::MessageBox("Invalid image mode...");
    } else if (status != kPcxOk) {
        ui::MessageBox("Error setting pcx mode.");
    }
}

bool LoadPicture(std::string_view name, uint8_t* palette, int32_t frame) {
    const std::string shown(name);
    bool paletteShown = false;
    if (frame <= 1) {
        std::memset(canvas::Canvas(), 0, canvas::kCanvasBytes);
        if (PcxReadPalette(PcxModeIndex, name, palette) != kPcxOk) {
            ui::MessageBox("Failed to get palette. " + shown);
        } else if (PcxSetPalette(palette) != kPcxOk) {
            ui::MessageBox("Failed to set palette. " + shown);
        } else {
            paletteShown = true;
        }
    }
    if (PcxDisplayFile(name, 0, 0, 0) != kPcxOk) ui::MessageBox("Load failed: " + shown);
    if (!SlideShowRunning) ui::scheme.panelColour = canvas::NearestColour(32, 32, 32);
    return paletteShown;
}

void LoadCommand() {
    // The snapshot lets Undo bring back the picture that was there before.
    tools::BeginTool();
    if (!ui::AskFileName(LoadName)) {
        ui::MessageBox("Filename error.");
        return;
    }
    if (!ui::AskYesNo("Load " + LoadName + "?")) return;
    const devices::PointerHidden hidden;
    // The file's palette is read into a buffer of its own: a file whose
    // palette cannot be read must not spoil the colours kept for the grey view.
    uint8_t filePalette[768];
    if (LoadPicture(LoadName, filePalette, 1)) canvas::ReadDacPalette(*canvas::WorkingPalette);
    SaveName = LoadName;
}

void SaveScreen(std::string_view name) {
    tools::BeginTool();  // the menus must not be saved with the picture
    int16_t status = 0;
    {
        const devices::PointerHidden hidden;
        status = PcxSaveFile(name, 0, 0, graph::GetMaxX(), graph::GetMaxY(), 0);
    }
    if (status != kPcxOk) ui::MessageBox(std::string(name) + " save failed.");
}

void SaveCommand() {
    if (!UsableName(SaveName)) {
        ui::MessageBox("Use saveAs first.");
        return;
    }
    SaveScreen(SaveName);
}

void SaveAsCommand() {
    if (ui::AskFileName(SaveName)) {
        if (ui::AskYesNo("Replace " + SaveName + "?")) {
            SaveScreen(SaveName);
        } else {
            SaveName = kNoFileName;
        }
        return;
    }
    // Left without a choice: nothing is written. A typed name that matches
    // nothing is a new file, saved under that name at once.
    if (!SaveName.empty()) SaveScreen(SaveName);
}

void OpenCommandLineFile() {
    PcxRemoveLeftTemporaries();
    if (machine::ParamCount() < 1) return;
    const std::string name = machine::ParamStr(1);
    if (name.empty() || name.size() > ui::kShortStringMax) {
        // A name cut to fit would be another file.
        ui::MessageBox("Filename error.");
        return;
    }
    LoadName = name;
    const devices::PointerHidden hidden;
    uint8_t filePalette[768];
    const bool loaded = LoadPicture(LoadName, filePalette, 1);
    if (loaded) canvas::ReadDacPalette(*canvas::WorkingPalette);
    // Save writes back to the picture, or creates a file not there yet; it
    // never writes over a file that did not load as a picture.
    if (loaded || Missing(LoadName)) SaveName = LoadName;
}

}  // namespace pcx
