// The scReen menu's "cartooN" slide show, played by the script player through
// the whole program on control files and small PCX pictures of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "shell/program.h"
#include "support/pcx_support.h"
#include "support/script_harness.h"

namespace {

using pcxtest::Bytes;
using testing_support::ScriptRun;

// A w x h picture of one colour with a palette where entry i is (i, 63 - i, seed).
Bytes SolidPcx(int w, int h, uint8_t colour, uint8_t seed) {
    Bytes palette(768);
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = uint8_t((i & 63) << 2);
        palette[3 * i + 1] = uint8_t((63 - (i & 63)) << 2);
        palette[3 * i + 2] = uint8_t((seed & 63) << 2);
    }
    const pcx::PcxHeader header = pcxtest::Header(w, h);
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < header.bytesPerLine; ++x) pixels.push_back(colour);
    Bytes file = pcxtest::FileBytes(header, pcxtest::EncodePairs(pixels));
    pcxtest::AppendTrailer(file, 0x0C, palette);
    return file;
}

void Put(const ScriptRun& run, const std::string& name, const Bytes& bytes) {
    run.WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct Event {
    long ms;
    std::string text;
};

struct ShowRun {
    headless::Outcome outcome;
    std::vector<Event> trace;
    std::vector<long> Times(const std::string& text) const {
        std::vector<long> out;
        for (const Event& e : trace)
            if (e.text == text) out.push_back(e.ms);
        return out;
    }
    int Count(const std::string& text) const { return int(Times(text).size()); }
    bool Has(const std::string& text) const { return Count(text) > 0; }
};

// Starts the program without the demo, chooses scReen, cartooN, answers the
// two prompts with listKeys and delayKeys, then plays script.
ShowRun PlayShow(ScriptRun& run, const std::string& listKeys, const std::string& delayKeys,
                 const std::string& script) {
    ShowRun r;
    r.outcome = run.Run("trace t.txt\nkey x\nwait 300\nkey R\nkey N\nkey Enter\nwait 50\n" + listKeys + "wait 30\n" +
                            delayKeys + script,
                        shell::ProgramMain);
    for (const std::string& line : run.Lines("t.txt")) {
        const size_t space = line.find(' ');
        if (space != std::string::npos) r.trace.push_back({std::atol(line.c_str()), line.substr(space + 1)});
    }
    return r;
}

std::string Type(const std::string& text) { return "type \"" + text + "\\n\"\n"; }

std::string Open(const std::string& name) { return "file open \"" + name + "\""; }

const char* kDelayError = "message \"Delay data entry error!   0.1 second used.\"";

uint8_t At(const Bytes& v, int x, int y) { return v[size_t(y) * 320 + x]; }

// Message boxes the show put up.
int Boxes(const ShowRun& r) {
    int boxes = 0;
    for (const Event& e : r.trace) boxes += e.text.rfind("message ", 0) == 0;
    return boxes;
}

// The show is over: the bar drawn again after its prompts, and the canvas in
// the capture end.bin cleared.
void ExpectBackAtTheBarWithTheCanvasCleared(const ScriptRun& run, const ShowRun& r) {
    EXPECT_GE(r.Count("text 243 13 2 0 0 \"CPAD 1.10\""), 2) << "not back at the menu bar";
    const Bytes end = run.Bytes("end.bin");
    ASSERT_EQ(end.size(), 64000u);
    int lit = 0;
    for (size_t i = 320 * 20; i < end.size(); ++i) lit += end[i] != 0;
    EXPECT_EQ(lit, 0) << "the canvas is not cleared";
}

}  // namespace

// The typed pause: seconds times 1000, rounded; a text that is no number gives
// the message and 100 ms; below 0 counts as 0, above 65.535 s as 65535 ms.
TEST(ShowCartoon, DelayTextGivesThePauseBetweenPictures) {
    struct Case {
        std::string keys;
        long pause;
        bool message;
    };
    const std::string clear = "key End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter\n";
    const Case cases[] = {{Type("0.25"), 250, false}, {Type("1"), 1000, false},   {Type("abc"), 100, true},
                          {Type("-1"), 0, false},     {Type("1e9"), 65535, false}, {clear, 100, true},
                          {Type("0,5"), 100, true},   {Type("0"), 0, false},      {Type("2.0004"), 2000, false}};
    for (const Case& c : cases) {
        ScriptRun run;
        Put(run, "a.pcx", SolidPcx(20, 10, 5, 1));
        Put(run, "b.pcx", SolidPcx(20, 10, 6, 2));
        run.WriteFile("show.lst", "a.pcx\r\nb.pcx\r\n");
        const ShowRun r = PlayShow(run, Type("show.lst"), c.keys + (c.message ? "wait 50\nkey Enter\n" : ""),
                                   "wait " + std::to_string(c.pause + 400) + "\nkey x\nwait 300\n");
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        EXPECT_EQ(r.Has(kDelayError), c.message);
        const std::vector<long> a = r.Times(Open("a.pcx")), b = r.Times(Open("b.pcx"));
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        // From the first open of a.pcx to that of b.pcx: a's load, then the pause.
        EXPECT_GE(b[0] - a[0], c.pause);
        EXPECT_LE(b[0] - a[0], c.pause + 40);
    }
}

// A line that begins with a blank is an overlay drawn over the screen with the
// palette as it is; every blank of a line is dropped from the name.
TEST(ShowCartoon, LeadingBlankMakesAnOverlayAndBlanksLeaveTheName) {
    struct Case {
        const char* second;
        bool overlay;
    };
    for (const Case& c : {Case{" pic 1.pcx", true}, Case{"pic 1.pcx", false}, Case{"pic1.pcx  ", false}}) {
        ScriptRun run;
        Put(run, "bg.pcx", SolidPcx(320, 200, 7, 11));
        Put(run, "pic1.pcx", SolidPcx(10, 10, 9, 22));
        run.WriteFile("show.lst", std::string("bg.pcx\r\n") + c.second + "\r\n");
        const ShowRun r = PlayShow(run, Type("show.lst"), Type("1"),
                                   // taken at the key test before the next pass
                                   "wait 1200\nvram pic.bin\ndac pic.dac\nwait 300\nkey x\nwait 2500\n");
        SCOPED_TRACE(c.second);
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        EXPECT_TRUE(r.Has(Open("pic1.pcx")));
        EXPECT_EQ(r.Count("message \"Load failed: pic1.pcx\""), 0);
        const Bytes pic = run.Bytes("pic.bin"), picDac = run.Bytes("pic.dac");
        ASSERT_EQ(pic.size(), 64000u);
        ASSERT_EQ(picDac.size(), 768u);
        EXPECT_EQ(At(pic, 0, 0), 9);
        EXPECT_EQ(At(pic, 9, 9), 9);
        EXPECT_EQ(At(pic, 10, 10), c.overlay ? 7 : 0) << "cleared only for a full picture";
        EXPECT_EQ(At(pic, 319, 199), c.overlay ? 7 : 0);
        EXPECT_EQ(picDac[2], c.overlay ? 11 : 22) << "an overlay keeps the palette";
    }
}

// Full pictures with pause 0 go round until a key; the key ends the show once
// the next picture is drawn, with the canvas cleared and the working palette
// (the VGA default here) written back.
TEST(ShowCartoon, PassesRepeatUntilAKey) {
    ScriptRun run;
    Put(run, "a.pcx", SolidPcx(320, 200, 5, 1));
    Put(run, "b.pcx", SolidPcx(320, 200, 6, 2));
    run.WriteFile("show.lst", "a.pcx\nb.pcx\n");
    const ShowRun r = PlayShow(run, Type("show.lst"), Type("0"), "dac before.dac\nwait 3000\nkey x\nwait 1000\nvram end.bin\ndac end.dac\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    const std::vector<long> a = r.Times(Open("a.pcx")), b = r.Times(Open("b.pcx"));
    EXPECT_GE(a.size(), 10u) << "the passes do not repeat";
    EXPECT_GE(b.size(), 10u);
    // The key comes 3 s after the first picture; nothing is loaded after the
    // one that follows it.
    ASSERT_FALSE(a.empty());
    long lastOpen = 0;
    for (const Event& e : r.trace)
        if (e.text.rfind("file open \"", 0) == 0) lastOpen = e.ms;
    EXPECT_GE(lastOpen - a[0], 2950);
    EXPECT_LE(lastOpen - a[0], 3000 + 60);
    const Bytes end = run.Bytes("end.bin");
    ASSERT_EQ(end.size(), 64000u);
    int lit = 0;
    for (size_t i = 320 * 20; i < end.size(); ++i) lit += end[i] != 0;
    EXPECT_EQ(lit, 0) << "the canvas is not cleared";
    EXPECT_EQ(run.Bytes("end.dac"), run.Bytes("before.dac")) << "the working palette is not back";
}

// An empty line names an empty file: the load messages, and the show goes on.
TEST(ShowCartoon, EmptyLineFailsWithTheLoadMessagesAndTheShowGoesOn) {
    ScriptRun run;
    Put(run, "a.pcx", SolidPcx(20, 10, 5, 1));
    Put(run, "b.pcx", SolidPcx(20, 10, 6, 2));
    run.WriteFile("show.lst", "a.pcx\r\n\r\nb.pcx\r\n");
    const ShowRun r = PlayShow(run, Type("show.lst"), Type("0.5"),
                               "wait 800\nkey Enter\nwait 100\nkey Enter\nwait 300\nkey x\nwait 1500\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_EQ(r.Count("message \"Failed to get palette. \""), 1);
    EXPECT_EQ(r.Count("message \"Load failed: \""), 1);
    ASSERT_FALSE(r.Times(Open("b.pcx")).empty()) << "the show stopped at the empty line";
}

// Pictures that all fail, with pause 0: each one's box would take the key
// meant to stop the show. Esc on a box, or a letter typed on it, ends the
// show once that picture's boxes are closed; Enter and a click go on to the
// next picture.
TEST(ShowCartoon, AKeyOnTheBoxesOfPicturesThatAllFailEndsTheShow) {
    struct Case {
        const char* what;
        const char* list;
        std::string keys;   // on the boxes, one after the other
        int boxes;          // shown in all
    };
    const std::string click = "click left 160 105\nwait 100\n", enter = "key Enter\nwait 100\n";
    const Case cases[] = {
        {"Esc on the palette's box", "gone.pcx\r\n", "key Esc\nwait 100\n" + enter, 2},
        {"Esc on the load's box", "gone.pcx\r\n", enter + "key Esc\n", 2},
        {"a letter, then Enter", "gone.pcx\r\n", "key x\nwait 100\n" + enter + enter, 2},
        {"Esc on an overlay's box", " gone.pcx\r\n", "key Esc\n", 1},
        {"Esc after three Enters", " gone.pcx\r\n", enter + enter + enter + "key Esc\n", 4},
        {"Esc after a click", " gone.pcx\r\n", click + "key Esc\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptRun run;
        run.WriteFile("show.lst", c.list);
        const ShowRun r = PlayShow(run, Type("show.lst"), Type("0"), "wait 300\n" + c.keys + "wait 500\nvram end.bin\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        EXPECT_EQ(Boxes(r), c.boxes);
        ExpectBackAtTheBarWithTheCanvasCleared(run, r);
    }
}

// The control file's name and the delay text are offered again next time.
TEST(ShowCartoon, NamesTypedAreOfferedNextTime) {
    ScriptRun run;
    Put(run, "a.pcx", SolidPcx(20, 10, 5, 1));
    run.WriteFile("show.lst", "a.pcx\r\n");
    const ShowRun r = PlayShow(run, Type("show.lst"), Type("abc") + "wait 50\nkey Enter\n",
                               "wait 200\nkey x\nwait 500\nkey R\nkey N\nkey Enter\nwait 50\nkey Enter\nwait 30\n"
                               "key Enter\nwait 50\nkey Enter\nwait 200\nkey x\nwait 500\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_TRUE(r.Has("prompt \"Enter cartoon control filename:\" \"cartoon.lst\""));
    EXPECT_TRUE(r.Has("prompt \"Enter delay time [second]:   \" \"0.1\""));
    EXPECT_TRUE(r.Has("prompt \"Enter cartoon control filename:\" \"show.lst\""));
    EXPECT_TRUE(r.Has("prompt \"Enter delay time [second]:   \" \"abc\""));
    EXPECT_EQ(r.Count(kDelayError), 2) << "the bad text stays and is refused again";
}

// Control files that are missing, empty, a folder, binary, with lines longer
// than 255 characters, naming missing, hostile and 16-colour files, or naming
// themselves: the load messages where a picture fails, and a key typed in a
// pause ends the show with the canvas cleared and the menu bar back.
TEST(ShowCartoon, BadControlFilesEndAtTheNextKey) {
    Bytes binary;
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < 300; ++i) binary.push_back(uint8_t(i % 7 == 0 ? 0 : 27 + (i * 37) % 229));
        binary.push_back('\n');
    }
    Bytes notPcx(200, 0x41);
    Bytes truncated = SolidPcx(320, 200, 3, 3);
    truncated.resize(140);
    pcx::PcxHeader huge = pcxtest::Header(320, 200);
    huge.xMax = huge.yMax = 0xFFFF;
    huge.bytesPerLine = 0xFFFF;
    Bytes hugeFile = pcxtest::FileBytes(huge, Bytes(300, 0xC1));
    pcx::PcxHeader sixteen = pcxtest::Header(16, 4);
    sixteen.bitsPerPixel = 1;
    sixteen.planes = 4;
    sixteen.bytesPerLine = 2;
    Bytes sixteenFile = pcxtest::FileBytes(sixteen, pcxtest::EncodePairs(Bytes(32, 0x55)));
    struct Case {
        const char* what;
        std::string list;          // the control file's text; empty: none (made below)
        std::vector<std::string> messages;
    };
    const std::string longLine = std::string(250, ' ') + "a.pcx" + std::string(100, 'z');
    const Case cases[] = {
        {"missing", "", {}},
        {"empty", "", {}},
        {"folder", "", {}},
        {"binary", "", {"Failed to get palette. ", "Load failed: "}},
        {"long lines", longLine + "\r\nb.pcx\r\n", {}},
        {"missing pictures", "gone.pcx\r\ngone.pcx\r\n", {"Failed to get palette. gone.pcx", "Load failed: gone.pcx"}},
        {"not PCX", "text.pcx\r\ntext.pcx\r\n", {"Failed to get palette. text.pcx", "Load failed: text.pcx"}},
        {"cut short", "short.pcx\r\nshort.pcx\r\n", {"Failed to get palette. short.pcx"}},
        {"huge header", "huge.pcx\r\nhuge.pcx\r\n", {"Failed to get palette. huge.pcx"}},
        {"16 colours", "ega.pcx\r\nega.pcx\r\n", {"Failed to get palette. ega.pcx"}},
        {"lists itself", "show.lst\r\nshow.lst\r\n", {"Failed to get palette. show.lst", "Load failed: show.lst"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptRun run;
        Put(run, "a.pcx", SolidPcx(20, 10, 5, 1));
        Put(run, "b.pcx", SolidPcx(20, 10, 6, 2));
        Put(run, "text.pcx", notPcx);
        Put(run, "short.pcx", truncated);
        Put(run, "huge.pcx", hugeFile);
        Put(run, "ega.pcx", sixteenFile);
        const std::string what = c.what;
        if (what == "binary") Put(run, "show.lst", binary);
        else if (what == "empty") run.WriteFile("show.lst", "");
        else if (what == "folder") std::filesystem::create_directory(run.Dir() / "show.lst");
        else if (what != "missing") run.WriteFile("show.lst", c.list);
        // Every box closed with Enter; then a key in the pause. The next
        // picture's boxes take that key and want Enter again; the show ends
        // after that picture.
        // (The player lets a pause pass as one step: the key comes at its end.)
        std::string keys = "wait 300\n";
        for (size_t i = 0; i < c.messages.size(); ++i)
            keys += i + 1 < c.messages.size() ? "key Enter\nwait 100\n" : "key Enter\nwait 300\n";
        keys += "key x\n";
        for (size_t i = 0; i < c.messages.size(); ++i) keys += "wait 100\nkey Enter\n";
        const ShowRun r = PlayShow(run, Type("show.lst"), Type("2"), keys + "wait 2500\nvram end.bin\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        EXPECT_EQ(Boxes(r), int(2 * c.messages.size())) << "not two pictures";
        for (const std::string& m : c.messages) {
            bool found = false;
            for (const Event& e : r.trace) found = found || e.text.rfind("message \"" + m, 0) == 0;
            EXPECT_TRUE(found) << m;
        }
        ExpectBackAtTheBarWithTheCanvasCleared(run, r);
        if (what == "long lines") {
            EXPECT_TRUE(r.Has(Open("a.pcx")));
            EXPECT_TRUE(r.Has(Open("b.pcx"))) << "the rest of the long line was taken for a line";
        }
    }
}

// A key at any moment of a show (a picture, a pause, the pass's end) ends it
// once the next picture is drawn: nothing is opened later than one pause after
// the key, and the menu bar comes back.
TEST(ShowCartoon, KeyAtAnyMomentEndsTheShowAfterTheNextPicture) {
    for (int at = 0; at <= 1500; at += 100) {
        SCOPED_TRACE(at);
        ScriptRun run;
        Put(run, "bg.pcx", SolidPcx(320, 200, 7, 11));
        Put(run, "f1.pcx", SolidPcx(40, 40, 8, 11));
        Put(run, "f2.pcx", SolidPcx(40, 40, 9, 11));
        run.WriteFile("show.lst", "bg.pcx\r\n f1.pcx\r\n f2.pcx\r\n");
        const ShowRun r = PlayShow(run, Type("show.lst"), Type("0.3"),
                                   "wait " + std::to_string(at) + "\nkey x\nwait 2000\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        const std::vector<long> first = r.Times(Open("bg.pcx"));
        ASSERT_FALSE(first.empty());
        long lastOpen = 0;
        for (const Event& e : r.trace)
            if (e.text.rfind("file open \"", 0) == 0) lastOpen = e.ms;
        // The key comes `at` ms after the prompts, within a pause of 300 ms.
        EXPECT_LE(lastOpen - first[0], at + 300 + 40);
        EXPECT_GE(r.Count("text 243 13 2 0 0 \"CPAD 1.10\""), 2) << "not back at the menu bar";
    }
}
