// ShortString: a fixed-size value that cuts at 255 characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "devices/short_string.h"

namespace {

using ui::kShortStringMax;
using ui::ShortString;

// Global records holding one must need no start-up code.
static_assert(std::is_trivially_copyable_v<ShortString>);
static_assert(std::is_trivially_destructible_v<ShortString>);
// Being constexpr, this makes construction from a literal, size() and == all work at compile time,
// or the build fails.
constexpr ShortString kConstant = "cartoon.lst";
static_assert(kConstant.size() == 11 && kConstant == "cartoon.lst");

TEST(ShortStringTest, AssignmentCutsAtTheMaximum) {
    struct Case { size_t length; size_t kept; };
    // The lengths straddle the limit: 255 is kept whole, 256 loses one character, and 0 covers the
    // empty text.
    const Case cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {1000, 255}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        // A distinct first character shows that the head is kept and the tail dropped; an empty
        // string has no character to overwrite.
        if (c.length > 0) text[0] = 'a';
        ShortString fromString = text;
        ShortString fromView;
        fromView = std::string_view(text);
        ShortString fromPointer;
        fromPointer = text.c_str();
        for (const ShortString* s : {&fromString, &fromView, &fromPointer}) {
            EXPECT_EQ(s->size(), c.kept) << c.length;
            // strlen finds the terminator directly after the kept characters, even at the full
            // 255.
            EXPECT_EQ(std::strlen(s->c_str()), c.kept) << c.length;
            EXPECT_EQ(std::string_view(*s), std::string_view(text).substr(0, c.kept)) << c.length;
        }
    }
}

TEST(ShortStringTest, ComparesJoinsAndConverts) {
    ShortString name = "pic";
    EXPECT_TRUE(name == "pic");
    EXPECT_TRUE(name != "pi");
    EXPECT_TRUE(std::string("pic") == name);
    EXPECT_EQ("Load " + name + "?", "Load pic?");
    EXPECT_EQ(name + std::string(".pcx"), "pic.pcx");
    EXPECT_EQ(name + name, "picpic");
    const std::string copy = name;
    EXPECT_EQ(copy, "pic");
    EXPECT_EQ(name[2], 'c');
    name.clear();
    EXPECT_TRUE(name.empty());
    // Clearing must also end the C text at once, not just reset the size.
    EXPECT_EQ(name.c_str()[0], '\0');
}

TEST(ShortStringTest, AssignmentFromItsOwnTextWorks) {
    ShortString s = "abcdef";
    // The view points into s itself, two characters in, so source and destination overlap while
    // "cdef" moves to the front.
    s = std::string_view(s).substr(2);
    EXPECT_EQ(s, "cdef");
    s = s;
    EXPECT_EQ(s, "cdef");
}

}  // namespace
