// The Edit menu and the first six scReen entries, chosen from the menus and
// driven with the mouse or the keyboard alone under the script player. Each
// run starts from a noise picture; the expected pictures and pieces are built
// here from that start picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "edit/area_transforms.h"
#include "edit/clipboard.h"
#include "edit/piece_image.h"
#include "edit/undo_buffer.h"
#include "support/same_picture.h"
#include "support/script_steps.h"
#include "support/shell_support.h"

using namespace shelltest;
using testing_support::Keys;
using testing_support::MouseDrag;
using testing_support::SamePicture;

namespace {

constexpr int W = 320, H = 200;

// A piece of a picture: w by h pixels, row by row.
struct Piece {
    int w = 0, h = 0;
    Bytes px;
    uint8_t At(int x, int y) const { return px[size_t(y) * w + x]; }
    bool operator==(const Piece&) const = default;
};

Piece Cut(const Bytes& pic, int x1, int y1, int x2, int y2) {
    Piece p;
    p.w = x2 - x1 + 1;
    p.h = y2 - y1 + 1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p.px.push_back(pic[size_t(y) * W + x]);
    return p;
}

// pic with the piece put at (x, y), cut at the canvas edge.
Bytes Put(Bytes pic, const Piece& p, int x, int y) {
    for (int j = 0; j < p.h; ++j)
        for (int i = 0; i < p.w; ++i)
            if (x + i < W && y + j < H) pic[size_t(y + j) * W + x + i] = p.At(i, j);
    return pic;
}

struct EditRun {
    ShellRun run;
    bool full = false;  // the clipboard after the run
    Piece piece;
    int16_t clipX = 0, clipY = 0;
    uint16_t clipSize = 0;
    bool tailClear = false;  // nothing written past the 64000 canvas bytes
    std::vector<std::string> questions, messages;
};

// What the clipboard's two blocks take from the heap (it hands out 8-byte grains).
uint32_t Held(uint16_t clipSize) { return 2u * ((clipSize + 7u) / 8u * 8u); }

bool TailClear() {
    const uint8_t* seg = static_cast<const uint8_t*>(machine::Segment(0xA000));
    return std::all_of(seg + 64000, seg + 65536, [](uint8_t b) { return b == 0; });
}

// The main loop under script, after setup; the clipboard is read back.
EditRun RunEdit(const std::string& script, const std::function<void()>& setup = {},
                const std::string& settings = "") {
    EditRun r;
    r.run = RunShell(script, [&] {
        if (setup) setup();
        shell::MainLoop();
    }, settings);
    r.tailClear = TailClear();
    const edit::ClipboardRecord& c = edit::Clipboard;
    r.full = edit::ClipboardFull();
    if (r.full) {
        r.piece.w = c.clipWidth + 1;
        r.piece.h = c.clipHeight + 1;
        EXPECT_EQ(edit::ImageWidth(c.clipImage), r.piece.w);
        EXPECT_EQ(edit::ImageHeight(c.clipImage), r.piece.h);
        r.piece.px.assign(c.clipImage + 4, c.clipImage + 4 + size_t(r.piece.w) * r.piece.h);
        r.clipX = c.clipX;
        r.clipY = c.clipY;
        r.clipSize = c.clipSize;
    }
    for (const auto& e : r.run.trace) {
        if (e.rfind("question ", 0) == 0) r.questions.push_back(e.substr(9));
        if (e.rfind("message ", 0) == 0) r.messages.push_back(e.substr(8));
    }
    return r;
}

// A bar title and an item by their hot keys, then Enter.
std::string Choose(const std::string& title, const std::string& item) {
    return "key " + title + "\nkey " + item + "\nkey Enter\nwait 50\n";
}
const std::string kUndo = Choose("E", "U"), kCut = Choose("E", "C"), kCopy = Choose("E", "P"),
                  kPaste = Choose("E", "S"), kInverse = Choose("E", "I"), kRotate = Choose("E", "R"),
                  kHorizon = Choose("E", "H"), kVertical = Choose("E", "V"), kScale = Choose("E", "X"),
                  kZoom4 = Choose("R", "M"), kZoom8 = Choose("R", "Z"), kClear = Choose("R", "C"),
                  kFlipX = Choose("R", "X"), kFlipY = Choose("R", "Y"), kScreenInverse = Choose("R", "I");

std::string Click(const std::string& button, int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\nclick " + button + " " +
           std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
}
// Copy (or cut) of the rectangle (x1, y1)-(x2, y2), answered yes.
std::string Take(int x1, int y1, int x2, int y2, bool cut = false) {
    return (cut ? kCut : kCopy) + MouseDrag(x1, y1, x2, y2, 20) + "key y\nwait 50\n";
}


// The bar and its shadow cover the rows above this while the main loop runs.
constexpr int kBelowBar = 24;

// Rows y0..199 of both pictures.
bool SameBelow(const Bytes& a, const Bytes& b, int y0) {
    return std::equal(a.begin() + y0 * W, a.begin() + 64000, b.begin() + y0 * W);
}

// Without a mouse the program draws its own arrow in XOR into the picture,
// its tip at the pointer: pictures equal but for that 13 x 13 box.
::testing::AssertionResult SameButTheArrow(const Bytes& actual, const Bytes& expected, int ax, int ay) {
    Bytes a = actual, e = expected;
    for (int y = ay; y <= ay + 12 && y < H; ++y)
        for (int x = ax; x <= ax + 12 && x < W; ++x) a[y * W + x] = e[y * W + x] = 0;
    return SamePicture(a, e);
}

void ExpectRanToTheEnd(const EditRun& r) {
    EXPECT_EQ(r.run.outcome.status, headless::kStatusInputRanOut) << r.run.outcome.error;
    EXPECT_TRUE(r.tailClear) << "written past the canvas";
    EXPECT_EQ(r.run.areasLeft, 1) << "only the bar stays saved";
}

// ------------------------------------------------------------------ Undo

TEST(EditUndo, BeforeAnySnapshotTheCanvasTurnsToColourZeroAndBack) {
    const EditRun r = RunEdit(kUndo + "wait 50\nvram once.raw\n" + kUndo + "wait 50\n");
    ExpectRanToTheEnd(r);
    const Bytes once = r.run.files.at("once.raw");
    // Below the bar the undo copy's zeros; a second Undo brings the picture back.
    EXPECT_TRUE(std::all_of(once.begin() + kBelowBar * W, once.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// Undo takes back a tool and every editing command; two in a row are the identity.
TEST(EditUndo, TakesBackACommandAndRedoesIt) {
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"line", Choose("D", "L") + MouseDrag(40, 60, 200, 150, 20) + "click right\nwait 20\n"},
        {"cut", Take(50, 50, 120, 90, true)},
        {"flipY", kFlipY},
        {"inverse", kScreenInverse},
        {"clear", kClear + "key y\nwait 50\n"},
    };
    for (const Case& c : cases) {
        const EditRun r = RunEdit(c.command + "vram after.raw\n" + kUndo + "vram undone.raw\n" + kUndo);
        ExpectRanToTheEnd(r);
        const Bytes& after = r.run.files.at("after.raw");
        const Bytes& undone = r.run.files.at("undone.raw");
        EXPECT_FALSE(SameBelow(after, r.run.start, kBelowBar)) << c.what << " changed nothing";
        EXPECT_TRUE(SameBelow(undone, r.run.start, kBelowBar)) << c.what << ": undo did not take it back";
        EXPECT_TRUE(SameBelow(r.run.restored, after, kBelowBar)) << c.what << ": undo again did not redo it";
    }
}

// Undo chosen from the menu closes the pull-down and the bar it was chosen
// from: the whole screen, the bar included, is as it was before the command.
TEST(EditUndo, FromTheMenuTheWholeScreenComesBackBarIncluded) {
    const std::string commands[] = {Choose("D", "L") + MouseDrag(40, 60, 200, 150, 20) + "click right\nwait 20\n", kFlipY,
                                    kScreenInverse};
    for (const std::string& command : commands) {
        const EditRun r = RunEdit("wait 50\nvram before.raw\n" + command + kUndo + "wait 50\nvram undone.raw\n");
        ExpectRanToTheEnd(r);
        EXPECT_TRUE(SamePicture(r.run.files.at("undone.raw"), r.run.files.at("before.raw"))) << command;
    }
}

// ------------------------------------------------------------------ Cut, coPy

TEST(EditCopy, EitherDragDirectionAndTheKeyboardGiveTheSamePiece) {
    struct Case {
        const char* what;
        std::string settings, drag;
    };
    // Keyboard: the arrow starts at (-40, -40); the first Down puts it on
    // (0, 0), 9 more move 2 + ... + 10 = 54, then Right 1 + ... + 8 = 36.
    const std::string toCorner = "key Down\n" + Keys("Down", 9) + Keys("Right", 8);
    const Case cases[] = {
        {"down-right", "", MouseDrag(100, 60, 140, 90, 20)},
        {"up-left", "", MouseDrag(140, 90, 100, 60, 20)},
        {"up-right", "", MouseDrag(100, 90, 140, 60, 20)},
        {"keyboard", "mouse off\n", toCorner + "key Enter\n" + Keys("Right", 3) + Keys("Up", 1) + "key Enter\nwait 20\n"},
    };
    for (const Case& c : cases) {
        const std::string pre = c.settings.empty() ? "" : "wait 20\n";
        const EditRun r = RunEdit(pre + kCopy + c.drag + "key y\nwait 50\n", {}, c.settings);
        ExpectRanToTheEnd(r);
        ASSERT_TRUE(r.full) << c.what;
        if (c.settings.empty()) {
            EXPECT_EQ(r.piece, Cut(r.run.start, 100, 60, 140, 90)) << c.what;
            EXPECT_EQ(r.clipX, 100);
            EXPECT_EQ(r.clipY, 60);
            // Blocks sized for the piece enlarged by 8 each way.
            EXPECT_EQ(r.clipSize, 4 + (41 + 8) * (31 + 8)) << c.what;
        } else {
            // From (36, 54): Right 9 + 10 + 11 = 30 to x 66 (Enter does not
            // break the run of Rights), then Up 1 to y 53.
            EXPECT_EQ(r.piece, Cut(r.run.start, 36, 53, 66, 54)) << c.what;
        }
        if (c.settings.empty()) EXPECT_TRUE(SamePicture(r.run.restored, r.run.start)) << c.what << ": the band is gone";
        else EXPECT_TRUE(SameButTheArrow(r.run.restored, r.run.start, 66, 53)) << c.what << ": the band is gone";
        EXPECT_EQ(r.questions, std::vector<std::string>{"\"Copy it?\""}) << c.what;
    }
}

TEST(EditCut, FillsTheRectangleBorderIncludedWithTheBackColour) {
    const EditRun r = RunEdit(Take(200, 120, 150, 100, true), [] { shell::DrawState.backColour = 77; });
    ExpectRanToTheEnd(r);
    ASSERT_TRUE(r.full);
    EXPECT_EQ(r.piece, Cut(r.run.start, 150, 100, 200, 120));
    Piece filled{51, 21, Bytes(51 * 21, 77)};
    EXPECT_TRUE(SamePicture(r.run.restored, Put(r.run.start, filled, 150, 100)));
    EXPECT_EQ(r.questions, std::vector<std::string>{"\"Cut it?\""});
}

// A no removes the band and lets the user drag again; the second rectangle is taken.
TEST(EditCopy, ANoLetsTheUserDragAnotherRectangle) {
    const EditRun r = RunEdit(kCopy + MouseDrag(10, 30, 60, 70, 20) + "key n\nwait 50\n" + MouseDrag(70, 80, 90, 95, 20) +
                              "key y\nwait 50\n");
    ExpectRanToTheEnd(r);
    ASSERT_TRUE(r.full);
    EXPECT_EQ(r.piece, Cut(r.run.start, 70, 80, 90, 95));
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
    EXPECT_EQ(r.questions.size(), 2u);
}

// The whole screen needs a block above 64000 bytes: refused, and the old
// piece is gone. So is any take with the heap too small for two blocks.
TEST(EditCopy, TheWholeScreenIsRefusedAndLeavesTheClipboardEmpty) {
    const EditRun r = RunEdit(Take(10, 30, 20, 40) + kCopy + MouseDrag(0, 0, 319, 199, 20) + "key y\nwait 50\nkey Enter\n"
                              "wait 50\nclick right\nwait 50\n" + kPaste + "key Enter\nwait 50\n");
    ExpectRanToTheEnd(r);
    EXPECT_FALSE(r.full);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"\"Not enough memory to save image.\"",
                                                    "\"Needs to Cut or Copy first.\""}));
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
    EXPECT_EQ(r.run.memAvail, r.run.memAtStart) << "the old piece's blocks were freed";
}

// A clipboard whose fields disagree (a back block without a piece) is not
// freed by guesswork: the take is refused and nothing is lost or written.
TEST(EditCopy, InconsistentClipboardFieldsAreRefused) {
    bool done = true;
    const EditRun r = RunEdit("wait 20\nkey Enter\nwait 50\n", [&] {
        auto& c = edit::Clipboard;
        c.clipBack = static_cast<uint8_t*>(machine::GetMem(64));
        c.clipSize = 64;
        done = false;
        edit::TakeClip(10, 10, 20, 20, false, done);
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(r.messages, std::vector<std::string>{"\"internal error in malloc_b of cut\""});
    EXPECT_FALSE(r.full);
    EXPECT_EQ(edit::Clipboard.clipSize, 64);
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// ------------------------------------------------------------------ paSte

TEST(EditPaste, EveryClickLeavesACopyAndTheFloatingPieceGoes) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;
    };
    const Case cases[] = {
        {"none, moved away", {}},
        {"middle", {{200, 150}}},
        {"two", {{5, 120}, {250, 30}}},
        {"bottom-right corner", {{319, 199}}},
        {"right edge", {{300, 100}}},
        {"bottom edge", {{100, 190}}},
        {"top-left corner", {{0, 0}}},
        {"top-right corner", {{319, 0}}},
        {"bottom-left corner", {{0, 199}}},
    };
    for (const Case& c : cases) {
        std::string script = Take(60, 50, 99, 79) + kPaste + "move 150 150\nwait 20\nmove 310 195\nwait 20\n";
        for (auto [x, y] : c.clicks) script += Click("left", x, y) + "move 160 100\nwait 20\n";
        script += "move 318 198\nwait 20\n" + Click("right", 318, 198);
        const EditRun r = RunEdit(script);
        ExpectRanToTheEnd(r);
        const Piece piece = Cut(r.run.start, 60, 50, 99, 79);
        Bytes expected = r.run.start;
        for (auto [x, y] : c.clicks) expected = Put(expected, piece, x, y);
        EXPECT_TRUE(SamePicture(r.run.restored, expected)) << c.what;
        ASSERT_TRUE(r.full);
        EXPECT_EQ(r.piece, piece) << c.what << ": the clipboard keeps its piece";
        EXPECT_EQ(r.run.memAvail + Held(r.clipSize), r.run.memAtStart) << c.what;
    }
}

// From the keyboard the piece starts where it was taken from; Enter stamps.
TEST(EditPaste, KeyboardAlone) {
    // (0, 0), then 2 + ... + 10 down and 1 + ... + 18 right: (171, 54).
    const std::string toStart = "key Down\n" + Keys("Down", 9) + Keys("Right", 18);
    const std::string script = "wait 20\n" + kCopy + toStart + "key Enter\n" + Keys("Down", 4) + "key Enter\n" +
                               "key y\nwait 50\n" + kPaste + Keys("Right", 6) + "key Enter\nwait 20\n" +
                               Keys("Down", 5) + "key Esc\nwait 20\n";
    const EditRun r = RunEdit(script, {}, "mouse off\n");
    EXPECT_EQ(r.run.outcome.status, headless::kStatusInputRanOut) << r.run.outcome.error;
    // Copied (171, 54)-(171, 54 + 1 + 2 + 3 + 4); stamped 1 + ... + 6 = 21 to the right.
    const Piece piece = Cut(r.run.start, 171, 54, 171, 64);
    ASSERT_TRUE(r.full);
    EXPECT_EQ(r.piece, piece);
    EXPECT_TRUE(SameButTheArrow(r.run.restored, Put(r.run.start, piece, 192, 54), 192, 69));
}

// ------------------------------------------------------------------ Inverse, Horizon, Vertical

Piece Transformed(const Piece& p, char kind) {
    Piece q = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            uint8_t v = kind == 'V' ? p.At(x, p.h - 1 - y) : kind == 'H' ? p.At(p.w - 1 - x, y) : uint8_t(255 - p.At(x, y));
            q.px[size_t(y) * p.w + x] = v;
        }
    return q;
}

TEST(EditTransform, YesKeepsTheTransformedPieceNoTheOldAndTheCanvasStays) {
    struct Case {
        const char* what;
        std::string command;
        char kind;
        int x2, y2;  // piece from (40, 40)
    };
    const Case cases[] = {
        {"Vertical, even number of rows", kVertical, 'V', 60, 49},
        {"Vertical, odd number of rows", kVertical, 'V', 60, 50},
        {"Vertical, one row", kVertical, 'V', 60, 40},
        {"Horizon, odd width", kHorizon, 'H', 62, 45},
        {"Horizon, even width", kHorizon, 'H', 61, 45},
        {"Inverse", kInverse, 'I', 70, 60},
    };
    for (const Case& c : cases)
        for (bool yes : {true, false}) {
            const EditRun r = RunEdit(Take(40, 40, c.x2, c.y2) + c.command + "vram shown.raw\n" +
                                      (yes ? "key y\n" : "key n\n") + "wait 50\n");
            ExpectRanToTheEnd(r);
            const Piece piece = Cut(r.run.start, 40, 40, c.x2, c.y2);
            const Piece turned = Transformed(piece, c.kind);
            ASSERT_TRUE(r.full);
            EXPECT_EQ(r.piece, yes ? turned : piece) << c.what << " " << yes;
            // The result was shown at the piece's home while the question was up.
            EXPECT_EQ(Cut(r.run.files.at("shown.raw"), 40, 40, c.x2, c.y2), turned) << c.what;
            EXPECT_TRUE(SamePicture(r.run.restored, r.run.start)) << c.what;
            EXPECT_EQ(r.questions.back(), "\"Image OK?\"");
        }
}

TEST(EditTransform, HorizonTwiceAndInverseValues) {
    const EditRun twice = RunEdit(Take(30, 30, 80, 70) + kHorizon + "key y\nwait 50\n" + kHorizon + "key y\nwait 50\n");
    ExpectRanToTheEnd(twice);
    EXPECT_EQ(twice.piece, Cut(twice.run.start, 30, 30, 80, 70));
    // Colours 0 and 15 become 255 and 240.
    const EditRun inv = RunEdit(Take(30, 30, 31, 30) + kInverse + "key y\nwait 50\n", [] {
        testing_support::Vram()[30 * W + 30] = 0;
        testing_support::Vram()[30 * W + 31] = 15;
    });
    ExpectRanToTheEnd(inv);
    EXPECT_EQ(inv.piece, (Piece{2, 1, Bytes{255, 240}}));
}

TEST(EditTransform, EmptyClipboardDoesNothingOrSaysSo) {
    for (const std::string& command : {kInverse, kHorizon, kVertical, kScale, kRotate}) {
        const EditRun r = RunEdit(command + (command == kRotate ? "key Enter\nwait 50\n" : ""));
        ExpectRanToTheEnd(r);
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
        EXPECT_TRUE(r.questions.empty());
        const std::vector<std::string> rotate{"\"Needs to Cut or Copy first.\""};
        EXPECT_EQ(r.messages, command == kRotate ? rotate : std::vector<std::string>{});
        EXPECT_EQ(r.run.memAvail, r.run.memAtStart);
    }
}

// ------------------------------------------------------------------ Rotate

Piece TurnedClockwise(const Piece& p) {
    Piece q{p.h, p.w, Bytes(p.px.size())};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) q.px[size_t(x) * q.w + (p.h - 1 - y)] = p.At(x, y);
    return q;
}

TEST(EditRotate, ATenByFourPieceTurnsAQuarterClockwise) {
    for (bool yes : {true, false}) {
        const EditRun r = RunEdit(Take(100, 100, 109, 103) + kRotate + "vram shown.raw\n" +
                                  (yes ? "key y\n" : "key n\n") + "wait 50\n");
        ExpectRanToTheEnd(r);
        const Piece piece = Cut(r.run.start, 100, 100, 109, 103);
        const Piece turned = TurnedClockwise(piece);
        ASSERT_TRUE(r.full);
        EXPECT_EQ(r.piece, yes ? turned : piece);
        if (yes) {
            EXPECT_EQ(r.piece.w, 4);   // clipWidth 3
            EXPECT_EQ(r.piece.h, 10);  // clipHeight 9
            EXPECT_EQ(r.piece.At(3, 0), piece.At(0, 0)) << "top-left goes to top-right";
        }
        EXPECT_EQ(Cut(r.run.files.at("shown.raw"), 100, 100, 103, 109), turned);
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
        EXPECT_EQ(r.questions.back(), "\"Rotated Ok?\"");
    }
}

// After Cut, coPy and Rotate, answered either way, the pointer is shown
// again: the driver's show count is where the main loop keeps it.
TEST(EditPointer, ShownAgainAfterCutCopyAndRotate) {
    ExpectRanToTheEnd(RunEdit("wait 50\n"));
    const int16_t resting = devices::ShowCount;
    const std::string commands[] = {kFlipY, Take(50, 50, 120, 90, true), Take(50, 50, 120, 90),
                                    Take(100, 100, 109, 103) + kRotate + "key y\nwait 50\n",
                                    Take(100, 100, 109, 103) + kRotate + "key n\nwait 50\n"};
    for (const std::string& command : commands) {
        const EditRun r = RunEdit(command + "wait 50\n");
        ExpectRanToTheEnd(r);
        EXPECT_EQ(devices::ShowCount, resting) << command;
    }
}

// Near the bottom-right corner the turned box hangs past the canvas: the
// preview is cut there, the canvas comes back, the piece keeps every pixel.
TEST(EditRotate, AtTheCornerThePieceKeepsEveryPixel) {
    const EditRun r = RunEdit(Take(270, 190, 319, 199) + kRotate + "key y\nwait 50\n" + kRotate + "key y\nwait 50\n");
    ExpectRanToTheEnd(r);
    const Piece piece = Cut(r.run.start, 270, 190, 319, 199);
    EXPECT_EQ(r.piece, TurnedClockwise(TurnedClockwise(piece)));
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// (w + 2) x (h + 2) above 64000: no scaled piece of this clipboard gets
// there, so the record is filled by hand.
TEST(EditRotate, TooBigToRotate) {
    const EditRun r = RunEdit("wait 20\nkey Enter\nwait 50\n", [] {
        auto& c = edit::Clipboard;
        c.clipSize = 64000;
        c.clipImage = static_cast<uint8_t*>(machine::GetMem(c.clipSize));
        c.clipBack = static_cast<uint8_t*>(machine::GetMem(c.clipSize));
        c.clipWidth = 300;
        c.clipHeight = 210;
        c.clipX = c.clipY = 0;
        edit::SetImageSize(c.clipImage, 301, 211);
        std::memset(c.clipImage + 4, 9, 301 * 211);
        devices::HidePointer();
        edit::RotatePiece(0, 0, c.clipWidth, c.clipHeight);
        devices::ShowPointer();
    });
    EXPECT_EQ(r.messages, std::vector<std::string>{"\"Too big to rotate\""});
    EXPECT_EQ(r.piece.w, 301);
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// ------------------------------------------------------------------ scaleXy

std::string Factors(const std::string& x, const std::string& y) {
    return "type \"" + x + "\"\nkey Enter\nwait 20\ntype \"" + y + "\"\nkey Enter\nwait 50\n";
}

TEST(EditScale, OneByOneKeepsThePieceTwoByOneDoublesTheWidth) {
    for (bool yes : {true, false}) {
        const EditRun same = RunEdit(Take(50, 50, 59, 55) + kScale + Factors("1", "1") + (yes ? "key y\n" : "key n\n"));
        ExpectRanToTheEnd(same);
        EXPECT_EQ(same.piece, Cut(same.run.start, 50, 50, 59, 55));
        EXPECT_TRUE(SamePicture(same.run.restored, same.run.start));
    }
    const EditRun r = RunEdit(Take(50, 50, 59, 55) + kScale + Factors("2", "1") + "vram shown.raw\nkey y\nwait 50\n");
    ExpectRanToTheEnd(r);
    const Piece piece = Cut(r.run.start, 50, 50, 59, 55);
    ASSERT_TRUE(r.full);
    ASSERT_EQ(r.piece.w, 19);  // clipWidth 18
    ASSERT_EQ(r.piece.h, 6);
    // Source column c fills 2c - 2 .. 2c, the smaller c last: destination x
    // holds column max(1, (x + 1) / 2); column 0 of the piece is not copied.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 19; ++x) EXPECT_EQ(r.piece.At(x, y), piece.At(std::max(1, (x + 1) / 2), y)) << x << "," << y;
    EXPECT_EQ(Cut(r.run.files.at("shown.raw"), 50, 50, 68, 55), r.piece);
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
    // Blocks sized for the work box: (18 + 8 + 1) x (5 + 8 + 1).
    EXPECT_EQ(r.clipSize, 4 + 27 * 14);
    EXPECT_EQ(r.run.memAvail + Held(r.clipSize), r.run.memAtStart);
}

// Enlarging: the source column (or row) each target of the scaled piece
// shows, from the piece as it was taken. Below 2 that is the nearest one,
// round(t / f); from 2 up source c covers round((c - 1) f) .. round(c f) with
// the lower c winning, so target 0 holds source 1.
int ScaledSource(int t, double f, int last) {
    if (f < 2) return std::min(int(std::lround(t / f)), last);
    for (int c = 1; c <= last; ++c)
        if (std::lround(c * f) >= t) return c;
    return last;
}

TEST(EditScale, EnlargingReadsEveryTargetFromTheUntouchedPiece) {
    struct Case { const char *x, *y; double fx, fy; };
    const Case cases[] = {
        {"1.1", "1", 1.1, 1}, {"1", "1.3", 1, 1.3}, {"1.4", "1.4", 1.4, 1.4}, {"1.5", "1.9", 1.5, 1.9},
        {"2", "2.5", 2, 2.5}, {"3", "2.2", 3, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " x " + c.y);
        const EditRun r = RunEdit(Take(50, 50, 59, 59) + kScale + Factors(c.x, c.y) + "vram shown.raw\nkey y\nwait 50\n");
        ExpectRanToTheEnd(r);
        ASSERT_TRUE(r.full);
        const Piece piece = Cut(r.run.start, 50, 50, 59, 59);
        ASSERT_EQ(r.piece.w, std::lround(9 * c.fx) + 1);
        ASSERT_EQ(r.piece.h, std::lround(9 * c.fy) + 1);
        int wrong = 0;
        for (int y = 0; y < r.piece.h; ++y)
            for (int x = 0; x < r.piece.w; ++x)
                wrong += r.piece.At(x, y) != piece.At(ScaledSource(x, c.fx, 9), ScaledSource(y, c.fy, 9));
        EXPECT_EQ(wrong, 0);
        // The preview showed the same piece, and the canvas came back.
        EXPECT_EQ(Cut(r.run.files.at("shown.raw"), 50, 50, 50 + r.piece.w - 1, 50 + r.piece.h - 1), r.piece);
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
    }
}

// Halving: each column c moves to round(c / 2), a later one winning.
TEST(EditScale, HalfByHalfAndTheEntryStartsAtTwo) {
    const EditRun r = RunEdit(Take(10, 30, 19, 39) + kScale + Factors("0.5", "0.5") + "key y\nwait 50\n");
    ExpectRanToTheEnd(r);
    const Piece piece = Cut(r.run.start, 10, 30, 19, 39);
    ASSERT_EQ(r.piece.w, 6);  // round(4.5) = 5
    ASSERT_EQ(r.piece.h, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // the largest source index c with round(c / 2) == x
            auto src = [](int d) { int best = 0; for (int c = 0; c <= 9; ++c) if ((c + 1) / 2 == d) best = c; return best; };
            EXPECT_EQ(r.piece.At(x, y), piece.At(src(x), src(y))) << x << "," << y;
        }
    EXPECT_TRUE(r.run.Has("prompt \"Enter X scale:\" \"2\""));
    EXPECT_TRUE(r.run.Has("prompt \"Enter Y scale:\" \"2\""));
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// A no leaves canvas and clipboard as they were; so does every bad factor.
TEST(EditScale, NoAndBadFactorsChangeNothing) {
    struct Case {
        const char* what;
        std::string entry;
        const char* message;
    };
    const Case cases[] = {
        {"no", Factors("3", "2") + "key n\nwait 50\n", nullptr},
        {"zero", Factors("0", "2"), nullptr},
        {"negative", Factors("-2", "2"), nullptr},
        {"negative y", Factors("2", "-0.5"), nullptr},
        {"not a number, no re-entry", "type \"abc\"\nkey Enter\nwait 50\nkey n\nwait 50\ntype \"2\"\nkey Enter\nwait 50\n", nullptr},
        {"huge", Factors("1000", "1000") + "key Enter\nwait 50\n", "\"Not enough memory to save image.\""},
        {"huge x only", Factors("1000", "1") + "key Enter\nwait 50\n", "\"Not enough memory to save image.\""},
        {"just fits, no", Factors("7.2", "1") + "key n\nwait 50\n", nullptr},
        {"just too wide", Factors("7.3", "1") + "key Enter\nwait 50\n", "\"Not enough memory to save image.\""},
    };
    for (const Case& c : cases) {
        // 100 x 80: 7.2 times wider needs (713 + 9) x 88 bytes, 7.3 times (723 + 9) x 88, too many.
        const EditRun r = RunEdit(Take(20, 40, 119, 119) + kScale + c.entry);
        ExpectRanToTheEnd(r);
        ASSERT_TRUE(r.full) << c.what;
        EXPECT_EQ(r.piece, Cut(r.run.start, 20, 40, 119, 119)) << c.what;
        EXPECT_EQ(r.clipSize, 4 + 108 * 88) << c.what;
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start)) << c.what;
        EXPECT_EQ(r.run.memAvail + Held(r.clipSize), r.run.memAtStart) << c.what;
        if (c.message) EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.what;
        else EXPECT_TRUE(r.messages.empty()) << c.what;
    }
}

// Scaled at the bottom-right corner, the work box reaches far past the
// canvas: only canvas bytes are touched and the piece keeps its full size;
// rotated afterwards it still turns whole.
TEST(EditScale, AtTheCornerThenRotated) {
    const EditRun r = RunEdit(Take(300, 180, 319, 199) + kScale + Factors("3", "2") + "key y\nwait 50\n" + kRotate +
                              "key y\nwait 50\n");
    ExpectRanToTheEnd(r);
    ASSERT_TRUE(r.full);
    EXPECT_EQ(r.piece.w, 39);  // clipHeight 19 x 2 = 38
    EXPECT_EQ(r.piece.h, 58);  // clipWidth 19 x 3 = 57
    const Piece piece = Cut(r.run.start, 300, 180, 319, 199);
    // The turned piece's top-right corner is the scaled piece's top-left,
    // which holds source column 1, row 1 (column and row 0 are not copied).
    EXPECT_EQ(r.piece.At(38, 0), piece.At(1, 1));
    EXPECT_EQ(r.piece.At(0, 57), piece.At(19, 19)) << "bottom-left: the far corner, past the canvas when scaled";
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// The demo's forms: no undo snapshot, no questions; the rotation is kept,
// the scaling shown for FrameDelay div 4 ms and dropped.
TEST(EditDemo, RotateKeepsScaleWaitsAndDrops) {
    uint32_t ticks = 0;
    bool snapshotUntouched = false;
    const EditRun r = RunEdit("wait 20\n", [&] {
        bool done = false;
        edit::TakeClip(100, 100, 109, 103, false, done);
        ASSERT_TRUE(done);
        std::memset(edit::UndoBuffer, 7, 64000);
        devices::DemoFlag = true;
        canvas::FrameDelay = 4000;
        devices::HidePointer();
        edit::RotatePiece(100, 100, 9, 3);
        devices::ShowPointer();
        double sx = 2, sy = 3;
        const uint32_t before = machine::BiosTicks();
        edit::ScaleCommand(sx, sy);
        ticks = machine::BiosTicks() - before;
        snapshotUntouched = std::all_of(edit::UndoBuffer, edit::UndoBuffer + 64000, [](uint8_t b) { return b == 7; });
        devices::DemoFlag = false;
    });
    EXPECT_TRUE(r.questions.empty());
    EXPECT_FALSE(r.run.Has("prompt \"Enter X scale:\" \"2\""));
    ASSERT_TRUE(r.full);
    EXPECT_EQ(r.piece, TurnedClockwise(Cut(r.run.start, 100, 100, 109, 103)));
    EXPECT_GE(ticks, 17u) << "about one second: 18 ticks";
    EXPECT_LE(ticks, 20u);
    EXPECT_TRUE(snapshotUntouched);
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// ------------------------------------------------------------------ zoom

struct ZoomCase {
    std::string command;
    int f, clickX, clickY, ox, oy;
};

TEST(EditZoom, TheWindowIsCentredOnTheClickAndKeptOnTheCanvas) {
    const ZoomCase cases[] = {
        {kZoom4, 4, 0, 0, 0, 0},       {kZoom4, 4, 319, 199, 240, 150}, {kZoom4, 4, 319, 0, 240, 0},
        {kZoom4, 4, 0, 199, 0, 150},   {kZoom4, 4, 160, 100, 121, 76},  {kZoom8, 8, 319, 199, 280, 175},
        {kZoom8, 8, 160, 100, 141, 88}, {kZoom8, 8, 0, 0, 0, 0},
    };
    for (const ZoomCase& c : cases) {
        const EditRun r = RunEdit(c.command + Click("left", c.clickX, c.clickY) + "move 300 190\nwait 20\n"
                                  "vram view.raw\nclick right\nwait 50\nkey y\nwait 50\n");
        ExpectRanToTheEnd(r);
        const Bytes& view = r.run.files.at("view.raw");
        const int w = 320 / c.f, h = 200 / c.f;  // 80 x 50 or 40 x 25
        const Piece window = Cut(r.run.start, c.ox, c.oy, c.ox + w - 1, c.oy + h - 1);
        EXPECT_EQ(Cut(view, 0, 0, w - 1, h - 1), window) << c.clickX << "," << c.clickY << ": the thumbnail";
        // Every cell clear of the thumbnail shows its pixel over f x f
        // (cell l covers f l + 1 .. f (l + 1), cell 0 from 0), up to the screen's edge.
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (x < w && y < h) continue;
                const int l = std::max(0, (x - 1) / c.f), m = std::max(0, (y - 1) / c.f);
                wrong += view[y * W + x] != window.At(std::min(l, w - 1), std::min(m, h - 1));
            }
        EXPECT_EQ(wrong, 0) << c.f << "x at " << c.clickX << "," << c.clickY;
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start)) << "nothing painted";
        EXPECT_EQ(r.questions, std::vector<std::string>{"\"Image OK?\""});
        EXPECT_EQ(r.run.memAvail, r.run.memAtStart);
    }
}

// Painting clear of the thumbnail paints the cell and the thumbnail pixel;
// near it only the thumbnail pixel. Yes keeps the pixels in the window, no
// leaves the canvas as before.
TEST(EditZoom, PaintingChangesTheThumbnailAndYesKeepsIt) {
    for (bool yes : {true, false}) {
        const EditRun r = RunEdit(kZoom4 + Click("left", 319, 199) + Click("left", 201, 151) + Click("left", 9, 9) +
                                      "move 300 10\nwait 20\nvram view.raw\nclick right\nwait 50\n" +
                                      (yes ? "key y\n" : "key n\n") + "wait 50\n",
                                  [] { shell::DrawState.frontColour = 99; });
        ExpectRanToTheEnd(r);
        const Bytes& view = r.run.files.at("view.raw");
        // (201, 151) is cell (50, 37): painted over 201..204 x 149..152 and at thumbnail pixel (50, 37).
        for (int y = 149; y <= 152; ++y)
            for (int x = 201; x <= 204; ++x) EXPECT_EQ(view[y * W + x], 99) << x << "," << y;
        EXPECT_EQ(view[37 * W + 50], 99);
        // (9, 9) lies on the thumbnail: cell (2, 2) only as the thumbnail pixel.
        EXPECT_EQ(view[2 * W + 2], 99);
        EXPECT_NE(view[9 * W + 9], 99);
        Bytes expected = r.run.start;
        if (yes) {
            expected[(150 + 37) * W + 240 + 50] = 99;
            expected[(150 + 2) * W + 240 + 2] = 99;
        }
        EXPECT_TRUE(SamePicture(r.run.restored, expected)) << yes;
        EXPECT_EQ(r.run.memAvail, r.run.memAtStart);
    }
}

// The keyboard alone: Enter clicks and paints, arrows drag the paint, Esc ends.
TEST(EditZoom, KeyboardAlone) {
    const std::string toCorner = "key Down\n" + Keys("Down", 9) + Keys("Right", 8);  // (36, 54)
    const EditRun r = RunEdit("wait 20\n" + kZoom8 + toCorner + "key Enter\nwait 20\nkey Enter\nwait 20\n" +
                                  "key Right\nwait 20\nkey Enter\nwait 20\nkey Esc\nwait 50\nkey y\nwait 50\n",
                              [] { shell::DrawState.frontColour = 99; }, "mouse off\n");
    EXPECT_EQ(r.run.outcome.status, headless::kStatusInputRanOut) << r.run.outcome.error;
    // The window around (36, 54) starts at (17, 42); the pointer at (36, 54)
    // is cell (4, 6); the Right goes on with the run of Rights (9 pixels) to
    // (45, 54), cell (5, 6), painted as the held key drags.
    Bytes expected = r.run.start;
    expected[(42 + 6) * W + 17 + 4] = 99;
    expected[(42 + 6) * W + 17 + 5] = 99;
    EXPECT_TRUE(SameButTheArrow(r.run.restored, expected, 45, 54));
}

// Keys typed without a pause, right behind the Enter that picks the window
// or stamps a piece: each reaches the command.
TEST(EditKeyboard, KeysTypedAheadReachTheCommand) {
    const EditRun zoom = RunEdit("wait 20\n" + kZoom4 + "key Enter\nkey Esc\nkey y\nwait 50\n", {}, "mouse off\n");
    EXPECT_EQ(zoom.run.outcome.status, headless::kStatusInputRanOut) << zoom.run.outcome.error;
    EXPECT_EQ(zoom.questions, std::vector<std::string>{"\"Image OK?\""});
    EXPECT_TRUE(zoom.run.Has("answer yes"));
    // (0, 0), then 2 + ... + 10 down and 1 + ... + 18 right: (171, 54).
    const std::string toStart = "key Down\n" + Keys("Down", 9) + Keys("Right", 18);
    const EditRun paste = RunEdit("wait 20\n" + kCopy + toStart + "key Enter\n" + Keys("Down", 4) +
                                      "key Enter\nkey y\nwait 50\n" + kPaste + "key Enter\nkey Left\nkey Left\n"
                                      "key Enter\nkey Esc\nwait 50\n",
                                  {}, "mouse off\n");
    EXPECT_EQ(paste.run.outcome.status, headless::kStatusInputRanOut) << paste.run.outcome.error;
    // Stamped at home, then 1 + 2 to the left.
    const Piece piece = Cut(paste.run.start, 171, 54, 171, 64);
    EXPECT_TRUE(SameButTheArrow(paste.run.restored, Put(Put(paste.run.start, piece, 171, 54), piece, 168, 54), 168, 54));
}

// No room for the screen copy: the message, and the canvas untouched.
TEST(EditZoom, WithoutRoomForTheScreenCopy) {
    const EditRun r = RunEdit(kZoom4 + "key Enter\nwait 50\n",
                              [] { machine::GetMem(machine::MaxAvail() - 63000); });
    ExpectRanToTheEnd(r);
    EXPECT_EQ(r.messages, std::vector<std::string>{"\"Not enough memory to save image.\""});
    EXPECT_TRUE(SamePicture(r.run.restored, r.run.start));
}

// ------------------------------------------------------------------ a nearly full heap

// Just before the command of (title, item) runs, the heap is filled but for
// one free block of room bytes (the menus' areas are in expanded memory).
struct Grab {
    int16_t title = 0, item = 0;
    uint32_t room = 0;
    uint32_t taken = 0;  // in the heap's 8-byte grains
};
Grab grab;

bool GrabBeforeTheCommand(int16_t title, int16_t item) {
    if (title == grab.title && item == grab.item && grab.taken == 0) {
        const uint32_t before = machine::MemAvail();
        machine::GetMem(machine::MaxAvail() - grab.room);
        void* kept = machine::GetMem(grab.room);
        while (machine::MaxAvail() >= 8) machine::GetMem(machine::MaxAvail());
        machine::FreeMem(kept, grab.room);
        grab.taken = before - machine::MemAvail();
    }
    return true;
}

// At each step that takes a block, too little room: the message or the
// "Out of memory" question (answered no), then everything as before and the
// heap whole again.
TEST(EditLowHeap, EachStepThatTakesABlockBacksOutWhole) {
    const std::string oom = "\"Out of memory. Abort program ?\"";
    const std::string copyAsked = "\"Copy it?\"", noRoom = "\"Not enough memory to save image.\"";
    struct Case {
        const char* what;
        int16_t title, item;  // the command before which the heap fills
        uint32_t room;        // bytes it leaves free
        std::string script;
        std::vector<std::string> asked;  // questions and messages, in order
        bool full;
    };
    // A 40 x 30 copy takes two blocks of 1920 bytes, each with 5000 more
    // free; its rotation 41 x 31 bytes, its scaling 2 x 2 two of 5833; the
    // zoom view 64000 bytes, then one block (two when it closes) of 4004.
    const std::string copy = Take(100, 60, 139, 89);
    const Case cases[] = {
        {"copy: two blocks do not fit", 2, 3, 3000, copy + "key Enter\nwait 50\nclick right\nwait 50\n",
         {copyAsked, noRoom}, false},
        {"copy: no reserve", 2, 3, 6000, copy + "key n\nwait 50\nclick right\nwait 50\n", {copyAsked, oom}, false},
        {"copy: no reserve for the second block", 2, 3, 8000, copy + "key n\nwait 50\nclick right\nwait 50\n",
         {copyAsked, oom}, false},
        {"scale", 2, 9, 10000, copy + kScale + Factors("2", "2") + "key n\nwait 50\n", {copyAsked, oom}, true},
        {"scale: the second block", 2, 9, 16000, copy + kScale + Factors("2", "2") + "key n\nwait 50\n",
         {copyAsked, oom}, true},
        {"rotate", 2, 6, 6000, copy + kRotate + "key n\nwait 50\n", {copyAsked, oom}, true},
        {"zoom: no screen copy", 6, 1, 63000, kZoom4 + "key Enter\nwait 50\n", {noRoom}, false},
        {"zoom: the enlarged view", 6, 1, 72000, kZoom4 + Click("left", 100, 100) + "key n\nwait 50\n", {oom}, false},
        {"zoom: closing", 6, 1, 73104,
         kZoom4 + Click("left", 100, 100) + Click("left", 200, 150) + "click right\nwait 50\nkey n\nwait 50\n", {oom},
         false},
    };
    for (const Case& c : cases) {
        grab = Grab{c.title, c.item, c.room};
        const EditRun r = RunEdit(c.script, [] { shell::CommandFilter = GrabBeforeTheCommand; });
        const uint32_t grabbed = grab.taken;
        EXPECT_NE(grabbed, 0u) << c.what;
        ExpectRanToTheEnd(r);
        std::vector<std::string> asked;
        for (const auto& e : r.run.trace)
            if (e.rfind("question ", 0) == 0 || e.rfind("message ", 0) == 0) asked.push_back(e.substr(e.find(' ') + 1));
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_TRUE(SamePicture(r.run.restored, r.run.start)) << c.what;
        EXPECT_EQ(r.full, c.full) << c.what;
        if (c.full) {
            EXPECT_EQ(r.piece, Cut(r.run.start, 100, 60, 139, 89)) << c.what;
        }
        EXPECT_EQ(r.run.memAvail + grabbed + (r.full ? Held(r.clipSize) : 0), r.run.memAtStart) << c.what;
    }
}

// ------------------------------------------------------------------ whole screen

TEST(EditScreen, FlipsAndInverseAndTwiceIsTheIdentity) {
    struct Case {
        const char* what;
        std::string command;
        std::function<uint8_t(const Bytes&, int, int)> pixel;
    };
    const Case cases[] = {
        {"flipX", kFlipX, [](const Bytes& s, int x, int y) { return s[y * W + 319 - x]; }},
        {"flipY", kFlipY, [](const Bytes& s, int x, int y) { return s[(199 - y) * W + x]; }},
        {"inverse", kScreenInverse, [](const Bytes& s, int x, int y) { return uint8_t(255 - s[y * W + x]); }},
    };
    for (const Case& c : cases) {
        const EditRun once = RunEdit(c.command);
        ExpectRanToTheEnd(once);
        Bytes expected(64000);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) expected[y * W + x] = c.pixel(once.run.start, x, y);
        EXPECT_TRUE(SamePicture(once.run.restored, expected)) << c.what;
        const EditRun twice = RunEdit(c.command + c.command);
        ExpectRanToTheEnd(twice);
        EXPECT_TRUE(SamePicture(twice.run.restored, twice.run.start)) << c.what << " twice";
    }
}

TEST(EditScreen, ClearPaintsEverythingColumnZeroIncludedAndNoKeepsThePicture) {
    for (bool yes : {true, false}) {
        const EditRun r = RunEdit(kClear + (yes ? "key y\n" : "key n\n") + "wait 50\n",
                                  [] { shell::DrawState.backColour = 33; });
        ExpectRanToTheEnd(r);
        EXPECT_EQ(r.questions, std::vector<std::string>{"\"Clear the screen ?\""});
        const Bytes expected = yes ? Bytes(64000, 33) : r.run.start;
        EXPECT_TRUE(SamePicture(r.run.restored, expected)) << yes;
        if (yes) {
            EXPECT_EQ(graph::GetColor(), 33u) << "the current colour stays backColour";
        }
    }
}

}  // namespace
