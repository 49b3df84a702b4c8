// Stroked text. The four fonts are read from Hershey glyph files (.jhf): 96
// glyphs in character order from the space, each a record of a 5-digit
// number, a 3-digit vertex count and that many coordinate pairs written as
// characters offset from 'R' (the first pair is the left and right extent,
// " R" lifts the pen). In font units the capital H is 21 high, its base line
// at y = 9, y growing downwards.
//
// Sizes: at 1:1 the triplex, sans serif and gothic fonts draw one unit a
// pixel (a capital is 21 pixels high); the small font draws a third of that
// (7 pixels), small enough for the toolkit's menus and boxes. SetTextStyle
// size n > 0 multiplies that by n (at most 10); size 0 takes the
// SetUserCharSize ratios. The default font (0) has no file of its own: it is
// a fixed-pitch font of 8 x 8 cells drawn with the small font's strokes (or
// any font that is present).
//
// Code page 437's letters and signs from 80h to A5h and its small square
// (FEh) are composed from the ASCII glyphs when a font is loaded
// (graph_compose.cpp); codes with no composition draw as the space.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_compose.h"
#include "platform/graph/graph_internal.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace graph {

using namespace detail;

namespace {

constexpr const char* kFontFiles[5] = {nullptr, "rowmant.jhf", "rowmans.jhf", "futural.jhf",
                                       "gothiceng.jhf"};
constexpr int32_t kCoordLimit = 1 << 24;

bool ReadDosFile(const char* name, std::string& out) {
    machine::DosHandle h;
    if (machine::DosOpen(name, machine::kOpenRead, h) != 0) return false;
    char chunk[4096];
    for (;;) {
        uint16_t done = 0;
        if (machine::DosRead(h, chunk, sizeof chunk, done) != 0 || done == 0) break;
        out.append(chunk, done);
        if (out.size() > (1u << 20)) break;   // no glyph file is this large
    }
    machine::DosClose(h);
    return true;
}

// Reads glyph records in file order; line breaks inside a record (long
// records wrapped onto continuation lines) are skipped. Returns the number
// of glyphs read.
int ParseGlyphs(const std::string& text, FontData& font) {
    size_t p = 0;
    int count = 0;
    std::vector<int8_t> pool;
    size_t starts[kCellVariants + kComposedCount] = {};
    auto skipBreaks = [&] {
        while (p < text.size() && (text[p] == '\n' || text[p] == '\r')) ++p;
    };
    auto nextChar = [&](char& c) {
        skipBreaks();
        if (p >= text.size()) return false;
        c = text[p++];
        return true;
    };
    while (count < kAsciiGlyphs) {
        skipBreaks();
        if (p + 8 > text.size()) break;
        // Number (5 columns) and vertex count (3 columns).
        int vertices = 0;
        bool digits = false;
        for (size_t k = p + 5; k < p + 8; ++k) {
            const char c = text[k];
            if (c >= '0' && c <= '9') { vertices = vertices * 10 + (c - '0'); digits = true; }
            else if (c != ' ') { digits = false; break; }
        }
        if (!digits || vertices < 1) break;
        p += 8;
        GlyphData g;
        const size_t first = pool.size();
        char a, b;
        if (!nextChar(a) || !nextChar(b)) break;
        g.left = int8_t(a - 'R');
        g.right = int8_t(b - 'R');
        bool ok = true;
        for (int v = 1; v < vertices; ++v) {
            if (!nextChar(a) || !nextChar(b)) { ok = false; break; }
            if (a == ' ' && b == 'R') {
                pool.push_back(kPenUp);
                pool.push_back(0);
            } else {
                pool.push_back(int8_t(a - 'R'));
                pool.push_back(int8_t(b - 'R'));
            }
        }
        if (!ok) {
            pool.resize(first);
            break;
        }
        starts[count] = first;
        g.pointCount = uint16_t(pool.size() - first);
        font.glyphs[count++] = g;
        // Anything left on the record's line (there should be nothing) is
        // not part of the next record.
        while (p < text.size() && text[p] != '\n' && text[p] != '\r') ++p;
    }
    const int composed = ComposeCodePage(font, count, pool, starts);
    delete[] font.points;
    font.points = pool.empty() ? nullptr : new int8_t[pool.size()];
    std::copy(pool.begin(), pool.end(), font.points);
    for (int i = 0; i < kAsciiGlyphs + composed; ++i)
        font.glyphs[i].points = font.glyphs[i].pointCount ? font.points + starts[i] : nullptr;
    return count;
}

bool EnsureLoaded(int16_t font) {
    if (font < 1 || font > 4) return false;
    FontData& f = S().fonts[font];
    if (f.tried) return f.present;
    f.tried = true;
    // The current folder, the data folder, then the fonts the system
    // provides: a file that holds no glyph (empty, broken, not a plain file)
    // gives way to the next.
    const std::string here = std::string(".\\") + kFontFiles[font];
    for (int place = 0; place < 3 && !f.present; ++place) {
        std::string text;
        const bool read = place == 0   ? ReadDosFile(here.c_str(), text)
                          : place == 1 ? machine::ReadDataFolderFile(kFontFiles[font], text)
                                       : machine::ReadSystemFontFile(kFontFiles[font], text);
        if (!read) continue;
        for (auto& g : f.glyphs) g = GlyphData{};
        f.present = ParseGlyphs(text, f) > 0;
    }
    return f.present;
}

// The glyphs text in this font is drawn with: its own, or the first font
// that is present.
const FontData* GlyphSource(int16_t font) {
    if (font >= 1 && font <= 4 && EnsureLoaded(font)) return &S().fonts[font];
    static constexpr int16_t kOrder[4] = {SmallFont, TriplexFont, SansSerifFont, GothicFont};
    for (int16_t f : kOrder)
        if (EnsureLoaded(f)) return &S().fonts[f];
    return nullptr;
}

struct Face {
    const FontData* data = nullptr;
    double sx = 1, sy = 1;      // pixels a font unit
    bool cell = false;          // fixed pitch (default font)
    int32_t cellWidth = 0;
    int32_t height = 0;         // TextHeight
    int32_t baseOffset = 0;     // base line below the tops of the tallest glyphs
};

Face CurrentFace() {
    const State& s = S();
    Face face;
    face.data = GlyphSource(s.font);
    double mx, my;
    if (s.charSize == UserCharSize) {
        mx = double(s.multX) / s.divX;
        my = double(s.multY) / s.divY;
    } else {
        mx = my = s.charSize;
    }
    if (s.font == DefaultFont) {
        face.cell = true;
        face.sx = 7.0 / kCapUnits * mx;
        face.sy = 7.0 / kCapUnits * my;
        face.cellWidth = int32_t(std::lround(std::min(8 * mx, double(kCoordLimit))));
        face.height = int32_t(std::lround(std::min(8 * my, double(kCoordLimit))));
        face.baseOffset = int32_t(std::lround(std::min(7 * my, double(kCoordLimit))));
        return face;
    }
    const double base = s.font == SmallFont ? 1.0 / 3.0 : 1.0;
    face.sx = base * mx;
    face.sy = base * my;
    face.height = int32_t(std::lround(std::min(kCapUnits * face.sy, double(kCoordLimit))));
    face.baseOffset = int32_t(std::lround(std::min(kAscentUnits * face.sy, double(kCoordLimit))));
    return face;
}

const GlyphData* GlyphOf(const Face& face, char c) {
    if (!face.data) return nullptr;
    const auto u = static_cast<unsigned char>(c);
    // Characters without a glyph take the space's place.
    int index = (u >= 32 && u < 128) ? u - 32 : 0;
    if (const int slot = ComposedIndex(u); slot >= 0) {
        const int composed = kAsciiGlyphs + slot, variant = kCellVariants + slot;
        if (face.cell && face.data->glyphs[variant].pointCount > 0) index = variant;
        else if (face.data->glyphs[composed].pointCount > 0) index = composed;
    }
    return &face.data->glyphs[index];
}

// std::lround (halves away from zero) for a value already within
// +-kCoordLimit: truncation and the exact remainder, without the library call
// that cost more than the stroke it placed.
int32_t RoundNear(double v) {
    const int32_t whole = int32_t(v);
    const double rest = v - whole;
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

int32_t GlyphPixels(const Face& face, const GlyphData& g) {
    const double w = (g.right - g.left) * face.sx;
    return RoundNear(std::clamp(w, 0.0, double(kCoordLimit)));
}

int32_t Advance(const Face& face, char c) {
    if (face.cell) return face.cellWidth;
    const GlyphData* g = GlyphOf(face, c);
    return g ? GlyphPixels(face, *g) : 0;
}

int64_t WidthOf(const Face& face, std::string_view text) {
    int64_t w = 0;
    for (char c : text) w += Advance(face, c);
    return w;
}

int32_t Clamp(double v) {
    return RoundNear(std::clamp(v, double(-kCoordLimit), double(kCoordLimit)));
}

// Font units to pixels, rounded and clamped, for every offset a glyph point
// can have from its glyph's left edge or the base line (a difference of two
// bytes): one table a scale, made when a scale is first met. The table is a
// function of the scale alone, so no font, size or picture can make it stale.
class ScaledOffsets {
public:
    static constexpr int kBias = 256;   // offsets -256..255

    const int32_t* For(double scale) {
        for (Slot& slot : slots_)
            if (slot.made && slot.scale == scale) return slot.pixels + kBias;
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % kSlots;
        slot.scale = scale;
        slot.made = true;
        for (int i = 0; i < 2 * kBias; ++i) slot.pixels[i] = Clamp((i - kBias) * scale);
        return slot.pixels + kBias;
    }

private:
    static constexpr int kSlots = 4;   // the few sizes a screen shows at once
    struct Slot {
        double scale = 0;
        bool made = false;
        int32_t pixels[2 * kBias] = {};
    };
    Slot slots_[kSlots];
    int next_ = 0;
};

ScaledOffsets gScaledOffsets;

// The strokes of text with the justification in force at (x, y), screen
// coordinates: visit(x1, y1, x2, y2) for each line, a lone point as a line
// of no length.
template <typename Visit>
void WalkStrokes(int32_t x, int32_t y, std::string_view text, Visit visit) {
    const State& s = S();
    const Face face = CurrentFace();
    const bool vertical = s.direction == VertDir;
    const int64_t tw = std::min<int64_t>(WidthOf(face, text), kCoordLimit);
    const int64_t th = face.height;
    // Across the text: top (left when vertical) puts the tops of the tallest
    // glyphs at the point, so a box of one and a half TextHeights from there
    // holds every glyph; centre centres the capitals; bottom (right) puts the
    // base line there. Along it: the start, the middle or the end.
    auto across = [&](bool start, bool centre) -> int64_t {
        return start ? face.baseOffset : centre ? th / 2 : 0;
    };
    int64_t ox, oy;   // start of the base line
    if (!vertical) {
        ox = x - (s.horiz == CenterText ? tw / 2 : s.horiz == RightText ? tw : 0);
        oy = y + across(s.vert == TopText, s.vert == CenterText);
    } else {
        ox = x + across(s.horiz == LeftText, s.horiz == CenterText);
        oy = y + (s.vert == CenterText ? tw / 2 : s.vert == TopText ? tw : 0);
    }
    auto toScreen = [&](int64_t ux, int64_t uy, int32_t& sx, int32_t& sy) {
        const int64_t px = vertical ? ox - uy : ox + ux;
        const int64_t py = vertical ? oy - ux : oy - uy;
        sx = int32_t(std::clamp<int64_t>(px, -kCoordLimit, kCoordLimit));
        sy = int32_t(std::clamp<int64_t>(py, -kCoordLimit, kCoordLimit));
    };
    const int32_t* const alongPixels = gScaledOffsets.For(face.sx);
    const int32_t* const upPixels = gScaledOffsets.For(face.sy);
    int64_t pen = 0;
    for (char c : text) {
        const GlyphData* g = GlyphOf(face, c);
        if (!g) break;
        const int32_t adv = Advance(face, c);
        const int64_t shift = face.cell ? (adv - GlyphPixels(face, *g)) / 2 : 0;
        bool down = false;
        int32_t lx = 0, ly = 0;
        for (size_t k = 0; k + 1 < g->pointCount; k += 2) {
            if (g->points[k] == kPenUp) { down = false; continue; }
            const int64_t ux = pen + shift + alongPixels[g->points[k] - g->left];
            const int64_t uy = upPixels[kBaseLine - g->points[k + 1]];
            int32_t sx, sy;
            toScreen(ux, uy, sx, sy);
            if (down) visit(lx, ly, sx, sy);
            else if (k + 3 >= g->pointCount || g->points[k + 2] == kPenUp)
                visit(sx, sy, sx, sy);   // a lone point
            lx = sx;
            ly = sy;
            down = true;
        }
        pen = std::min<int64_t>(pen + adv, kCoordLimit);
    }
}

void DrawText(int32_t x, int32_t y, std::string_view text) {
    const ClipRect clip = DrawClip();
    BeginShape(false);
    WalkStrokes(x, y, text, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        StrokeLine(x1, y1, x2, y2, clip, 0xFFFF, false);
    });
}

void TraceText(int32_t x, int32_t y, std::string_view text) {
    if (!machine::Tracing()) return;
    const State& s = S();
    std::string e = "text " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(s.font) + " " + std::to_string(s.direction) + " " +
                    std::to_string(s.color) + " " + machine::TraceQuote(text);
    machine::Trace(e);
}

}  // namespace

namespace detail {

void ResetFonts() {
    for (auto& f : S().fonts) {
        f.tried = false;
        f.present = false;
        for (auto& g : f.glyphs) g = GlyphData{};
        delete[] f.points;
        f.points = nullptr;
    }
}

}  // namespace detail

bool FontAvailable(int16_t font) {
    if (font == DefaultFont) return GlyphSource(DefaultFont) != nullptr;
    return EnsureLoaded(font);
}

void SetTextStyle(int16_t font, int16_t direction, uint16_t charSize) {
    State& s = S();
    if (font < DefaultFont || font > GothicFont) {
        s.result = grInvalidFont;
        return;
    }
    if (direction != HorizDir && direction != VertDir) {
        s.result = grError;
        return;
    }
    s.font = font;
    s.direction = direction;
    s.charSize = std::min<uint16_t>(charSize, 10);
    // A missing file is reported; text then borrows a font that is present.
    if (font != DefaultFont ? !EnsureLoaded(font) : GlyphSource(font) == nullptr)
        s.result = grFontNotFound;
}

void SetUserCharSize(uint16_t multX, uint16_t divX, uint16_t multY, uint16_t divY) {
    State& s = S();
    if (divX == 0 || divY == 0) {
        s.result = grError;
        return;
    }
    s.multX = multX;
    s.divX = divX;
    s.multY = multY;
    s.divY = divY;
}

void GetUserCharSize(uint16_t& multX, uint16_t& divX, uint16_t& multY, uint16_t& divY) {
    const State& s = S();
    multX = s.multX;
    divX = s.divX;
    multY = s.multY;
    divY = s.divY;
}

void SetTextJustify(int16_t horiz, int16_t vert) {
    State& s = S();
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        s.result = grError;
        return;
    }
    s.horiz = horiz;
    s.vert = vert;
}

void GetTextSettings(TextSettingsType& settings) {
    const State& s = S();
    settings.font = s.font;
    settings.direction = s.direction;
    settings.charSize = machine::Wrap16(s.charSize);
    settings.horiz = s.horiz;
    settings.vert = s.vert;
}

void OutText(std::string_view text) {
    State& s = S();
    const int32_t x = ToScreenX(s.cpX), y = ToScreenY(s.cpY);
    TraceText(x, y, text);
    DrawText(x, y, text);
    if (s.direction == HorizDir && s.horiz == LeftText)
        s.cpX = machine::Wrap16(s.cpX + int32_t(std::min<int64_t>(WidthOf(CurrentFace(), text), 0xFFFF)));
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
    const int32_t sx = ToScreenX(x), sy = ToScreenY(y);
    TraceText(sx, sy, text);
    DrawText(sx, sy, text);
}

uint16_t TextWidth(std::string_view text) {
    return uint16_t(std::min<int64_t>(WidthOf(CurrentFace(), text), 0xFFFF));
}

uint16_t TextHeight(std::string_view /*text*/) {
    return uint16_t(std::min<int32_t>(CurrentFace().height, 0xFFFF));
}

bool TextExtent(int16_t x, int16_t y, std::string_view text, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    const int32_t sx = ToScreenX(x), sy = ToScreenY(y);
    int32_t lo[2] = {INT32_MAX, INT32_MAX}, hi[2] = {INT32_MIN, INT32_MIN};
    WalkStrokes(sx, sy, text, [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        lo[0] = std::min({lo[0], ax, bx});
        lo[1] = std::min({lo[1], ay, by});
        hi[0] = std::max({hi[0], ax, bx});
        hi[1] = std::max({hi[1], ay, by});
    });
    if (lo[0] > hi[0]) return false;
    auto view = [](int32_t v, int32_t origin) {
        return machine::Wrap16(std::clamp<int32_t>(v - origin, INT16_MIN, INT16_MAX));
    };
    x1 = view(lo[0], sx - x);
    y1 = view(lo[1], sy - y);
    x2 = view(hi[0], sx - x);
    y2 = view(hi[1], sy - y);
    return true;
}

}  // namespace graph
