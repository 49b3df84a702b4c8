// Draws the demo's pictures with Chromapad's own graphics library and writes
// them with its PCX codec: "author.pcx" (the demo's picture), the cartoon's
// background "cartbg.pcx", its overlay frames "cart1.pcx".."cart8.pcx" and the
// control file "cartoon.lst". Into a folder (default: the current one), or with
// --check compares the files there with what it would write.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "pcx/pcx_codec.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------ the palette
// 0..15 the sixteen classic colours (15 white, the demo's default drawing
// colour), 16..31 a grey ramp, 32..223 a hue wheel of 192 steps (6 ramps of
// 32), 224..255 a sky from deep to pale blue.
constexpr int kGrey = 16, kHue = 32, kHueSteps = 192, kSky = 224;

int Hue(double degrees) {  // the wheel entry nearest a hue
    int step = int(std::lround(std::fmod(degrees + 360.0, 360.0) / 360.0 * kHueSteps)) % kHueSteps;
    return kHue + step;
}

void BuildPalette(pcx::PackedPalette& p) {
    auto set = [&](int i, int r, int g, int b) {
        p[3 * i] = uint8_t(r);
        p[3 * i + 1] = uint8_t(g);
        p[3 * i + 2] = uint8_t(b);
    };
    for (int i = 0; i < 16; ++i) {
        int hi = (i & 8) ? 21 : 0;
        int g = (i & 2) ? 42 + hi : hi;
        if (i == 6) g = 21;
        set(i, ((i & 4) ? 42 : 0) + hi, g, ((i & 1) ? 42 : 0) + hi);
    }
    for (int i = 0; i < 16; ++i) set(kGrey + i, i * 63 / 15, i * 63 / 15, i * 63 / 15);
    for (int i = 0; i < kHueSteps; ++i) {
        // Six ramps between the primaries and secondaries, 32 steps each.
        const int ramp = i / 32, k = i % 32, up = k * 63 / 31, down = 63 - up;
        switch (ramp) {
        case 0: set(kHue + i, 63, up, 0); break;    // red to yellow
        case 1: set(kHue + i, down, 63, 0); break;  // yellow to green
        case 2: set(kHue + i, 0, 63, up); break;    // green to cyan
        case 3: set(kHue + i, 0, down, 63); break;  // cyan to blue
        case 4: set(kHue + i, up, 0, 63); break;    // blue to magenta
        default: set(kHue + i, 63, 0, down); break; // magenta to red
        }
    }
    for (int i = 0; i < 32; ++i) set(kSky + i, 4 + i, 12 + i, 30 + i);
}

// ------------------------------------------------------------ drawing helpers

graph::PointType Pt(double x, double y) { return {machine::Wrap16(std::lround(x)), machine::Wrap16(std::lround(y))}; }

void Fill(int colour) { graph::SetFillStyle(graph::SolidFill, uint16_t(colour)); }

// Text in eighths of the font's 1:1 size: the largest size up to eighths
// that keeps it within width pixels.
void Text(int16_t x, int16_t y, int font, int eighths, int width, int colour, const char* text) {
    for (; eighths > 1; --eighths) {
        graph::SetUserCharSize(uint16_t(eighths), 8, uint16_t(eighths), 8);
        graph::SetTextStyle(machine::Wrap16(font), graph::HorizDir, 0);
        if (graph::TextWidth(text) <= width) break;
    }
    graph::SetColor(uint16_t(colour));
    graph::OutTextXY(x, y, text);
}

// Sky rows from deep (top) to pale (bottom) over rows y1..y2.
void Sky(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    for (int16_t y = y1; y <= y2; ++y) {
        Fill(kSky + (y - y1) * 31 / std::max(1, y2 - y1));
        graph::Bar(x1, y, x2, y);
    }
}

// ------------------------------------------------------------ author.pcx

void DrawAuthor() {
    graph::SetViewPort(0, 0, 319, 199, true);
    Sky(0, 0, 319, 199);
    // A sun of hue rings behind the name.
    for (int r = 60; r > 0; r -= 3) {
        Fill(Hue(60.0 - r));
        graph::SetColor(uint16_t(Hue(60.0 - r)));
        graph::FillEllipse(260, 58, uint16_t(r), uint16_t(r * 5 / 6));
    }
    // A fan of lines through the whole wheel.
    for (int i = 0; i < kHueSteps; ++i) {
        graph::SetColor(uint16_t(kHue + i));
        const double a = kPi * i / (kHueSteps - 1);
        graph::Line(70, 180, machine::Wrap16(70 - 62 * std::cos(a)), machine::Wrap16(180 - 62 * std::sin(a)));
    }
    // The shapes, each filled in a pattern of its own.
    const int16_t patterns[] = {graph::SolidFill, graph::HatchFill, graph::XHatchFill,
                                graph::SlashFill, graph::InterleaveFill, graph::WideDotFill};
    for (int i = 0; i < 6; ++i) {
        const int16_t x = machine::Wrap16(150 + 28 * i);
        graph::SetFillStyle(uint16_t(patterns[i]), uint16_t(Hue(i * 60.0)));
        graph::SetColor(15);
        graph::Bar(x, 120, machine::Wrap16(x + 22), 142);
        graph::Rectangle(x, 120, machine::Wrap16(x + 22), 142);
    }
    // A five-pointed star and an ellipse.
    graph::PointType star[10];
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + kPi * i / 5, r = (i % 2) ? 11 : 26;
        star[i] = Pt(165 + r * std::cos(a), 170 + r * std::sin(a));
    }
    Fill(14);
    graph::SetColor(6);
    graph::FillPoly(10, star);
    graph::SetFillStyle(graph::CloseDotFill, uint16_t(Hue(200)));
    graph::SetColor(uint16_t(Hue(280)));
    graph::FillEllipse(230, 170, 34, 16);
    for (int r = 4; r <= 16; r += 4) graph::Circle(290, 170, uint16_t(r));
    // The name: a dark shadow, then three bands of the wheel.
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    Text(10, 10, graph::TriplexFont, 24, 200, kGrey + 2, "Chromapad");
    Text(7, 7, graph::TriplexFont, 24, 200, Hue(40), "Chromapad");
    Text(6, 6, graph::TriplexFont, 24, 200, Hue(20), "Chromapad");
    Text(12, 62, graph::SansSerifFont, 8, 180, 15, "paint in 256 colours");
    // Every colour of the palette, one column each.
    for (int i = 0; i < 256; ++i) {
        Fill(i);
        graph::Bar(machine::Wrap16(32 + i), 104, machine::Wrap16(32 + i), 112);
    }
    graph::SetColor(15);
    graph::Rectangle(31, 103, 288, 113);
    Text(200, 90, graph::SmallFont, 8, 110, 15, "320 x 200, 256 colours");
    graph::SetTextJustify(graph::LeftText, graph::TopText);
}

// ------------------------------------------------------------ the cartoon
// The stage is the top-left 192 x 120 pixels: the overlays are drawn at the
// screen's top-left corner, so each frame is that small picture. A windmill
// turns and a ball bounces; frame 8 is the background's frame 0 again, so the
// show loops without a jump.
constexpr int16_t kStageW = 192, kStageH = 120;
constexpr int kFrames = 8;
constexpr int16_t kGround = 96;

void DrawStage(int frame) {
    const double phase = double(frame) / kFrames;  // 0..1 over one loop
    graph::SetViewPort(0, 0, kStageW - 1, kStageH - 1, true);
    Sky(0, 0, kStageW - 1, kGround);
    // Clouds drift one stage width a loop, drawn twice to wrap round.
    for (int copy = 0; copy < 2; ++copy) {
        const double cx = 30 + phase * kStageW - copy * kStageW;
        Fill(15);
        graph::SetColor(15);
        graph::FillEllipse(machine::Wrap16(std::lround(cx)), 20, 18, 7);
        graph::FillEllipse(machine::Wrap16(std::lround(cx + 14)), 15, 12, 7);
        graph::FillEllipse(machine::Wrap16(std::lround(cx + 96)), 34, 14, 5);
    }
    // Grass and a path.
    Fill(Hue(110));
    graph::Bar(0, kGround, kStageW - 1, kStageH - 1);
    Fill(Hue(100));
    for (int16_t x = 0; x < kStageW; x += 8) graph::Bar(x, kGround, machine::Wrap16(x + 3), machine::Wrap16(kGround + 1));
    Fill(6);
    graph::Bar(110, machine::Wrap16(kGround + 10), kStageW - 1, machine::Wrap16(kGround + 16));
    // The windmill: a tapered tower, a roof, four sails a quarter turn a loop.
    graph::PointType tower[4] = {Pt(36, kGround), Pt(64, kGround), Pt(57, 44), Pt(43, 44)};
    Fill(kGrey + 12);
    graph::SetColor(kGrey + 6);
    graph::FillPoly(4, tower);
    graph::PointType roof[3] = {Pt(40, 46), Pt(60, 46), Pt(50, 32)};
    Fill(4);
    graph::FillPoly(3, roof);
    Fill(kGrey + 3);
    graph::Bar(46, 80, 54, kGround - 1);
    const double hubX = 50, hubY = 42, turn = phase * kPi / 2;
    for (int s = 0; s < 4; ++s) {
        const double a = turn + s * kPi / 2, c = std::cos(a), n = std::sin(a);
        // Each sail: a thin arm from the hub with a broad blade at its end.
        graph::PointType blade[4] = {Pt(hubX + 8 * c - 2 * n, hubY + 8 * n + 2 * c),
                                     Pt(hubX + 32 * c - 2 * n, hubY + 32 * n + 2 * c),
                                     Pt(hubX + 32 * c + 7 * n, hubY + 32 * n - 7 * c),
                                     Pt(hubX + 8 * c + 7 * n, hubY + 8 * n - 7 * c)};
        Fill(15);
        graph::SetColor(kGrey + 4);
        graph::FillPoly(4, blade);
        graph::Line(machine::Wrap16(hubX), machine::Wrap16(hubY), machine::Wrap16(std::lround(hubX + 32 * c)),
                    machine::Wrap16(std::lround(hubY + 32 * n)));
    }
    Fill(kGrey + 2);
    graph::FillEllipse(machine::Wrap16(hubX), machine::Wrap16(hubY), 3, 3);
    // The ball: up and down once a loop, squashed where it meets the ground.
    const double height = 44 * std::fabs(std::sin(kPi * phase));
    const int16_t r = 10, bx = 140;
    const bool squash = frame % kFrames == 0;
    const int16_t rx = squash ? 13 : r, ry = squash ? 7 : r;
    const int16_t by = machine::Wrap16(std::lround(kGround + 4 - ry - height));
    Fill(kGrey + 5);
    graph::SetColor(kGrey + 5);
    graph::FillEllipse(bx, kGround + 5, uint16_t(14 - height / 6), 2);
    for (int k = 0; k < 4; ++k) {
        Fill(Hue(350 + 8 * k));
        graph::SetColor(uint16_t(Hue(350 + 8 * k)));
        graph::FillEllipse(machine::Wrap16(bx - k), machine::Wrap16(by - k), uint16_t(rx - 2 * k), uint16_t(ry - 2 * k));
    }
    graph::SetViewPort(0, 0, 319, 199, true);
}

void DrawCartoonBackground() {
    graph::SetViewPort(0, 0, 319, 199, true);
    // Curtains in folds of dark and light red.
    for (int16_t x = 0; x < 320; ++x) {
        const int shade = int(std::lround(6 + 5 * std::sin(x / 5.0)));
        Fill(shade > 6 ? Hue(356) : 4);
        graph::Bar(x, 0, x, 199);
    }
    // The stage's frame.
    Fill(Hue(45));
    graph::Bar(0, 0, kStageW + 5, kStageH + 5);
    DrawStage(0);
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    Text(203, 14, graph::TriplexFont, 8, 112, 15, "Chromapad");
    Text(206, 44, graph::SansSerifFont, 8, 100, 14, "cartoon");
    Text(8, 144, graph::SmallFont, 16, 304, 15, "Frames drawn over the background, one after the other.");
    Text(8, 170, graph::SmallFont, 16, 304, 14, "Press a key to stop the show.");
}

// ------------------------------------------------------------ files

void StartScreen(const fs::path& dir) {
    machine::Settings settings;
    settings.currentDir = dir;
    machine::host::Reset(settings);
    graph::InitGraphLibrary();
    graph::InstallUserDriver("VGA256", [] { return machine::Wrap16(1); });
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);
    pcx::PackedPalette palette;
    BuildPalette(palette);
    pcx::PcxSetPalette(palette);
}

bool Save(const char* name, int16_t x2, int16_t y2) {
    if (pcx::PcxSaveFile(name, 0, 0, x2, y2, 0) != pcx::kPcxOk) {
        std::fprintf(stderr, "chromapad-demo-data: cannot write %s\n", name);
        return false;
    }
    return true;
}

std::vector<std::string> FileNames() {
    std::vector<std::string> names = {"author.pcx", "cartoon.lst", "cartbg.pcx"};
    for (int k = 1; k <= kFrames; ++k) names.push_back("cart" + std::to_string(k) + ".pcx");
    return names;
}

// Writes every file into dir; false (with a message) on the first failure.
bool WriteAll(const fs::path& dir) {
    StartScreen(dir);
    if (!graph::FontAvailable(graph::TriplexFont)) {
        std::fprintf(stderr, "chromapad-demo-data: the stroked fonts are missing (hershey-fonts-data)\n");
        return false;
    }
    DrawAuthor();
    if (!Save("author.pcx", 319, 199)) return false;
    graph::ClearDevice();
    DrawCartoonBackground();
    if (!Save("cartbg.pcx", 319, 199)) return false;
    // A blank first makes a line an overlay: drawn over the screen as it is.
    std::string list = "cartbg.pcx\r\n";
    for (int k = 1; k <= kFrames; ++k) {
        DrawStage(k);
        const std::string name = "cart" + std::to_string(k) + ".pcx";
        if (!Save(name.c_str(), kStageW - 1, kStageH - 1)) return false;
        list += " " + name + "\r\n";
    }
    std::ofstream out(dir / "cartoon.lst", std::ios::binary);
    out << list;
    if (!out) {
        std::fprintf(stderr, "chromapad-demo-data: cannot write cartoon.lst\n");
        return false;
    }
    return true;
}

std::vector<char> Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Check(const fs::path& dir) {
    std::string pattern = (fs::temp_directory_path() / "chromapad-demo-data-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::fprintf(stderr, "chromapad-demo-data: cannot make a scratch folder\n");
        return 1;
    }
    const fs::path scratch = buf.data();
    int bad = WriteAll(scratch) ? 0 : 1;
    for (const std::string& name : FileNames()) {
        if (bad && !fs::exists(scratch / name)) break;
        if (Slurp(dir / name) != Slurp(scratch / name)) {
            std::fprintf(stderr, "%s: differs from what chromapad-demo-data draws\n", (dir / name).c_str());
            bad = 1;
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-demo-data", "[DIR]",
        "Draws the demo's picture author.pcx and the cartoon (cartbg.pcx, cart1.pcx..cart8.pcx and\n"
        "their control file cartoon.lst) with Chromapad's graphics library and PCX codec, and writes\n"
        "them into DIR (default: the current folder), or checks the ones there.\n",
        {{"--check", "check the files in DIR against what would be drawn instead of writing them"}},
        "Exit status: 0 done, 1 a file could not be written or differs, 2 wrong command line.\n"};
    cli::Arguments args;
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() > 1) return cli::UsageError(program, "at most one folder expected");
    const fs::path dir = args.operands.empty() ? "." : args.operands[0];
    if (args.Has("--check")) return Check(dir);
    return WriteAll(fs::absolute(dir)) ? 0 : 1;
}
