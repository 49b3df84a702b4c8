// The PC speaker as a square wave. Never fails: without a sound device it
// plays into SDL's dummy driver, silently.
#pragma once

#include <cstdint>

namespace sdl {

// Chooses the audio output (call after SDL_Init); quiet about missing devices.
void OpenSpeaker();
void CloseSpeaker();
// 0 silences the speaker. The device is opened when a tone starts.
void SetSpeaker(uint16_t hz, uint64_t nowMs);
// Called while the program runs: closes a device silent for a few seconds.
// Returns when it wants to be called again (UINT64_MAX: not before a tone).
uint64_t SpeakerIdle(uint64_t nowMs);
// Which SDL audio driver plays the tone ("dummy" without a device), for tests.
const char* SpeakerDriver();

}  // namespace sdl
