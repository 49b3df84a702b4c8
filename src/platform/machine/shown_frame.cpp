#include "platform/machine/shown_frame.h"

#include "platform/machine/host.h"

namespace machine::screen {

bool ShownFrame::ChangeWaiting() const { return whole || host::DisplayVersion() != version; }

uint64_t ShownFrame::NextBlinkMs(uint64_t nowMs) const {
    return text ? (nowMs / kCursorBlinkMs + 1) * kCursorBlinkMs : ~0ull;
}

bool ShownFrame::Take(uint64_t nowMs, uint64_t frameMs, FrameToDraw& frame, Look look) {
    const uint64_t due = look == Look::Paced ? nextFrameMs : look == Look::Drawn ? nextDrawMs : 0;
    if (nowMs < due) return false;
    nextFrameMs = nowMs + frameMs;
    const uint64_t nowVersion = host::DisplayVersion();
    const bool nowText = host::TextMode();
    const bool nowCursorOn = nowText && (nowMs / kCursorBlinkMs) % 2 == 0;
    int column = 0, row = 0;
    host::TextCursor(column, row);
    const bool cursorMoved = column != cursorColumn || row != cursorRow;
    cursorColumn = column;
    cursorRow = row;
    const bool changed = whole || nowVersion != version || nowText != text || (nowText && cursorMoved);
    if (!changed && nowCursorOn == cursorOn) return false;
    frame = FrameToDraw{nowText, nowCursorOn, column, row, changed, whole, nowText != text};
    nextDrawMs = nowMs + frameMs;
    version = nowVersion;
    text = nowText;
    cursorOn = nowCursorOn;
    whole = false;
    return true;
}

}  // namespace machine::screen
