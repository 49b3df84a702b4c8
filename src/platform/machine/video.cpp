// Video BIOS, the colour registers and status port, and the text console.
//
// Timing of the ports. Mode 13h is shown in the VGA's 400-line mode: a
// 25.175 MHz dot clock, 800 dots a line (31.78 us), 449 lines a frame
// (14.27 ms, 70.09 frames a second). Bit 3 of input status 1 (3DAh) is the
// vertical sync itself, 2 lines of the 449 (lines 412 and 413): 63.6 us a
// frame. Each access to the DAC's ports (3C7h, 3C8h, 3C9h) and to 3DAh is an
// 8-bit I/O cycle on the ISA bus, six bus clocks at 8.33 MHz with the
// default wait states (0.72 us), about a microsecond with the IN or OUT
// itself. So writing 63 colours (189 data writes) takes about 0.19 ms, three
// pulses' length: a program that begins a batch of them at each retrace
// waits a frame for every batch.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine_state.h"

namespace machine {
namespace detail {

void LoadDefaultPalette(uint8_t* dac) {
    auto set = [&](int i, int r, int g, int b) {
        dac[i * 3] = uint8_t(r);
        dac[i * 3 + 1] = uint8_t(g);
        dac[i * 3 + 2] = uint8_t(b);
    };
    for (int i = 0; i < 16; ++i) {
        int hi = (i & 8) ? 21 : 0;
        int g = (i & 2) ? 42 + hi : hi;
        if (i == 6) g = 21;  // brown, not dark yellow
        set(i, ((i & 4) ? 42 : 0) + hi, g, ((i & 1) ? 42 : 0) + hi);
    }
    static const int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
    static const int kRings[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int i = 32;
    for (const auto& v : kRings) {
        const int v0 = v[0], v4 = v[4];
        for (int k = 0; k < 4; ++k) set(i++, v[k], v0, v4);       // blue to magenta
        for (int k = 4; k > 0; --k) set(i++, v4, v0, v[k]);       // magenta to red
        for (int k = 0; k < 4; ++k) set(i++, v4, v[k], v0);       // red to yellow
        for (int k = 4; k > 0; --k) set(i++, v[k], v4, v0);       // yellow to green
        for (int k = 0; k < 4; ++k) set(i++, v0, v4, v[k]);       // green to cyan
        for (int k = 4; k > 0; --k) set(i++, v0, v[k], v4);       // cyan to blue
    }
    for (; i < 256; ++i) set(i, 0, 0, 0);
}

namespace {

constexpr uint64_t kLineNs = 31778;              // 800 dots at 25.175 MHz
constexpr uint64_t kFrameNs = 449 * kLineNs;     // 14.268 ms
constexpr uint64_t kRetraceNs = 2 * kLineNs;     // the vertical sync: 63.6 us
constexpr uint64_t kPortAccessNs = 1000;         // one ISA I/O cycle and its instruction
constexpr uint64_t kMsNs = 1000000;

// The bus clock: the back end's time, finer than its milliseconds, moved on
// by what the port accesses take. It catches up with the back end when that
// moves to another millisecond, and runs ahead of it by what the ports took.
uint64_t BusNow() {
    State& s = S();
    const uint64_t ms = Now();
    if (ms != s.busSeenMs) {
        s.busSeenMs = ms;
        s.busNs = std::max(s.busNs, ms * kMsNs);
    }
    return s.busNs;
}

void PortAccess() {
    BusNow();
    S().busNs += kPortAccessNs;
}

bool InRetrace(uint64_t ns) { return ns % kFrameNs < kRetraceNs; }

// A read of 3DAh found no retrace: the program is waiting for one. Its
// polling would catch the pulse at its start, so the time until then passes
// here at once (a real wait in the window, virtual time in a script) and the
// next read finds the pulse.
void AwaitRetrace() {
    State& s = S();
    const uint64_t start = (BusNow() / kFrameNs + 1) * kFrameNs;
    Poll(PollKind::Retrace);
    if (BusNow() < start) {
        const uint64_t ms = start / kMsNs;
        if (ms > Now()) Delay(uint16_t(ms - Now()));
        BusNow();
    }
    // When the poll itself took longer, the pulse came during it.
    s.busNs = start;
}

uint8_t* TextMem() { return Segment(kTextSegment); }

void ClearText(uint8_t attr) {
    uint8_t* t = TextMem();
    for (int i = 0; i < 80 * 25; ++i) {
        t[i * 2] = ' ';
        t[i * 2 + 1] = attr;
    }
}

void ScrollUp() {
    State& s = S();
    uint8_t* t = TextMem();
    std::memmove(t, t + 160, 160 * 24);
    for (int i = 0; i < 80; ++i) {
        t[24 * 160 + i * 2] = ' ';
        t[24 * 160 + i * 2 + 1] = s.textAttr;
    }
}

}  // namespace

void SetVideoMode(uint8_t mode) {
    State& s = S();
    if (mode == 0x13) {
        s.videoMode = 0x13;
        std::memset(Segment(kVideoSegment), 0, 65536);
    } else {
        s.videoMode = 3;
        ClearText(0x07);
        s.cursorX = 0;
        s.cursorY = 0;
    }
    LoadDefaultPalette(s.dac.data());
    s.dacWriteIndex = s.dacReadIndex = 0;
    s.dacWriteSub = s.dacReadSub = 0;
    BumpDisplay();
}

void VideoReset() {
    State& s = S();
    s.busNs = 0;
    s.busSeenMs = ~0ull;
    s.textAttr = 0x07;
    s.dacState = 0;
    SetVideoMode(3);
}

void Int10(Registers& r) {
    State& s = S();
    switch (r.ah) {
    case 0x00:
        SetVideoMode((r.al & 0x7F) == 0x13 ? 0x13 : 3);
        break;
    case 0x02:  // cursor position (page 0)
        if (r.dh < 25 && r.dl < 80) {
            s.cursorY = r.dh;
            s.cursorX = r.dl;
            BumpDisplay();
        }
        break;
    case 0x03:
        r.dh = uint8_t(s.cursorY);
        r.dl = uint8_t(s.cursorX);
        r.cx = 0x0607;
        break;
    case 0x0E:  // teletype
        if (s.videoMode == 3) ConsolePutChar(r.al);
        break;
    case 0x0F:
        r.al = s.videoMode;
        r.ah = s.videoMode == 0x13 ? 40 : 80;
        r.bh = 0;
        break;
    case 0x10: {
        if (r.al == 0x10) {  // one colour register
            uint8_t* e = &s.dac[(r.bx & 0xFF) * 3];
            e[0] = r.dh & 0x3F;
            e[1] = r.ch & 0x3F;
            e[2] = r.cl & 0x3F;
            BumpDisplay();
        } else if (r.al == 0x15) {
            const uint8_t* e = &s.dac[(r.bx & 0xFF) * 3];
            r.dh = e[0];
            r.ch = e[1];
            r.cl = e[2];
        } else if (r.al == 0x12 || r.al == 0x17) {
            uint8_t* p = static_cast<uint8_t*>(r.ptr);
            if (!p) break;
            for (unsigned k = 0; k < r.cx; ++k) {
                unsigned entry = (r.bx + k) & 0xFF;
                for (int c = 0; c < 3; ++c) {
                    if (r.al == 0x12)
                        s.dac[entry * 3 + c] = p[k * 3 + c] & 0x3F;
                    else
                        p[k * 3 + c] = s.dac[entry * 3 + c];
                }
            }
            if (r.al == 0x12) BumpDisplay();
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- console

void ConsolePutChar(uint8_t c) {
    State& s = S();
    switch (c) {
    case '\r': s.cursorX = 0; break;
    case '\n':
        if (++s.cursorY > 24) { ScrollUp(); s.cursorY = 24; }
        break;
    case '\b': if (s.cursorX > 0) --s.cursorX; break;
    case 7: break;
    default: {
        uint8_t* t = TextMem() + (s.cursorY * 80 + s.cursorX) * 2;
        t[0] = c;
        t[1] = s.textAttr;
        if (++s.cursorX >= 80) {
            s.cursorX = 0;
            if (++s.cursorY > 24) { ScrollUp(); s.cursorY = 24; }
        }
    }
    }
    BumpDisplay();
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- ports

uint8_t PortIn8(uint16_t port) {
    State& s = S();
    switch (port) {
    case 0x3C7: PortAccess(); return s.dacState;
    case 0x3C8: PortAccess(); return s.dacWriteIndex;
    case 0x3C9: {
        PortAccess();
        uint8_t v = s.dac[s.dacReadIndex * 3 + s.dacReadSub];
        if (++s.dacReadSub == 3) {
            s.dacReadSub = 0;
            ++s.dacReadIndex;
        }
        return v;
    }
    case 0x3DA:
        // Bit 3 the vertical retrace, bit 0 the blank around it.
        PortAccess();
        if (InRetrace(s.busNs)) return 0x09;
        AwaitRetrace();
        return 0x00;
    default: return 0xFF;
    }
}

void PortOut8(uint16_t port, uint8_t value) {
    State& s = S();
    if (port >= 0x3C7 && port <= 0x3C9) PortAccess();
    switch (port) {
    case 0x3C7:
        s.dacReadIndex = value;
        s.dacReadSub = 0;
        s.dacState = 3;
        break;
    case 0x3C8:
        s.dacWriteIndex = value;
        s.dacWriteSub = 0;
        s.dacState = 0;
        break;
    case 0x3C9:
        // The chip collects red, green and blue, then writes the entry.
        s.dacLatch[s.dacWriteSub] = value & 0x3F;
        if (++s.dacWriteSub == 3) {
            std::memcpy(&s.dac[s.dacWriteIndex * 3], s.dacLatch, 3);
            s.dacWriteSub = 0;
            ++s.dacWriteIndex;
            BumpDisplay();
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- console

void ClrScr() {
    State& s = S();
    ClearText(s.textAttr);
    s.cursorX = s.cursorY = 0;
    BumpDisplay();
}

void GotoXY(int column, int row) {
    State& s = S();
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    s.cursorX = column - 1;
    s.cursorY = row - 1;
    BumpDisplay();
}

int WhereX() { return S().cursorX + 1; }
int WhereY() { return S().cursorY + 1; }

void Write(std::string_view text) {
    EnsureReset();
    for (char c : text) ConsolePutChar(uint8_t(c));
}

void WriteLn(std::string_view text) {
    Write(text);
    Write("\r\n");
}

uint8_t& TextAttr() { return S().textAttr; }
void TextColor(uint8_t colour) {
    State& s = S();
    s.textAttr = uint8_t((s.textAttr & 0x70) | (colour & 0x8F));
}
void TextBackground(uint8_t colour) {
    State& s = S();
    s.textAttr = uint8_t((s.textAttr & 0x8F) | ((colour & 7) << 4));
}

namespace host {

bool TextMode() { return S().videoMode != 0x13; }
uint64_t NextRetraceMs(uint64_t nowMs) { return (nowMs * kMsNs / kFrameNs + 1) * kFrameNs / kMsNs; }
const uint8_t* VideoMemory() { return Segment(kVideoSegment); }
const uint8_t* Dac() { return S().dac.data(); }
const uint8_t* TextScreen() { return Segment(kTextSegment); }
void TextCursor(int& column, int& row) {
    column = S().cursorX + 1;
    row = S().cursorY + 1;
}

}  // namespace host
}  // namespace machine
