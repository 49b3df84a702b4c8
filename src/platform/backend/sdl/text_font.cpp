/*
 * Fills a 256-glyph bitmap table from a text file of "code:hex" lines. The code page table is
 * first turned round into a map from code point to byte, so one pass over the file can look up
 * each line's code. Lines that don't parse or aren't wanted are skipped.
 */
#include "platform/backend/sdl/text_font.h"

#include <cstdio>
#include <unordered_map>

#include "platform/backend/sdl/cp437.h"

namespace sdl {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool LoadTextFont(const std::filesystem::path& unifontHex, TextFont& font, std::string& error) {
    font = TextFont{};
    std::FILE* file = std::fopen(unifontHex.c_str(), "r");
    if (!file) {
        error = "cannot read the text-mode font " + unifontHex.string() +
                " (install the Debian package unifont)";
        return false;
    }
    // Code point -> the bytes that show it (00h and 20h both show a blank).
    std::unordered_multimap<uint32_t, int> wanted;
    // Byte 0 is left out, so its rows stay zero; the 255 entries made here are what missing counts
    // down.
    for (int byte = 1; byte < 256; ++byte) wanted.emplace(kCp437ToUnicode[byte], byte);
    int missing = 255;
    char line[512];
    while (missing > 0 && std::fgets(line, sizeof line, file)) {
        uint32_t code = 0;
        int i = 0;
        for (; line[i] && line[i] != ':'; ++i) {
            int d = HexDigit(line[i]);
            // A seventh digit stops the scan short of the colon, so the line is skipped and code
            // can't overflow.
            if (d < 0 || i >= 6) break;
            code = code * 16 + uint32_t(d);
        }
        if (line[i] != ':') continue;
        auto [first, last] = wanted.equal_range(code);
        if (first == last) continue;
        const char* hex = line + i + 1;
        uint8_t rows[16];
        bool ok = true;
        for (int r = 0; r < 16 && ok; ++r) {
            // A line's end gives -1 and stops the loop, so nothing past the terminator is read;
            // "18" gives 1 * 16 + 8 = 24.
            int hi = HexDigit(hex[2 * r]), lo = hi < 0 ? -1 : HexDigit(hex[2 * r + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) rows[r] = uint8_t(hi * 16 + lo);
        }
        // Only 8-pixel-wide glyphs fit a text cell; 32 hex digits exactly.
        if (!ok || HexDigit(hex[32]) >= 0) continue;
        for (auto it = first; it != last; ++it) {
            for (int r = 0; r < 16; ++r) font.rows[it->second][r] = rows[r];
            --missing;
        }
        // A repeated code then finds no entry and can't lower missing twice.
        wanted.erase(code);
    }
    std::fclose(file);
    if (missing == 255) {
        error = "the text-mode font " + unifontHex.string() + " holds no code page 437 glyphs";
        return false;
    }
    return true;
}

}  // namespace sdl
