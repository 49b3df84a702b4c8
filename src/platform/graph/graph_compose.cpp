// Code page 437's letters and signs from 80h to A5h, composed when a font
// is loaded (the glyph files hold ASCII only). An accented letter is the
// base letter's strokes and an accent of our own over its centre (under it
// for the cedilla), just above the x-height for the small letters and above
// the cap height for the capitals, within the ascent, as wide as its base.
// The ligatures join their two letters, the cent and yen signs add strokes
// of ours to the c and the Y, the pound and florin signs are ours alone,
// sized from the font's cap height and x-height. The default font's
// capitals fill its 8 x 8 cell, so there the accented capitals are made
// shorter to keep their accents inside it, and the ligatures and signs are
// fitted into it. The small square (FEh), which the file list shows for a
// letter the code page lacks, is filled within the x-height.
#include "platform/graph/graph_compose.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace graph::detail {

namespace {

// Marks of our own strokes that a composition sets on its base letter, or
// draws alone.
enum class Mark : uint8_t {
    None, Acute, Grave, Circumflex, Diaeresis, Tilde, Ring, Cedilla,
    Bar,       // upright through the letter and past it: the cent sign
    TwoBars,   // across the stem, at the fork and under it: the yen sign
    Pound,     // the pound sign, with no base letter
    Florin,    // the florin's hooked f, with no base letter
    Square,    // the small filled square, with no base letter
};

// How a second letter is joined on the right of the first.
enum class Join : uint8_t {
    None,
    Abut,    // its ink starts where the first letter's ends
    Touch,   // its left edge on the first letter's right one, half way up the x-height
    Share,   // the first letter is cut at its apex, where the second's stem stands
};

struct Composition {
    char base;   // 0: the mark alone
    Mark mark;
    char second = 0;
    Join join = Join::None;
};

// 80h-A5h, then FEh.
constexpr Composition kCompositions[kComposedCount] = {
    {'C', Mark::Cedilla},    {'u', Mark::Diaeresis},  {'e', Mark::Acute},      {'a', Mark::Circumflex},
    {'a', Mark::Diaeresis},  {'a', Mark::Grave},      {'a', Mark::Ring},       {'c', Mark::Cedilla},
    {'e', Mark::Circumflex}, {'e', Mark::Diaeresis},  {'e', Mark::Grave},      {'i', Mark::Diaeresis},
    {'i', Mark::Circumflex}, {'i', Mark::Grave},      {'A', Mark::Diaeresis},  {'A', Mark::Ring},
    {'E', Mark::Acute},      {'a', Mark::None, 'e', Join::Touch},               {'A', Mark::None, 'E', Join::Share},
    {'o', Mark::Circumflex}, {'o', Mark::Diaeresis},  {'o', Mark::Grave},      {'u', Mark::Circumflex},
    {'u', Mark::Grave},      {'y', Mark::Diaeresis},  {'O', Mark::Diaeresis},  {'U', Mark::Diaeresis},
    {'c', Mark::Bar},        {0, Mark::Pound},        {'Y', Mark::TwoBars},    {'P', Mark::None, 't', Join::Abut},
    {0, Mark::Florin},       {'a', Mark::Acute},      {'i', Mark::Acute},      {'o', Mark::Acute},
    {'u', Mark::Acute},      {'n', Mark::Tilde},      {'N', Mark::Tilde},
    {0, Mark::Square},
};

bool IsAccent(Mark m) { return m >= Mark::Acute && m <= Mark::Cedilla; }

// Strokes in font units: (x, y) pairs, an x of kPenUp lifting the pen.
using Strokes = std::vector<int>;

// Appends from's strokes to to's, the pen lifted between them.
void Append(Strokes& to, const Strokes& from) {
    if (from.empty()) return;
    if (!to.empty()) { to.push_back(kPenUp); to.push_back(0); }
    to.insert(to.end(), from.begin(), from.end());
}

// Lets move(x, y) change every point.
template <typename Move>
void MovePoints(Strokes& s, Move move) {
    for (size_t k = 0; k + 1 < s.size(); k += 2)
        if (s[k] != kPenUp) move(s[k], s[k + 1]);
}

// Calls line(ax, ay, bx, by) for each line of the strokes, a lone point as
// a line of no length.
template <typename Line>
void ForEachLine(const Strokes& s, Line line) {
    size_t first = 0;
    for (size_t k = 0; k + 1 <= s.size(); k += 2) {
        if (k + 1 < s.size() && s[k] != kPenUp) continue;
        if (k == first + 2) line(s[first], s[first + 1], s[first], s[first + 1]);
        for (size_t j = first; j + 2 < k; j += 2) line(s[j], s[j + 1], s[j + 2], s[j + 3]);
        first = k + 2;
    }
}

struct Ink {
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    bool Empty() const { return x1 > x2; }
};

Ink InkOf(Strokes s) {
    Ink ink;
    MovePoints(s, [&](int& x, int& y) {
        ink.x1 = std::min(ink.x1, x); ink.x2 = std::max(ink.x2, x);
        ink.y1 = std::min(ink.y1, y); ink.y2 = std::max(ink.y2, y);
    });
    return ink;
}

// The leftmost (or rightmost) x at which the strokes cross the line at y,
// or fallback where they miss it.
int EdgeAt(const Strokes& s, int y, bool leftmost, int fallback) {
    bool found = false;
    int best = fallback;
    auto consider = [&](int x) {
        if (!found || (leftmost ? x < best : x > best)) best = x;
        found = true;
    };
    ForEachLine(s, [&](int ax, int ay, int bx, int by) {
        if (y < std::min(ay, by) || y > std::max(ay, by)) return;
        if (ay == by) { consider(ax); consider(bx); }
        else consider(int(std::lround(ax + double(bx - ax) * (y - ay) / (by - ay))));
    });
    return best;
}

// The strokes' parts left of x = cut (inclusive).
Strokes CutRightOf(const Strokes& s, int cut) {
    Strokes out, stroke;
    auto end = [&] { Append(out, stroke); stroke.clear(); };
    auto at = [&](int x, int y) { stroke.push_back(x); stroke.push_back(y); };
    auto crossing = [&](int ax, int ay, int bx, int by) {
        return int(std::lround(ay + double(by - ay) * (cut - ax) / (bx - ax)));
    };
    bool have = false;
    int px = 0, py = 0;
    for (size_t k = 0; k + 1 < s.size(); k += 2) {
        if (s[k] == kPenUp) { end(); have = false; continue; }
        const int x = s[k], y = s[k + 1];
        if (have && px <= cut && x > cut) { at(cut, crossing(px, py, x, y)); end(); }
        else if (have && px > cut && x <= cut) at(cut, crossing(px, py, x, y));
        if (x <= cut) at(x, y);
        px = x; py = y; have = true;
    }
    end();
    return out;
}

// The x of the strokes' topmost point (the middle of them where several
// share that height).
int ApexX(Strokes s) {
    const int top = InkOf(s).y1;
    int lo = INT32_MAX, hi = INT32_MIN;
    MovePoints(s, [&](int& x, int& y) {
        if (y == top) { lo = std::min(lo, x); hi = std::max(hi, x); }
    });
    return (lo + hi) / 2;
}

// Accent strokes centred on cx, the accent's foot at y = foot and its head
// h units higher; w is the half width of the wide accents, swing the
// tilde's swing and the ring's radius.
struct AccentBox {
    int cx, foot, h, w, swing;
};

void AccentStrokes(Mark accent, const AccentBox& b, Strokes& out) {
    const int cx = b.cx, foot = b.foot, h = b.h, w = b.w;
    auto at = [&](int x, int y) { out.push_back(x); out.push_back(y); };
    auto lift = [&] { out.push_back(kPenUp); out.push_back(0); };
    auto dot = [&](int x) {   // a one-unit square reads as a dot at every size
        const int y = foot - h / 2;
        at(x, y); at(x + 1, y); at(x + 1, y - 1); at(x, y - 1); at(x, y);
    };
    switch (accent) {
    case Mark::Acute: at(cx - h / 3, foot); at(cx + h / 2, foot - h); break;
    case Mark::Grave: at(cx + h / 3, foot); at(cx - h / 2, foot - h); break;
    case Mark::Circumflex: at(cx - w, foot); at(cx, foot - h); at(cx + w, foot); break;
    case Mark::Diaeresis: dot(cx - w); lift(); dot(cx + w - 1); break;
    case Mark::Tilde:
        at(cx - w, foot); at(cx - w / 2, foot - b.swing); at(cx + w / 2, foot); at(cx + w, foot - b.swing);
        break;
    case Mark::Ring: {
        const int r = b.swing;
        at(cx - r, foot - r); at(cx, foot); at(cx + r, foot - r); at(cx, foot - 2 * r); at(cx - r, foot - r);
        break;
    }
    case Mark::Cedilla: {
        // Hangs from foot, h deep.
        const int d = std::max(2, h);
        at(cx, foot); at(cx, foot + d / 2); at(cx + d / 2, foot + d / 2 + 1); at(cx, foot + d); at(cx - d / 2, foot + d);
        break;
    }
    default: break;
    }
}

// The signs drawn with no base letter, on the grid of a font whose
// capitals stand from y = -12 to the base line at 9; the florin's crossbar
// is set at the font's x-height.
constexpr int kPoundStrokes[] = {6, -10, 5, -11, 3, -12, 1, -12, -1, -11, -2, -9, -2, 5, -3, 7, -6, 9, 7, 9,
                                 kPenUp, 0, -6, -2, 3, -2};
constexpr int kFlorinStrokes[] = {7, -11, 6, -12, 4, -12, 2, -11, 1, -8, -1, 12, -2, 15, -4, 16, -6, 16, -7, 15};

// The font's ASCII glyphs as parsed so far.
struct Parsed {
    const FontData& font;
    const std::vector<int8_t>& pool;
    const size_t* starts;
    int count;
    bool Has(char c) const { return c - ' ' < count && font.glyphs[c - ' '].pointCount > 0; }
    const GlyphData& Glyph(char c) const { return font.glyphs[c - ' ']; }
    // Its strokes, each with at least one point.
    Strokes Of(char c) const {
        Strokes out, stroke;
        const GlyphData& g = Glyph(c);
        for (size_t k = 0; k + 1 < g.pointCount; k += 2) {
            const int x = pool[starts[c - ' '] + k], y = pool[starts[c - ' '] + k + 1];
            if (x == kPenUp) { Append(out, stroke); stroke.clear(); continue; }
            stroke.push_back(x);
            stroke.push_back(y);
        }
        Append(out, stroke);
        return out;
    }
};

// Where a font's letters reach, in font units (y down).
struct Heights {
    int xTop, capTop, ascentTop;
};

// The default font draws the strokes at a third of a unit a pixel in a
// cell of 8 x 8 pixels, its base line on the last row.
constexpr int kCellRow = kCapUnits / 7;                 // units a pixel
constexpr int kCellTop = kBaseLine - 7 * kCellRow;      // y of the first row
constexpr int kCellInk = 6 * kCellRow;                  // widest ink that leaves a column free
constexpr int kCellAdvance = 8 * kCellRow;

// A composed glyph in font units: its strokes and its extents.
struct Composed {
    Strokes strokes;
    int left = 0, right = 0;
};

// The base letter with its accent. In the cell a capital is made shorter
// to leave the accent's rows (the cedilla's under it) inside the cell.
bool ComposeAccented(const Parsed& font, const Heights& at, const Composition& c, bool cell, Composed& out) {
    const bool capital = c.base >= 'A' && c.base <= 'Z';
    Strokes base = font.Of(c.base);
    if (c.base == 'i') {
        // The small i drops its dot (the strokes wholly above the x-height),
        // as the accent takes its place.
        Strokes kept, stroke;
        for (size_t k = 0; k + 1 <= base.size(); k += 2) {
            if (k + 1 < base.size() && base[k] != kPenUp) {
                stroke.push_back(base[k]);
                stroke.push_back(base[k + 1]);
                continue;
            }
            if (InkOf(stroke).y2 >= at.xTop) Append(kept, stroke);
            stroke.clear();
        }
        base = kept;
    }
    if (base.empty()) return false;
    const int cx = (InkOf(base).x1 + InkOf(base).x2) / 2;
    AccentBox box;
    if (cell && capital) {
        const double squeeze = double(5 * kCellRow) / std::max(1, kBaseLine - at.capTop);
        const bool below = c.mark == Mark::Cedilla;
        MovePoints(base, [&](int&, int& y) {
            y = below ? kCellTop + int(std::lround((y - at.capTop) * squeeze))
                      : kBaseLine - int(std::lround((kBaseLine - y) * squeeze));
        });
        box = below ? AccentBox{cx, kCellTop + 5 * kCellRow, 2 * kCellRow, 0, 0}
                    : AccentBox{cx, kCellTop + kCellRow, kCellRow, kCellRow + 1, 2};
    } else if (c.mark == Mark::Cedilla) {
        box = {cx, kBaseLine, 5, 0, 0};
    } else {
        const int foot = capital ? at.capTop - 1 : at.xTop - 2;
        const int h = capital ? std::max(2, foot - at.ascentTop) : std::clamp(foot - at.capTop, 2, 5);
        box = {cx, foot, h, std::max(2, h * 2 / 3), std::max(1, h / 2)};
    }
    Strokes accent;
    AccentStrokes(c.mark, box, accent);
    out.strokes = base;
    Append(out.strokes, accent);
    out.left = font.Glyph(c.base).left;
    out.right = font.Glyph(c.base).right;
    return true;
}

// The two letters joined, the signs from their letter and our strokes or
// from ours alone.
bool ComposeOther(const Parsed& font, const Heights& at, const Composition& c, Composed& out) {
    const int capHeight = kBaseLine - at.capTop;
    if (c.join != Join::None) {
        if (!font.Has(c.second)) return false;
        Strokes first = font.Of(c.base), second = font.Of(c.second);
        if (first.empty() || second.empty()) return false;
        int shift;
        if (c.join == Join::Share) {
            const int cut = ApexX(first);
            first = CutRightOf(first, cut);
            const int middle = (at.capTop + kBaseLine) / 2;
            shift = cut - EdgeAt(second, middle, true, InkOf(second).x1);
        } else if (c.join == Join::Touch) {
            const int middle = (at.xTop + kBaseLine) / 2;
            shift = EdgeAt(first, middle, false, InkOf(first).x2) - EdgeAt(second, middle, true, InkOf(second).x1);
        } else {
            shift = InkOf(first).x2 - InkOf(second).x1;
        }
        MovePoints(second, [&](int& x, int&) { x += shift; });
        out.strokes = first;
        Append(out.strokes, second);
        out.left = font.Glyph(c.base).left;
        out.right = font.Glyph(c.second).right + shift;
        return true;
    }
    if (c.mark == Mark::Bar || c.mark == Mark::TwoBars) {
        out.strokes = font.Of(c.base);
        if (out.strokes.empty()) return false;
        const Ink ink = InkOf(out.strokes);
        const int cx = (ink.x1 + ink.x2) / 2;
        Strokes bars;
        if (c.mark == Mark::Bar) {
            const int past = capHeight / 7;
            bars = {cx, ink.y1 - past, cx, ink.y2 + past};
        } else {
            const int upper = at.capTop + capHeight / 2, lower = upper + capHeight / 4, half = capHeight / 4;
            bars = {cx - half, upper, cx + half, upper, kPenUp, 0, cx - half, lower, cx + half, lower};
        }
        Append(out.strokes, bars);
        out.left = font.Glyph(c.base).left;
        out.right = font.Glyph(c.base).right;
        return true;
    }
    if (c.mark == Mark::Square) {
        // Filled a line a unit, inside the x-height; its outline keeps it a
        // square at the sizes where the lines part.
        const int inset = (kBaseLine - at.xTop) / 6, top = at.xTop + inset, bottom = kBaseLine - inset;
        const int half = (bottom - top) / 2;
        out.strokes = {-half, top, half, top, half, bottom, -half, bottom, -half, top};
        for (int y = top + 1; y < bottom; ++y) Append(out.strokes, {-half, y, half, y});
        out.left = -half - 3;
        out.right = half + 3;
        return true;
    }
    // Our own strokes, scaled from the grid to the font's cap height.
    const double scale = double(capHeight) / kCapUnits;
    auto fromGrid = [&](int v) { return int(std::lround(v * scale)); };
    const bool pound = c.mark == Mark::Pound;
    if (pound) out.strokes.assign(std::begin(kPoundStrokes), std::end(kPoundStrokes));
    else out.strokes.assign(std::begin(kFlorinStrokes), std::end(kFlorinStrokes));
    MovePoints(out.strokes, [&](int& x, int& y) {
        x = fromGrid(x);
        y = kBaseLine - fromGrid(kBaseLine - y);
    });
    if (!pound) Append(out.strokes, {fromGrid(-4), at.xTop, fromGrid(5), at.xTop});
    out.left = fromGrid(-9);
    out.right = fromGrid(pound ? 10 : 9);
    return true;
}

// Fits a composed glyph into the default font's cell: moved (or, too tall,
// squeezed) between the cell's first row and the base line, narrowed when
// wider than the cell, and centred in it.
void FitCell(Composed& g) {
    Ink ink = InkOf(g.strokes);
    const int height = ink.y2 - ink.y1;
    const double sy = height > kBaseLine - kCellTop ? double(kBaseLine - kCellTop) / height : 1.0;
    const int top = std::clamp(ink.y1, kCellTop, kBaseLine - int(std::lround(height * sy)));
    const int width = ink.x2 - ink.x1;
    const double sx = width > kCellInk ? double(kCellInk) / width : 1.0;
    MovePoints(g.strokes, [&](int& x, int& y) {
        y = top + int(std::lround((y - ink.y1) * sy));
        x = ink.x1 + int(std::lround((x - ink.x1) * sx));
    });
    ink = InkOf(g.strokes);
    g.left = ink.x1 - (kCellAdvance - (ink.x2 - ink.x1)) / 2;
    g.right = g.left + kCellAdvance;
}

}  // namespace

// Appends the composed glyphs, and the default font's cell variants of
// those that need one, to the pool; returns how many slots past the ASCII
// ones were filled (composed or left empty).
int ComposeCodePage(FontData& font, int parsed, std::vector<int8_t>& pool, size_t* starts) {
    const Parsed ascii{font, pool, starts, parsed};
    if (!ascii.Has('x') || !ascii.Has('H')) return 0;   // no heights to place marks by
    const Heights at{InkOf(ascii.Of('x')).y1, InkOf(ascii.Of('H')).y1, kBaseLine - kAscentUnits};
    auto store = [&](size_t slot, const Composed& g) {
        starts[slot] = pool.size();
        for (int v : g.strokes) pool.push_back(v == kPenUp ? kPenUp : int8_t(std::clamp(v, -127, 127)));
        GlyphData d;
        d.left = int8_t(std::clamp(g.left, -127, 127));
        d.right = int8_t(std::clamp(g.right, -127, 127));
        d.pointCount = uint16_t(g.strokes.size());
        font.glyphs[slot] = d;
    };
    for (int i = 0; i < kComposedCount; ++i) {
        const Composition& c = kCompositions[i];
        if (c.base && !ascii.Has(c.base)) continue;
        const bool accent = IsAccent(c.mark);
        Composed g;
        if (!(accent ? ComposeAccented(ascii, at, c, false, g) : ComposeOther(ascii, at, c, g))) continue;
        store(size_t(kAsciiGlyphs + i), g);
        // The cell keeps the small letters' accents as they are; the
        // capitals' and every sign and ligature get a variant of their own.
        const bool capital = c.base >= 'A' && c.base <= 'Z';
        if (accent && !capital) continue;
        Composed v;
        if (accent) ComposeAccented(ascii, at, c, true, v);
        else {
            v = g;
            FitCell(v);
        }
        store(size_t(kCellVariants + i), v);
    }
    return 2 * kComposedCount;
}

}  // namespace graph::detail
