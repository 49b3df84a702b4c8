// The machine's heart: power-on state, the runner with Halt, the interrupt
// dispatcher, the memory map, the clock, the speaker and the trace.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/machine/machine_state.h"

namespace machine {
namespace detail {

namespace {

// The clock a machine has before any back end runs it: virtual time that
// moves a millisecond a poll, so services work in unit tests.
class DefaultClock final : public Backend {
public:
    uint64_t NowMs() override { return now_; }
    void Poll(PollKind) override {
        now_ += 1;
        if (now_ > kLimitMs) {
            std::fprintf(stderr, "machine: a program waited over an hour of virtual time with no back end to feed it\n");
            std::abort();
        }
    }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Speaker(uint16_t) override {}
    void Restart() { now_ = 0; }

private:
    static constexpr uint64_t kLimitMs = 3600ull * 1000ull;
    uint64_t now_ = 0;
};

DefaultClock& TheDefaultClock() {
    static DefaultClock clock;
    return clock;
}

State* gState = nullptr;

// Out of line, so that S(), called at every poll and port access, stays a
// test and a return.
[[gnu::noinline]] State& PowerOn() {
    gState = new State();
    host::Reset(Settings{});
    return *gState;
}

}  // namespace

State& S() { return gState ? *gState : PowerOn(); }

void EnsureReset() { (void)S(); }

uint64_t Now() { return S().backend->NowMs(); }

void Poll(PollKind kind) {
    State& s = S();
    s.backend->Poll(kind);
    TypematicTick();
    // A print job ends when the program turns back to the mouse.
    if (kind == PollKind::Mouse) PrinterJobsOnPoll();
}

void BumpDisplay() { ++S().displayVersion; }

namespace {

void WriteVector(uint8_t number, uint16_t segment, uint16_t offset) {
    uint8_t* ivt = S().memory.get() + number * 4u;
    ivt[0] = offset & 0xFF;
    ivt[1] = offset >> 8;
    ivt[2] = segment & 0xFF;
    ivt[3] = segment >> 8;
}

void EndTone() {
    State& s = S();
    if (s.soundHz == 0) return;
    uint64_t ms = Now() - s.soundStartMs;
    Trace("beep " + std::to_string(s.soundHz) + " " + std::to_string(ms));
    s.soundHz = 0;
}

}  // namespace
}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- host side

namespace host {

std::filesystem::path DefaultDataDir(const char* argv0) {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("CHROMAPAD_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // Found from the program's own place, so an installed copy works wherever
    // its prefix is: PREFIX/bin/NAME reads PREFIX/share/chromapad; in the build
    // tree data/ beside the program is a link to the source tree's.
    const fs::path bin = exe.parent_path();
    const fs::path installed = bin.parent_path() / "share" / "chromapad";
    if (fs::is_directory(installed, ec)) return installed;
    if (fs::is_directory(bin / "data", ec)) return bin / "data";
    return installed;
}

void Reset(const Settings& settings) {
    if (!gState) gState = new State();
    State& s = *gState;
    DosShutdown();
    s.settings = settings;
    const char* fontEnv = std::getenv("CHROMAPAD_FONT_DIR");
    s.fontDir = fontEnv && *fontEnv ? fontEnv : "/usr/share/hershey-fonts";
    if (!s.running) {
        TheDefaultClock().Restart();
        s.backend = &TheDefaultClock();
    }
    if (!s.memory) s.memory.reset(new uint8_t[kMemoryBytes]);
    std::memset(s.memory.get(), 0, kMemoryBytes);

    // Every vector starts at an IRET in the BIOS; the drivers replace theirs.
    s.memory[kBiosSegment * 16u + kIretOffset] = 0xCF;
    for (int i = 0; i < 256; ++i) WriteVector(uint8_t(i), kBiosSegment, kIretOffset);

    s.soundHz = 0;
    s.randSeed = 0;
    s.closeRequested = false;
    s.rescue = nullptr;
    s.rescueRun = false;
    s.traceSink = nullptr;
    VideoReset();
    KeyboardReset();
    MouseReset();
    if (s.settings.mouse) {
        // A driver entry that is not an IRET: the presence test looks at it.
        uint8_t* code = s.memory.get() + kMouseDriverSegment * 16u + kMouseDriverOffset;
        code[0] = 0xEB; code[1] = 0xFE;
        WriteVector(0x33, kMouseDriverSegment, kMouseDriverOffset);
    } else {
        WriteVector(0x33, 0, 0);
    }
    EmsReset();
    if (s.settings.ems != EmsSetting::Off) {
        uint8_t* seg = s.memory.get() + kEmsDriverSegment * 16u;
        std::memcpy(seg + 0x0A, "EMMXXXX0", 8);
        seg[kEmsDriverOffset] = 0xEB;
        WriteVector(0x67, kEmsDriverSegment, kEmsDriverOffset);
    }
    HeapReset(s.settings.heapBytes);
    DosReset();
}

namespace {
void Finish(int code, bool aborted) {
    EndTone();
    FlushPortJobs();
    Trace((aborted ? "abort " : "exit ") + std::to_string(code));
}
}  // namespace

int Run(Backend& backend, const Settings& settings, const std::function<void()>& program) {
    if (!gState) gState = new State();
    State& s = *gState;
    auto sink = s.traceSink;
    s.backend = &backend;
    s.running = true;
    Reset(settings);
    s.traceSink = sink;
    int code = 0;
    bool aborted = false;
    try {
        program();
    } catch (const HaltSignal& halt) {
        code = halt.code;
        aborted = halt.aborted;
    }
    try {
        Finish(code, aborted);
        backend.Ended(code);
    } catch (const HaltSignal& halt) {
        code = halt.code;
    }
    // Halt leaves the machine in text mode, as the run time's exit does.
    if (s.videoMode != 3) SetVideoMode(3);
    DosShutdown();
    s.running = false;
    s.backend = &TheDefaultClock();
    return code;
}

[[noreturn]] void Abort(int status) { throw HaltSignal{status, true}; }

void RequestClose() { S().closeRequested = true; }

std::string RunRescue() {
    State& s = S();
    if (!s.running || !s.rescue || s.rescueRun) return {};
    s.rescueRun = true;
    try {
        return s.rescue();
    } catch (const HaltSignal&) {
        return {};  // the rescue itself stopped; the program is ending anyway
    }
}

void HandleEndSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

uint64_t DisplayVersion() {
    // The program writes video memory directly, so compare with what was
    // there at the last call: only the part the mode shows, as a mode switch
    // bumps the version itself.
    State& s = S();
    static std::vector<uint8_t> shadow;
    if (shadow.size() != 64000 + 4000) shadow.assign(64000 + 4000, 0), ++s.displayVersion;
    const bool text = s.videoMode != 0x13;
    const uint8_t* shown = text ? Segment(kTextSegment) : Segment(kVideoSegment);
    uint8_t* copy = text ? shadow.data() + 64000 : shadow.data();
    const size_t size = text ? 4000 : 64000;
    if (std::memcmp(copy, shown, size) != 0) {
        std::memcpy(copy, shown, size);
        ++s.displayVersion;
    }
    return s.displayVersion;
}

void SetTraceSink(std::function<void(uint64_t ms, const std::string& event)> sink) {
    S().traceSink = std::move(sink);
}

}  // namespace host

// ---------------------------------------------------------------- program side

void Intr(uint8_t number, Registers& regs) {
    EnsureReset();
    switch (number) {
    case 0x10: Int10(regs); break;
    case 0x14: Int14(regs); break;
    case 0x16: Int16(regs); break;
    case 0x17: Int17(regs); break;
    case 0x1A:
        if (regs.ah == 0x00) {
            uint32_t t = BiosTicks();
            regs.cx = uint16_t(t >> 16);
            regs.dx = uint16_t(t & 0xFFFF);
            regs.al = 0;
        }
        break;
    case 0x21: Int21(regs); break;
    case 0x33: Int33(regs); break;
    case 0x67: Int67(regs); break;
    default: break;
    }
}

uint8_t* Segment(uint16_t segment) { return S().memory.get() + uint32_t(segment) * 16u; }

void GetIntVec(uint8_t number, uint16_t& segment, uint16_t& offset) {
    const uint8_t* ivt = S().memory.get() + number * 4u;
    offset = uint16_t(ivt[0] | (ivt[1] << 8));
    segment = uint16_t(ivt[2] | (ivt[3] << 8));
}

// ---- time

namespace {
constexpr uint64_t kDayMs = 24ull * 3600ull * 1000ull;
uint64_t TimeOfDayMs() { return (S().settings.timeOfDayMs + Now()) % kDayMs; }
}  // namespace

// The timer's 1193182 Hz divided by 65536: about 18.2 ticks a second.
constexpr uint64_t kTickNumerator = 1193182ull, kTickDenominator = 65536000ull;

uint32_t BiosTicks() {
    Poll(PollKind::Ticks);
    S().tickHint = false;
    uint32_t ticks = uint32_t(TimeOfDayMs() * kTickNumerator / kTickDenominator);
    uint8_t* bda = Segment(0x0040) + 0x6C;
    std::memcpy(bda, &ticks, 4);
    return ticks;
}

void TimedNothingBefore(uint32_t tick) {
    S().tickHint = true;
    S().tickHintTick = tick;
}

namespace {
// The first millisecond since power-on at which the tick count (of the day
// that millisecond falls in) reaches tick.
uint64_t TickStartMs(uint64_t dayStartMs, uint64_t tick) {
    return dayStartMs + (tick * kTickDenominator + kTickNumerator - 1) / kTickNumerator -
           S().settings.timeOfDayMs;
}
}  // namespace

namespace host {
uint64_t NextTickMs(uint64_t nowMs) {
    const uint64_t start = S().settings.timeOfDayMs;
    const uint64_t tick = (start + nowMs) * kTickNumerator / kTickDenominator;
    const uint64_t next = ((tick + 1) * kTickDenominator + kTickNumerator - 1) / kTickNumerator;
    return next - start;
}

uint64_t NextTimedTickMs(uint64_t nowMs) {
    const State& s = S();
    const uint64_t next = NextTickMs(nowMs);
    if (!s.tickHint) return next;
    const uint64_t clock = s.settings.timeOfDayMs + nowMs;
    const uint64_t dayStart = clock - clock % kDayMs;
    // The count starts again at midnight, and a program that times by it
    // sees that as a change too.
    const uint64_t midnight = dayStart + kDayMs - s.settings.timeOfDayMs;
    return std::max(next, std::min(TickStartMs(dayStart, s.tickHintTick), midnight));
}
}  // namespace host

void Delay(uint16_t ms) {
    EnsureReset();
    S().backend->Sleep(ms);
    TypematicTick();
}

void Sound(uint16_t hz) {
    State& s = S();
    if (hz == s.soundHz) return;
    EndTone();
    s.soundHz = hz;
    s.soundStartMs = Now();
    s.backend->Speaker(hz);
}

void NoSound() {
    State& s = S();
    if (s.soundHz == 0) return;
    EndTone();
    s.backend->Speaker(0);
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    Poll(PollKind::Ticks);
    uint64_t t = TimeOfDayMs();
    hour = uint16_t(t / 3600000);
    minute = uint16_t(t / 60000 % 60);
    second = uint16_t(t / 1000 % 60);
    hundredths = uint16_t(t / 10 % 100);
}

// ---- host events, trace

bool TakeCloseRequest() {
    State& s = S();
    bool was = s.closeRequested;
    s.closeRequested = false;
    return was;
}

void SetRescueRoutine(RescueRoutine routine) { S().rescue = routine; }

void Trace(std::string_view event) {
    State& s = S();
    if (!s.traceSink) return;
    s.traceSink(Now(), std::string(event));
}

bool Tracing() { return bool(S().traceSink); }

std::string TraceQuote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
    return out;
}

[[noreturn]] void Halt(int exitCode) { throw HaltSignal{exitCode}; }

}  // namespace machine
