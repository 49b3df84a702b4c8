// The square wave on an SDL audio device, opened only while a tone plays.
#include "platform/backend/sdl/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/machine/wrap16.h"

namespace sdl {

namespace {

constexpr int kSampleRate = 44100;
constexpr int16_t kAmplitude = 3000;  // a quiet beep, as the small speaker was
// A silent device is closed after this long: an open one costs CPU even paused.
constexpr uint64_t kKeepOpenMs = 3000;

struct SpeakerState {
    SDL_AudioDeviceID device = 0;
    std::atomic<uint32_t> hz{0};
    double phase = 0;        // 0..1 within the current period (audio thread only)
    bool playing = false;
    uint64_t silentSinceMs = 0;
    const char* driver = "none";
};
SpeakerState speaker;

void FillAudio(void*, Uint8* stream, int length) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    const int samples = length / int(sizeof(int16_t));
    const uint32_t hz = speaker.hz.load(std::memory_order_relaxed);
    const double step = double(hz) / kSampleRate;
    for (int i = 0; i < samples; ++i) {
        if (hz == 0) {
            out[i] = 0;
            continue;
        }
        out[i] = speaker.phase < 0.5 ? kAmplitude : machine::Wrap16(-kAmplitude);
        speaker.phase += step;
        if (speaker.phase >= 1.0) speaker.phase -= 1.0;
    }
}

// Audio back ends (ALSA above all) print their complaints about missing
// devices on stderr; a paint program without sound should say nothing.
class QuietStderr {
public:
    QuietStderr() {
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};

SDL_AudioDeviceID OpenDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = FillAudio;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

void OpenSpeaker() {
    speaker.hz = 0;
    speaker.playing = false;
    QuietStderr quiet;
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // A driver that loads but cannot open a device is no better than none.
    if (ok) {
        speaker.device = OpenDevice();
        ok = speaker.device != 0;
    }
    if (!ok) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) speaker.device = OpenDevice();
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    speaker.driver = ok && driver ? driver : "none";
    // An open device runs its thread even while paused: open it only to play.
    if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
}

void CloseSpeaker() {
    if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
    speaker.playing = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SetSpeaker(uint16_t hz, uint64_t nowMs) {
    speaker.hz = hz;
    const bool play = hz != 0;
    if (!play) speaker.silentSinceMs = nowMs;
    if (play && speaker.device == 0 && std::strcmp(speaker.driver, "none") != 0) {
        QuietStderr quiet;
        speaker.phase = 0;
        speaker.device = OpenDevice();
    }
    if (speaker.device == 0) return;
    if (play != speaker.playing) {
        SDL_PauseAudioDevice(speaker.device, play ? 0 : 1);
        speaker.playing = play;
    }
}

uint64_t SpeakerIdle(uint64_t nowMs) {
    if (speaker.device == 0 || speaker.playing) return UINT64_MAX;
    if (nowMs - speaker.silentSinceMs < kKeepOpenMs) return speaker.silentSinceMs + kKeepOpenMs;
    SDL_CloseAudioDevice(speaker.device);
    speaker.device = 0;
    return UINT64_MAX;
}

const char* SpeakerDriver() { return speaker.driver; }

}  // namespace sdl
