// The mouse driver: INT 33h with its latch of host changes, ranges, show
// counter and pointer shape, and what the back ends ask of it.
#include <algorithm>

#include "platform/machine/machine_state.h"
#include "platform/machine/wrap16.h"

namespace machine {
namespace detail {

namespace {

// The driver's arrow until the program sets a shape: AND mask, then XOR mask.
constexpr std::array<uint16_t, 16> kArrowScreen = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F};
constexpr std::array<uint16_t, 16> kArrowCursor = {
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

void ResetDriver(bool moveToCentre) {
    MouseState& m = S().mouse;
    m.minX = 0; m.maxX = 639; m.minY = 0; m.maxY = 199;
    if (moveToCentre) {
        m.x = m.hostX = 320;
        m.y = m.hostY = 100;
        m.warped = true;
    }
    m.pending.clear();
    m.presses = {};
    m.releases = {};
    m.buttons = m.hostButtons;
    m.cursorFlag = -1;
    m.hotX = m.hotY = 0;
    m.screenMask = kArrowScreen;
    m.cursorMask = kArrowCursor;
    BumpDisplay();
}

}  // namespace

void MouseReset() {
    State& s = S();
    s.mouse = MouseState{};
    s.mouse.installed = s.settings.mouse;
    ResetDriver(true);
}

void Int33(Registers& r) {
    MouseState& m = S().mouse;
    if (!m.installed) return;  // nothing answers: the vector is empty
    switch (r.ax) {
    case 0x0000:
    case 0x0021:
        ResetDriver(true);
        r.ax = 0xFFFF;
        r.bx = 3;
        break;
    case 0x0001:
        if (m.cursorFlag < 0) ++m.cursorFlag;
        BumpDisplay();
        break;
    case 0x0002:
        --m.cursorFlag;
        BumpDisplay();
        break;
    case 0x0003: {
        Poll(PollKind::Mouse);
        ++m.reads;
        if (!m.pending.empty()) {
            auto l = m.pending.front();
            m.pending.pop_front();
            m.x = l.x; m.y = l.y; m.buttons = l.buttons;
        } else {
            m.x = m.hostX; m.y = m.hostY; m.buttons = m.hostButtons;
        }
        m.x = std::clamp(m.x, m.minX, m.maxX);
        m.y = std::clamp(m.y, m.minY, m.maxY);
        r.bx = m.buttons;
        r.cx = uint16_t(m.x);
        r.dx = uint16_t(m.y);
        break;
    }
    case 0x0004: {
        int x = std::clamp(int(machine::Wrap16(r.cx)), m.minX, m.maxX);
        int y = std::clamp(int(machine::Wrap16(r.dx)), m.minY, m.maxY);
        m.x = m.hostX = x;
        m.y = m.hostY = y;
        for (auto& l : m.pending) { l.x = x; l.y = y; }
        m.warped = true;
        BumpDisplay();
        break;
    }
    case 0x0007:
    case 0x0008: {
        int lo = machine::Wrap16(r.cx), hi = machine::Wrap16(r.dx);
        if (lo > hi) std::swap(lo, hi);
        if (r.ax == 0x0007) { m.minX = lo; m.maxX = hi; m.x = std::clamp(m.x, lo, hi); }
        else { m.minY = lo; m.maxY = hi; m.y = std::clamp(m.y, lo, hi); }
        break;
    }
    case 0x0009: {
        m.hotX = machine::Wrap16(r.bx);
        m.hotY = machine::Wrap16(r.cx);
        if (const uint16_t* masks = static_cast<const uint16_t*>(r.ptr)) {
            std::copy(masks, masks + 16, m.screenMask.begin());
            std::copy(masks + 16, masks + 32, m.cursorMask.begin());
        }
        BumpDisplay();
        break;
    }
    case 0x0005:
    case 0x0006: {
        // Button press (0005h) or release (0006h) data of button BX: how many
        // since the last query, and where the last one happened.
        Poll(PollKind::Mouse);
        const bool presses = r.ax == 0x0005;
        const uint16_t button = r.bx;
        r.ax = m.hostButtons;
        if (button > 2) {
            r.bx = r.cx = r.dx = 0;
            break;
        }
        MouseState::Counted& counted = presses ? m.presses[button] : m.releases[button];
        r.bx = counted.count;
        r.cx = uint16_t(counted.x);
        r.dx = uint16_t(counted.y);
        counted.count = 0;
        break;
    }
    case 0x000B:  // motion counters: the driver reports positions only
        r.cx = 0;
        r.dx = 0;
        break;
    case 0x0020:
        break;
    default: break;
    }
}
}  // namespace detail

using namespace detail;

namespace host {

void SetMouse(int x, int y, uint16_t buttons) {
    MouseState& m = S().mouse;
    uint16_t last = m.pending.empty() ? m.hostButtons : m.pending.back().buttons;
    // Counted for functions 0005h/0006h where the driver would see the pointer.
    for (int b = 0; b < 3; ++b) {
        const uint16_t bit = uint16_t(1u << b);
        if ((buttons & bit) == (m.hostButtons & bit)) continue;
        MouseState::Counted& c = (buttons & bit) ? m.presses[b] : m.releases[b];
        if (c.count < 0xFFFF) ++c.count;
        c.x = std::clamp(x, m.minX, m.maxX);
        c.y = std::clamp(y, m.minY, m.maxY);
    }
    if (buttons != last) {
        // The pointer is seen arriving before the button changes there, as a
        // real mouse moves between reads: a press or release that comes with
        // a move in one host event then lands where it happened.
        const bool empty = m.pending.empty();
        const int px = empty ? m.x : m.pending.back().x;
        const int py = empty ? m.y : m.pending.back().y;
        if (px != std::clamp(x, m.minX, m.maxX) || py != std::clamp(y, m.minY, m.maxY))
            m.pending.push_back({x, y, last, true});
        m.pending.push_back({x, y, buttons, false});
    } else if (!m.pending.empty()) {
        // A move after a latched change keeps that change where it happened.
        if (m.pending.back().motionOnly) {
            m.pending.back().x = x;
            m.pending.back().y = y;
        } else {
            m.pending.push_back({x, y, buttons, true});
        }
    }
    if (m.hostX != x || m.hostY != y) BumpDisplay();
    m.hostX = x;
    m.hostY = y;
    m.hostButtons = buttons;
}

bool TakeMouseWarp(int& x, int& y) {
    MouseState& m = S().mouse;
    if (!m.warped) return false;
    m.warped = false;
    x = m.hostX;
    y = m.hostY;
    return true;
}

uint64_t MouseReads() { return S().mouse.reads; }
bool MouseChangePending() { return !S().mouse.pending.empty(); }

bool PointerVisible(int& x, int& y, const uint16_t*& screenMask, const uint16_t*& cursorMask,
                    int& hotX, int& hotY) {
    const State& s = S();
    const MouseState& m = s.mouse;
    if (!m.installed || m.cursorFlag < 0 || s.videoMode != 0x13) return false;
    x = std::clamp(m.hostX, m.minX, m.maxX) / 2;
    y = std::clamp(m.hostY, m.minY, m.maxY);
    screenMask = m.screenMask.data();
    cursorMask = m.cursorMask.data();
    hotX = m.hotX;
    hotY = m.hotY;
    return true;
}

}  // namespace host
}  // namespace machine
