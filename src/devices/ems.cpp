// INT 67h, the expanded-memory driver, as the toolkit uses it.
//   40h status            41h page frame (BX)     42h counts (BX free, DX total)
//   43h allocate BX pages -> DX handle            44h map AL phys, BX logical, DX handle
//   45h release DX        46h version (AL)        4Bh open handles (BX)
// AH comes back 0 on success, 80h..8Fh on failure.
#include "devices/ems.h"

#include <cstring>

#include "devices/shared_types.h"
#include "platform/machine/machine.h"

namespace devices {

bool EmsPresent = false;
uint16_t EmsTotalPages = 0, EmsFreePages = 0;
uint16_t EmsFrame = 0;
uint8_t EmsVersion = 0;
uint16_t EmsHandleCount = 0;
uint8_t EmsError = 0;
ui::ShortString EmsErrorText;

namespace {

const char* const kStatusTexts[16] = {
    "internal EMM s/w error. Possible memory corrution.",
    "EMM h/w error.",
    "EMM busy.",
    "invalid EMM handle.",
    "invalid EMM function.",
    "No more EMM handles.",
    "Can't save or restore EMM registers.",
    "Out of phys pages - none allocated.",
    "Out of pages - none allocated.",
    "Attempt to alloc no pages.",
    "Range error for logical page.",
    "Invalid phys page - not 0-3",
    "Save area is full.",
    "Already saved for that handle.",
    "Can't find restore for that handle.",
    "invalid EMM sub-function.",
};

// One driver call: records AH and its text.
void Call(machine::Registers& regs) {
    machine::Intr(0x67, regs);
    EmsError = regs.ah;
    if (EmsError != 0) EmsErrorText = EmsStatusText(EmsError);
}

machine::Registers Function(uint8_t ah) {
    machine::Registers regs;
    regs.ah = ah;
    return regs;
}

}  // namespace

void InitEms() {
    EmsPresent = false;
    EmsTotalPages = EmsFreePages = 0;
    EmsFrame = 0;
    EmsVersion = 0;
    EmsHandleCount = 0;
    EmsError = 0;
    EmsErrorText.clear();
}

std::string EmsStatusText(uint8_t status) {
    if (status >= 0x80 && status <= 0x8F) return kStatusTexts[status - 0x80];
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "EMM error ";
    text += hex[status >> 4];
    text += hex[status & 15];
    text += "h.";
    return text;
}

void EmsStatus() {
    auto regs = Function(0x40);
    Call(regs);
}

void EmsPageFrame(uint16_t& segment) {
    auto regs = Function(0x41);
    Call(regs);
    if (!EmsFailed()) segment = regs.bx;
}

void EmsPageCounts(uint16_t& total, uint16_t& freePages) {
    auto regs = Function(0x42);
    Call(regs);
    if (!EmsFailed()) {
        freePages = regs.bx;
        total = regs.dx;
    }
}

void EmsAllocate(uint16_t pages, uint16_t& handle) {
    auto regs = Function(0x43);
    regs.bx = pages;
    Call(regs);
    if (!EmsFailed()) handle = regs.dx;
}

void EmsMap(uint8_t physical, uint16_t logical, uint16_t handle) {
    auto regs = Function(0x44);
    regs.al = physical;
    regs.bx = logical;
    regs.dx = handle;
    Call(regs);
}

void EmsRelease(uint16_t handle) {
    auto regs = Function(0x45);
    regs.dx = handle;
    Call(regs);
}

void EmsGetVersion(uint8_t& version) {
    auto regs = Function(0x46);
    Call(regs);
    if (!EmsFailed()) version = regs.al;
}

void EmsOpenHandles(uint16_t& count) {
    auto regs = Function(0x4B);
    Call(regs);
    if (!EmsFailed()) count = regs.bx;
}

bool EmsFailed() { return EmsError != 0; }

void EmsDetect() {
    EmsPresent = false;
    uint16_t segment = 0, offset = 0;
    machine::GetIntVec(0x67, segment, offset);
    if (segment == 0) return;
    // The driver announces itself by its device name at offset 0Ah of its segment.
    if (std::memcmp(machine::Segment(segment) + 0x0A, "EMMXXXX0", 8) != 0) return;
    EmsStatus();
    EmsPresent = !EmsFailed();
    if (!EmsPresent) return;
    EmsPageCounts(EmsTotalPages, EmsFreePages);
    if (EmsFailed()) machine::Halt(shell::kExitDriverOrBreak);
    EmsPageFrame(EmsFrame);
    if (EmsFailed()) machine::Halt(shell::kExitEmsPageFrame);
    EmsGetVersion(EmsVersion);
    if (EmsFailed()) machine::Halt(shell::kExitEmsVersion);
    EmsOpenHandles(EmsHandleCount);
}

}  // namespace devices
