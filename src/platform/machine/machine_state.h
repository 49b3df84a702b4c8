// The machine's own state: one record for every device of the emulated PC.
// Private to src/platform/machine.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace machine::detail {

// Where the emulated drivers live in the real-mode memory map.
constexpr uint16_t kMouseDriverSegment = 0xC800;
constexpr uint16_t kMouseDriverOffset = 0x0010;
constexpr uint16_t kEmsDriverSegment = 0xC900;
constexpr uint16_t kEmsDriverOffset = 0x0040;
constexpr uint16_t kEmsFrameSegment = 0xE000;
constexpr uint16_t kBiosSegment = 0xF000;      // default vectors point at an IRET here
constexpr uint16_t kIretOffset = 0xFF53;
constexpr uint32_t kMemoryBytes = 0x110000;    // 1 MB plus the wrap-around area
constexpr uint32_t kEmsPageBytes = 16 * 1024;

// Thrown by Halt and by host::Abort; caught only in host::Run.
struct HaltSignal {
    int code;
    bool aborted = false;   // the back end stopped the program; no exit of its own
};

struct MouseState {
    bool installed = true;
    int x = 320, y = 100;            // driver units
    uint16_t buttons = 0;
    struct Latched { int x, y; uint16_t buttons; bool motionOnly; };
    std::deque<Latched> pending;     // changes not yet reported, in order
    int hostX = 320, hostY = 100;    // where the host pointer is
    uint16_t hostButtons = 0;
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    int cursorFlag = -1;             // visible at 0, as the real driver counts
    int hotX = 0, hotY = 0;
    std::array<uint16_t, 16> screenMask{};
    std::array<uint16_t, 16> cursorMask{};
    uint64_t reads = 0;
    bool warped = false;
    // Functions 0005h and 0006h: presses and releases per button since the last query.
    struct Counted { uint16_t count = 0; int x = 0, y = 0; };
    std::array<Counted, 3> presses{}, releases{};
};

struct KeyboardState {
    std::deque<uint16_t> buffer;     // scan << 8 | ascii
    bool pendingScan = false;        // ReadKey gave 0; the scan code comes next
    uint8_t scan = 0;
    uint64_t consumed = 0;
    // A key the host holds down: typematic repeat.
    bool held = false;
    uint16_t heldKey = 0;
    uint64_t nextRepeatMs = 0;
};

struct EmsHandle {
    bool used = false;
    std::vector<std::vector<uint8_t>> pages;  // empty until first written back: all zeros
};

struct EmsState {
    EmsSetting setting = EmsSetting::On;
    uint16_t totalPages = 64;
    uint16_t freePages = 64;
    std::vector<EmsHandle> handles;  // 0 is the system handle
    struct Mapping { int handle = -1; int logical = -1; uint64_t order = 0; };
    std::array<Mapping, 4> frame{};
    uint64_t mappings = 0;           // order of the frame's latest mapping
};

enum class DeviceId : uint8_t { None, Con, Nul, Lpt1, Lpt2, Lpt3, Com1, Com2, Com3, Com4 };

struct DosHandleEntry {
    bool open = false;
    DeviceId device = DeviceId::None;
    int fd = -1;
    bool raw = false;
    bool written = false;
    uint32_t jobBytes = 0;           // bytes sent to a printer port through this handle
    std::string name;
};

struct SearchState {
    std::vector<SearchRec> entries;
    size_t next = 0;
};

// The names of one host folder by their DOS form in upper case, so that a
// name's case-insensitive match costs no listing while the folder is as it
// was when read (same inode, same modification time).
struct FolderListing {
    std::string folder;              // host path
    uint64_t dev = 0, ino = 0;
    int64_t mtimeNs = 0;
    bool settled = false;            // the folder's time had moved on when it was read
    std::map<std::string, std::vector<std::string>> byKey;  // upper DOS form -> host names, sorted
};

struct DosState {
    std::filesystem::path root;      // host folder that is C:\ (the host's root)
    std::vector<std::string> cwd;    // host names below root
    std::vector<FolderListing> listings;  // the few folders looked up lately
    // The folders the machine itself changed lately, with the time each change gave them.
    std::vector<std::pair<std::string, int64_t>> ownChanges;
};

struct PortCapture {
    std::FILE* file = nullptr;
    uint32_t jobBytes = 0;           // BIOS output since the last job boundary
    bool createFailed = false;       // said once on stderr; every write fails
};

struct HeapState {
    std::unique_ptr<uint8_t[]> arena;
    uint32_t size = 0;
    std::map<uint32_t, uint32_t> freeBlocks;   // offset -> size
};

struct State {
    Settings settings;
    std::unique_ptr<uint8_t[]> memory;   // kMemoryBytes
    Backend* backend = nullptr;
    bool running = false;

    // video
    uint8_t videoMode = 3;
    std::array<uint8_t, 768> dac{};
    uint8_t dacWriteIndex = 0, dacWriteSub = 0;
    uint8_t dacReadIndex = 0, dacReadSub = 0;
    uint8_t dacLatch[3] = {0, 0, 0};
    uint8_t dacState = 0;                // 3C7h read: 0 write mode, 3 read mode
    uint64_t displayVersion = 0;
    uint64_t busNs = 0;                  // the port timing's clock (video.cpp)
    uint64_t busSeenMs = ~0ull;          // the back end's millisecond it last caught up with

    // console
    int cursorX = 0, cursorY = 0;        // 0-based
    uint8_t textAttr = 0x07;

    // time and sound
    uint16_t soundHz = 0;
    uint64_t soundStartMs = 0;
    bool tickHint = false;               // TimedNothingBefore since the last read of the ticks
    uint32_t tickHintTick = 0;

    KeyboardState keyboard;
    MouseState mouse;
    EmsState ems;
    HeapState heap;

    DosState dos;
    std::filesystem::path fontDir;       // the system's stroked fonts (ReadSystemFontFile)
    std::array<DosHandleEntry, 20> handles{};
    std::map<uint32_t, SearchState> searches;
    uint32_t nextSearchCookie = 1;
    std::array<PortCapture, 7> ports{};  // LPT1-3, COM1-4
    uint64_t portBytesSent = 0;          // every port, since power-on

    int32_t randSeed = 0;
    bool closeRequested = false;
    RescueRoutine rescue = nullptr;      // the program's, run once when ended from outside
    bool rescueRun = false;

    std::function<void(uint64_t, const std::string&)> traceSink;
};

State& S();
uint64_t Now();
void Poll(PollKind kind);
void EnsureReset();

// Device pieces used across files.
void VideoReset();
void SetVideoMode(uint8_t mode);
void LoadDefaultPalette(uint8_t* dac768);
void Int10(Registers& r);
void MouseReset();
void Int33(Registers& r);
void EmsReset();
void Int67(Registers& r);
void KeyboardReset();
void Int16(Registers& r);
void DosReset();
void DosShutdown();
void Int21(Registers& r);
// dos_files.cpp: INT 21h's file functions, and the host folder of the current directory.
void Int21Files(Registers& r);
std::filesystem::path CurrentHostDir();
// A host name (UTF-8) as DOS shows it (code page 437, 0FEh for what it cannot
// hold), and a DOS name as the host spells it.
std::string DosFormOf(std::string_view hostName);
std::string HostFormOf(std::string_view dosName);
// ports.cpp: LPT1-3 are ports 0-2, COM1-4 ports 3-6; -1 for other devices.
int PortIndex(DeviceId device);
PortStatus PortStatusOf(int port);
// Appends to the port's capture file; false when it cannot be written.
bool CaptureOut(int port, const uint8_t* data, size_t n);
// A job boundary: the bytes since the last one go into the trace.
void EndJob(int port);
void ClosePortCaptures();
void Int17(Registers& r);
void Int14(Registers& r);
void FlushPortJobs();
void PrinterJobsOnPoll();
void HeapReset(uint32_t bytes);
void ConsolePutChar(uint8_t c);
void TypematicTick();
void BumpDisplay();

}  // namespace machine::detail
