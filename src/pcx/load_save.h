// The File menu's Load, Save and saveAs, the picture-load procedure they
// share with the slide show and the demo, and the codec's mode chosen at
// start-up. Pictures are whole screens: a save writes the full canvas, a load
// draws the file at the top-left corner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/short_string.h"

namespace pcx {

// ---- state of the load and save commands, for the whole run
extern ui::ShortString LoadName;     // the Load prompt's default; after a choice the full name; "*.pcx" at start
extern ui::ShortString SaveName;     // where Save writes; exactly "*.pcx" means no name yet
extern int16_t PcxModeIndex;     // the codec's display mode, -1 until chosen at start-up
extern bool SlideShowRunning;    // set by the slide show: loads then leave the panel colour alone
constexpr uint16_t kPcxWorkBufferSize = 20000;
extern uint8_t PcxWorkBuffer[kPcxWorkBufferSize];  // handed to the codec at start-up
constexpr const char* kNoFileName = "*.pcx";

// Start-up's file names: both names "*.pcx", no mode chosen, no slide show.
void InitLoadSave();
// Start-up, after the pointer: the work buffer and the display mode for the
// codec (8 on this canvas); a message when no mode fits or the codec refuses it.
void SelectPcxMode();

// Loads a picture. frame 1 or less: the canvas cleared, the file's palette
// read into palette (768 bytes at least) and shown, then the pixels; frame 2
// or more (slide-show overlays): the pixels over the screen, palette as it is.
// Each failure shows its own message and the load goes on. Unless the slide
// show runs, the toolkit's panel colour becomes the shown colour nearest
// mid-grey. True when the file's palette was put on the display.
bool LoadPicture(std::string_view name, uint8_t* palette, int32_t frame);
// Writes the whole canvas to name (the menus taken off first); name +
// " save failed." when the codec refuses. An existing file is only replaced
// by a complete one.
void SaveScreen(std::string_view name);

// After start-up: removes what saves cut short by a kill left behind, and
// loads the file named on the command line as Load does (palette, LoadName
// and SaveName); one that is missing or no picture gives Load's messages and
// leaves an empty canvas. SaveName is set only for a picture that loaded or a
// file that does not exist yet.
void OpenCommandLineFile();

// File 1: asks for a file, asks "Load " + name + "?", loads it with the
// picture before it kept for Undo; Save then writes back to it.
void LoadCommand();
// File 2: SaveScreen(SaveName) without a question, or "Use saveAs first.".
void SaveCommand();
// File 3: asks for a file and "Replace " + name + "?"; no forgets the name.
void SaveAsCommand();

}  // namespace pcx
