// CPU per presented frame of the SDL back end: the picture (mode 13h through
// the DAC, the pointer over it) or the text screen, scaled into a 960 x 720
// window and handed to the display; and the pointer's two cells and the text cursor's cell alone,
// each sent SDL's way and the window's own. Needs a display (Xvfb is enough):
//   Xvfb :99 & DISPLAY=:99 build/bench_sdl_present
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/backend/sdl/presenter.h"
#include "platform/backend/sdl/x11_put.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    machine::screen::Glyphs font;
    std::string error;
    Window(int width, int height) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!std::getenv("DISPLAY")) {
            error = "no DISPLAY (run under Xvfb)";
            return;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("Chromapad bench", 0, 0, width, height, SDL_WINDOW_SHOWN);
        if (!window) error = SDL_GetError();
        machine::screen::ReadGlyphs(machine::screen::kUnifontPath, font, error);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// A fresh machine in the given video mode, or the benchmark skipped when
// there is no window to present into.
bool Start(benchmark::State& state, const Window& w, uint8_t mode) {
    if (!w.window) {
        state.SkipWithError(w.error.c_str());
        return false;
    }
    machine::host::Reset(machine::Settings{});
    machine::Registers regs;
    regs.ax = mode;
    machine::Intr(0x10, regs);
    return true;
}

void BM_PresentPicture(benchmark::State& state) {
    Window w(int(state.range(0)), int(state.range(0)) * 3 / 4);
    if (!Start(state, w, 0x13)) return;
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    for (int i = 0; i < 64000; ++i) video[i] = uint8_t(i % 320 + i / 320);
    sdl::Presenter presenter(w.window, w.font);
    uint8_t frame = 0;
    for (auto _ : state) {
        video[++frame] ^= 0xFF;  // something changed, as it would have
        presenter.Present(false, false, 1, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentPicture)->Arg(960)->Arg(1440)->Unit(benchmark::kMillisecond)->UseRealTime();

// Small updates go out the window's way (the pixels sent with the request,
// no wait) or, as the baseline in the same run, SDL's (its shared image and a
// round trip).
struct SmallUpdates {
    SmallUpdates(benchmark::State& state, SDL_Window* window, bool windowsWay) {
        const bool put = windowsWay && sdl::OpenX11Put(window);
        state.SetLabel(put ? "sent without a wait" : "SDL's update");
    }
    ~SmallUpdates() { sdl::CloseX11Put(); }
};

// The mouse moving over an unchanged picture: only the pointer's old and new
// cells are drawn and handed on.
void MovePointer(benchmark::State& state, bool windowsWay) {
    Window w(960, 720);
    if (!Start(state, w, 0x13)) return;
    SmallUpdates updates(state, w.window, windowsWay);
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    for (int i = 0; i < 64000; ++i) video[i] = uint8_t(i % 320 + i / 320);
    machine::Registers regs;
    regs.ax = 0x0000;  // reset the driver
    machine::Intr(0x33, regs);
    regs.ax = 0x0001;  // show the pointer
    machine::Intr(0x33, regs);
    sdl::Presenter presenter(w.window, w.font);
    presenter.Present(false, false, 1, 1);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 640;
        machine::host::SetMouse(x, 100, 0);
        presenter.Present(false, false, 1, 1, false);
    }
}
void BM_MovePointer(benchmark::State& state) { MovePointer(state, true); }
void BM_MovePointerThroughSdl(benchmark::State& state) { MovePointer(state, false); }
BENCHMARK(BM_MovePointer)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MovePointerThroughSdl)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PresentText(benchmark::State& state) {
    Window w(960, 720);
    if (!Start(state, w, 0x03)) return;
    for (int i = 0; i < 24; ++i) machine::WriteLn("Chromapad text screen, every cell filled with glyphs: 0123456789");
    sdl::Presenter presenter(w.window, w.font);
    for (auto _ : state) presenter.Present(true, true, 13, 22);
}
BENCHMARK(BM_PresentText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BlinkCursor(benchmark::State& state, bool windowsWay) {
    Window w(960, 720);
    if (!Start(state, w, 0x03)) return;
    SmallUpdates updates(state, w.window, windowsWay);
    sdl::Presenter presenter(w.window, w.font);
    presenter.Present(true, true, 13, 22);
    bool on = false;
    for (auto _ : state) presenter.PresentCursor(on = !on);
}
void BM_BlinkCursor(benchmark::State& state) { BlinkCursor(state, true); }
void BM_BlinkCursorThroughSdl(benchmark::State& state) { BlinkCursor(state, false); }
BENCHMARK(BM_BlinkCursor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BlinkCursorThroughSdl)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
