// The machine's side that faces the back ends (SDL window, headless script
// player). Nothing above the seam includes this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace machine {

enum class PortStatus : uint8_t { Ready, Busy, OffLine, PaperOut, IoError };

// EMS driver settings: present and well, absent, or failing in one function.
enum class EmsSetting : uint8_t {
    On, Off,
    FailStatus, FailPageFrame, FailPageCounts, FailAllocate, FailMap, FailRelease, FailVersion,
    FailHandleCount
};

struct Settings {
    bool mouse = true;                          // false: no mouse driver installed
    EmsSetting ems = EmsSetting::On;
    uint16_t emsPages = 64;                     // 1 MB of expanded memory
    uint32_t heapBytes = 400u * 1024u;          // free conventional memory
    PortStatus lpt[3] = {PortStatus::Ready, PortStatus::Ready, PortStatus::Ready};
    PortStatus com[4] = {PortStatus::Ready, PortStatus::Ready, PortStatus::Ready, PortStatus::Ready};
    std::filesystem::path dataDir;              // where bare data-file names are found
    std::filesystem::path currentDir;           // DOS's current directory; empty: the process's
    std::filesystem::path stateDir;             // per-user files; empty: $XDG_STATE_HOME/chromapad
    std::vector<std::string> operands;          // the program's command line (host names)
    uint64_t timeOfDayMs = 12ull * 3600ull * 1000ull;  // clock at power-on (fixed: runs repeat)
};

// What a poll of the program was for; back ends use it to throttle and to
// decide when a script step has been seen.
enum class PollKind : uint8_t { Keyboard, Mouse, Retrace, Ticks, Other };

class Backend {
public:
    virtual ~Backend() = default;
    // Milliseconds since the machine started (real or virtual).
    virtual uint64_t NowMs() = 0;
    // Called at every poll of the program: pump input, present, throttle.
    virtual void Poll(PollKind kind) = 0;
    // Lets ms milliseconds pass (Delay), pumping input meanwhile.
    virtual void Sleep(uint32_t ms) = 0;
    // Speaker: 0 silences it.
    virtual void Speaker(uint16_t hz) = 0;
    // The program has ended (exit code known), before the machine returns to
    // text mode: a last chance to look at its final screen.
    virtual void Ended(int exitCode) { (void)exitCode; }
};

namespace host {

// ---- input, called by back ends
// One key press as the keyboard BIOS stores it: ascii, or 0 with the scan code.
// Returns false when the 15-key buffer is full (the key is lost, as on a PC).
bool PushKey(uint8_t ascii, uint8_t scan);
// The mouse in driver units of mode 13h (x 0..639, y 0..199) and its buttons
// (bit 0 left, bit 1 right, bit 2 middle). Changes are latched: each press and
// each release is seen by at least one read of function 0003h.
void SetMouse(int x, int y, uint16_t buttons);
void RequestClose();
// A key held down by the host: pushed now, then repeated by the keyboard's
// typematic (500 ms delay, 30 a second) until released. ReleaseKey(0) lets go
// of any held key.
constexpr uint64_t kTypematicDelayMs = 500;
constexpr uint64_t kTypematicPeriodMs = 33;
void HoldKey(uint8_t ascii, uint8_t scan);
void ReleaseKey(uint8_t scan);
// True once after the program moved the pointer itself (function 0004h): the
// host may warp its own pointer there. Driver units.
bool TakeMouseWarp(int& x, int& y);

// ---- what the program has seen, for the script player
uint64_t KeysConsumed();         // keys taken out of the buffer so far
uint64_t KeysBuffered();         // keys in the buffer, not yet taken
uint64_t MouseReads();           // reads of the mouse state so far
bool MouseChangePending();       // a latched change not yet read

// ---- the display, for presenting
bool TextMode();                 // mode 3 rather than 13h
// The millisecond in which the next vertical retrace after nowMs's frame
// begins (70 frames a second): when a program polling port 3DAh sees it.
uint64_t NextRetraceMs(uint64_t nowMs);
// The first millisecond after nowMs at which the BIOS tick count (and so
// anything the program times by it) moves on.
uint64_t NextTickMs(uint64_t nowMs);
// The same for a program that reads the ticks to time something: the first
// millisecond after nowMs at which it can see a tick it times anything by
// (the one it named with TimedNothingBefore, else the next).
uint64_t NextTimedTickMs(uint64_t nowMs);
const uint8_t* VideoMemory();    // 64000 canvas bytes
const uint8_t* Dac();            // 768 bytes, 6-bit
const uint8_t* TextScreen();     // 80 x 25 (char, attribute) pairs
void TextCursor(int& column, int& row);  // 1-based
// The driver's pointer as the program set it: visible when the driver's show
// counter is at 0 (it starts at -1, show adds one, hide takes one) in mode
// 13h; x, y the canvas pixel under the hot spot; masks of 16 x 16 (AND then XOR), hot spot.
bool PointerVisible(int& x, int& y, const uint16_t*& screenMask, const uint16_t*& cursorMask,
                    int& hotX, int& hotY);
// Bumped whenever what the mode shows (video memory in mode 13h, the text
// screen in mode 3), the DAC, the pointer or the mode changed.
uint64_t DisplayVersion();
// Bytes sent to the printer and serial ports so far: a program that sends is
// at work between its polls, not waiting for input.
uint64_t PortBytesSent();

// ---- running
// The folder for Settings::dataDir: CHROMAPAD_DATA_DIR, else PREFIX/share/chromapad
// for PREFIX/bin/NAME, else data/ beside the executable (found from argv0 where
// /proc is missing).
std::filesystem::path DefaultDataDir(const char* argv0);
// Every device to its power-on state with these settings, without running a
// program: services work at once on a default virtual clock (unit tests call
// them directly). Run starts with this.
void Reset(const Settings& settings);
// `PROGRAM FILE`: the machine is to start in FILE's folder with FILE's name as
// the program's first operand. A FILE whose folder does not exist keeps the
// current folder and the name as given, so that the program reports it.
// False, with why, for a name the program could not hold (empty, too long).
bool OpenWithFile(Settings& settings, const std::string& file, std::string& why);
// Resets every device to its power-on state with these settings and runs the
// program; returns its exit code (Halt, or 0 when it returns).
int Run(Backend& backend, const Settings& settings, const std::function<void()>& program);

// A signal or a lost display is ending the program: runs the program's rescue
// routine (once a run; only from inside Run, at a poll) and returns its line
// for standard error, "" when there is none. The back end then calls Abort.
std::string RunRescue();

// The signals that end a run from outside (SIGTERM, SIGINT, SIGHUP) go to
// handler from here on, or back to their default with SIG_DFL. The window and
// the script player both stop the program at its next poll on the first one.
void HandleEndSignals(void (*handler)(int));

// Ends the running program at once with this status (the script player's own
// failures); Run returns it. Only from inside Run.
[[noreturn]] void Abort(int status);

// Where ReadSystemFontFile looks: $CHROMAPAD_FONT_DIR, else Debian's
// hershey-fonts folder, from every Reset on; tests point it elsewhere.
void SetFontDir(const std::filesystem::path& dir);

// ---- tracing and captured output
void SetTraceSink(std::function<void(uint64_t ms, const std::string& event)> sink);

}  // namespace host
}  // namespace machine
