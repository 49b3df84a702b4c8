// The saved-area stack in conventional and expanded memory.
#include <random>

#include "platform/machine/wrap16.h"
#include "support/script_harness.h"
#include "support/toolkit_support.h"

namespace {

using namespace toolkittest;
using machine::EmsSetting;

// Callers read this count just where expanded memory is switched on. They compare it before and
// after a test to show that pages went back to the driver.
uint16_t EmsFree() {
    uint16_t total = 0, freePages = 0;
    devices::EmsPageCounts(total, freePages);
    return freePages;
}

// Both corners are part of the bar, so 0,0 to 319,199 covers the whole screen. The colour goes
// into the fill style and not the drawing colour, which is why tests can paint with this and still
// check GetColor afterwards.
void Fill(uint16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graph::SetFillStyle(graph::SolidFill, colour);
    graph::Bar(x1, y1, x2, y2);
}

uint16_t EmsHandles() {
    uint16_t n = 0;
    devices::EmsOpenHandles(n);
    return n;
}

// The parameter chooses the memory: true starts the toolkit with expanded memory on, false with it
// off, so that saves go to the heap. Expectations that differ between the two branch on
// GetParam().
class AreaStackTest : public ToolkitFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Start(true, GetParam() ? EmsSetting::On : EmsSetting::Off); }
};

TEST_P(AreaStackTest, UsesExpandedMemoryOnlyWhenPresent) {
    EXPECT_EQ(ui::areaStack.emsInUse, GetParam());
    EXPECT_EQ(devices::EmsPresent, GetParam());
}

TEST_P(AreaStackTest, SaveDrawRestoreGivesBackThePicture) {
    PaintPattern(1);
    const Bytes before = Screen();
    const uint32_t heap = machine::MemAvail();
    // Starting from 99, which is no expected result, shows that SaveArea itself wrote the status.
    int16_t status = 99;
    ui::SaveArea(ui::Rect{10, 20, 200, 150}, status);
    EXPECT_EQ(status, ui::kAreaOk);
    // The index is the next record to use, counted from 1: an empty stack has 1, and one saved
    // record moves it to 2.
    EXPECT_EQ(ui::areaStack.index, 2);
    EXPECT_EQ(machine::MemAvail() < heap, !GetParam());  // heap used only without EMS
    graph::SetColor(7);
    Fill(7, 0, 0, 319, 199);
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaOk);
    const Bytes after = Screen();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The saved rectangle includes both corners, so column 200 and row 150 come back while
            // column 201 and row 151 keep colour 7.
            bool inside = x >= 10 && x <= 200 && y >= 20 && y <= 150;
            ASSERT_EQ(after[y * 320 + x], inside ? before[y * 320 + x] : 7) << x << "," << y;
        }
    EXPECT_EQ(machine::MemAvail(), heap);
    EXPECT_EQ(graph::GetColor(), 7u);  // the caller's colour is kept
}

// The rectangles are 21 by 11 pixels, small enough that the record limit is met before memory runs
// out. In expanded memory 59 one-page areas still fit in the 64 pages.
TEST_P(AreaStackTest, FiftyNineSavesFitTheSixtiethIsRefused) {
    int16_t status = 0;
    for (int i = 1; i <= 59; ++i) {
        ui::SaveArea(ui::Rect{machine::Wrap16(i), machine::Wrap16(i), machine::Wrap16(i + 20), machine::Wrap16(i + 10)}, status);
        ASSERT_EQ(status, ui::kAreaOk) << i;
    }
    ui::SaveArea(ui::Rect{0, 0, 5, 5}, status);
    EXPECT_EQ(status, ui::kAreaStackLimit);
    // A second refusal shows that the first one left the index alone; the count after both is
    // still 59.
    ui::SaveArea(ui::Rect{0, 0, 5, 5}, status);
    EXPECT_EQ(status, ui::kAreaStackLimit);
    EXPECT_EQ(ui::AreaCount(), 59);
    ui::CloseAllAreas();
    EXPECT_EQ(ui::AreaCount(), 0);
}

// Restoring with nothing saved gives the same status as saving on a full stack, so kAreaStackLimit
// stands for both ends.
TEST_P(AreaStackTest, RestoreOnEmptyStackChangesNothing) {
    PaintPattern(2);
    const Bytes before = Screen();
    int16_t status = 0;
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaStackLimit);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(ui::areaStack.index, 1);
}

// An area with no visible pixels still takes a place on the stack. Callers can therefore pair
// every successful save with one restore without first checking whether the box was on the screen.
TEST_P(AreaStackTest, OffScreenAndEmptyAreasStillPairUp) {
    PaintPattern(3);
    const Bytes before = Screen();
    const uint32_t heap = machine::MemAvail();
    const uint16_t pages = GetParam() ? EmsFree() : 0;
    const ui::Rect rects[] = {
        {400, 10, 500, 20},     // right of the screen
        {-50, -50, -10, -10},   // above and left
        {30, 30, 10, 10},       // corners reversed: nothing inside
        {-20, 190, 339, 260},   // sticks out on three sides
        {319, 199, 319, 199},   // one pixel
    };
    int16_t status = 0;
    for (const auto& r : rects) {
        ui::SaveArea(r, status);
        ASSERT_EQ(status, ui::kAreaOk);
    }
    Fill(9, 0, 0, 319, 199);
    // The count must match the number of entries in rects, or areas stay open and the heap and
    // page checks below fail.
    for (int i = 0; i < 5; ++i) {
        ui::RestoreArea(status);
        ASSERT_EQ(status, ui::kAreaOk);
    }
    const Bytes after = Screen();
    // Three sample pixels tell the cases apart. The bottom right one lies in both the clipped box
    // and the one-pixel box, 0,195 lies in the clipped box alone, and 100,100 lies in none of them
    // and so keeps the fill colour 9.
    EXPECT_EQ(after[199 * 320 + 319], before[199 * 320 + 319]);
    EXPECT_EQ(after[195 * 320 + 0], before[195 * 320 + 0]);
    EXPECT_EQ(after[100 * 320 + 100], 9);
    EXPECT_EQ(machine::MemAvail(), heap);
    if (GetParam()) {
        EXPECT_EQ(EmsFree(), pages);
    }
}

TEST_P(AreaStackTest, BandsSplitAndComeBackInPlace) {
    // Bands of at most 20000 bytes: a whole screen needs four of them.
    ui::areaStack.bandLimit = 20000;
    PaintPattern(4);
    const Bytes before = Screen();
    const uint32_t heap = machine::MemAvail();
    const uint16_t pages = GetParam() ? EmsFree() : 0;
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
    ASSERT_EQ(status, ui::kAreaOk);
    // 20000 / 324 is 61 rows. Three bands cover 183 rows and the fourth the remaining 17. The
    // limit here must stay equal to the bandLimit set above.
    const int32_t rows = 20000 / 324;  // rows per band, the band height
    // Expanded memory keeps all bands of an area under one record, whose bandRows is 60, the band
    // height less one. The heap uses one record per band: records 1 to 4 are taken, the first has
    // bandRows 0, and a -1 marks a record that continues the area before it. Record 2 therefore
    // starts at row 61.
    if (GetParam()) {
        EXPECT_EQ(ui::areaStack.index, 2);
        EXPECT_EQ(ui::areaStack.records[1].bandRows, rows - 1);
        // 3 full bands of 4 pages, then 17 rows of 320 + 4 bytes: one page.
        EXPECT_EQ(ui::areaStack.records[1].emsPages, 13);
        EXPECT_EQ(EmsFree(), pages - 13);
    } else {
        EXPECT_EQ(ui::areaStack.index, 5);
        EXPECT_EQ(ui::areaStack.records[1].bandRows, 0);
        EXPECT_EQ(ui::areaStack.records[2].bandRows, -1);
        EXPECT_EQ(ui::areaStack.records[2].rect.y1, rows);
        EXPECT_EQ(ui::areaStack.records[4].rect.y2, 199);
    }
    // AreaCount counts areas and not records, so it is 1 even where the heap used four records.
    EXPECT_EQ(ui::AreaCount(), 1);
    Fill(0, 0, 0, 319, 199);
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaOk);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(ui::areaStack.index, 1);
    EXPECT_EQ(machine::MemAvail(), heap);
    if (GetParam()) {
        EXPECT_EQ(EmsFree(), pages);
    }
}

// XOR with 15 is its own inverse: a pixel of 5 becomes 10, and the second call turns it back into
// 5. No saved copy of the picture is needed, so the stack index stays at 1.
TEST_P(AreaStackTest, XorHighlightTwiceRestoresAndSkipsEmptyRects) {
    PaintPattern(5);
    const Bytes before = Screen();
    graph::SetColor(3);
    const ui::Rect r{50, 40, 120, 90};
    ui::XorHighlight(r);
    const Bytes once = Screen();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inside = ui::PointInRect(machine::Wrap16(x), machine::Wrap16(y), r);
            ASSERT_EQ(once[y * 320 + x], inside ? (before[y * 320 + x] ^ 15) : before[y * 320 + x])
                << x << "," << y;
        }
    ui::XorHighlight(r);
    EXPECT_EQ(Screen(), before);
    // A rectangle whose left and right edges, or top and bottom edges, are equal counts as empty
    // here and draws nothing, although PointInRect would accept the points on that line.
    ui::XorHighlight(ui::Rect{50, 40, 50, 90});
    ui::XorHighlight(ui::Rect{50, 40, 120, 40});
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(graph::GetColor(), 3u);
    EXPECT_EQ(ui::areaStack.restoreMode, 0);
    EXPECT_EQ(ui::areaStack.index, 1);
}

// 10,000 saves and restores of random areas in random order: each restore
// gives back the screen as it was at its save, and the heap and the
// expanded memory end exactly where they started.
TEST_P(AreaStackTest, TenThousandRandomSavesAndRestoresLeakNothing) {
    // Fixed seeds make a failure repeatable, and each kind of memory gets its own sequence.
    std::mt19937 rng(GetParam() ? 4242 : 1717);
    PaintPattern(6);
    const uint32_t heap = machine::MemAvail();
    const uint16_t pages = GetParam() ? EmsFree() : 0;
    const uint16_t handles = GetParam() ? EmsHandles() : 0;
    std::vector<Bytes> screens;
    int16_t status = 0;
    int refused = 0;
    for (int op = 0; op < 10000; ++op) {
        // An empty stack forces a save, and 59 open areas force a restore, which keeps the run
        // below the record limit. Lack of memory is then the one refusal to expect. Between those
        // ends a random bit decides.
        bool save = screens.empty() || (screens.size() < 59 && rng() % 2 == 0);
        if (save) {
            // The top left corner falls in -20 to 339 by -20 to 219, so some boxes are clipped and
            // others lie wholly off the screen.
            int16_t x1 = machine::Wrap16(rng() % 360) - 20, y1 = machine::Wrap16(rng() % 240) - 20;
            int16_t x2 = machine::Wrap16(x1 + rng() % 340), y2 = machine::Wrap16(y1 + rng() % 220);
            // The picture is taken before the save and dropped again if the save is refused, so
            // screens and the area stack keep the same depth. The refusal also skips the Fill,
            // because nothing could undo that paint.
            screens.push_back(Screen());
            ui::SaveArea(ui::Rect{x1, y1, x2, y2}, status);
            if (status != ui::kAreaOk) {   // the heap or the 64 pages can run short
                ASSERT_EQ(status, ui::kAreaNoMemory);
                ++refused;
                screens.pop_back();
                continue;
            }
            Fill(uint16_t(rng() % 256), x1, y1, x2, y2);
        } else {
            ui::RestoreArea(status);
            ASSERT_EQ(status, ui::kAreaOk);
            // Comparing the whole screen works because each Fill stays inside the rectangle just
            // saved: undoing the newest save must give back every pixel.
            ASSERT_EQ(Screen(), screens.back()) << "op " << op;
            screens.pop_back();
        }
    }
    // The loop can end with areas still open, so they are closed before the leak checks.
    ui::CloseAllAreas();
    // A bound on refusals makes sure that most of the operations really saved or restored
    // something.
    EXPECT_LT(refused, 2000);
    EXPECT_EQ(ui::areaStack.index, 1);
    EXPECT_EQ(machine::MemAvail(), heap);
    if (GetParam()) {
        EXPECT_EQ(EmsFree(), pages);
        EXPECT_EQ(EmsHandles(), handles);
    }
}

// The names become test suffixes, so a failure shows which memory it came from.
INSTANTIATE_TEST_SUITE_P(Memory, AreaStackTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Conventional"; });

// ---- failures

class AreaFailureTest : public ToolkitFixture {};

// A whole screen is 64000 pixels at one byte each, over twice the heap given here. After the
// refusal a 10 by 10 box still saves and restores, which shows that the failed attempt left
// neither a record nor a block behind.
TEST_F(AreaFailureTest, TooLittleHeapGivesMinusOneAndKeepsTheStackUsable) {
    Start(true, EmsSetting::Off, 30000);
    const uint32_t heap = machine::MemAvail();
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    EXPECT_EQ(ui::areaStack.index, 1);
    EXPECT_EQ(machine::MemAvail(), heap);
    ui::SaveArea(ui::Rect{0, 0, 9, 9}, status);
    EXPECT_EQ(status, ui::kAreaOk);
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaOk);
    EXPECT_EQ(machine::MemAvail(), heap);
}

TEST_F(AreaFailureTest, HeapRunningOutInALaterBandFreesTheEarlierOnes) {
    Start(true, EmsSetting::Off, 50000);
    ui::areaStack.bandLimit = 20000;  // three bands of about 20 KB: the third does not fit
    const uint32_t heap = machine::MemAvail();
    int16_t status = 0;
    // Each full band is 61 rows of 320 bytes plus 4, or 19524 bytes. Two take 39048, which leaves
    // at most about 11000 of the 50000 for the third. The two blocks already taken must then be
    // freed and their records marked free.
    ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    EXPECT_EQ(machine::MemAvail(), heap);
    EXPECT_EQ(ui::areaStack.index, 1);
    for (int i = 1; i <= ui::kAreaRecords; ++i) ASSERT_TRUE(ui::areaStack.records[i].free) << i;
}

// This needs the heap, where each band takes its own record. The stack is empty at the start, so
// the refusal comes partway through the area and has a status of its own, kAreaSlotInUse, instead
// of kAreaStackLimit. The bands saved up to then are given back.
TEST_F(AreaFailureTest, BandsPastRecordSixtyGiveMinusThree) {
    Start(true, EmsSetting::Off);
    ui::areaStack.bandLimit = 1000;  // 3 rows a band: 67 bands for a full screen
    const uint32_t heap = machine::MemAvail();
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
    EXPECT_EQ(status, ui::kAreaSlotInUse);
    EXPECT_EQ(ui::areaStack.index, 1);
    EXPECT_EQ(machine::MemAvail(), heap);
}

// Each failing driver function gives -1 and leaves no handle behind.
TEST_F(AreaFailureTest, ExpandedMemoryFailingOnSaveGivesMinusOne) {
    for (EmsSetting fault : {EmsSetting::FailAllocate, EmsSetting::FailMap}) {
        SCOPED_TRACE(int(fault));
        // The toolkit is started afresh for each fault. The driver still reports itself present,
        // so the save does try expanded memory and meets the fault there. With FailMap the pages
        // are already allocated when the error comes, so the handle has to be released on the way
        // out.
        Start(true, fault);
        ASSERT_TRUE(devices::EmsPresent);
        const uint16_t handles = EmsHandles();
        int16_t status = 0;
        ui::SaveArea(ui::Rect{0, 0, 99, 99}, status);
        EXPECT_EQ(status, ui::kAreaNoMemory);
        EXPECT_EQ(ui::areaStack.index, 1);
        EXPECT_EQ(EmsHandles(), handles);
        EXPECT_TRUE(ui::areaStack.records[1].free);
    }
}

// 200 rows make 16 full bands and one of 8 rows. That is 16 * 4 + 1 = 65 pages, one more than the
// driver has, and all 64 are still free afterwards.
TEST_F(AreaFailureTest, MoreThanTheFreePagesGivesMinusOne) {
    Start(true, EmsSetting::On);
    ui::areaStack.bandLimit = 4000;  // 12 rows a band, 4 pages each: 17 bands need 65 pages
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    EXPECT_EQ(EmsFree(), 64);
}

TEST_F(AreaFailureTest, FailedMapOnRestoreReleasesTheHandle) {
    Start(true, EmsSetting::On);
    const uint16_t handles = EmsHandles();
    const uint16_t pages = EmsFree();
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 99, 99}, status);
    ASSERT_EQ(status, ui::kAreaOk);
    // 100 by 100 pixels plus 4 bytes is 10004, which fits one 16 KB page.
    ASSERT_EQ(ui::areaStack.records[1].emsPages, 1);
    // A record that claims more pages than its handle holds: the second band's map fails.
    ui::areaStack.records[1].emsPages = 5;
    // The restore reports the error but still gives up the handle, its page and the record.
    // Otherwise one bad restore would hold them for the rest of the run.
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    EXPECT_EQ(ui::areaStack.status, ui::kAreaNoMemory);
    EXPECT_EQ(devices::EmsErrorText, "Range error for logical page.");
    EXPECT_EQ(EmsHandles(), handles);
    EXPECT_EQ(EmsFree(), pages);
    EXPECT_TRUE(ui::areaStack.records[1].free);
    ui::SaveArea(ui::Rect{0, 0, 9, 9}, status);  // the slot is usable again
    EXPECT_EQ(status, ui::kAreaOk);
}

// The record is popped even though the driver refuses to release the pages, so the caller gets an
// error status but the stack does not stay blocked at this area.
TEST_F(AreaFailureTest, ReleaseFailingOnRestoreIsReported) {
    Start(true, EmsSetting::FailRelease);
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 9, 9}, status);
    ASSERT_EQ(status, ui::kAreaOk);
    ui::RestoreArea(status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    EXPECT_EQ(ui::areaStack.index, 1);
}

// KeepArea: what finds no room goes to the store outside the heap. Nested
// boxes of every kind, each painted over, come off again newest first and
// give back exactly the picture under them, with the heap and the expanded
// memory as they were.
TEST_F(AreaFailureTest, KeepAreaHoldsNestedBoxesThatFindNoRoom) {
    struct Memory {
        const char* name;
        EmsSetting ems;
        uint32_t heap;
    };
    // Three ways to find no room: a heap too small for the boxes, and a driver that fails at
    // either of two steps while the heap is large.
    const Memory memories[] = {{"heap short", EmsSetting::Off, 30000},
                               {"allocate failing", EmsSetting::FailAllocate, 400u * 1024u},
                               {"map failing", EmsSetting::FailMap, 400u * 1024u}};
    // bar, pull-down, submenu, an entry line and the three picker panels,
    // then a whole-screen area: far more than the 30000-byte heap holds.
    const ui::Rect boxes[] = {{3, 3, 313, 19},    {66, 17, 160, 120}, {150, 60, 250, 150}, {96, 66, 260, 110},
                              {0, 150, 320, 198}, {0, 137, 192, 149}, {0, 124, 128, 136}, {-5, -5, 330, 210}};
    for (const Memory& m : memories) {
        SCOPED_TRACE(m.name);
        Start(true, m.ems, m.heap);
        PaintPattern(11);
        const uint32_t heap = machine::MemAvail();
        const uint16_t handles = devices::EmsPresent ? EmsHandles() : 0;
        std::vector<Bytes> screens;
        int16_t status = 0;
        for (size_t i = 0; i < std::size(boxes); ++i) {
            screens.push_back(Screen());
            ui::KeepArea(boxes[i], status);
            ASSERT_EQ(status, ui::kAreaOk) << i;
            // Each box gets its own colour, from 40 to 47, so restoring the wrong layer would
            // show.
            Fill(uint16_t(40 + i), boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2);
        }
        EXPECT_EQ(ui::AreaCount(), int(std::size(boxes)));
        // The newest area, the whole screen, must be in the store. In the two runs with a failing
        // driver the heap was started with 400 KB, so there the flag also shows that the area did
        // not go to the heap instead.
        EXPECT_TRUE(ui::areaStack.records[ui::areaStack.index - 1].inFallback);
        while (!screens.empty()) {
            ui::CloseTopArea(status);
            ASSERT_EQ(status, ui::kAreaOk);
            ASSERT_TRUE(Screen() == screens.back()) << screens.size();
            screens.pop_back();
        }
        EXPECT_EQ(ui::areaStack.index, 1);
        EXPECT_EQ(machine::MemAvail(), heap);
        if (devices::EmsPresent) {
            EXPECT_EQ(EmsHandles(), handles);
        }
    }
}

// With room in the heap KeepArea is SaveArea; and when even the store is full,
// an empty record still pairs the box with its close, which restores nothing
// and touches no other area.
TEST_F(AreaFailureTest, KeepAreaUsesTheHeapFirstAndPairsUpWhenTheStoreIsFull) {
    Start(true, EmsSetting::Off, 30000);
    PaintPattern(12);
    int16_t status = 0;
    ui::KeepArea(ui::Rect{0, 0, 9, 9}, status);
    EXPECT_EQ(status, ui::kAreaOk);
    EXPECT_FALSE(ui::areaStack.records[1].inFallback);
    // A whole screen takes 320 * 200 + 4 = 64004 bytes, so this is how many fit in the store. None
    // of them fits the 30000-byte heap, so the loop fills the store and leaves less than one
    // screen of room.
    const int whole = int(ui::kFallbackBytes / 64004);
    for (int i = 0; i < whole; ++i) {
        ui::KeepArea(ui::Rect{0, 0, 319, 199}, status);
        ASSERT_EQ(status, ui::kAreaOk) << i;
    }
    const Bytes full = Screen();
    ui::KeepArea(ui::Rect{0, 0, 319, 199}, status);
    EXPECT_EQ(status, ui::kAreaNoMemory);
    // One area in the heap, the full screens in the store, and the empty record that was added
    // despite the error status.
    EXPECT_EQ(ui::AreaCount(), whole + 2);
    Fill(3, 0, 0, 319, 199);
    const Bytes painted = Screen();
    // The first close removes the empty record and must leave the paint alone. The second reaches
    // the last real screen and brings back the picture from before the Fill.
    ui::CloseTopArea(status);
    EXPECT_TRUE(Screen() == painted) << "the empty record restored something";
    ui::CloseTopArea(status);
    EXPECT_TRUE(Screen() == full);
    ui::CloseAllAreas();
    EXPECT_EQ(ui::areaStack.index, 1);
}

// The caller's restoreMode and drawing colour must both read the same after the close. Pixel 10,10
// lies inside the saved box and comes back; 100,100 lies outside and keeps the fill colour 0.
TEST_F(AreaFailureTest, CloseTopAreaRestoresInCopyModeAndKeepsSettings) {
    Start(true, EmsSetting::Off);
    PaintPattern(7);
    const Bytes before = Screen();
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 50, 50}, status);
    Fill(0, 0, 0, 319, 199);
    graph::SetColor(12);
    ui::areaStack.restoreMode = graph::XORPut;
    ui::CloseTopArea(status);
    EXPECT_EQ(status, ui::kAreaOk);
    EXPECT_EQ(ui::areaStack.restoreMode, graph::XORPut);
    EXPECT_EQ(graph::GetColor(), 12u);
    EXPECT_EQ(Vram()[10 * 320 + 10], before[10 * 320 + 10]);
    EXPECT_EQ(Vram()[100 * 320 + 100], 0);
}

}  // namespace

namespace {

// SaveArea refuses with the double beep; KeepArea keeps the area all the same
// but the same two beeps tell that it found no room.
TEST(AreaBeeps, NoMemoryGivesTwoBeeps) {
    struct Case {
        void (*save)(const ui::Rect&, int16_t&);
        int16_t status;
        int areas;
    };
    // Both functions share a signature, so one loop runs them under the same conditions. They
    // differ in the status returned and in whether an area stays on the stack.
    for (const Case& c : {Case{ui::SaveArea, ui::kAreaNoMemory, 0}, Case{ui::KeepArea, ui::kAreaOk, 1}}) {
        testing_support::ScriptRun run;
        int16_t status = 0;
        // AreaCount is read inside the script run, while the toolkit is up; -1 would show that the
        // body did not get that far.
        int areas = -1;
        auto outcome = run.Run("heap 30000\nems off\ntrace t.txt\nwait 10\n", [&] {
            toolkittest::StartToolkit();
            devices::PollEvent();
            machine::Delay(20);
            c.save(ui::Rect{0, 0, 319, 199}, status);
            areas = ui::AreaCount();
        });
        ASSERT_EQ(outcome.status, 0) << outcome.error;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(areas, c.areas);
        std::vector<std::string> beeps;
        // The trace holds other events too; rfind with position 0 keeps those that begin with
        // "beep". The comparison then demands exactly two, so a third beep fails as well.
        for (const auto& e : run.TraceEvents("t.txt"))
            if (e.rfind("beep", 0) == 0) beeps.push_back(e);
        EXPECT_EQ(beeps, (std::vector<std::string>{"beep 500 250", "beep 500 250"}));
    }
}

}  // namespace
