// The headless back end: a virtual clock and scripted input. The script
// player (apps/chromapad-script) and tests run the program through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace headless {

// Exit statuses of the player itself, above any exit code of the program.
constexpr int kStatusScriptError = 101;    // unknown step, bad argument, unreadable script
constexpr int kStatusInputRanOut = 102;    // the script ended while the program still waits
constexpr int kStatusTimeLimit = 103;      // virtual-time limit reached
constexpr int kStatusOutputError = 104;    // an output file could not be written

struct Outcome {
    int status = 0;          // the program's exit code, or one of the statuses above
    std::string error;       // a clear one-line message when status > 100
};

// Runs program on the headless machine under the script (settings lines at
// the top, then input and output steps). Output files are relative to
// workDir; the program sees workDir as its current directory. dataDir is
// where bare data-file names are looked up when not found in workDir (empty:
// the running program's default data folder).
// file, when given, is the program's operand (`chromapad FILE`): the program
// then starts in that file's folder and opens it; outputs stay in workDir.
Outcome RunScript(std::string_view scriptText, const std::function<void()>& program,
                  const std::filesystem::path& workDir,
                  const std::filesystem::path& dataDir = {}, const std::string& file = {});

// The virtual-time limit of a run (milliseconds); default 10 minutes.
void SetTimeLimitMs(uint64_t ms);

// Safe to call from a signal handler: the running program is stopped at its
// next poll or delay, pending outputs and the trace are written from the
// state it stopped in, and RunScript returns 128 + signal.
void StopOnSignal(int signal);

}  // namespace headless
