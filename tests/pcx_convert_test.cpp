// chromapad-convert as a user runs it: both directions keep every index and
// palette entry, larger pictures are cut with a note, failures exit non-zero.
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "support/pcx_support.h"
#include "platform/machine/screen.h"

using namespace pcxtest;

namespace {

const std::string kTool = std::string(CHROMAPAD_BINARY_DIR) + "/chromapad-convert";

class PcxConvert : public MachineFixture {
protected:
    // Runs the tool; returns its exit status, with its messages in err.
    int Convert(const std::string& args, std::string& err, const std::string& runner = "") {
        const fs::path log = Path("stderr.txt");
        const std::string tool = runner.empty() ? kTool + " " : runner;
        int rc = std::system((tool + args + " 2> '" + log.string() + "'").c_str());
        Bytes b = ReadHostFile(log);
        err.assign(b.begin(), b.end());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string P(const std::string& name) { return "'" + Path(name).string() + "'"; }
    // The PCX file pcx turned back into the PNG png by the tool, and that PNG read into q.
    testing::AssertionResult ConvertBack(const std::string& pcx, const std::string& png, Picture& q) {
        std::string err;
        if (const int rc = Convert(P(pcx) + " " + P(png), err); rc != 0)
            return testing::AssertionFailure() << pcx << " -> " << png << ": status " << rc << ", " << err;
        if (!ReadPalettePng(Path(png), q)) return testing::AssertionFailure() << png << " cannot be read back";
        return testing::AssertionSuccess();
    }

    struct Run {
        int status = -1;
        std::string err;
        long peakKb = 0;  // the most memory the tool held
        double seconds = 0;
    };
    // Runs the tool on IN and OUT in the scratch folder under GNU time, whose
    // own small process is all the tool's measured peak can include.
    Run ConvertMeasured(const std::string& in, const std::string& out) {
        Run run;
        const auto t0 = std::chrono::steady_clock::now();
        run.status = Convert("-f %M -o " + P("peak.txt") + " " + kTool + " " + P(in) + " " + P(out), run.err,
                             "/usr/bin/time ");
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The figure is the last line (after a note of a non-zero status).
        Bytes peak = ReadHostFile(Path("peak.txt"));
        std::string text(peak.begin(), peak.end());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        run.peakKb = std::atol(text.substr(text.find_last_of('\n') + 1).c_str());
        return run;
    }
};

// ------------------------------------------------------------ PNG fixtures

void PutWord32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
    PutWord32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutWord32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A PNG that declares width x height (8-bit, 2 colours) but holds only the
// compressed rows given; with or without its end chunk.
Bytes DeclaredPng(uint32_t width, uint32_t height, const Bytes& rawRows, bool ended) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutWord32(ihdr, width);
    PutWord32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_PALETTE, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "PLTE", {0, 0, 0, 255, 255, 255});
    uLongf size = compressBound(uLong(rawRows.size()));
    Bytes idat(size);
    compress2(idat.data(), &size, rawRows.data(), uLong(rawRows.size()), 9);
    idat.resize(size);
    Chunk(png, "IDAT", idat);
    if (ended) Chunk(png, "IEND", {});
    return png;
}

Picture Sample(int w, int h) {
    Picture p;
    p.w = w;
    p.h = h;
    for (uint8_t v : DistinctPalette()) p.palette.push_back(uint8_t(v * 4));
    Bytes noise = RandomBytes(size_t(w) * h, uint32_t(w * 1000 + h));
    p.index = noise;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 3; ++x) p.index[size_t(y) * w + x] = 0xC4;  // runs to the row's start
    return p;
}

TEST_F(PcxConvert, PngToPcxToPngKeepsEverything) {
    for (auto [w, h] : {std::pair{37, 23}, std::pair{320, 200}, std::pair{1, 1}}) {
        Picture p = Sample(w, h);
        ASSERT_TRUE(WritePalettePng(Path("in.png"), p));
        std::string err;
        ASSERT_EQ(Convert(P("in.png") + " " + P("Mid Picture.pcx"), err), 0) << err;
        ASSERT_EQ(Convert(P("Mid Picture.pcx") + " " + P("back.PNG"), err), 0) << err;
        EXPECT_EQ(err, "") << "nothing to say for a picture that fits";
        Picture q;
        ASSERT_TRUE(ReadPalettePng(Path("back.PNG"), q));
        EXPECT_EQ(q.w, w);
        EXPECT_EQ(q.h, h);
        Bytes widened = p.palette;  // written as multiples of 4; they come back widened
        for (uint8_t& v : widened) v = uint8_t(v | v >> 6);
        EXPECT_EQ(q.palette, widened);
        EXPECT_EQ(q.index, p.index) << w << " x " << h;
    }
}

TEST_F(PcxConvert, LargerPicturesAreCutAndSaySo) {
    Picture p = Sample(400, 250);
    ASSERT_TRUE(WritePalettePng(Path("big.png"), p));
    std::string err;
    ASSERT_EQ(Convert(P("big.png") + " " + P("big.pcx"), err), 0);
    EXPECT_NE(err.find("400 x 250"), std::string::npos) << err;
    EXPECT_NE(err.find("cut to 320 x 200"), std::string::npos) << err;
    Picture q;
    ASSERT_TRUE(ConvertBack("big.pcx", "cut.png", q));
    ASSERT_EQ(q.w, 320);
    ASSERT_EQ(q.h, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(q.index[size_t(y) * 320 + x], p.index[size_t(y) * 400 + x]) << x << "," << y;

    // A PCX wider than the screen, read as the codec cuts it.
    Bytes px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 500; ++x) px.push_back(uint8_t(x ^ y));
    Bytes f = FileBytes(Header(500, 3), EncodePairs(px));
    AppendTrailer(f, 0x0C, Bytes(768, 8));
    Put("wide.pcx", f);
    ASSERT_EQ(Convert(P("wide.pcx") + " " + P("wide.png"), err), 0);
    EXPECT_NE(err.find("cut to 320 x 3"), std::string::npos) << err;
    ASSERT_TRUE(ReadPalettePng(Path("wide.png"), q));
    ASSERT_EQ(q.w, 320);
    ASSERT_EQ(q.h, 3);
    EXPECT_EQ(q.index[2 * 320 + 100], uint8_t(100 ^ 2));
    EXPECT_EQ(q.palette[0], 8);  // 8-bit trailer value 8 is DAC value 2
}

// A 2 x 2 truecolour PNG, which the converter has no palette for.
bool WriteRgbPng(const fs::path& path) {
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    std::string error;
    return machine::screen::WritePng(path.string(), rgb, 2, 2, error);
}

TEST_F(PcxConvert, FailuresExitNonZeroWithAMessage) {
    Put("text.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
    Put("empty.pcx", {});
    Bytes v3 = FileBytes(Header(4, 4), EncodePairs(Bytes(16, 1)));
    v3[1] = 3;
    Put("v3.pcx", v3);
    Bytes planar = FileBytes(Header(4, 4), EncodePairs(Bytes(16, 1)));
    planar[3] = 1;
    planar[65] = 4;
    Put("planar.pcx", planar);
    ASSERT_TRUE(WritePalettePng(Path("ok.png"), Sample(4, 4)));
    Put("broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
    ASSERT_TRUE(WriteRgbPng(Path("rgb.png")));
    std::filesystem::create_directory(Path("folder.pcx"));
    struct Case { std::string args; const char* says; };
    const Case cases[] = {
        {P("missing.png") + " " + P("x.pcx"), "no such file"},
        {P("text.txt") + " " + P("x.pcx"), "neither a PCX nor a PNG"},
        {P("empty.pcx") + " " + P("x.png"), "empty"},
        {P("v3.pcx") + " " + P("x.png"), "version 5"},
        {P("planar.pcx") + " " + P("x.png"), "256-colour"},
        {P("ok.png") + " " + P("x.bmp"), ".png or .pcx"},
        {P("ok.png") + " " + P("x.png"), "needs a PCX input"},
        {P("broken.png") + " " + P("x.pcx"), "not a readable PNG"},
        {P("rgb.png") + " " + P("x.pcx"), "not an indexed picture"},
        {P("ok.png") + " " + P("nodir/x.pcx"), "cannot write"},
        {P("folder.pcx") + " " + P("x.png"), "is a folder"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_NE(Convert(c.args, err), 0) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    }
    std::string err;
    EXPECT_EQ(Convert("", err), 2);
    EXPECT_NE(err.find("\nUsage: chromapad-convert [OPTION]... IN OUT\n"), std::string::npos);
}

// Whatever a small file declares, the tool holds a few megabytes and ends
// with its reason: only the rows and columns that reach the screen are kept.
TEST_F(PcxConvert, HostilePngsAreReadInBoundedMemory) {
    ASSERT_TRUE(WritePalettePng(Path("small.png"), Sample(4, 4)));
    const Run base = ConvertMeasured("small.png", "small.pcx");
    ASSERT_EQ(base.status, 0) << base.err;

    Put("million.png", DeclaredPng(1000000, 1000000, Bytes(3000, 0), true));
    Put("cut.png", DeclaredPng(100000, 100000, Bytes(300003, 1), false));
    Put("toowide.png", DeclaredPng(2000000, 1, Bytes(2000001, 0), true));
    // 30,000 x 30,000 of two colours, stripes that show where each pixel came from.
    const auto stripes = [](uint32_t x, uint32_t y) { return uint8_t((x / 3 + y / 5) & 1); };
    std::vector<Bytes> packed(2, Bytes(30000 / 8));  // the two kinds of row, a bit a pixel
    for (uint32_t kind = 0; kind < 2; ++kind)
        for (uint32_t x = 0; x < 30000; ++x) packed[kind][x / 8] |= uint8_t(stripes(x, kind * 5) << (7 - x % 8));
    const auto stripeRow = [&](uint32_t y) { return packed[(y / 5) & 1].data(); };
    ASSERT_TRUE(StreamPng(Path("huge.png"), 30000, 30000, 1, false, TestColours(2), stripeRow));
    ASSERT_TRUE(StreamPng(Path("hugeinterlaced.png"), 30000, 30000, 1, true, TestColours(2), stripeRow));
    EXPECT_LT(fs::file_size(Path("million.png")), 300u);

    struct Case { const char* in; int status; const char* says; };
    for (const Case& c : {Case{"million.png", 1, "not a readable PNG"}, Case{"cut.png", 1, "not a readable PNG"},
                          Case{"toowide.png", 1, "not a readable PNG"}, Case{"huge.png", 0, "cut to 320 x 200"},
                          Case{"hugeinterlaced.png", 0, "cut to 320 x 200"}}) {
        SCOPED_TRACE(c.in);
        const Run run = ConvertMeasured(c.in, "out.pcx");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
        std::fprintf(stderr, "%s: %ld kB at most (a 4 x 4 picture: %ld kB), %.2f s\n", c.in, run.peakKb,
                     base.peakKb, run.seconds);
        EXPECT_GT(run.peakKb, 0);
        EXPECT_LT(run.peakKb, base.peakKb + 16 * 1024) << "kilobytes, against " << base.peakKb;
        EXPECT_LT(run.seconds, 10.0);
        if (c.status != 0) continue;
        Picture q;
        ASSERT_TRUE(ConvertBack("out.pcx", "back.png", q));
        ASSERT_EQ(q.w, 320);
        ASSERT_EQ(q.h, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) ASSERT_EQ(q.index[size_t(y) * 320 + x], stripes(x, y)) << x << "," << y;
    }
}

// Interlaced pictures come out as the same pixels, with nothing said.
TEST_F(PcxConvert, InterlacedPngsConvertSilently) {
    const auto noise = [](uint32_t x, uint32_t y) { return uint8_t((x * 7919u + y * 104729u) >> 3); };
    struct Case { uint32_t w, h; };
    for (Case c : {Case{37, 23}, Case{1, 1}, Case{3, 9}, Case{500, 300}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Bytes row(c.w);
        const auto noiseRow = [&](uint32_t y) {
            for (uint32_t x = 0; x < c.w; ++x) row[x] = noise(x, y);
            return row.data();
        };
        ASSERT_TRUE(StreamPng(Path("i.png"), c.w, c.h, 8, true, TestColours(256), noiseRow));
        std::string err;
        ASSERT_EQ(Convert(P("i.png") + " " + P("i.pcx"), err), 0) << err;
        if (c.w <= 320 && c.h <= 200) {
            EXPECT_EQ(err, "");
        }
        Picture q;
        ASSERT_TRUE(ConvertBack("i.pcx", "back.png", q));
        ASSERT_EQ(q.w, int(std::min(c.w, 320u)));
        ASSERT_EQ(q.h, int(std::min(c.h, 200u)));
        for (int y = 0; y < q.h; ++y)
            for (int x = 0; x < q.w; ++x) ASSERT_EQ(q.index[size_t(y) * q.w + x], noise(x, y)) << x << "," << y;
    }
}

// Each 6-bit DAC value is written widened with its top bits repeated below
// (63 is 255) and reads back as itself.
TEST_F(PcxConvert, PngColoursSpanTheWholeRange) {
    Bytes dac(768);
    for (int i = 0; i < 768; ++i) dac[i] = uint8_t(i % 64);
    Bytes f = FileBytes(Header(2, 2), EncodePairs(Bytes{0, 1, 2, 3}));
    AppendTrailer(f, 0x0A, dac);  // DAC values as they stand
    Put("dac.pcx", f);
    Picture q;
    ASSERT_TRUE(ConvertBack("dac.pcx", "dac.png", q));
    for (int i = 0; i < 768; ++i) ASSERT_EQ(q.palette[i], uint8_t(dac[i] << 2 | dac[i] >> 4)) << i;
    EXPECT_EQ(q.palette[63], 255);
    std::string err;
    ASSERT_EQ(Convert(P("dac.png") + " " + P("again.pcx"), err), 0) << err;
    EXPECT_EQ(err, "") << "nothing is lost, so nothing to say";
    const Bytes again = Get("again.pcx");
    ASSERT_GE(again.size(), size_t(pcx::kPcxTrailerSize));
    const size_t t = again.size() - pcx::kPcxTrailerSize;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(again[t + 1 + i] >> 2, dac[i]) << i;
}

}  // namespace
