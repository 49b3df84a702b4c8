// ShortString: the program's fixed-size text value, a length byte and up to 255
// characters, so that every global record holding text is plain data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// A length byte and at most kShortStringMax characters: menu items, prompts,
// file names and messages; some hold less, as their owners say.
constexpr size_t kShortStringMax = 255;

// The part of text a ShortString can hold.
constexpr std::string_view ShortStringPart(std::string_view text) { return text.substr(0, kShortStringMax); }

// A value, not an owner: trivially copyable and destructible, so a global
// record holding one needs no constructor or destructor at start-up. Text
// longer than kShortStringMax is cut on assignment; the characters end in a
// NUL so c_str() works.
class ShortString {
public:
    constexpr ShortString() = default;
    constexpr ShortString(const char* text) { Assign(std::string_view(text)); }
    constexpr ShortString(std::string_view text) { Assign(text); }
    ShortString(const std::string& text) { Assign(text); }

    constexpr ShortString& operator=(std::string_view text) { Assign(text); return *this; }
    constexpr ShortString& operator=(const char* text) { Assign(std::string_view(text)); return *this; }
    ShortString& operator=(const std::string& text) { Assign(text); return *this; }

    constexpr operator std::string_view() const { return {chars_, length_}; }
    operator std::string() const { return std::string(chars_, length_); }
    std::string str() const { return std::string(chars_, length_); }

    constexpr size_t size() const { return length_; }
    constexpr size_t length() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }
    constexpr const char* c_str() const { return chars_; }
    constexpr const char* data() const { return chars_; }
    constexpr const char* begin() const { return chars_; }
    constexpr const char* end() const { return chars_ + length_; }
    constexpr char operator[](size_t i) const { return chars_[i]; }
    constexpr void clear() { Assign({}); }

    friend constexpr bool operator==(const ShortString& a, std::string_view b) { return std::string_view(a) == b; }

    template <class Stream>
    friend Stream& operator<<(Stream& out, const ShortString& text) { return out << std::string_view(text); }

    friend std::string operator+(const ShortString& a, const ShortString& b) { return a.str().append(b); }
    friend std::string operator+(const ShortString& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const ShortString& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const ShortString& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(const char* a, const ShortString& b) { return std::string(a).append(b); }
    friend std::string operator+(std::string_view a, const ShortString& b) { return std::string(a).append(b); }
    friend std::string operator+(const std::string& a, const ShortString& b) { return std::string(a).append(b); }

private:
    constexpr void Assign(std::string_view text) {
        text = ShortStringPart(text);
        // The text may lie inside this value: copy it out first.
        char copy[kShortStringMax] = {};
        for (size_t i = 0; i < text.size(); ++i) copy[i] = text[i];
        for (size_t i = 0; i < text.size(); ++i) chars_[i] = copy[i];
        chars_[text.size()] = '\0';
        length_ = static_cast<uint8_t>(text.size());
    }

    uint8_t length_ = 0;
    char chars_[kShortStringMax + 1] = {};
};

}  // namespace ui
