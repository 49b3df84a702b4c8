// Mouse, keyboard and expanded-memory drivers as the program calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/script_harness.h"

using namespace machine;

namespace {

// Loads the registers, raises interrupt 0x33 and returns them as the driver left them, so a test
// can check any output register of the call. ptr carries the buffer for functions that take one,
// such as the pointer shape in 0x0009.
Registers Mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, void* ptr = nullptr) {
    Registers r;
    r.ax = ax; r.bx = bx; r.cx = cx; r.dx = dx; r.ptr = ptr;
    Intr(0x33, r);
    return r;
}

// The argument order suits the map call: Ems(0x44, logical page, handle, physical page). al comes
// last because no other function here takes input in it. Status comes back in ah, where 0 means
// success.
Registers Ems(uint8_t ah, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
    Registers r;
    r.ah = ah; r.al = al; r.bx = bx; r.dx = dx;
    Intr(0x67, r);
    return r;
}

bool MousePresent() {
    uint16_t seg, off;
    GetIntVec(0x33, seg, off);
    // A zero vector must be ruled out first, since the second half reads the handler's first byte.
    // 0xCF is the IRET opcode: a vector pointing at a bare IRET returns at once and means that no
    // driver is installed.
    return (seg || off) && Segment(seg)[off] != 0xCF;
}

// DOS function 0x35 returns the handler of interrupt 0x67 in ES:BX, but only ES matters here. An
// expanded-memory driver starts its segment with a device header, whose eight-character name lies
// at offset 0x0A.
bool EmsNamePresent() {
    Registers r;
    r.ah = 0x35; r.al = 0x67;
    Intr(0x21, r);
    return std::memcmp(Segment(r.es) + 0x0A, "EMMXXXX0", 8) == 0;
}

TEST(MouseDriver, ResetReadSetAndRanges) {
    host::Reset(Settings{});
    ASSERT_TRUE(MousePresent());
    Registers r = Mouse(0x0000);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_GE(r.bx, 2);
    Mouse(0x0004, 0, 200, 50);  // SetMousePos(100, 50) with x doubled
    r = Mouse(0x0003);
    EXPECT_EQ(r.cx, 200);
    EXPECT_EQ(r.dx, 50);
    EXPECT_EQ(r.bx, 0);
    // 0x0008 sets the vertical range and 0x0007 the horizontal one, with the limits in cx and dx.
    // Together they leave x 100..600 and y 10..20, so (639, 199) reads back as (600, 20) and (0,
    // 0) as (100, 10).
    Mouse(0x0008, 0, 10, 20);
    Mouse(0x0007, 0, 600, 100);  // min above max: swapped
    host::SetMouse(639, 199, 0);
    r = Mouse(0x0003);
    EXPECT_EQ(r.cx, 600);
    EXPECT_EQ(r.dx, 20);
    host::SetMouse(0, 0, 0);
    r = Mouse(0x0003);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 10);
    EXPECT_EQ(Mouse(0x0021).ax, 0xFFFF);
}

TEST(MouseDriver, QuickClickIsSeenPressedThenReleased) {
    host::Reset(Settings{});
    Mouse(0x0000);
    host::SetMouse(100, 40, 1);  // moved and pressed in one host event
    host::SetMouse(110, 40, 0);  // released before the program looked
    host::SetMouse(120, 40, 2);
    host::SetMouse(130, 40, 0);
    EXPECT_TRUE(host::MouseChangePending());
    // Kept as a baseline, so the later check measures just the eight reads of the loop.
    uint64_t reads = host::MouseReads();
    // Each change is seen, and the pointer arrives before a button changes there.
    struct Seen { uint16_t bx, cx; };
    // Four host events become eight states, because each one both moves the pointer and changes a
    // button. The release at 110, for example, is seen first as a move with the button still down
    // (1, 110), then as the release (0, 110).
    const Seen expected[] = {{0, 100}, {1, 100}, {1, 110}, {0, 110},
                             {0, 120}, {2, 120}, {2, 130}, {0, 130}};
    for (const Seen& e : expected) {
        Registers r = Mouse(0x0003);
        EXPECT_EQ(r.bx, e.bx);
        EXPECT_EQ(r.cx, e.cx);
    }
    EXPECT_FALSE(host::MouseChangePending());
    EXPECT_EQ(host::MouseReads(), reads + 8);
    EXPECT_EQ(Mouse(0x0003).cx, 130) << "the latest position after the latched changes";
}

TEST(MouseDriver, PressWithoutAMoveIsOneChange) {
    host::Reset(Settings{});
    Mouse(0x0000);
    // The pointer is already at (320, 100), so there is no arrival to report before the press, and
    // a single read drains the change.
    host::SetMouse(320, 100, 1);  // where the driver reset put the pointer
    Registers r = Mouse(0x0003);
    EXPECT_EQ(r.bx, 1);
    EXPECT_FALSE(host::MouseChangePending());
}

TEST(MouseDriver, PressAndReleaseCountsSinceTheLastQuery) {
    host::Reset(Settings{});
    Mouse(0x0000);
    Mouse(0x0007, 0, 0, 400);            // x range 0..400: counted positions are clamped too
    host::SetMouse(100, 40, 1);
    host::SetMouse(110, 41, 0);
    host::SetMouse(500, 42, 1 | 4);      // left and middle together
    // Function 0x0005 asks about presses and 0x0006 about releases. Buttons are numbered 0 left, 1
    // right, 2 middle, while ax returns the buttons held now as a mask: left and middle give 1 | 4
    // = 5 in every row.
    struct Case { uint16_t function, button, ax, count, x, y; };
    const Case cases[] = {
        {0x0005, 0, 5, 2, 400, 42},      // left pressed twice, last at the clamped x
        {0x0005, 0, 5, 0, 400, 42},      // the count starts again after each query
        {0x0006, 0, 5, 1, 110, 41},
        {0x0005, 2, 5, 1, 400, 42},      // middle
        {0x0005, 1, 5, 0, 0, 0},         // right never pressed
        {0x0006, 2, 5, 0, 0, 0},
    };
    // The order of the rows matters, because a query clears the count of the button it asks about
    // but keeps the last position. The second row depends on the first having taken both left
    // presses.
    for (const Case& c : cases) {
        Registers r = Mouse(c.function, c.button);
        EXPECT_EQ(r.ax, c.ax) << c.function << " " << c.button;
        EXPECT_EQ(r.bx, c.count) << c.function << " " << c.button;
        EXPECT_EQ(r.cx, c.x) << c.function << " " << c.button;
        EXPECT_EQ(r.dx, c.y) << c.function << " " << c.button;
    }
    host::SetMouse(10, 10, 0);
    Mouse(0x0000);  // a reset forgets the releases just made
    EXPECT_EQ(Mouse(0x0006, 0).bx, 0);
    EXPECT_EQ(Mouse(0x0006, 2).bx, 0);
}

TEST(MouseDriver, ShowCounterAndShape) {
    host::Reset(Settings{});
    Registers m;
    m.ax = 0x0013;
    Intr(0x10, m);
    Mouse(0x0000);
    int x, y, hx, hy;
    const uint16_t *scr, *cur;
    EXPECT_FALSE(host::PointerVisible(x, y, scr, cur, hx, hy)) << "hidden after reset";
    // The visibility counter can be followed as -1 after reset and 0 when shown. The second show
    // leaves it at 0, one hide makes it -1, another -2, so the next show only reaches -1 and one
    // more is needed.
    Mouse(0x0001);
    ASSERT_TRUE(host::PointerVisible(x, y, scr, cur, hx, hy));
    Mouse(0x0001);  // a second show does not need a second hide
    Mouse(0x0002);
    EXPECT_FALSE(host::PointerVisible(x, y, scr, cur, hx, hy));
    Mouse(0x0002);
    Mouse(0x0001);
    EXPECT_FALSE(host::PointerVisible(x, y, scr, cur, hx, hy)) << "two hides need two shows";
    Mouse(0x0001);
    uint16_t masks[32];
    // Each word holds its own index in both bytes, which shows where it ended up. The first 16
    // words are the screen mask and the next 16 the cursor mask, so scr[2] is 0x0202 and cur[0],
    // word 16, is 0x1010.
    for (int i = 0; i < 32; ++i) masks[i] = uint16_t(i * 0x0101);
    Mouse(0x0009, 3, 5, 0, masks);
    // Mouse x counts 640 units across the 320-pixel mode, so 300 becomes pixel 150, while y is
    // used as it is.
    host::SetMouse(300, 60, 0);
    ASSERT_TRUE(host::PointerVisible(x, y, scr, cur, hx, hy));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(hx, 3);
    EXPECT_EQ(hy, 5);
    EXPECT_EQ(scr[2], 0x0202);
    EXPECT_EQ(cur[0], 0x1010);
    EXPECT_EQ(Segment(kVideoSegment)[60 * 320 + 150], 0) << "never drawn into video memory";
}

TEST(MouseDriver, NoDriverFailsThePresenceTest) {
    Settings st;
    st.mouse = false;
    host::Reset(st);
    EXPECT_FALSE(MousePresent());
    EXPECT_EQ(Mouse(0x0000).ax, 0) << "nobody answers";
}

TEST(Keyboard, BufferExtendedKeysAndFlush) {
    host::Reset(Settings{});
    EXPECT_FALSE(KeyPressed());
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(host::PushKey(uint8_t('a' + i), 0));
    EXPECT_FALSE(host::PushKey('z', 0)) << "fifteen keys fill the buffer";
    EXPECT_EQ(ReadKey(), 'a');
    FlushKeyboard();
    EXPECT_FALSE(KeyPressed());
    // One key was read and fourteen were flushed. Flushed keys count as consumed; the refused 'z'
    // does not.
    EXPECT_EQ(host::KeysConsumed(), 15u);
    // A key with character 0 is an extended key: ReadKey gives the 0 first and the scan code on
    // the next call.
    host::PushKey(0, 72);
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed()) << "the scan code is still to come";
    EXPECT_EQ(ReadKey(), 72);
    Registers r;
    host::PushKey(13, 28);
    // Function 0x01 only peeks, so 0x00 afterwards still returns the same key. Flag 0x40 is the
    // zero flag, clear while a key waits. ax holds the scan code above the character: 28 and 13
    // make 0x1C0D.
    r.ah = 0x01;
    Intr(0x16, r);
    EXPECT_EQ(r.flags & 0x40, 0);
    EXPECT_EQ(r.ax, 0x1C0D);
    r.ah = 0x00;
    Intr(0x16, r);
    EXPECT_EQ(r.ax, 0x1C0D);
    r.ah = 0x01;
    Intr(0x16, r);
    EXPECT_NE(r.flags & 0x40, 0);
}

TEST(Keyboard, HeldKeyRepeatsAtTheTypematicRate) {
    host::Reset(Settings{});
    host::HoldKey(0, 77);
    EXPECT_TRUE(KeyPressed());
    FlushKeyboard();
    Delay(450);
    EXPECT_FALSE(KeyPressed()) << "no repeat before half a second";
    int keys = 0;
    // Draining every 100 ms keeps the fifteen-key buffer from filling, which about 30 repeats a
    // second would do in half a second. Each repeat takes two ReadKey calls, the 0 and then 77.
    for (int i = 0; i < 10; ++i) {
        Delay(100);
        while (KeyPressed()) {
            ReadKey();
            ReadKey();
            ++keys;
        }
    }
    EXPECT_NEAR(keys, 30, 1);
    host::ReleaseKey(77);
    Delay(200);
    EXPECT_FALSE(KeyPressed());
}

TEST(Ems, DetectionAndCounts) {
    host::Reset(Settings{});
    ASSERT_TRUE(EmsNamePresent());
    EXPECT_EQ(Ems(0x40).ah, 0);
    Registers r = Ems(0x41);
    EXPECT_EQ(r.ah, 0);
    uint16_t frame = r.bx;
    EXPECT_NE(frame, 0);
    // 0x42 returns the free pages in bx and the total in dx, which are equal while nothing is
    // allocated.
    r = Ems(0x42);
    EXPECT_EQ(r.bx, 64);
    EXPECT_EQ(r.dx, 64);
    // The version is in BCD, so 0x40 reads as 4.0.
    EXPECT_EQ(Ems(0x46).al, 0x40);
    EXPECT_EQ(Ems(0x4B).bx, 1) << "the system handle";
    EXPECT_EQ(Ems(0x99).ah, 0x84);

    Settings off;
    off.ems = EmsSetting::Off;
    host::Reset(off);
    EXPECT_FALSE(EmsNamePresent());
}

TEST(Ems, StatusCodes) {
    host::Reset(Settings{});
    EXPECT_EQ(Ems(0x43, 0).ah, 0x89);
    // 65 is more than the 64 pages that exist and gives 0x87. Once 60 are taken, asking for 5 is
    // possible in principle but exceeds the 4 left, which gives 0x88 instead.
    EXPECT_EQ(Ems(0x43, 65).ah, 0x87);
    Registers a = Ems(0x43, 60);
    ASSERT_EQ(a.ah, 0);
    EXPECT_EQ(Ems(0x43, 5).ah, 0x88);
    EXPECT_EQ(Ems(0x42).bx, 4);
    // Each map call breaks one rule: physical pages run 0..3, the logical pages of this handle
    // 0..59, and 77 is not an open handle.
    EXPECT_EQ(Ems(0x44, 0, a.dx, 4).ah, 0x8B);
    EXPECT_EQ(Ems(0x44, 60, a.dx, 0).ah, 0x8A);
    EXPECT_EQ(Ems(0x44, 0, 77, 0).ah, 0x83);
    EXPECT_EQ(Ems(0x4B).bx, 2);
    EXPECT_EQ(Ems(0x45, 0, a.dx).ah, 0);
    EXPECT_EQ(Ems(0x45, 0, a.dx).ah, 0x83) << "released twice";
    EXPECT_EQ(Ems(0x42).bx, 64);
}

TEST(Ems, PagesAreReallyPaged) {
    host::Reset(Settings{});
    uint8_t* frame = Segment(Ems(0x41).bx);
    Registers a = Ems(0x43, 8), b = Ems(0x43, 4);
    // Fill logical pages 0..7 of a through physical page 1, page 0 of b through 0.
    for (uint16_t page = 0; page < 8; ++page) {
        // Every page passes through the same 16 KB window at 0x4000, so each mapping pushes out
        // the page before it. The bytes written there have to be kept with that page to be found
        // again later.
        ASSERT_EQ(Ems(0x44, page, a.dx, 1).ah, 0);
        std::memset(frame + 0x4000, 0x10 + page, 0x4000);
    }
    Ems(0x44, 0, b.dx, 0);
    std::memset(frame, 0xBB, 0x4000);
    // Map four of a's pages as one 64 KB block.
    for (uint8_t phys = 0; phys < 4; ++phys) Ems(0x44, uint16_t(4 + phys), a.dx, phys);
    // Logical pages 4..7 now lie in physical pages 0..3, so the fill value 0x10 + page appears as
    // 0x14 + phys. Checking the first and last byte of each window catches a page that was only
    // partly brought in.
    for (int phys = 0; phys < 4; ++phys) {
        EXPECT_EQ(frame[phys * 0x4000], 0x14 + phys);
        EXPECT_EQ(frame[phys * 0x4000 + 0x3FFF], 0x14 + phys);
    }
    Ems(0x44, 0, b.dx, 3);
    EXPECT_EQ(frame[0xC000], 0xBB);
    Ems(0x44, 0, a.dx, 3);
    EXPECT_EQ(frame[0xC000], 0x10);
}

// The frame holds the live copy of a mapped page: whatever way a page leaves
// the frame or comes back, what was written through it is what is read.
TEST(Ems, WrittenPagesSurviveEveryWayOfMapping) {
    host::Reset(Settings{});
    uint8_t* frame = Segment(Ems(0x41).bx);
    Registers a = Ems(0x43, 2);
    ASSERT_EQ(a.ah, 0);
    Ems(0x44, 0, a.dx, 0);
    std::memset(frame, 0x21, 0x4000);
    Ems(0x44, 0, a.dx, 0);
    EXPECT_EQ(frame[0x100], 0x21) << "mapped again where it is";

    Ems(0x44, 0, a.dx, 2);
    EXPECT_EQ(frame[0x8000 + 0x100], 0x21) << "the same page at a second place";
    frame[0x8000] = 0x5A;
    // Page 1 pushes page 0 out of both places, the one without the direct write first. The 0x5A
    // written through physical page 2 must survive both steps and appear at the third place.
    Ems(0x44, 1, a.dx, 0);
    Ems(0x44, 1, a.dx, 2);
    Ems(0x44, 0, a.dx, 3);
    EXPECT_EQ(frame[0xC000], 0x5A) << "written through its second place";

    Ems(0x44, 0, a.dx, 1);
    frame[0x4001] = 0x77;
    // Logical page 0xFFFF unmaps the physical page. Page 0 is still mapped at physical page 3 at
    // this point, so the 0x77 has to win over that other view as well.
    ASSERT_EQ(Ems(0x44, 0xFFFF, a.dx, 1).ah, 0);
    Ems(0x44, 0, a.dx, 0);
    EXPECT_EQ(frame[1], 0x77) << "unmapped, then mapped elsewhere";

    // The handle is released while its pages are still in the frame, so neither their stored bytes
    // nor what the frame shows may leak into the next handle.
    ASSERT_EQ(Ems(0x45, 0, a.dx).ah, 0);
    Registers b = Ems(0x43, 1);
    ASSERT_EQ(b.ah, 0);
    Ems(0x44, 0, b.dx, 0);
    EXPECT_TRUE(std::all_of(frame, frame + 0x4000, [](uint8_t v) { return v == 0; }))
        << "a new handle's page starts empty";
}

TEST(Ems, FailingFunctionsBySetting) {
    struct Case { EmsSetting setting; uint8_t failing; };
    const Case cases[] = {{EmsSetting::FailStatus, 0x40},     {EmsSetting::FailPageFrame, 0x41},
                          {EmsSetting::FailPageCounts, 0x42}, {EmsSetting::FailAllocate, 0x43},
                          {EmsSetting::FailVersion, 0x46},    {EmsSetting::FailHandleCount, 0x4B}};
    for (const Case& c : cases) {
        Settings st;
        st.ems = c.setting;
        host::Reset(st);
        for (uint8_t f : {0x40, 0x41, 0x42, 0x43, 0x46, 0x4B}) {
            // bx = 1 makes 0x43 a valid one-page request, so an error can only come from the
            // setting. Error codes have the high bit set, hence the test against 0x80.
            uint8_t ah = Ems(f, 1).ah;
            if (f == c.failing) {
                EXPECT_GE(ah, 0x80) << std::hex << int(f);
            } else {
                EXPECT_EQ(ah, 0) << std::hex << int(f) << " with " << int(c.failing) << " failing";
            }
        }
    }
    // Mapping needs a handle from a successful 0x43, so this setting is tested apart from the
    // loop. Allocation and release must go on working while the map call fails.
    Settings st;
    st.ems = EmsSetting::FailMap;
    host::Reset(st);
    Registers a = Ems(0x43, 1);
    EXPECT_GE(Ems(0x44, 0, a.dx, 0).ah, 0x80);
    EXPECT_EQ(Ems(0x45, 0, a.dx).ah, 0);
}

}  // namespace

namespace {

// The tick count at virtual millisecond ms (>= 1) of a fresh machine: the
// read itself is a poll, which moves the default clock a millisecond.
uint32_t TicksAt(uint64_t ms) {
    host::Reset(Settings{});
    // The read supplies the last millisecond, so the delay is one short, and for ms = 1 none is
    // needed. The cast limits ms to 65536, which the times used here stay below.
    if (ms > 1) Delay(uint16_t(ms - 1));
    return BiosTicks();
}

// A back end that sleeps until the next tick wakes neither before the count
// moves nor after.
TEST(Timer, NextTickIsWhereTheCountMoves) {
    for (uint64_t now : {1ull, 2ull, 54ull, 55ull, 56ull, 1000ull, 12345ull, 60000ull}) {
        const uint64_t next = host::NextTickMs(now);
        ASSERT_GT(next, now);
        // A tick lasts 65536 / 1193182 s, about 54.9 ms, so the next one is at most 55 whole
        // milliseconds away.
        EXPECT_LE(next - now, 55u) << now;
        EXPECT_EQ(TicksAt(next - 1), TicksAt(now)) << now;
        EXPECT_EQ(TicksAt(next), TicksAt(now) + 1) << now;
    }
}

// A program that names the tick its timing waits for (a caret's next flip)
// lets a back end sleep until that tick, never past it, never past midnight
// (where the count starts again), and only until its next read of the ticks.
TEST(Timer, NextTimedTickIsTheNamedOneUntilTheNextRead) {
    host::Reset(Settings{});
    const uint64_t now = 1000;
    EXPECT_EQ(host::NextTimedTickMs(now), host::NextTickMs(now)) << "nothing named: every tick";
    const uint32_t tick = TicksAt(now);
    host::Reset(Settings{});
    struct Case { uint32_t named; bool past; };
    for (const Case c : {Case{tick + 6, false}, Case{tick + 1, false}, Case{tick, true}, Case{tick - 3, true}}) {
        TimedNothingBefore(c.named);
        const uint64_t wake = host::NextTimedTickMs(now);
        if (c.past) {
            EXPECT_EQ(wake, host::NextTickMs(now)) << "a tick already here: the next one";
            continue;
        }
        const uint64_t first = wake;
        EXPECT_EQ(TicksAt(first), c.named);
        EXPECT_EQ(TicksAt(first - 1), c.named - 1);
        // TicksAt resets the machine and reads the ticks, which ends any naming, so the next case
        // starts again from a fresh machine.
        host::Reset(Settings{});
    }
    TimedNothingBefore(tick + 6);
    BiosTicks();
    EXPECT_EQ(host::NextTimedTickMs(now), host::NextTickMs(now)) << "a read without naming one";

    Settings lateEvening;
    lateEvening.timeOfDayMs = 24ull * 3600 * 1000 - 100;
    host::Reset(lateEvening);
    // The argument is read before the tick is named, so this read does not cancel the naming. A
    // hundred ticks are about 5.5 s, well past midnight, which comes 100 ms after the start.
    TimedNothingBefore(BiosTicks() + 100);
    EXPECT_EQ(host::NextTimedTickMs(10), 100u) << "midnight comes first";
}

// The clock as a program reads it, on the headless machine's virtual time.
TEST(Timer, TicksTimeOfDayAndSpeakerFollowTheClock) {
    testing_support::ScriptRun run;
    uint32_t ticksBefore = 0, ticksAfter = 0, int1aTicks = 0;
    uint16_t h = 0, m = 0, s = 0, c = 0;
    Registers dosTime, dosTimeAgain;
    headless::Outcome out = run.Run("trace t.txt\n", [&] {
        ticksBefore = BiosTicks();
        Delay(10000);
        ticksAfter = BiosTicks();
        Delay(1234);
        GetTime(h, m, s, c);
        dosTime.ah = 0x2C;
        Intr(0x21, dosTime);
        Registers bios;
        bios.ah = 0x00;
        Intr(0x1A, bios);
        // Interrupt 0x1A returns the tick count with its high word in cx and its low word in dx.
        int1aTicks = uint32_t(bios.cx) << 16 | bios.dx;
        Delay(5000);
        dosTimeAgain.ah = 0x2C;
        Intr(0x21, dosTimeAgain);
        Sound(440);
        Delay(100);
        NoSound();
    });
    ASSERT_EQ(out.status, 0) << out.error;
    // 1193182 / 65536 = 18.2 ticks a second.
    EXPECT_NEAR(double(ticksAfter - ticksBefore), 182.0, 1.0);
    // 1.234 s at 18.2065 ticks a second is about 22.5 ticks; the tolerance of one covers where the
    // reads fall within a tick.
    EXPECT_NEAR(double(int1aTicks - ticksAfter), 1.234 * 18.2065, 1.0);
    // The machine starts at noon; 11.234 s later, to the hundredth.
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 11);
    // 10000 + 1234 ms gives 11.23 s, and the milliseconds taken by the polls can carry it into the
    // next hundredth.
    EXPECT_TRUE(c == 23 || c == 24) << c;
    EXPECT_EQ(dosTime.ch, h);
    EXPECT_EQ(dosTime.cl, m);
    EXPECT_EQ(dosTime.dh, s);
    EXPECT_EQ(dosTime.dl, c);
    EXPECT_EQ(dosTimeAgain.dh, 16);
    EXPECT_GE(dosTimeAgain.dl, c);  // each poll of the clock takes a millisecond too
    EXPECT_LE(dosTimeAgain.dl, c + 1);
    std::vector<std::string> events = run.TraceEvents("t.txt");
    // Sound, the 100 ms delay and NoSound come out as one trace event holding the frequency and
    // the duration.
    EXPECT_NE(std::find(events.begin(), events.end(), "beep 440 100"), events.end());
}

}  // namespace
