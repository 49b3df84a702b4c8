// The script player's parser: a script's text becomes the machine settings
// and the list of steps the player feeds the program one at a time.
// Private to the headless back end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"

namespace headless {

constexpr uint64_t kIdleAfterScriptMs = 30ull * 1000ull;
constexpr uint64_t kKeyGapMs = 20;

// Output kinds come last: the player tells them apart by that. End waits for
// the program to end; only output steps may follow it.
enum class StepKind { Key, Move, Press, Release, Wait, End, Screenshot, Vram, Dac, Text, Trace };

struct Step {
    StepKind kind = StepKind::Key;
    int line = 0;
    uint8_t ascii = 0, scan = 0;
    uint64_t gapMs = kKeyGapMs;
    int x = 0, y = 0;
    uint16_t button = 0;
    uint64_t ms = 0;
    std::string file;
    bool fourByThree = false;  // screenshot FILE 4:3: 640 x 480 as the window shows it
};

struct Script {
    machine::Settings settings;
    std::vector<Step> steps;
    uint64_t limitMs = 0;
    uint64_t idleMs = kIdleAfterScriptMs;
};

// A script that cannot be run: the message names the line.
struct ParseError {
    std::string message;
};

// The whole script; throws ParseError at the first bad line.
Script ParseScript(std::string_view text);

}  // namespace headless
