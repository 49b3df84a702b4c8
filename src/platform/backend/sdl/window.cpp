// The window's event loop, the signals and a lost display, around the machine's run.
#include "platform/backend/sdl/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/backend/sdl/display_wait.h"
#include "platform/backend/sdl/keymap.h"
#include "platform/backend/sdl/presenter.h"
#include "platform/backend/sdl/scaler.h"
#include "platform/backend/sdl/speaker.h"
#include "platform/backend/sdl/x11_put.h"
#include "platform/machine/delay_chain.h"
#include "platform/icon/icon.h"
#include "platform/machine/screen.h"
#include "platform/machine/shown_frame.h"

namespace sdl {

namespace {

// ---------------------------------------------------------------- signals

volatile sig_atomic_t gSignal = 0;

void OnSignal(int number) {
    // A second signal while the first is still being handled: the program
    // did not reach a poll, so leave at once.
    if (gSignal != 0) _exit(128 + number);
    gSignal = number;
    WakeDisplayWait();
}

void InstallSignalHandlers() {
    gSignal = 0;
    machine::host::HandleEndSignals(OnSignal);
}

void RestoreSignalHandlers() { machine::host::HandleEndSignals(SIG_DFL); }

// The program's line about its rescue picture when a signal ended it; a
// fixed buffer, so the window back end has no static constructor.
char gRescueLine[512] = {};

// ---------------------------------------------------------------- a lost display

// Xlib's own status when the connection to the X server breaks.
constexpr int kDisplayLostStatus = 1;
volatile sig_atomic_t gDisplayLost = 0;

// Xlib calls this when the display is gone and ends the process once it
// returns, so the picture is rescued here: we are inside a poll of the
// program (the SDL call that found the connection broken), and the back end
// makes no further SDL call.
int OnDisplayLost(void*) {
    gDisplayLost = 1;
    const std::string line = machine::host::RunRescue();
    std::fprintf(stderr, "chromapad: the display was lost%s%s\n", line.empty() ? "" : "; ", line.c_str());
    std::fflush(stderr);
    _exit(kDisplayLostStatus);
}

// SDL loads Xlib itself; its handler is set through the library SDL loaded,
// so there is nothing to link and nothing to do under Wayland.
void CatchLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnDisplayLost);
    dlclose(xlib);
}

// ---------------------------------------------------------------- the back end

// SDL is told not to turn closing the last window into a quit of its own.
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
constexpr bool kNoQuitOnClose = true;
#else
constexpr bool kNoQuitOnClose = false;
#endif

using machine::screen::Look;

class WindowBackend final : public machine::Backend {
public:
    WindowBackend(SDL_Window* window, const machine::screen::Glyphs& font) : window_(window), presenter_(window, font) {
        startTicks_ = SDL_GetTicks64();
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            frameMs_ = std::max(1, 1000 / mode.refresh_rate);
        Relayout();
    }

    uint64_t NowMs() override { return SDL_GetTicks64() - startTicks_; }

    void Poll(machine::PollKind kind) override {
        if (gDisplayLost) return;
        CheckSignal();
        // Asking the display for events costs a round of system calls: a
        // program polling in a loop asks it at most once a millisecond, and
        // only when the connection holds something.
        bool news = false;
        const uint64_t before = NowMs();
        if (before != lastPumpMs_) {
            lastPumpMs_ = before;
            news = PumpIfInput(before);
        }
        news |= PresentIfDue(Look::Paced);
        WarpIfAsked();
        // A print asks for a key after every row: it is busy, not idle.
        if (const uint64_t sent = machine::host::PortBytesSent(); sent != portBytesSeen_) {
            portBytesSeen_ = sent;
            news = true;
        }
        if (news) {
            idlePolls_ = 0;
            polledKinds_ = 0;
            return;
        }
        polledKinds_ |= 1u << unsigned(kind);
        // A program polling in a tight loop: once many polls found nothing new,
        // block until input arrives or the next moment its clock means
        // something to it.
        if (++idlePolls_ < kIdlePollsBeforeWait) return;
        // What the program changed goes out before the sleep, if its frame
        // has come, rather than after another wake.
        if (PresentIfDue(Look::Drawn)) {
            idlePolls_ = 0;
            polledKinds_ = 0;
            return;
        }
        const uint64_t now = NowMs();
        // The picture cannot change while the program sits in this wait, so
        // the next frame needs a wake-up only when a change waits to be shown;
        // held keys repeat, the text cursor blinks and the sound device
        // closes on their own clocks. Nothing else wakes a program that only
        // asks for the mouse and keyboard: it waits for the next event.
        uint64_t wake = std::min(LongestWait(now), SpeakerIdle(now));
        if (KeyHeld()) wake = std::min(wake, now + kHeldKeyWaitMs);
        wake = std::min(wake, shown_.NextBlinkMs(now));
        // A program that reads the clock sees it move only at the next tick,
        // or at the tick it said it times something by.
        if (Polled(machine::PollKind::Ticks)) wake = std::min(wake, machine::host::NextTimedTickMs(now));
        if (Polled(machine::PollKind::Retrace)) wake = std::min(wake, machine::host::NextRetraceMs(now));
        // A change (a moving pointer, most often) waits for its frame: sleep
        // until then, which is far cheaper than waiting on the display, and
        // take whatever input came with the frame.
        if (now < shown_.nextDrawMs && shown_.nextDrawMs <= wake && shown_.ChangeWaiting()) {
            SDL_Delay(uint32_t(shown_.nextDrawMs - now));
            // The frame first; the wait after it looks at the display again.
            lastPumpMs_ = NowMs();
            return;
        }
        WaitForEvent(wake > now ? uint32_t(wake - now) : 1);
        // Still nothing: the program goes on with the same loop, so after a
        // few polls that show again what it polls for, it waits once more.
        if (idlePolls_ != 0) {
            idlePolls_ = kIdlePollsBeforeWait - kPollsAfterWake;
            polledKinds_ = 0;
        }
    }

    void Sleep(uint32_t ms) override {
        if (gDisplayLost) return;
        const uint64_t end = delays_.End(NowMs(), ms);
        for (;;) {
            CheckSignal();
            PumpEvents();
            PresentIfDue(Look::Drawn);
            const uint64_t now = NowMs();
            if (now >= end) break;
            // Wake for a frame only when a change waits to be shown.
            uint64_t wake = std::min({end, LongestWait(now), SpeakerIdle(now)});
            if (shown_.ChangeWaiting())
                wake = std::min(wake, std::max(shown_.nextDrawMs, now + 1));
            WaitForEvent(uint32_t(wake - now));
        }
        idlePolls_ = 0;
    }

    void Speaker(uint16_t hz) override { SetSpeaker(hz, NowMs()); }

private:
    static constexpr int kIdlePollsBeforeWait = 64;
    // After a wait that brought nothing: the polls that show what the program's
    // loop asks for (a few of its rounds) before it waits again.
    static constexpr int kPollsAfterWake = 16;
    // SDL's own wait does not end for a signal: the longest a signal waits
    // there. Ours ends at once; a minute bounds it all the same.
    static constexpr uint64_t kSignalCheckMs = 250;
    static constexpr uint64_t kLongestDisplayWaitMs = 60000;

    static uint64_t LongestWait(uint64_t now) {
        return now + (DisplayWaitOpen() ? kLongestDisplayWaitMs : kSignalCheckMs);
    }
    static constexpr uint64_t kHeldKeyWaitMs = 5;   // the typematic repeats 30 times a second

    bool Polled(machine::PollKind kind) const { return (polledKinds_ >> unsigned(kind)) & 1u; }

    bool KeyHeld() const {
        for (uint8_t scan : heldScan_)
            if (scan) return true;
        return false;
    }

    // Ends the program once; the machine's own way back to text mode may poll again.
    void CheckSignal() {
        if (gSignal == 0 || aborted_) return;
        aborted_ = true;
        std::snprintf(gRescueLine, sizeof gRescueLine, "%s", machine::host::RunRescue().c_str());
        machine::host::Abort(128 + gSignal);
    }

    void WaitForEvent(uint32_t timeoutMs) {
        if (DisplayWaitOpen()) {
            // Only when the display has something to say is it asked; after
            // a quiet wait the polls of this millisecond need not ask either.
            const DisplayWaitEnd end = WaitForDisplay(std::max<uint32_t>(timeoutMs, 1));
            if (end == DisplayWaitEnd::Input && PumpEvents()) idlePolls_ = 0;
            lastPumpMs_ = NowMs();
            return;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::max<uint32_t>(timeoutMs, 1)))) {
            Handle(event);
            TakeQueued();  // what came with it
            idlePolls_ = 0;
            lastPumpMs_ = NowMs();
        }
    }

    // SDL keeps some work of its own for its pumps (focus changes it holds
    // back, the screen saver): a pump at least this often even when the
    // display sent nothing.
    static constexpr uint64_t kPumpAnywayMs = 1000;

    bool PumpIfInput(uint64_t now) {
        if (DisplayWaitOpen() && now - lastFullPumpMs_ < kPumpAnywayMs && !DisplayHasInput()) return false;
        return PumpEvents();
    }

    // The events SDL already holds, without asking the display again.
    bool TakeQueued() {
        bool any = false;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            Handle(event);
            any = true;
        }
        return any;
    }

    // Returns true when any event came.
    bool PumpEvents() {
        // One look at the display (SDL_PollEvent would look again for each event).
        SDL_PumpEvents();
        lastFullPumpMs_ = NowMs();
        return TakeQueued();
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            // The window's close already asked; SDL may follow it with a quit
            // of its own, which is the same request.
            if (!std::exchange(closeTakesQuit_, false)) machine::host::RequestClose();
            break;
        case SDL_WINDOWEVENT: HandleWindow(event.window); break;
        case SDL_KEYDOWN: HandleKeyDown(event.key); break;
        case SDL_KEYUP: HandleKeyUp(event.key); break;
        case SDL_TEXTINPUT: HandleText(event.text.text); break;
        case SDL_MOUSEMOTION: MouseTo(event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint16_t bit = event.button.button == SDL_BUTTON_LEFT     ? 1
                           : event.button.button == SDL_BUTTON_RIGHT  ? 2
                           : event.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                      : 0;
            if (event.type == SDL_MOUSEBUTTONDOWN) buttons_ |= bit;
            else buttons_ &= uint16_t(~bit);
            MouseTo(event.button.x, event.button.y);
            break;
        }
        default: break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& event) {
        switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            machine::host::RequestClose();
            closeTakesQuit_ = !kNoQuitOnClose;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            Relayout();
            FollowPointer();
            break;
        case SDL_WINDOWEVENT_EXPOSED: shown_.whole = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key and button releases outside the window are never seen.
            machine::host::ReleaseKey(0);
            std::fill(std::begin(heldScan_), std::end(heldScan_), uint8_t(0));
            if (buttons_ != 0) {
                buttons_ = 0;
                machine::host::SetMouse(mouseX_, mouseY_, 0);
            }
            break;
        default: break;
        }
    }

    void HandleKeyDown(const SDL_KeyboardEvent& key) {
        const SDL_Keycode sym = key.keysym.sym;
        const SDL_Scancode code = key.keysym.scancode;
        const uint16_t mod = key.keysym.mod;
        // The keyboard's own typematic repeats held keys; the host's repeats
        // (and their text) would double them.
        if (key.repeat) {
            dropText_ = true;
            return;
        }
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
            fullScreen_ = !fullScreen_;
            SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            dropText_ = true;
            return;
        }
        const PcKey pc = MapKeyDown(sym, code, mod);
        textCode_ = code;
        textScan_ = PcScanCode(code);
        dropText_ = pc.eatsText || (mod & KMOD_LALT) != 0;
        if (!pc.push) return;
        machine::host::HoldKey(pc.ascii, pc.scan);
        if (code < SDL_NUM_SCANCODES) heldScan_[code] = pc.scan ? pc.scan : 0xFF;
    }

    void HandleKeyUp(const SDL_KeyboardEvent& key) {
        const SDL_Scancode code = key.keysym.scancode;
        if (code >= SDL_NUM_SCANCODES || heldScan_[code] == 0) return;
        uint8_t scan = heldScan_[code];
        machine::host::ReleaseKey(scan == 0xFF ? 0 : scan);
        heldScan_[code] = 0;
    }

    void HandleText(const char* text) {
        if (dropText_) {
            dropText_ = false;
            return;
        }
        std::vector<uint8_t> bytes;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
            uint32_t cp = *p++;
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            if (extra) cp &= 0x3F >> extra;
            for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) cp = cp << 6 | (*p++ & 0x3F);
            int byte = machine::screen::UnicodeToCp437(cp);
            if (byte >= 0) bytes.push_back(uint8_t(byte));
        }
        if (bytes.size() == 1) {
            // One key press: held, so the keyboard repeats it until released.
            machine::host::HoldKey(bytes[0], textScan_);
            if (textCode_ < SDL_NUM_SCANCODES) heldScan_[textCode_] = textScan_ ? textScan_ : 0xFF;
        } else {
            for (uint8_t b : bytes) machine::host::PushKey(b, 0);
        }
    }

    void MouseTo(int windowX, int windowY) {
        WindowToDriver(presenter_.View(), windowX, windowY, mouseX_, mouseY_);
        machine::host::SetMouse(mouseX_, mouseY_, buttons_);
    }

    // The program moved the pointer (keyboard pointer, dialogs): follow it
    // with the host's pointer while that is over the window.
    void WarpIfAsked() {
        int x = 0, y = 0;
        if (!machine::host::TakeMouseWarp(x, y)) return;
        if (SDL_GetMouseFocus() != window_) return;
        x = std::clamp(x, 0, 639);
        y = std::clamp(y, 0, 199);
        // The first window column and row the tables map to (x, y) or beyond.
        const Viewport& view = presenter_.View();
        int wx = int((int64_t(x) * view.width + 639) / 640);
        int wy = int((int64_t(y) * 2 * view.height + 399) / 400);
        wx = std::min(wx, view.width - 1);
        wy = std::min(wy, view.height - 1);
        SDL_WarpMouseInWindow(window_, view.x + wx, view.y + wy);
        mouseX_ = x;
        mouseY_ = y;
    }

    void Relayout() {
        presenter_.Relayout();
        shown_.Relayout();
    }

    // After a resize the desktop's pointer stayed where it was in the window:
    // the drawn one goes there at once, by the new layout.
    void FollowPointer() {
        if (SDL_GetMouseFocus() == window_) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            MouseTo(x, y);
        }
    }

    // ------------------------------------------------------------ presenting

    // Draws the display when it changed, at most once a display frame.
    bool PresentIfDue(Look look) {
        machine::screen::FrameToDraw frame;
        if (!shown_.Take(NowMs(), uint64_t(frameMs_), frame, look)) return false;
        if (frame.changed) presenter_.Present(frame.text, frame.cursorOn, frame.cursorColumn, frame.cursorRow, frame.whole);
        else presenter_.PresentCursor(frame.cursorOn);
        return frame.changed;
    }

    SDL_Window* window_;
    Presenter presenter_;
    uint64_t startTicks_ = 0;
    int frameMs_ = 16;
    machine::screen::ShownFrame shown_;
    int idlePolls_ = 0;
    unsigned polledKinds_ = 0;  // bit per PollKind seen since the last news or wait
    uint64_t portBytesSeen_ = 0;
    uint64_t lastPumpMs_ = ~0ull;
    uint64_t lastFullPumpMs_ = 0;
    machine::DelayChain delays_;
    uint16_t buttons_ = 0;
    int mouseX_ = 0, mouseY_ = 0;
    bool dropText_ = false;
    bool fullScreen_ = false;
    bool closeTakesQuit_ = false;  // a window close was taken; SDL's quit after it is the same
    bool aborted_ = false;
    SDL_Scancode textCode_ = SDL_SCANCODE_UNKNOWN;
    uint8_t textScan_ = 0;
    uint8_t heldScan_[SDL_NUM_SCANCODES] = {};  // SDL key -> PC scan held (FFh: none)
};

// The final text screen on the terminal, as a DOS program leaves it behind.
void EchoTextScreen() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) {
        std::string line = machine::screen::TextLineUtf8(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The desktop's icon drawing, at a size window managers scale down well.
void SetWindowIcon(SDL_Window* window) {
    constexpr int kSize = 64;
    std::vector<uint8_t> rgba = icon::DrawRgba(kSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSize, kSize, 32, kSize * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;  // the window simply goes without
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

int RunInWindow(const machine::Settings& settings, const std::function<void()>& program,
                const WindowOptions& options, std::string& error) {
    machine::screen::Glyphs font;
    if (!machine::screen::ReadGlyphs(options.unifont.string(), font, error)) return kNoWindow;

    // Without a display SDL would quietly fall back to an off-screen driver
    // and the user would see nothing at all.
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (x11 && *x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else if (wayland && *wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        else {
            error = "no display: DISPLAY and WAYLAND_DISPLAY are not set (chromapad-script runs without one)";
            return kNoWindow;
        }
    }
    // The window surface without an OpenGL detour: a present costs about a
    // tenth under X servers without acceleration.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
    // One close of the window is one request: no quit event after it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return kNoWindow;
    }
    SDL_Window* window = SDL_CreateWindow("Chromapad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return kNoWindow;
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    SetWindowIcon(window);
    SDL_ShowCursor(SDL_DISABLE);
    OpenSpeaker();
    CatchLostDisplay();
    OpenDisplayWait(window);
    OpenX11Put(window);
    InstallSignalHandlers();
    gRescueLine[0] = '\0';

    int code = 0;
    {
        WindowBackend backend(window, font);
        code = machine::host::Run(backend, settings, program);
    }
    SetSpeaker(0, 0);
    CloseSpeaker();
    RestoreSignalHandlers();
    CloseX11Put();
    CloseDisplayWait();
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (gSignal == 0 && isatty(STDOUT_FILENO)) EchoTextScreen();
    if (gSignal != 0 && gRescueLine[0] != '\0')
        error = "ended by signal " + std::to_string(int(gSignal)) + "; " + gRescueLine;
    return code;
}

}  // namespace sdl
