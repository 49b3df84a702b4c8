// The decoder of chromapad-preview: what a print sent, read as pages of dots
// on white paper. The sheet is letter paper unless the page size command
// chooses another; what falls off it is left out with a note.
//
// PCL: ESC E reset; ESC *t#R raster resolution; ESC &a#C, &a#R, &a#H, &a#V
// and ESC *p#X, *p#Y cursor moves; ESC *r#A start raster graphics (1: at the
// cursor, else at the left edge); ESC *rB, *rC end it; ESC *b#W a raster row
// of # bytes (bit 7 the leftmost dot); ESC *b#Y rows skipped; ESC *b#M
// compression (0 only).
// ESC/P (9 and 24 pins): ESC @ initialise; ESC 3 n, ESC A n, ESC 2, ESC 0
// line spacing; ESC J n paper feed; ESC K, L, Y, Z nL nH 8-dot bit images;
// ESC * m nL nH bit images of 8 dots (m 0..6) or 24 dots (m 32..40, three
// bytes a column), bit 7 of each byte the top pin.
// Both: CR to the left edge, LF down a line, FF ends the page.
// PCL page size ESC &l#A: 1 executive, 2 letter, 3 legal, 26 A4.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace preview {

using Bytes = std::vector<uint8_t>;

// Positions are kept in 1/10800 inch, which every resolution here divides.
constexpr long kUnit = 10800;
constexpr long kLetterWidth = kUnit * 17 / 2;  // 8.5 inches
constexpr long kLetterHeight = kUnit * 11;
// The largest number a command's value is taken as.
constexpr long kLargest = 1000000;

struct Page {
    int hdpi = 0, vdpi = 0;     // fixed by the first graphics on the page
    int width = 0, height = 0;  // pixels: the sheet's size at that resolution
    Bytes ink;                  // 1 inked
    bool clippedRight = false, clippedBelow = false;
    bool marked = false;

    void Fix(int h, int v, long paperWidth, long paperHeight) {
        if (hdpi) return;
        hdpi = h;
        vdpi = v;
        width = int(paperWidth * h / kUnit);
        height = int(paperHeight * v / kUnit);
        ink.assign(size_t(width) * size_t(height), 0);
    }
    // One dot of size (w, h) units at (x, y) units; what falls off the sheet
    // is left out, so a page never grows past its paper.
    void Dot(long x, long y, long w, long h) {
        marked = true;
        const long px1 = x * hdpi / kUnit, px2 = std::max(px1 + 1, (x + w) * hdpi / kUnit);
        const long py1 = y * vdpi / kUnit, py2 = std::max(py1 + 1, (y + h) * vdpi / kUnit);
        if (px2 > width || px1 < 0) clippedRight = true;
        if (py2 > height || py1 < 0) clippedBelow = true;
        for (long py = std::max(0L, py1); py < std::min<long>(py2, height); ++py)
            for (long px = std::max(0L, px1); px < std::min<long>(px2, width); ++px)
                ink[size_t(py) * size_t(width) + size_t(px)] = 1;
    }
};

// Takes each finished page; false stops the decoding (the page could not be kept).
using PageSink = std::function<bool(const Page&, int number)>;
// Takes each note with its byte offset.
using NoteSink = std::function<void(size_t offset, const std::string& what)>;

class Decoder {
public:
    Decoder(const Bytes& data, PageSink pages, NoteSink notes)
        : data_(data), pageSink_(std::move(pages)), noteSink_(std::move(notes)) {}

    // The number of pages kept; stops at the first page the sink refuses.
    int Run() {
        DecidePins();
        while (at_ < data_.size() && !stopped_) Step();
        if (page_.marked && !stopped_) {
            Note(data_.size(), "the last page is not ended by a form feed");
            EndPage();
        }
        return pages_;
    }
    bool Stopped() const { return stopped_; }

private:
    const Bytes& data_;
    PageSink pageSink_;
    NoteSink noteSink_;
    long paperWidth_ = kLetterWidth, paperHeight_ = kLetterHeight;
    bool stopped_ = false;
    size_t at_ = 0;
    Page page_;
    long x_ = 0, y_ = 0;             // the cursor
    long lineSpacing_ = kUnit / 6;
    int rasterDpi_ = 75;
    long rasterLeft_ = 0;
    bool rasterOn_ = false;
    bool pins24_ = false;            // ESC/P units: 1/180 inch instead of 1/216
    size_t textAt_ = std::string::npos;
    int pages_ = 0;

    void Note(size_t offset, const std::string& what) { noteSink_(offset, what); }

    bool Have(size_t n) const { return at_ + n <= data_.size(); }

    void EndText() {
        if (textAt_ == std::string::npos) return;
        Note(textAt_, "text is not drawn");
        textAt_ = std::string::npos;
    }

    void Step() {
        const size_t start = at_;
        const uint8_t b = data_[at_++];
        if (b != 0x1B && b >= 0x20) {
            if (textAt_ == std::string::npos) textAt_ = start;
            return;
        }
        EndText();
        switch (b) {
        case 0x1B: Escape(start); break;
        case 0x0D: x_ = rasterOn_ ? rasterLeft_ : 0; break;
        case 0x0A: y_ += lineSpacing_; break;
        case 0x0C: EndPage(); break;
        case 0x00: break;
        default: Note(start, "control byte " + Hex(b) + " ignored"); break;
        }
    }

    static std::string Hex(uint8_t b) {
        char t[8];
        std::snprintf(t, sizeof t, "%02Xh", b);
        return t;
    }

    void EndPage() {
        if (page_.marked) {
            if (page_.clippedRight) Note(at_, "dots beyond the paper's side edges were left out");
            if (page_.clippedBelow) Note(at_, "dots beyond the paper's top or bottom edge were left out");
            if (page_.hdpi && pageSink_(page_, pages_ + 1)) ++pages_;
            else if (page_.hdpi) stopped_ = true;
        }
        page_ = Page{};
        x_ = y_ = 0;
        rasterLeft_ = 0;
        DecidePins();
    }

    // The line spacing commands come before the bit images, and their unit
    // depends on the printer: the page's first bit image tells which.
    void DecidePins() {
        for (size_t i = at_; i + 2 < data_.size(); ++i) {
            if (data_[i] != 0x1B) continue;
            const uint8_t c = data_[i + 1];
            if (c == 'K' || c == 'L' || c == 'Y' || c == 'Z') {
                pins24_ = false;
                return;
            }
            if (c == '*' && !std::islower(data_[i + 2])) {
                pins24_ = data_[i + 2] >= 32;
                return;
            }
        }
    }

    void Escape(size_t start) {
        if (!Have(1)) {
            Note(start, "ESC at the end");
            return;
        }
        const uint8_t c = data_[at_++];
        if (c == 'E') {  // PCL reset
            rasterDpi_ = 75;
            rasterOn_ = false;
            lineSpacing_ = kUnit / 6;
            return;
        }
        if (c == '*' && Have(1) && std::islower(data_[at_])) return Pcl(start, c);
        if (c == '&' || c == '(' || c == ')') return Pcl(start, c);
        EscP(start, c);
    }

    // PCL: ESC, the parameterized character, a group character, then values
    // each ended by a parameter letter (lower case: more follow).
    void Pcl(size_t start, uint8_t parameterized) {
        if (!Have(1)) return Note(start, "PCL command cut short");
        const uint8_t group = data_[at_++];
        for (;;) {
            std::string number;
            while (Have(1) && (std::isdigit(data_[at_]) || data_[at_] == '.' || data_[at_] == '+' ||
                               data_[at_] == '-'))
                number += char(data_[at_++]);
            if (!Have(1)) return Note(start, "PCL command cut short");
            const uint8_t letter = data_[at_++];
            if (!std::isalpha(letter)) return Note(start, "PCL command ended by " + Hex(letter));
            // Bounded, so positions times the unit stay far inside a long.
            const long value = number.empty() ? 0 : std::clamp(std::strtol(number.c_str(), nullptr, 10), -kLargest, kLargest);
            PclCommand(start, parameterized, group, char(std::toupper(letter)), value);
            if (std::isupper(letter)) return;
        }
    }

    void PclCommand(size_t start, uint8_t p, uint8_t g, char letter, long value) {
        const std::string name = std::string("ESC ") + char(p) + char(g) + std::to_string(value) + letter;
        if (p == '*' && g == 't' && letter == 'R') {
            if (value != 75 && value != 100 && value != 150 && value != 200 && value != 300 && value != 600)
                return Note(start, name + ": no such resolution");
            rasterDpi_ = int(value);
        } else if (p == '&' && g == 'a' && letter == 'C') {
            x_ = value * kUnit / 10;
        } else if (p == '&' && g == 'a' && letter == 'R') {
            y_ = value * kUnit / 6;
        } else if (p == '&' && g == 'a' && letter == 'H') {
            x_ = value * kUnit / 720;
        } else if (p == '&' && g == 'a' && letter == 'V') {
            y_ = value * kUnit / 720;
        } else if (p == '*' && g == 'p' && letter == 'X') {
            x_ = value * kUnit / 300;
        } else if (p == '*' && g == 'p' && letter == 'Y') {
            y_ = value * kUnit / 300;
        } else if (p == '*' && g == 'r' && letter == 'A') {
            rasterOn_ = true;
            rasterLeft_ = value == 1 ? x_ : 0;
            x_ = rasterLeft_;
        } else if (p == '*' && g == 'r' && (letter == 'B' || letter == 'C')) {
            rasterOn_ = false;
        } else if (p == '*' && g == 'b' && letter == 'W') {
            RasterRow(start, value);
        } else if (p == '*' && g == 'b' && letter == 'Y') {
            y_ += value * kUnit / rasterDpi_;
        } else if (p == '&' && g == 'l' && letter == 'A') {
            PaperSize(start, name, value);
        } else if (p == '*' && g == 'b' && letter == 'M') {
            if (value != 0) Note(start, name + ": only uncompressed raster rows are drawn");
        } else {
            Note(start, name + " not understood");
            if (letter == 'W') at_ = std::min(data_.size(), at_ + size_t(std::max(0L, value)));  // its data
        }
    }

    // The page size command chooses the sheet of the pages that follow.
    void PaperSize(size_t start, const std::string& name, long code) {
        struct Sheet { long code, width, height; };
        static constexpr Sheet kSheets[] = {{1, kUnit * 29 / 4, kUnit * 21 / 2},  // executive
                                            {2, kLetterWidth, kLetterHeight},     // letter
                                            {3, kLetterWidth, kUnit * 14},        // legal
                                            {26, kUnit * 210 * 10 / 254, kUnit * 297 * 10 / 254}};  // A4
        for (const Sheet& s : kSheets)
            if (s.code == code) {
                paperWidth_ = s.width;
                paperHeight_ = s.height;
                return;
            }
        Note(start, name + ": no such paper size");
    }

    void RasterRow(size_t start, long count) {
        if (count < 0 || !Have(size_t(count))) {
            Note(start, "raster row of " + std::to_string(count) + " bytes cut short");
            at_ = data_.size();
            return;
        }
        if (!rasterOn_) Note(start, "raster row outside raster graphics");
        page_.Fix(rasterDpi_, rasterDpi_, paperWidth_, paperHeight_);
        const long dot = kUnit / rasterDpi_;
        for (long i = 0; i < count; ++i) {
            const uint8_t b = data_[at_ + size_t(i)];
            for (int bit = 0; bit < 8; ++bit)
                if (b & (0x80 >> bit)) page_.Dot(rasterLeft_ + (i * 8 + bit) * dot, y_, dot, dot);
        }
        at_ += size_t(count);
        y_ += dot;
        page_.marked = true;
    }

    long Units(long n) const { return n * kUnit / (pins24_ ? 180 : 216); }

    void EscP(size_t start, uint8_t c) {
        auto byte = [&](uint8_t& v) {
            if (!Have(1)) return false;
            v = data_[at_++];
            return true;
        };
        uint8_t n = 0;
        switch (c) {
        case '@': lineSpacing_ = kUnit / 6; return;
        case '2': lineSpacing_ = kUnit / 6; return;
        case '0': lineSpacing_ = kUnit / 8; return;
        case '3':
            if (!byte(n)) break;
            lineSpacing_ = Units(n);
            return;
        case 'A':
            if (!byte(n)) break;
            lineSpacing_ = n * kUnit / (pins24_ ? 60 : 72);
            return;
        case 'J':
            if (!byte(n)) break;
            y_ += Units(n);
            return;
        case 'K': return BitImage(start, 60, 1);
        case 'L': case 'Y': return BitImage(start, 120, 1);
        case 'Z': return BitImage(start, 240, 1);
        case '*': {
            uint8_t m = 0;
            if (!byte(m)) break;
            static const int k8[] = {60, 120, 120, 240, 80, 0, 90};
            if (m <= 6 && k8[m]) return BitImage(start, k8[m], 1);
            if (m == 32) return BitImage(start, 60, 3);
            if (m == 33) return BitImage(start, 120, 3);
            if (m == 38) return BitImage(start, 90, 3);
            if (m == 39) return BitImage(start, 180, 3);
            if (m == 40) return BitImage(start, 360, 3);
            return Note(start, "ESC * " + std::to_string(m) + ": no such bit-image mode");
        }
        default:
            return Note(start, "ESC " + (std::isprint(c) ? std::string(1, char(c)) : Hex(c)) + " not understood");
        }
        Note(start, "command cut short");
    }

    // nL nH columns of `bytes` bytes; the pins 1/72 inch apart (8 dots) or
    // 1/180 inch (24 dots).
    void BitImage(size_t start, int hdpi, int bytes) {
        if (!Have(2)) return Note(start, "bit image cut short");
        const long columns = data_[at_] | data_[at_ + 1] << 8;
        at_ += 2;
        const size_t need = size_t(columns) * size_t(bytes);
        if (!Have(need)) {
            Note(start, "bit image of " + std::to_string(columns) + " columns cut short");
            at_ = data_.size();
            return;
        }
        if (bytes == 3) pins24_ = true;
        const int vdpi = bytes == 3 ? 180 : 72;
        page_.Fix(hdpi, vdpi, paperWidth_, paperHeight_);
        const long w = kUnit / hdpi, h = kUnit / vdpi;
        for (long col = 0; col < columns; ++col)
            for (int k = 0; k < bytes; ++k) {
                const uint8_t b = data_[at_ + size_t(col * bytes + k)];
                for (int bit = 0; bit < 8; ++bit)
                    if (b & (0x80 >> bit)) page_.Dot(x_ + col * w, y_ + (k * 8 + bit) * h, w, h);
            }
        at_ += need;
        x_ += columns * w;
        page_.marked = true;
    }
};

}  // namespace preview
