// The expanded-memory driver: handles of 16 KB logical pages, really paged
// through the four physical pages of the 64 KB frame.
#include <cstring>

#include "platform/machine/machine_state.h"

namespace machine::detail {

namespace {

constexpr int kMaxHandles = 255;
constexpr uint8_t kInternalError = 0x80;

uint8_t* FramePage(int physical) {
    return Segment(kEmsFrameSegment) + physical * kEmsPageBytes;
}

// The frame holds the live copy of a mapped page: write it back first.
void SaveFramePage(int physical) {
    EmsState& e = S().ems;
    auto& m = e.frame[physical];
    if (m.handle < 0) return;
    auto& pages = e.handles[m.handle].pages;
    if (m.logical < int(pages.size()))
        std::memcpy(pages[m.logical].data(), FramePage(physical), kEmsPageBytes);
}

bool Fails(EmsSetting which) { return S().ems.setting == which; }

bool ValidHandle(uint16_t h) {
    const EmsState& e = S().ems;
    return h < e.handles.size() && e.handles[h].used;
}

}  // namespace

void EmsReset() {
    State& s = S();
    EmsState& e = s.ems;
    e = EmsState{};
    e.setting = s.settings.ems;
    e.totalPages = e.freePages = s.settings.emsPages;
    e.handles.resize(kMaxHandles);
    e.handles[0].used = true;  // the operating system's handle, no pages
}

void EmsSyncFrame() {
    for (int p = 0; p < 4; ++p) SaveFramePage(p);
}

void Int67(Registers& r) {
    EmsState& e = S().ems;
    if (e.setting == EmsSetting::Off) return;
    uint8_t function = r.ah;
    uint8_t status = 0;
    switch (function) {
    case 0x40:
        if (Fails(EmsSetting::FailStatus)) status = kInternalError;
        break;
    case 0x41:
        if (Fails(EmsSetting::FailPageFrame)) status = kInternalError;
        else r.bx = kEmsFrameSegment;
        break;
    case 0x42:
        if (Fails(EmsSetting::FailPageCounts)) status = kInternalError;
        else { r.bx = e.freePages; r.dx = e.totalPages; }
        break;
    case 0x43: {
        if (Fails(EmsSetting::FailAllocate)) { status = kInternalError; break; }
        uint16_t pages = r.bx;
        if (pages == 0) { status = 0x89; break; }
        if (pages > e.totalPages) { status = 0x87; break; }
        if (pages > e.freePages) { status = 0x88; break; }
        int h = 1;
        while (h < kMaxHandles && e.handles[h].used) ++h;
        if (h == kMaxHandles) { status = 0x85; break; }
        e.handles[h].used = true;
        e.handles[h].pages.assign(pages, std::vector<uint8_t>(kEmsPageBytes, 0));
        e.freePages -= pages;
        r.dx = uint16_t(h);
        break;
    }
    case 0x44: {
        if (Fails(EmsSetting::FailMap)) { status = kInternalError; break; }
        uint8_t physical = r.al;
        if (!ValidHandle(r.dx)) { status = 0x83; break; }
        if (physical > 3) { status = 0x8B; break; }
        auto& pages = e.handles[r.dx].pages;
        if (r.bx != 0xFFFF && r.bx >= pages.size()) { status = 0x8A; break; }
        EmsSyncFrame();
        if (r.bx == 0xFFFF) {  // unmap
            e.frame[physical] = {};
            break;
        }
        std::memcpy(FramePage(physical), pages[r.bx].data(), kEmsPageBytes);
        e.frame[physical] = {int(r.dx), int(r.bx)};
        break;
    }
    case 0x45: {
        if (Fails(EmsSetting::FailRelease)) { status = kInternalError; break; }
        if (!ValidHandle(r.dx)) { status = 0x83; break; }
        EmsSyncFrame();
        for (auto& m : e.frame)
            if (m.handle == r.dx) m = {};
        auto& handle = e.handles[r.dx];
        e.freePages += uint16_t(handle.pages.size());
        handle.pages.clear();
        if (r.dx != 0) handle.used = false;  // the system handle stays
        break;
    }
    case 0x46:
        if (Fails(EmsSetting::FailVersion)) status = kInternalError;
        else r.al = 0x40;
        break;
    case 0x4B: {
        if (Fails(EmsSetting::FailHandleCount)) { status = kInternalError; break; }
        uint16_t n = 0;
        for (const auto& h : e.handles) n += h.used;
        r.bx = n;
        break;
    }
    default:
        status = 0x84;
        break;
    }
    r.ah = status;
}

}  // namespace machine::detail
