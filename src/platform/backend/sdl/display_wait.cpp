#include "platform/backend/sdl/display_wait.h"
#include "platform/backend/sdl/loaded_xlib.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace sdl {

namespace {

// Xlib is the library SDL loaded; its functions are looked up there, so
// there is nothing to link.
using FlushFn = int (*)(void*);
using QueuedFn = int (*)(void*, int);
using ConnectionFn = int (*)(void*);
constexpr int kQueuedAlready = 0;  // XEventsQueued's mode that reads nothing

struct DisplayWait {
    void* display = nullptr;
    int fd = -1;
    FlushFn flush = nullptr;
    QueuedFn queued = nullptr;
    int wakeRead = -1, wakeWrite = -1;   // the signal's pipe
};
DisplayWait wait;

}  // namespace

bool OpenDisplayWait(SDL_Window* window) {
    CloseDisplayWait();
    SDL_SysWMinfo info;
    void* xlib = nullptr;
    if (!LoadedXlib(window, info, xlib)) return false;
    auto flush = reinterpret_cast<FlushFn>(dlsym(xlib, "XFlush"));
    auto queued = reinterpret_cast<QueuedFn>(dlsym(xlib, "XEventsQueued"));
    auto connection = reinterpret_cast<ConnectionFn>(dlsym(xlib, "XConnectionNumber"));
    dlclose(xlib);  // SDL keeps it loaded
    int pipeFds[2];
    if (!flush || !queued || !connection || pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    wait.display = info.info.x11.display;
    wait.fd = connection(wait.display);
    wait.flush = flush;
    wait.queued = queued;
    wait.wakeRead = pipeFds[0];
    wait.wakeWrite = pipeFds[1];
    return true;
}

void CloseDisplayWait() {
    if (wait.wakeRead >= 0) close(wait.wakeRead);
    if (wait.wakeWrite >= 0) close(wait.wakeWrite);
    wait = DisplayWait{};
}

bool DisplayWaitOpen() { return wait.display != nullptr; }

DisplayWaitEnd WaitForDisplay(uint32_t timeoutMs) {
    // What was drawn goes out first, and events Xlib already read (while
    // presenting, say) are not seen by poll().
    wait.flush(wait.display);
    if (wait.queued(wait.display, kQueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return DisplayWaitEnd::Input;
    pollfd fds[2] = {{wait.fd, POLLIN, 0}, {wait.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, int(timeoutMs));
    if (ready < 0) return errno == EINTR ? DisplayWaitEnd::Signal : DisplayWaitEnd::TimedOut;
    if (ready == 0) return DisplayWaitEnd::TimedOut;
    if (fds[1].revents) {
        char drained[16];
        while (read(wait.wakeRead, drained, sizeof drained) > 0) {}
        return DisplayWaitEnd::Signal;
    }
    return DisplayWaitEnd::Input;
}

bool DisplayHasInput() {
    if (wait.queued(wait.display, kQueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    pollfd fd = {wait.fd, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

void WakeDisplayWait() {
    if (wait.wakeWrite < 0) return;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wait.wakeWrite, &byte, 1);
}

}  // namespace sdl
