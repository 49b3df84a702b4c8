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

bool SamePage(const EmsState::Mapping& a, const EmsState::Mapping& b) {
    return a.handle >= 0 && a.handle == b.handle && a.logical == b.logical;
}

// The frame holds the live copy of every mapped page: a page is written back
// only when it leaves the frame. A page never written back is all zeros.
// Where one page shows at two places, the place it was mapped to last is the
// live one, and the other shows what it holds.
void SaveFramePage(int physical) {
    EmsState& e = S().ems;
    const auto& m = e.frame[physical];
    if (m.handle < 0) return;
    auto& pages = e.handles[m.handle].pages;
    if (m.logical >= int(pages.size())) return;
    for (const auto& other : e.frame)
        if (SamePage(other, m) && other.order > m.order) return;
    const uint8_t* frame = FramePage(physical);
    pages[m.logical].assign(frame, frame + kEmsPageBytes);
    for (int other = 0; other < 4; ++other)
        if (other != physical && SamePage(e.frame[other], m))
            std::memcpy(FramePage(other), frame, kEmsPageBytes);
}

// Brings a logical page into the frame. One already in place costs nothing,
// so remapping the same pages (an area saved and restored) copies nothing.
void MapPage(int physical, int handle, int logical) {
    EmsState& e = S().ems;
    auto& slot = e.frame[physical];
    if (slot.handle == handle && slot.logical == logical) return;
    SaveFramePage(physical);
    const EmsState::Mapping wanted{handle, logical};
    for (int other = 0; other < 4; ++other)
        if (other != physical && SamePage(e.frame[other], wanted)) SaveFramePage(other);
    const auto& page = e.handles[handle].pages[logical];
    if (page.empty()) std::memset(FramePage(physical), 0, kEmsPageBytes);
    else std::memcpy(FramePage(physical), page.data(), kEmsPageBytes);
    slot = {handle, logical, ++e.mappings};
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
        e.handles[h].pages.assign(pages, {});  // stored once first written back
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
        if (r.bx == 0xFFFF) {  // unmap
            SaveFramePage(physical);
            e.frame[physical] = {};
            break;
        }
        MapPage(physical, r.dx, r.bx);
        break;
    }
    case 0x45: {
        if (Fails(EmsSetting::FailRelease)) { status = kInternalError; break; }
        if (!ValidHandle(r.dx)) { status = 0x83; break; }
        // Its pages are given up: nothing of them is written back.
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
