#include "platform/backend/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/backend/web/dom_keys.h"
#include "platform/backend/web/page_raster.h"
#include "platform/machine/delay_chain.h"
#include "platform/machine/screen.h"
#include "platform/machine/shown_frame.h"

// Provided by bridge.js.
extern "C" {
void chromapad_wait(int ms);                 // returns at the timeout or at the next input event
void chromapad_canvas(int width, int height);
void chromapad_blit(const uint8_t* pixels, int width, int height, int x, int y, int w, int h);
// The pointer's cell over the canvas (w 0: none); fresh 0 when only its place changed.
void chromapad_pointer(const uint8_t* pixels, int x, int y, int w, int h, int fresh);
void chromapad_speaker(int hz);
void chromapad_persist();
void chromapad_ended(int code);
}

namespace web {

namespace {

class PageBackend;
PageBackend* gBackend = nullptr;
// The space the page last offered, kept until a back end runs.
int gSpaceWidth = 960, gSpaceHeight = 720;
char gKeyBuffer[96] = {};   // "code\0key\0" written by the page for each key event
std::string gRescueLine;

class PageBackend final : public machine::Backend {
public:
    explicit PageBackend(const machine::screen::Glyphs& font) : raster_(font) {
        start_ = emscripten_get_now();
        Relayout(gSpaceWidth, gSpaceHeight);
    }

    uint64_t NowMs() override { return uint64_t(emscripten_get_now() - start_); }

    void Poll(machine::PollKind kind) override {
        if (rescuing_) return;
        bool news = std::exchange(inputNews_, false);
        news |= PresentIfDue();
        if (const uint64_t sent = machine::host::PortBytesSent(); sent != portBytesSeen_) {
            portBytesSeen_ = sent;
            news = true;
        }
        const uint64_t now = NowMs();
        if (news || ++idlePolls_ < kIdlePollsBeforeWait) {
            if (news) idlePolls_ = 0;
            // A program that computes for long still lets the page breathe.
            if (now - lastYieldMs_ >= kMaxRunMs) Wait(0);
            return;
        }
        if (persistDue_ && now >= persistDue_) {
            persistDue_ = 0;
            chromapad_persist();
        }
        // Input ends a wait at once, so only the clock needs waking for: held
        // keys repeat, the text cursor blinks, a program reading the clock sees it move.
        uint64_t wake = now + (KeyHeld()                             ? kHeldKeyWaitMs
                               : kind == machine::PollKind::Ticks    ? kMaxIdleWaitMs
                                                                     : kLongIdleWaitMs);
        wake = std::min(wake, shown_.NextBlinkMs(now));
        if (kind == machine::PollKind::Retrace) wake = std::min(wake, machine::host::NextRetraceMs(now));
        if (persistDue_) wake = std::min(wake, persistDue_);
        if (shown_.ChangeWaiting()) wake = std::min(wake, std::max(shown_.nextFrameMs, now + 1));
        Wait(int(wake > now ? wake - now : 1));
    }

    void Sleep(uint32_t ms) override {
        if (rescuing_) return;
        const uint64_t end = delays_.End(NowMs(), ms);
        for (uint64_t now = NowMs(); now < end; now = NowMs()) {
            PresentIfDue();
            // Wake for a frame only when a change waits to be shown.
            const uint64_t frame = shown_.ChangeWaiting() ? std::max(shown_.nextFrameMs, now + 1) : end;
            Wait(int(std::min({end, now + kMaxIdleWaitMs, frame}) - now));
        }
        PresentIfDue();
        idlePolls_ = 0;
    }

    void Speaker(uint16_t hz) override {
        if (!rescuing_) chromapad_speaker(hz);
    }

    void Ended(int) override { PresentIfDue(true); }

    // ---- from the page's events
    void Relayout(int spaceWidth, int spaceHeight) {
        raster_.Layout(std::max(spaceWidth, 4), std::max(spaceHeight, 3));
        chromapad_canvas(raster_.Width(), raster_.Height());
        shown_.Relayout();
        MouseLeft();
        inputNews_ = true;
    }

    // The page cannot move the person's pointer as the window warps it. So
    // once the program moved its pointer itself (the arrow keys, a dialog)
    // while the mouse was over the picture, the mouse moves it on from there
    // by the way it moves, until it stops at an edge of the picture, where
    // the two meet again; leaving the picture ends that too.
    void Mouse(int canvasX, int canvasY, int buttons) {
        int x = 0, y = 0;
        machine::screen::WindowToDriver(raster_.View(), canvasX, canvasY, x, y);
        int warpX = 0, warpY = 0;
        if (machine::host::TakeMouseWarp(warpX, warpY) && overPicture_) {
            offsetX_ = std::clamp(warpX, 0, 639) - lastX_;
            offsetY_ = std::clamp(warpY, 0, 199) - lastY_;
        }
        overPicture_ = true;
        lastX_ = x;
        lastY_ = y;
        mouseX_ = std::clamp(x + offsetX_, 0, 639);
        mouseY_ = std::clamp(y + offsetY_, 0, 199);
        offsetX_ = mouseX_ - x;
        offsetY_ = mouseY_ - y;
        buttons_ = uint16_t(buttons & 7);
        machine::host::SetMouse(mouseX_, mouseY_, buttons_);
        inputNews_ = true;
    }

    bool KeyDown(const DomKey& key) {
        const PcKey pc = MapDomKey(key);
        if (!pc.push) return false;
        machine::host::HoldKey(pc.ascii, pc.scan);
        held_[std::string(key.code)] = pc.scan;
        inputNews_ = true;
        return true;
    }

    void KeyUp(std::string_view code) {
        auto it = held_.find(std::string(code));
        if (it == held_.end()) return;
        machine::host::ReleaseKey(it->second);
        held_.erase(it);
        inputNews_ = true;
    }

    // The mouse went off the picture with no button held: it comes back where it is.
    void MouseLeft() {
        overPicture_ = false;
        offsetX_ = offsetY_ = 0;
    }

    // Key and button releases outside the page are never seen.
    void Blur() {
        machine::host::ReleaseKey(0);
        held_.clear();
        if (buttons_ != 0) {
            buttons_ = 0;
            machine::host::SetMouse(mouseX_, mouseY_, 0);
        }
        inputNews_ = true;
    }

    void FileChanged() { persistDue_ = NowMs() + kPersistAfterMs; }

    // The page is going away: the program's rescue, with no waits inside it.
    std::string Rescue() {
        rescuing_ = true;
        std::string line = machine::host::RunRescue();
        rescuing_ = false;
        return line;
    }

private:
    static constexpr int kIdlePollsBeforeWait = 64;
    static constexpr uint64_t kMaxIdleWaitMs = 50;
    static constexpr uint64_t kLongIdleWaitMs = 500;  // a program waiting for input alone
    static constexpr uint64_t kHeldKeyWaitMs = 5;    // the typematic repeats 30 times a second
    static constexpr uint64_t kMaxRunMs = 12;        // longest stretch without giving the page a turn
    static constexpr uint64_t kFrameMs = 16;
    static constexpr uint64_t kPersistAfterMs = 300; // a save's last write is done by then

    bool KeyHeld() const { return !held_.empty(); }

    void Wait(int ms) {
        chromapad_wait(ms);
        lastYieldMs_ = NowMs();
        idlePolls_ = 0;
    }

    // Draws the display when it changed, at most once a display frame.
    bool PresentIfDue(bool now = false) {
        machine::screen::FrameToDraw frame;
        if (!shown_.Take(NowMs(), kFrameMs, frame, now ? machine::screen::Look::Now : machine::screen::Look::Paced))
            return false;
        const DirtyRect dirty = frame.changed ? raster_.Present(frame.text, frame.cursorOn, frame.cursorColumn,
                                                                frame.cursorRow, frame.whole || frame.modeChanged)
                                              : raster_.PresentCursor(frame.cursorOn);
        if (!dirty.Empty())
            chromapad_blit(raster_.Pixels(), raster_.Width(), raster_.Height(), dirty.x, dirty.y, dirty.width,
                           dirty.height);
        SendPointer();
        return frame.changed;
    }

    void SendPointer() {
        bool fresh = false;
        if (!raster_.TakePointerChange(fresh)) return;
        const DirtyRect& cell = raster_.PointerRect();
        chromapad_pointer(raster_.PointerPixels(), cell.x, cell.y, cell.width, cell.height, fresh ? 1 : 0);
    }

    PageRaster raster_;
    double start_ = 0;
    machine::screen::ShownFrame shown_;
    int idlePolls_ = 0;
    uint64_t lastYieldMs_ = 0;
    uint64_t portBytesSeen_ = 0;
    machine::DelayChain delays_;
    uint64_t persistDue_ = 0;
    bool inputNews_ = false;
    bool rescuing_ = false;
    uint16_t buttons_ = 0;
    int mouseX_ = 0, mouseY_ = 0;         // what the program was given, driver units
    int lastX_ = 0, lastY_ = 0;           // where the person's pointer was, driver units
    int offsetX_ = 0, offsetY_ = 0;       // the program's pointer less the person's
    bool overPicture_ = false;
    std::map<std::string, uint8_t> held_;   // DOM key code -> PC scan held
};

}  // namespace

int RunInPage(const machine::Settings& settings, const std::function<void()>& program, const PageOptions& options,
              std::string& error) {
    machine::screen::Glyphs font;
    if (!machine::screen::ReadGlyphs(options.unifont.string(), font, error)) return kNoPage;
    PageBackend backend(font);
    gBackend = &backend;
    // The folder is the user's: whatever the program writes there is kept in
    // the browser's storage soon after.
    machine::host::SetTraceSink([](uint64_t, const std::string& event) {
        if (gBackend && (event.rfind("file ", 0) == 0 || event.rfind("printer ", 0) == 0)) gBackend->FileChanged();
    });
    const int code = machine::host::Run(backend, settings, program);
    machine::host::SetTraceSink(nullptr);
    gBackend = nullptr;
    chromapad_speaker(0);
    chromapad_persist();
    chromapad_ended(code);
    return code;
}

}  // namespace web

// ---- what the page calls

extern "C" {

EMSCRIPTEN_KEEPALIVE char* chromapad_key_buffer() { return web::gKeyBuffer; }

EMSCRIPTEN_KEEPALIVE void chromapad_layout(int spaceWidth, int spaceHeight) {
    web::gSpaceWidth = spaceWidth;
    web::gSpaceHeight = spaceHeight;
    if (web::gBackend) web::gBackend->Relayout(spaceWidth, spaceHeight);
}

EMSCRIPTEN_KEEPALIVE void chromapad_mouse(int canvasX, int canvasY, int buttons) {
    if (web::gBackend) web::gBackend->Mouse(canvasX, canvasY, buttons);
}

// The key buffer holds "code\0key\0"; returns 1 when the key went to the PC.
EMSCRIPTEN_KEEPALIVE int chromapad_key_down(int ctrl, int alt, int shift) {
    if (!web::gBackend) return 0;
    web::gKeyBuffer[sizeof web::gKeyBuffer - 1] = '\0';
    const char* code = web::gKeyBuffer;
    const char* key = code + std::strlen(code) + 1;
    if (key >= web::gKeyBuffer + sizeof web::gKeyBuffer) return 0;
    return web::gBackend->KeyDown(web::DomKey{code, key, ctrl != 0, alt != 0, shift != 0}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void chromapad_key_up() {
    web::gKeyBuffer[sizeof web::gKeyBuffer - 1] = '\0';
    if (web::gBackend) web::gBackend->KeyUp(web::gKeyBuffer);
}

EMSCRIPTEN_KEEPALIVE void chromapad_mouse_left() {
    if (web::gBackend) web::gBackend->MouseLeft();
}

EMSCRIPTEN_KEEPALIVE void chromapad_blur() {
    if (web::gBackend) web::gBackend->Blur();
}

EMSCRIPTEN_KEEPALIVE void chromapad_close() {
    if (web::gBackend) machine::host::RequestClose();
}

// The page is closing: the rescue picture's line ("" when nothing was kept).
EMSCRIPTEN_KEEPALIVE const char* chromapad_rescue() {
    web::gRescueLine = web::gBackend ? web::gBackend->Rescue() : std::string();
    return web::gRescueLine.c_str();
}

// For the page's tests: what the program drew, without the pointer.
EMSCRIPTEN_KEEPALIVE const uint8_t* chromapad_video() { return machine::host::VideoMemory(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* chromapad_dac() { return machine::host::Dac(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* chromapad_text() { return machine::host::TextScreen(); }
EMSCRIPTEN_KEEPALIVE int chromapad_text_mode() { return machine::host::TextMode() ? 1 : 0; }
// The pointer's hot spot in canvas pixels as x + 65536 y, -1 when hidden.
EMSCRIPTEN_KEEPALIVE int chromapad_pointer_at() {
    int x = 0, y = 0, hotX = 0, hotY = 0;
    const uint16_t* screenMask = nullptr;
    const uint16_t* cursorMask = nullptr;
    if (!machine::host::PointerVisible(x, y, screenMask, cursorMask, hotX, hotY)) return -1;
    return x + 65536 * y;
}
EMSCRIPTEN_KEEPALIVE double chromapad_keys_seen() {
    return double(machine::host::KeysConsumed() + machine::host::KeysBuffered());
}

}  // extern "C"
