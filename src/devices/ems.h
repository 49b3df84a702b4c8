// The expanded-memory layer (INT 67h) for the toolkit's saved screen areas:
// detection at start-up, allocation, mapping and release of 16 KB pages.
// Every call records the driver's status in EmsError.
#pragma once

#include <cstdint>
#include <string>

#include "devices/short_string.h"

namespace devices {

extern bool EmsPresent;          // driver found and its status call succeeded
extern uint16_t EmsTotalPages, EmsFreePages;  // page counts read at start-up
extern uint16_t EmsFrame;        // page frame segment: physical pages at 0, 4000h, 8000h, C000h
extern uint8_t EmsVersion;       // driver version (BCD, e.g. 40h)
extern uint16_t EmsHandleCount;  // open handles at start-up
extern uint8_t EmsError;         // AH of the last call, 0 success
extern ui::ShortString EmsErrorText; // text of the last non-zero status

// Start values (nothing present, no error).
void InitEms();

// The text for a driver status byte; a status outside the table names its number.
std::string EmsStatusText(uint8_t status);

void EmsStatus();                                          // 40h
void EmsPageFrame(uint16_t& segment);                      // 41h
void EmsPageCounts(uint16_t& total, uint16_t& freePages);  // 42h
void EmsAllocate(uint16_t pages, uint16_t& handle);        // 43h
void EmsMap(uint8_t physical, uint16_t logical, uint16_t handle);  // 44h
void EmsRelease(uint16_t handle);                          // 45h
void EmsGetVersion(uint8_t& version);                      // 46h
void EmsOpenHandles(uint16_t& count);                      // 4Bh
// True when the last call left a non-zero status.
bool EmsFailed();

// Called once by GM_initAreas: finds the driver by its name, reads counts,
// frame, version and handles; a driver failing there ends the program (1, 2, 3).
void EmsDetect();

}  // namespace devices
