// The expanded-memory layer: status texts, detection and its exit codes.
#include "platform/machine/wrap16.h"
#include "support/toolkit_support.h"

namespace {

using namespace toolkittest;
using machine::EmsSetting;

TEST(EmsTexts, EveryStatusHasItsText) {
    struct Case { uint8_t status; const char* text; };
    const Case cases[] = {
        {0x80, "internal EMM s/w error. Possible memory corrution."},
        {0x81, "EMM h/w error."},
        {0x83, "invalid EMM handle."},
        {0x85, "No more EMM handles."},
        {0x87, "Out of phys pages - none allocated."},
        {0x88, "Out of pages - none allocated."},
        {0x89, "Attempt to alloc no pages."},
        {0x8A, "Range error for logical page."},
        {0x8B, "Invalid phys page - not 0-3"},
        {0x8F, "invalid EMM sub-function."},
        // Outside the table: a text of its own that names the number.
        {0x90, "EMM error 90h."},
        {0x01, "EMM error 01h."},
        {0xFF, "EMM error FFh."},
    };
    // The cast in the message makes a failing status print as a number; a uint8_t would be
    // streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(devices::EmsStatusText(c.status), c.text) << int(c.status);
    // Sweeps the whole range 80h to 8Fh, including codes the table above leaves out such as 82h.
    // rfind with position 0 matches only at the start, so this rejects the numbered fallback while
    // "EMM h/w error." still passes.
    for (int s = 0x80; s <= 0x8F; ++s) EXPECT_EQ(devices::EmsStatusText(uint8_t(s)).rfind("EMM error", 0), std::string::npos);
}

class EmsTest : public ToolkitFixture {};

TEST_F(EmsTest, DetectionReadsTheDriver) {
    Start(true, EmsSetting::On);
    EXPECT_TRUE(devices::EmsPresent);
    EXPECT_EQ(devices::EmsTotalPages, 64);
    EXPECT_EQ(devices::EmsFreePages, 64);
    EXPECT_NE(devices::EmsFrame, 0);
    EXPECT_EQ(devices::EmsVersion, 0x40);
    EXPECT_EQ(ui::areaStack.emsHandlesAtStart, machine::Wrap16(devices::EmsHandleCount));
    EXPECT_FALSE(devices::EmsFailed());
}

TEST_F(EmsTest, NoDriverMeansConventionalMemory) {
    Start(true, EmsSetting::Off);
    EXPECT_FALSE(devices::EmsPresent);
    EXPECT_FALSE(ui::areaStack.emsInUse);
}

TEST_F(EmsTest, OperationsRecordTheStatus) {
    Start(true, EmsSetting::On);
    uint16_t handle = 0;
    // Asking for zero pages must be refused with 89h, and both the code and its text are recorded.
    devices::EmsAllocate(0, handle);
    EXPECT_TRUE(devices::EmsFailed());
    EXPECT_EQ(devices::EmsError, 0x89);
    EXPECT_EQ(devices::EmsErrorText, "Attempt to alloc no pages.");
    // Three pages make logical pages 0 to 2 valid for this handle, which the mappings below rely
    // on.
    devices::EmsAllocate(3, handle);
    EXPECT_FALSE(devices::EmsFailed());
    // The physical page comes first, then the logical one: 4 is just past the last physical page,
    // 3.
    devices::EmsMap(4, 0, handle);
    EXPECT_EQ(devices::EmsError, 0x8B);
    // Logical page 3 is one past the end of a three-page handle.
    devices::EmsMap(0, 3, handle);
    EXPECT_EQ(devices::EmsError, 0x8A);
    // A success clears the failure state but not EmsErrorText, which still holds the text of the
    // mapping before it.
    devices::EmsMap(2, 2, handle);
    EXPECT_FALSE(devices::EmsFailed());
    EXPECT_EQ(devices::EmsErrorText, "Range error for logical page.");  // kept for a report
    uint16_t total = 0, freePages = 0;
    devices::EmsPageCounts(total, freePages);
    // 64 pages at the start less the 3 allocated; the refused request took none.
    EXPECT_EQ(freePages, 61);
    devices::EmsRelease(handle);
    EXPECT_FALSE(devices::EmsFailed());
    // The handle is already released, so using it again gives 83h, invalid handle.
    devices::EmsRelease(handle);
    EXPECT_EQ(devices::EmsError, 0x83);
}

// A bare back end for running the toolkit's start-up as a program.
class NullBackend : public machine::Backend {
public:
    uint64_t NowMs() override { return now_; }
    // Each poll moves the clock on by one millisecond, so a loop that polls until a time has
    // passed comes to an end without real waiting.
    void Poll(machine::PollKind) override { ++now_; }
    void Sleep(uint32_t ms) override { now_ += ms; }
    void Speaker(uint16_t) override {}
private:
    uint64_t now_ = 0;
};

// A driver that fails its status check counts as absent and start-up goes on, giving 0. Failures
// in the later queries end the program, each with its own code from 1 to 3.
TEST(EmsDetectExit, DriverFailingAtStartUpEndsTheProgram) {
    struct Case { EmsSetting setting; int exitCode; };
    const Case cases[] = {
        {EmsSetting::On, 0},
        {EmsSetting::Off, 0},
        {EmsSetting::FailStatus, 0},   // not present: areas go to the heap
        {EmsSetting::FailPageCounts, 1},
        {EmsSetting::FailPageFrame, 2},
        {EmsSetting::FailVersion, 3},
    };
    for (const Case& c : cases) {
        NullBackend backend;
        machine::Settings settings;
        settings.ems = c.setting;
        settings.dataDir = CHROMAPAD_DATA_DIR;
        // The body returns no value, so a nonzero code can only come from start-up ending the
        // program inside Run.
        int code = machine::host::Run(backend, settings, [] { StartToolkit(); });
        EXPECT_EQ(code, c.exitCode) << int(c.setting);
    }
}

}  // namespace
