// What a back end last put on the display (the window, the web page): so
// each draws only what changed, at most once a display frame, and knows
// when the next frame is worth waking for.
#pragma once

#include <cstdint>

namespace machine::screen {

// The text cursor's half period: shown this long, then hidden as long.
constexpr uint64_t kCursorBlinkMs = 267;

// When ShownFrame::Take looks at the display.
enum class Look : uint8_t {
    Paced,  // at most once a frame, found anything or not: a program that polls without end
    Drawn,  // once a frame has passed since the last one drawn: a back end about to sleep
    Now,    // at once: the program's final screen
};

// One frame as ShownFrame::Take decided it.
struct FrameToDraw {
    bool text = false;                    // the text screen, else mode 13h
    bool cursorOn = false;                // the text cursor in its shown half
    int cursorColumn = 0, cursorRow = 0;  // 1-based
    bool changed = false;                 // the display changed; else only the cursor blinked
    bool whole = false;                   // everything again (a new layout, an exposed window)
    bool modeChanged = false;             // text mode switched on or off since the last frame
};

struct ShownFrame {
    uint64_t version = ~0ull;             // the machine's DisplayVersion when shown
    bool text = false, cursorOn = false;
    int cursorColumn = 0, cursorRow = 0;
    bool whole = true;                    // the next frame draws everything
    uint64_t nextFrameMs = 0;             // the next paced look
    uint64_t nextDrawMs = 0;              // a frame after the last one drawn

    // A new layout: everything again, at the next poll.
    void Relayout() {
        whole = true;
        nextFrameMs = nextDrawMs = 0;
    }
    // Something not yet shown: the next frame is worth waking for.
    bool ChangeWaiting() const;
    // When the text cursor next blinks; never (~0) outside text mode.
    uint64_t NextBlinkMs(uint64_t nowMs) const;
    // At nowMs, when look finds it time, whether the display differs from
    // what was shown; if so fills frame and records it as shown.
    bool Take(uint64_t nowMs, uint64_t frameMs, FrameToDraw& frame, Look look = Look::Paced);
};

}  // namespace machine::screen
