// PCX files between the codec and Debian's own tools: ImageMagick, netpbm,
// ffmpeg and Pillow. Each peer's files must show the right pixels and
// colours, and each peer must read the codec's files with the same pixels
// and palette. A peer is skipped only when its program is missing.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/machine/wrap16.h"
#include "support/pcx_support.h"

using namespace pcxtest;
using namespace pcx;

namespace {

// Absolute paths, so the same program is both probed and run, whatever PATH holds.
const char* const kConvert = "/usr/bin/convert";
const char* const kPpmToPcx = "/usr/bin/ppmtopcx";
const char* const kPcxToPpm = "/usr/bin/pcxtoppm";
const char* const kFfmpeg = "/usr/bin/ffmpeg";
const char* const kPython = "/usr/bin/python3";

bool Have(const char* program) { return ::access(program, X_OK) == 0; }

// The interpreter can be present without the module, so a real import is tried and its exit status
// decides. The && keeps the shell from being started when there is no interpreter at all.
bool HavePillow() {
    return Have(kPython) &&
           std::system((std::string(kPython) + " -c 'import PIL.Image' 2>/dev/null").c_str()) == 0;
}

// The odd width matters: PCX stores an even number of bytes per line, so each 37-pixel row carries
// a padding byte that must not show up as a pixel. Palette entries are 6-bit values times 4, so
// dividing by 4 later gives back exactly the DAC value.
Picture OddPicture() {
    Picture p;
    p.w = 37;
    p.h = 23;
    Bytes dac = DistinctPalette();
    for (uint8_t v : dac) p.palette.push_back(uint8_t(v * 4));
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.index.push_back(x < 6 ? 0 : uint8_t((x * 7 + y * 13) % 256));  // a plain left band
    return p;
}

// Colours are written out per pixel, so the palette order is lost and a program reading this file
// has to build its own.
void WritePpm(const fs::path& path, const Picture& p) {
    std::ostringstream s;
    s << "P6\n" << p.w << " " << p.h << "\n255\n";
    std::string text = s.str();
    Bytes b(text.begin(), text.end());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            for (int c = 0; c < 3; ++c) b.push_back(p.Rgb(x, y, c));
    WriteHostFile(path, b);
}

// RGB bytes of a binary PPM, with its size.
bool ReadPpm(const fs::path& path, int& w, int& h, Bytes& rgb) {
    Bytes b = ReadHostFile(path);
    size_t i = 0;
    // Each call resumes at i and stops on the white space after the token without consuming it;
    // the step over the raster's separator relies on that.
    auto token = [&]() {
        std::string t;
        while (i < b.size()) {
            if (b[i] == '#') {
                while (i < b.size() && b[i] != '\n') ++i;
            } else if (std::isspace(b[i])) {
                if (!t.empty()) break;
                ++i;
            } else {
                t += char(b[i++]);
            }
        }
        return t;
    };
    if (token() != "P6") return false;
    w = std::stoi(token());
    h = std::stoi(token());
    if (token() != "255") return false;
    // Just one byte is skipped, because raster bytes may themselves look like white space or '#'.
    // For "P6\n37 23\n255\n" the last token leaves i at 12, and the raster starts at 13.
    ++i;  // the single white space before the raster
    // The raster must fill the rest of the file exactly: 37 x 23 x 3 is 2553 bytes.
    if (b.size() - i != size_t(w) * h * 3) return false;
    rgb.assign(b.begin() + long(i), b.end());
    return true;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Files written by a peer go through ExpectShown, which compares screen memory and DAC with the
// source picture. For the other direction SaveWithCodec fills that same screen and DAC, saves a
// file, and the peer's decoded output goes to ExpectRgb or is compared byte by byte.
class PcxInterop : public MachineFixture {
protected:
    // Displays name with the codec and checks every pixel's colour against p.
    void ExpectShown(const std::string& name, const Picture& p, bool sameIndices) {
        // A known fill over the whole 320 x 200 screen lets the checks at the end tell untouched
        // pixels from drawn ones.
        std::memset(Video(), 0x55, 64000);
        PackedPalette dac;
        ASSERT_EQ(PcxReadPalette(kPcxVga256, name, dac), 0) << name;
        ASSERT_EQ(PcxSetPalette(dac), 0);
        ASSERT_EQ(PcxDisplayFile(name, 0, 0, 0), 0) << name;
        const uint8_t* shown = machine::host::Dac();
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const uint8_t i = Video()[y * 320 + x];
                // The comparison goes through the DAC because a peer may renumber the palette: a
                // different index is fine if its colour is the same. A component of 252 is held as
                // 63 and compares as 252 again.
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(shown[3 * i + c] * 4, p.Rgb(x, y, c)) << name << " at " << x << "," << y;
                if (sameIndices) {
                    ASSERT_EQ(i, p.index[size_t(y) * p.w + x]) << name;
                }
            }
        // Nothing beyond the picture: neither a fill byte nor a wrapped row.
        for (int x = p.w; x < 320; ++x) ASSERT_EQ(Video()[x], 0x55) << name << " column " << x;
        // Needs a picture less than 200 rows high, since row p.h must still lie on the screen; for
        // 23 rows it starts at offset 7360.
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Video()[p.h * 320 + x], 0x55) << name << " row " << p.h;
        // All 768 components can be compared only when the peer kept the palette order, unused
        // entries included.
        if (sameIndices) {
            EXPECT_EQ(DacBytes(), [&] {
                Bytes d;
                for (uint8_t v : p.palette) d.push_back(uint8_t(v / 4));
                return d;
            }());
        }
    }

    // Puts p on the screen at (left, top) with its palette and saves that rectangle.
    void SaveWithCodec(const std::string& name, const Picture& p, int left, int top) {
        std::memset(Video(), 0, 64000);
        // The rectangle must fit the screen: left + w at most 320 and top + h at most 200.
        for (int y = 0; y < p.h; ++y)
            std::memcpy(Video() + (top + y) * 320 + left, p.index.data() + size_t(y) * p.w, size_t(p.w));
        Bytes dac;
        for (uint8_t v : p.palette) dac.push_back(uint8_t(v / 4));
        // PcxSaveFile is given no palette, so the picture's colours have to be in the DAC before
        // the call.
        LoadDac(dac.data());
        // The corners are inclusive: 37 x 23 at (3, 5) is saved as 3, 5 to 39, 27.
        ASSERT_EQ(PcxSaveFile(name, machine::Wrap16(left), machine::Wrap16(top), machine::Wrap16(left + p.w - 1),
                              machine::Wrap16(top + p.h - 1), 0), 0);
    }

    void ExpectRgb(const std::string& peer, const Picture& p, int w, int h, const Bytes& rgb) {
        ASSERT_EQ(w, p.w) << peer;
        ASSERT_EQ(h, p.h) << peer;
        ASSERT_EQ(rgb.size(), size_t(w) * h * 3) << peer;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(rgb[(size_t(y) * w + x) * 3 + c], p.Rgb(x, y, c))
                        << peer << " at " << x << "," << y;
    }

    // Quoted for the shell; an empty name gives the scratch folder itself.
    std::string Q(const std::string& name) { return "'" + Path(name).string() + "'"; }
};

// A full screen with a plain background, whose runs would cross rows, and a
// band of noise.
Picture ScreenPicture() {
    Picture p = OddPicture();
    p.w = 320;
    p.h = 200;
    p.index.assign(64000, 0);
    Bytes noise = RandomBytes(320 * 30, 9);
    std::memcpy(p.index.data() + 150 * 320, noise.data(), noise.size());
    // This block touches the right edge, next to the 0 that starts the following row. Its value
    // has both top bits set, which PCX reserves for run counts, so it can't be stored as a bare
    // byte; and 70 columns exceed the longest run of 63, so each row needs at least two.
    for (int y = 40; y < 90; ++y)
        for (int x = 250; x < 320; ++x) p.index[size_t(y) * 320 + x] = 0xC7;
    return p;
}

// ------------------------------------------------------------ peers write

TEST_F(PcxInterop, ReadsImageMagickFiles) {
    if (!Have(kConvert)) GTEST_SKIP() << "no " << kConvert;
    Picture p = OddPicture();
    ASSERT_TRUE(WritePalettePng(Path("in.png"), p));
    // The PCX: prefix sets the output format explicitly.
    ASSERT_TRUE(Shell(std::string(kConvert) + " " + Q("in.png") + " PCX:" + Q("IM.PCX")));
    ExpectShown("IM.PCX", p, false);
}

TEST_F(PcxInterop, ReadsNetpbmFiles) {
    if (!Have(kPpmToPcx)) GTEST_SKIP() << "no " << kPpmToPcx;
    Picture p = OddPicture();
    WritePpm(Path("in.ppm"), p);
    ASSERT_TRUE(Shell(std::string(kPpmToPcx) + " -8bit " + Q("in.ppm") + " > " + Q("NETPBM.PCX") + " 2>/dev/null"));
    ExpectShown("NETPBM.PCX", p, false);
}

TEST_F(PcxInterop, ReadsFfmpegFiles) {
    if (!Have(kFfmpeg)) GTEST_SKIP() << "no " << kFfmpeg;
    Picture p = OddPicture();
    ASSERT_TRUE(WritePalettePng(Path("in.png"), p));
    ASSERT_TRUE(Shell(std::string(kFfmpeg) + " -nostdin -v error -y -i " + Q("in.png") + " -pix_fmt pal8 " +
                    Q("FF.PCX")));
    ExpectShown("FF.PCX", p, false);
}

TEST_F(PcxInterop, ReadsPillowFiles) {
    if (!HavePillow()) GTEST_SKIP() << "no " << kPython << " with PIL";
    Picture p = OddPicture();
    WriteHostFile(Path("index.raw"), p.index);
    WriteHostFile(Path("palette.raw"), p.palette);
    // The size in the script is fixed and must match OddPicture. The indices and palette are
    // handed over raw, which is why the same indices are expected back.
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "d = sys.argv[1]\n"
        "im = Image.frombytes('P', (37, 23), open(d + '/index.raw', 'rb').read())\n"
        "im.putpalette(open(d + '/palette.raw', 'rb').read())\n"
        "im.save(d + '/PIL.PCX')\n";
    WriteHostFile(Path("w.py"), Bytes(script.begin(), script.end()));
    ASSERT_TRUE(Shell(std::string(kPython) + " " + Q("w.py") + " " + Q("")));
    ExpectShown("PIL.PCX", p, true);
}

// ------------------------------------------------------------ peers read

struct Saved {
    const char* name;
    Picture picture;
    int left, top;
};

std::vector<Saved> SavedPictures() {
    // One picture inside the screen, one filling it, and one ending exactly at the bottom right
    // corner (283 + 37 = 320, 177 + 23 = 200).
    return {{"ODD.PCX", OddPicture(), 3, 5}, {"SCREEN.PCX", ScreenPicture(), 0, 0},
            {"EDGE.PCX", OddPicture(), 320 - 37, 200 - 23}};
}

TEST_F(PcxInterop, ImageMagickReadsCodecFiles) {
    if (!Have(kConvert)) GTEST_SKIP() << "no " << kConvert;
    for (const Saved& s : SavedPictures()) {
        SaveWithCodec(s.name, s.picture, s.left, s.top);
        ASSERT_TRUE(Shell(std::string(kConvert) + " " + Q(s.name) + " " + Q("out.ppm")));
        int w = 0, h = 0;
        Bytes rgb;
        ASSERT_TRUE(ReadPpm(Path("out.ppm"), w, h, rgb)) << s.name;
        ExpectRgb(std::string("ImageMagick ") + s.name, s.picture, w, h, rgb);
    }
}

TEST_F(PcxInterop, NetpbmReadsCodecFiles) {
    if (!Have(kPcxToPpm)) GTEST_SKIP() << "no " << kPcxToPpm;
    for (const Saved& s : SavedPictures()) {
        SaveWithCodec(s.name, s.picture, s.left, s.top);
        ASSERT_TRUE(Shell(std::string(kPcxToPpm) + " " + Q(s.name) + " > " + Q("out.ppm") + " 2>/dev/null"));
        int w = 0, h = 0;
        Bytes rgb;
        ASSERT_TRUE(ReadPpm(Path("out.ppm"), w, h, rgb)) << s.name;
        ExpectRgb(std::string("netpbm ") + s.name, s.picture, w, h, rgb);
    }
}

TEST_F(PcxInterop, FfmpegReadsCodecFiles) {
    if (!Have(kFfmpeg)) GTEST_SKIP() << "no " << kFfmpeg;
    for (const Saved& s : SavedPictures()) {
        SaveWithCodec(s.name, s.picture, s.left, s.top);
        // Raw rgb24 output has no header, so the expected size is passed on and a wrong one shows
        // up only through the byte count or the pixels.
        ASSERT_TRUE(Shell(std::string(kFfmpeg) + " -nostdin -v error -y -i " + Q(s.name) +
                        " -f rawvideo -pix_fmt rgb24 " + Q("out.rgb")));
        ExpectRgb(std::string("ffmpeg ") + s.name, s.picture, s.picture.w, s.picture.h,
                  ReadHostFile(Path("out.rgb")));
    }
}

TEST_F(PcxInterop, PillowReadsCodecFiles) {
    if (!HavePillow()) GTEST_SKIP() << "no " << kPython << " with PIL";
    // A failed mode check ends the script with a non-zero status, which fails Shell. The output
    // starts with the width in two bytes, low first (320 is 64, 1), and the height in one, enough
    // for 200 rows.
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "assert im.mode == 'P', im.mode\n"
        "open(sys.argv[2], 'wb').write(bytes([im.size[0] % 256, im.size[0] // 256, im.size[1]]) + "
        "bytes(im.getpalette()[:768]) + im.tobytes())\n";
    WriteHostFile(Path("r.py"), Bytes(script.begin(), script.end()));
    for (const Saved& s : SavedPictures()) {
        SaveWithCodec(s.name, s.picture, s.left, s.top);
        ASSERT_TRUE(Shell(std::string(kPython) + " " + Q("r.py") + " " + Q(s.name) + " " + Q("out.raw")));
        Bytes out = ReadHostFile(Path("out.raw"));
        // For 37 x 23 this is 3 + 768 + 851 = 1622 bytes; the palette starts at 3 and the pixels
        // at 771.
        ASSERT_EQ(out.size(), 3 + 768 + s.picture.index.size()) << s.name;
        EXPECT_EQ(out[0] + 256 * out[1], s.picture.w);
        EXPECT_EQ(out[2], s.picture.h);
        EXPECT_EQ(Bytes(out.begin() + 3, out.begin() + 771), s.picture.palette) << s.name;
        EXPECT_EQ(Bytes(out.begin() + 771, out.end()), s.picture.index) << s.name;
    }
}

}  // namespace
