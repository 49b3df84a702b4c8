// chromapad-preview on what the prints sent: a known picture printed with
// each record of PRINTER.DAT and on the LaserJet comes out as the expected
// dots, and captures it cannot read are reported with their offsets.
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "support/pcx_support.h"
#include "support/print_support.h"

using namespace printtest;

namespace {

using Dots = std::set<std::pair<int, int>>;

struct Preview {
    int status = -1;
    std::string stdoutText, stderrText;
    std::vector<pcxtest::Picture> pages;
};

Preview RunPreview(const Bytes& capture) {
    testing_support::ScriptRun work;
    work.WriteFile("lpt1.prn", std::string(capture.begin(), capture.end()));
    const std::string cmd = "cd '" + work.Dir().string() + "' && '" CHROMAPAD_BINARY_DIR
                            "/chromapad-preview' lpt1.prn page > out.txt 2> err.txt";
    Preview p;
    const int rc = std::system(cmd.c_str());
    p.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    p.stdoutText = work.Text("out.txt");
    p.stderrText = work.Text("err.txt");
    for (int n = 1; work.Exists("page-" + std::to_string(n) + ".png"); ++n) {
        pcxtest::Picture pic;
        EXPECT_TRUE(pcxtest::ReadPalettePng(work.Dir() / ("page-" + std::to_string(n) + ".png"), pic));
        p.pages.push_back(pic);
    }
    return p;
}

Dots Inked(const pcxtest::Picture& page) {
    Dots d;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (page.Rgb(x, y, 0) == 0) d.insert({x, y});
    return d;
}

// The block of the test picture: pixels x 10..13, y 20..24.
bool InBlock(int x, int y) { return x >= 10 && x <= 13 && y >= 20 && y <= 24; }

// Pixel row of dot row e at 2.4 dots a pixel, halves up.
int PixelRowOf(int e) { return (e * 10 + 12) / 24; }

std::function<void()> Block(uint8_t background, uint8_t block) {
    return [=] {
        FillCanvas(background);
        uint8_t* v = canvas::Canvas();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (InBlock(x, y)) v[y * 320 + x] = block;
    };
}

const std::string kOpen = "key F\nkey T\nkey Enter\nwait 100\n";

}  // namespace

// Each record prints the block as dots x 10..13 and the dot rows whose pixel
// row is in the block, at that record's resolution.
TEST(Preview, RecordsPrintTheBlock) {
    struct Case { std::string keys; int hdpi, vdpi; };
    const Case cases[] = {{kOpen + "key D\nkey Enter\nwait 3000\n", 60, 72},
                          {kOpen + "key E\nkey Enter\nwait 3000\n", 180, 180},
                          {kOpen + "key L\nkey Enter\nwait 100\nkey y\nwait 3000\n", 300, 300}};
    Dots expected;
    for (int e = 0; e <= 478; ++e)
        for (int x = 0; x < 320; ++x)
            if (InBlock(x, PixelRowOf(e))) expected.insert({x, e});
    ASSERT_EQ(expected.size(), 4u * 12u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hdpi);
        PrintRun r = RunPrint(c.keys + kQuit, Block(0, 15));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        Preview p = RunPreview(r.lpt1);
        ASSERT_EQ(p.status, 0) << p.stderrText;
        EXPECT_EQ(p.stderrText, "");
        ASSERT_EQ(p.pages.size(), 1u);
        EXPECT_EQ(p.pages[0].w, c.hdpi * 17 / 2);  // letter paper
        EXPECT_EQ(p.pages[0].h, c.vdpi * 11);
        EXPECT_EQ(Inked(p.pages[0]), expected);
    }
}

// The LaserJet page: the picture a quarter turn clockwise, 2 x 2 dots a
// pixel at 75 dpi, from 1.2 inches across and four line feeds down.
TEST(Preview, LaserJetPageAt75Dpi) {
    PrintRun r = RunPrint("key F\nkey P\nkey Enter\nwait 100\nkey A\nkey Enter\nwait 100\nkey y\nwait 1500\n" + kQuit,
                          Block(15, 0));
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    Preview p = RunPreview(r.lpt1);
    ASSERT_EQ(p.status, 0) << p.stderrText;
    EXPECT_EQ(p.stderrText, "");
    ASSERT_EQ(p.pages.size(), 1u);
    Dots expected;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (InBlock(x, y))
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) expected.insert({90 + 2 * (199 - y) + i, 50 + 2 * x + j});
    EXPECT_EQ(Inked(p.pages[0]), expected);
}

// What it cannot read is told with its offset; the pages are still written.
TEST(Preview, ReportsWhatItDoesNotUnderstand) {
    struct Case { std::string capture; std::vector<std::string> notes; size_t pages; size_t dots; };
    const std::string start = "\x1b" "E\x1b*t75R\x1b*r1A";  // 13 bytes
    const Case cases[] = {
        {start + "\x1b*b1W\x80\x0c", {}, 1, 1},
        {start + "\x1b*b1W\x80\x1bQhello\x0c", {"offset 19: ESC Q not understood", "offset 21: text is not drawn"}, 1, 1},
        {start + "\x1b*b1W\x80", {"offset 19: the last page is not ended by a form feed"}, 1, 1},
        {start + "\x1b*b9W\x80\x80", {"offset 13: raster row of 9 bytes cut short"}, 0, 0},
        {start + "\x1b*b1W\x80\x1b*b2M\x0c", {"offset 19: ESC *b2M: only uncompressed raster rows are drawn"}, 1, 1},
        {std::string("\x1b@\x1bK\x02\x00\xff\x01\x0c", 9), {}, 1, 9},
        {std::string("\x1b@\x1b*\x05\x01\x00\x01\x0c", 9), {"offset 2: ESC * 5: no such bit-image mode"}, 0, 0},
        {std::string("\x1b@\x1bK\x05\x00\xff", 7), {"offset 2: bit image of 5 columns cut short"}, 0, 0},
        {std::string("\x1b*\x27\x01\x00\x80\x00\x01\x0c", 9), {}, 1, 2},
        {"\x0c\x0c", {}, 0, 0},
        {"\x07", {"offset 0: control byte 07h ignored"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        Preview p = RunPreview(Bytes(c.capture.begin(), c.capture.end()));
        EXPECT_EQ(p.status, 0);
        for (const std::string& note : c.notes)
            EXPECT_NE(p.stderrText.find("chromapad-preview: " + note), std::string::npos) << p.stderrText;
        if (c.notes.empty()) {
            EXPECT_EQ(p.stderrText, "");
        }
        ASSERT_EQ(p.pages.size(), c.pages);
        size_t dots = 0;
        for (const auto& page : p.pages) dots += Inked(page).size();
        EXPECT_EQ(dots, c.dots);
    }
}

// Positions far down or across the sheet: the page stays the paper's size and
// what falls off it is left out with a note, whatever the numbers say.
TEST(Preview, PagesStayTheSheetsSize) {
    struct Case { std::string capture; int w, h; size_t dots; std::string note; };
    const std::string start = "\x1b" "E\x1b*t300R";
    const std::string row = "\x1b*r1A\x1b*b1W\x80\x1b*rB";
    const Case cases[] = {
        {start + "\x1b*p999999999Y" + row + "\x0c", 2550, 3300, 0, "top or bottom edge were left out"},
        {start + "\x1b*p100000Y" + row + "\x0c", 2550, 3300, 0, "top or bottom edge were left out"},
        {start + "\x1b*p3299Y" + row + "\x0c", 2550, 3300, 1, ""},
        {start + "\x1b*p-5Y" + row + "\x0c", 2550, 3300, 0, "top or bottom edge were left out"},
        {start + "\x1b*p99999999999999999999X" + row + "\x0c", 2550, 3300, 0, "side edges were left out"},
        {start + "\x1b&l26A" + row + "\x0c", 2480, 3507, 1, ""},  // A4
        {start + "\x1b&l3A" + row + "\x0c", 2550, 4200, 1, ""},   // legal
        {std::string("\x1b@") + std::string(300, '\n') + std::string("\x1bK\x01\x00\x80\x0c", 6), 510, 792, 0,
         "top or bottom edge were left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        Preview p = RunPreview(Bytes(c.capture.begin(), c.capture.end()));
        EXPECT_EQ(p.status, 0) << p.stderrText;
        ASSERT_EQ(p.pages.size(), 1u);
        EXPECT_EQ(p.pages[0].w, c.w);
        EXPECT_EQ(p.pages[0].h, c.h);
        EXPECT_EQ(Inked(p.pages[0]).size(), c.dots);
        if (c.note.empty()) {
            EXPECT_EQ(p.stderrText, "");
        } else {
            EXPECT_NE(p.stderrText.find(c.note), std::string::npos) << p.stderrText;
        }
    }
}

// Captures that cannot be read, are empty, or whose pages cannot be written:
// one line with the program's name and the reason, status 1, no crash.
TEST(Preview, RefusesWhatItCannotReadOrWrite) {
    struct Case { std::string setup, args; int status; std::string said; std::string notSaid; };
    const std::string page = "\\033E\\033*t75R\\033*r1A\\033*b1W\\200\\014";
    const Case cases[] = {
        {"", "none.prn", 1, "chromapad-preview: cannot read none.prn: No such file or directory", ""},
        {"mkdir folder", "folder", 1, "chromapad-preview: cannot read folder: Is a directory", ""},
        {"mkdir folder", ".", 1, "chromapad-preview: cannot read .: Is a directory", ""},
        {": > empty.prn", "empty.prn", 1, "chromapad-preview: empty.prn is empty", ""},
        // The first page cannot be written: the run stops there.
        {"printf '" + page + page + "' > two.prn", "two.prn nofolder/page", 1,
         "chromapad-preview: cannot write nofolder/page-1.png: No such file or directory", "page-2"},
        {"printf '" + page + "' > one.prn", "- < one.prn", 2, "OUT is needed", ""},
        {"printf '" + page + "' > one.prn", "- piped < one.prn", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        testing_support::ScriptRun work;
        const std::string cmd = "cd '" + work.Dir().string() + "' && { " + (c.setup.empty() ? ":" : c.setup) +
                                "; } && '" CHROMAPAD_BINARY_DIR "/chromapad-preview' " + c.args + " > out.txt 2> err.txt";
        const int rc = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.status);
        const std::string err = work.Text("err.txt");
        if (!c.said.empty()) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        }
        if (!c.notSaid.empty()) {
            EXPECT_EQ(err.find(c.notSaid), std::string::npos) << err;
        }
        if (c.status == 0) {
            EXPECT_TRUE(work.Exists("piped-1.png"));
        }
    }
}
