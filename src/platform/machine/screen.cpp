// What the display shows: code page 437, unifont glyphs, PNG output.
#include "platform/machine/screen.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "platform/machine/host.h"

namespace machine::screen {

namespace {

constexpr uint16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint8_t Scale6(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

}  // namespace

uint32_t Cp437ToUnicode(uint8_t c) {
    if (c < 32) return kLow[c];
    if (c == 0x7F) return 0x2302;
    if (c < 0x80) return c;
    return kHigh[c - 0x80];
}

std::string Cp437ToUtf8(uint8_t c) {
    uint32_t u = Cp437ToUnicode(c);
    std::string out;
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
    return out;
}

bool LoadGlyphs(const Glyphs*& glyphs, std::string& error, const std::string& path) {
    static Glyphs cache{};
    static std::string loadedFrom;
    if (loadedFrom == path) {
        glyphs = &cache;
        return true;
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the text-mode font " + path + " (Debian package unifont)";
        return false;
    }
    std::unordered_map<uint32_t, int> wanted;
    for (int c = 1; c < 256; ++c) wanted.emplace(Cp437ToUnicode(uint8_t(c)), c);
    Glyphs g{};
    std::array<bool, 256> have{};
    have[0] = true;  // a blank
    int found = 1;
    std::string line;
    while (found < 256 && std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon > 6) continue;
        uint32_t code = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        auto it = wanted.find(code);
        if (it == wanted.end() || have[it->second]) continue;
        std::string hex = line.substr(colon + 1);
        while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
        bool wide = hex.size() == 64;
        if (hex.size() != 32 && !wide) continue;
        for (int row = 0; row < 16; ++row) {
            int hi = HexDigit(hex[row * (wide ? 4 : 2)]), lo = HexDigit(hex[row * (wide ? 4 : 2) + 1]);
            if (hi < 0 || lo < 0) break;
            g[it->second][row] = uint8_t(hi << 4 | lo);
        }
        have[it->second] = true;
        ++found;
        // Characters that share a code point (none in 437) would need more.
        for (int c = 0; c < 256; ++c)
            if (!have[c] && Cp437ToUnicode(uint8_t(c)) == code) { g[c] = g[it->second]; have[c] = true; ++found; }
    }
    if (found < 256) {
        error = "the text-mode font " + path + " lacks some code page 437 characters";
        return false;
    }
    cache = g;
    loadedFrom = path;
    glyphs = &cache;
    return true;
}

bool Render(std::vector<uint8_t>& rgb, int& width, int& height, std::string& error) {
    const uint8_t* dac = host::Dac();
    if (!host::TextMode()) {
        width = 320;
        height = 200;
        rgb.resize(size_t(width) * height * 3);
        const uint8_t* v = host::VideoMemory();
        for (int i = 0; i < 64000; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Scale6(dac[v[i] * 3 + c]);
        return true;
    }
    const Glyphs* glyphs = nullptr;
    if (!LoadGlyphs(glyphs, error)) return false;
    width = 640;
    height = 400;
    rgb.assign(size_t(width) * height * 3, 0);
    const uint8_t* t = host::TextScreen();
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            uint8_t ch = t[(row * 80 + col) * 2], attr = t[(row * 80 + col) * 2 + 1];
            const uint8_t* fg = dac + (attr & 0x0F) * 3;
            const uint8_t* bg = dac + ((attr >> 4) & 0x07) * 3;
            for (int y = 0; y < 16; ++y) {
                uint8_t bits = (*glyphs)[ch][y];
                for (int x = 0; x < 8; ++x) {
                    const uint8_t* c = (bits & (0x80 >> x)) ? fg : bg;
                    uint8_t* p = &rgb[((row * 16 + y) * width + col * 8 + x) * 3];
                    p[0] = Scale6(c[0]);
                    p[1] = Scale6(c[1]);
                    p[2] = Scale6(c[2]);
                }
            }
        }
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace machine::screen
