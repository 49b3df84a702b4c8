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
                                   "vram bg.bin\ndac bg.dac\nwait 500\nvram pic.bin\ndac pic.dac\nkey x\nwait 1500\n");
        SCOPED_TRACE(c.second);
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        EXPECT_TRUE(r.Has(Open("pic1.pcx")));
        EXPECT_EQ(r.Count("message \"Load failed: pic1.pcx\""), 0);
        const Bytes pic = run.Bytes("pic.bin"), bgDac = run.Bytes("bg.dac"), picDac = run.Bytes("pic.dac");
        ASSERT_EQ(pic.size(), 64000u);
        ASSERT_EQ(picDac.size(), 768u);
        EXPECT_EQ(At(pic, 0, 0), 9);
        EXPECT_EQ(At(pic, 9, 9), 9);
        EXPECT_EQ(At(pic, 10, 10), c.overlay ? 7 : 0) << "cleared only for a full picture";
        EXPECT_EQ(At(pic, 319, 199), c.overlay ? 7 : 0);
        EXPECT_EQ(picDac[2], c.overlay ? 11 : 22) << "an overlay keeps the palette";
        EXPECT_EQ(At(run.Bytes("bg.bin"), 319, 199), 7);
        EXPECT_EQ(bgDac[2], 11);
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
    // Nothing is loaded more than one picture after the key.
    long keyAt = 0;
    for (const Event& e : r.trace)
        if (e.text.rfind("file open \"", 0) == 0) keyAt = e.ms;
    EXPECT_LT(keyAt, 300 + 3000 + 1000);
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
