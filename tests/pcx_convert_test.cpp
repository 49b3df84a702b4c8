// chromapad-convert as a user runs it: both directions keep every index and
// palette entry, larger pictures are cut with a note, failures exit non-zero.
#include <cstdlib>

#include "support/pcx_support.h"
#include "platform/machine/screen.h"

using namespace pcxtest;

namespace {

const std::string kTool = std::string(CHROMAPAD_BINARY_DIR) + "/chromapad-convert";

class PcxConvert : public MachineFixture {
protected:
    // Runs the tool; returns its exit status, with its messages in err.
    int Convert(const std::string& args, std::string& err) {
        const fs::path log = Path("stderr.txt");
        int rc = std::system((kTool + " " + args + " 2> '" + log.string() + "'").c_str());
        Bytes b = ReadHostFile(log);
        err.assign(b.begin(), b.end());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string P(const std::string& name) { return "'" + Path(name).string() + "'"; }
};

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
        EXPECT_EQ(q.palette, p.palette);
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
    ASSERT_EQ(Convert(P("big.pcx") + " " + P("cut.png"), err), 0) << err;
    Picture q;
    ASSERT_TRUE(ReadPalettePng(Path("cut.png"), q));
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

}  // namespace
