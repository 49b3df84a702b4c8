// What the display shows: code page 437, unifont glyphs, the rendered picture.
#include "platform/machine/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/machine/host.h"

namespace machine::screen {

namespace {

// What each byte shows; 00h shows as a blank.
constexpr uint16_t kCp437ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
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
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint8_t Scale6(uint8_t v) { return uint8_t((v * 255 + 31) / 63); }

}  // namespace

uint32_t Cp437ToUnicode(uint8_t c) { return kCp437ToUnicode[c]; }

int UnicodeToCp437(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
    // Only the upper half can be typed as text; control pictures are not keys.
    for (int byte = 0x80; byte < 256; ++byte)
        if (kCp437ToUnicode[byte] == codePoint) return byte;
    return -1;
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

std::string TextLineUtf8(int row) {
    const uint8_t* cells = host::TextScreen() + row * 80 * 2;
    std::string line;
    for (int column = 0; column < 80; ++column) line += Cp437ToUtf8(cells[column * 2]);
    return line;
}

bool ReadGlyphs(const std::string& path, Glyphs& glyphs, std::string& error, int* missing) {
    glyphs = Glyphs{};
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        error = "cannot read the text-mode font " + path + " (install the Debian package unifont)";
        return false;
    }
    // Code point -> the bytes that show it (00h and 20h both show a blank).
    std::unordered_multimap<uint32_t, int> wanted;
    for (int byte = 1; byte < 256; ++byte) wanted.emplace(kCp437ToUnicode[byte], byte);
    int lacking = 255;
    char line[512];
    while (lacking > 0 && std::fgets(line, sizeof line, file)) {
        uint32_t code = 0;
        int i = 0;
        for (; line[i] && line[i] != ':'; ++i) {
            int d = HexDigit(line[i]);
            if (d < 0 || i >= 6) break;
            code = code * 16 + uint32_t(d);
        }
        if (line[i] != ':') continue;
        auto [first, last] = wanted.equal_range(code);
        if (first == last) continue;
        const char* hex = line + i + 1;
        std::array<uint8_t, 16> rows{};
        bool ok = true;
        for (int r = 0; r < 16 && ok; ++r) {
            int hi = HexDigit(hex[2 * r]), lo = hi < 0 ? -1 : HexDigit(hex[2 * r + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) rows[r] = uint8_t(hi * 16 + lo);
        }
        // Only 8-pixel-wide glyphs fit a text cell; 32 hex digits exactly.
        if (!ok || HexDigit(hex[32]) >= 0) continue;
        for (auto it = first; it != last; ++it) {
            glyphs[it->second] = rows;
            --lacking;
        }
        wanted.erase(code);
    }
    std::fclose(file);
    if (missing) *missing = lacking;
    if (lacking == 255) {
        error = "the text-mode font " + path + " holds no code page 437 glyphs";
        return false;
    }
    return true;
}

bool LoadGlyphs(const Glyphs*& glyphs, std::string& error, const std::string& path) {
    static Glyphs cache{};
    static std::string loadedFrom;
    if (loadedFrom == path) {
        glyphs = &cache;
        return true;
    }
    Glyphs g;
    int missing = 0;
    if (!ReadGlyphs(path, g, error, &missing)) return false;
    if (missing > 0) {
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

std::vector<uint16_t> AxisTable(int size, int sourceSize) {
    std::vector<uint16_t> table(size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i) table[i] = uint16_t(int64_t(i) * sourceSize / size);
    return table;
}

bool Render43(std::vector<uint8_t>& rgb, int width, int height, std::string& error) {
    std::vector<uint8_t> source;
    int sourceWidth = 0, sourceHeight = 0;
    if (!Render(source, sourceWidth, sourceHeight, error)) return false;
    // In 640 x 400 units as the window's tables; a 320 x 200 source halves them.
    const std::vector<uint16_t> column = AxisTable(width, 640), row = AxisTable(height, 400);
    const int shift = sourceWidth == 320 ? 1 : 0;
    rgb.assign(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&rgb[(size_t(y) * width + x) * 3],
                        &source[(size_t(row[y] >> shift) * sourceWidth + (column[x] >> shift)) * 3], 3);
    return true;
}

bool IndexColours(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette) {
    std::unordered_map<uint32_t, uint8_t> seen;
    indices.resize(rgb.size() / 3);
    palette.clear();
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint32_t key = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        auto it = seen.find(key);
        if (it == seen.end()) {
            if (seen.size() == 256) return false;
            it = seen.emplace(key, uint8_t(seen.size())).first;
            palette.insert(palette.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
        }
        indices[i] = it->second;
    }
    return true;
}

}  // namespace machine::screen
