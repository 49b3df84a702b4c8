// Shutting the toolkit down: GM_close gives back expanded memory, and
// CloseGraphics warns about handles still held.
#include <string>

#include "support/toolkit_support.h"

namespace {

using namespace toolkittest;

// Each text cell takes two bytes, the character first, so row 1, column 0 is read at byte 160.
// Trailing blanks are cut so that callers can compare with unpadded text.
std::string TextRow(int row) {
    const uint8_t* screen = machine::host::TextScreen();
    std::string line;
    for (int c = 0; c < 80; ++c) line += char(screen[(row * 80 + c) * 2]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The whole row must match: leading blanks count, so a message is found only if it starts in
// column 0.
bool ScreenHas(const std::string& text) {
    for (int r = 0; r < 25; ++r)
        if (TextRow(r) == text) return true;
    return false;
}

uint16_t Handles() {
    uint16_t n = 0;
    devices::EmsOpenHandles(n);
    return n;
}

class CloseTest : public ToolkitFixture {};

TEST_F(CloseTest, GmCloseReleasesEveryAreaHandleWithoutAWarning) {
    Start(true, machine::EmsSetting::On);
    // Counts are compared with this baseline, so handles already open after Start do not matter.
    const uint16_t atStart = Handles();
    int16_t status = 0;
    // The same rectangle is saved each time, yet every save must take a handle of its own.
    for (int i = 0; i < 3; ++i) ui::SaveArea(ui::Rect{0, 0, 100, 100}, status);
    EXPECT_EQ(Handles(), atStart + 3);
    ui::GM_close();
    EXPECT_EQ(Handles(), atStart);
    EXPECT_TRUE(machine::host::TextMode());
    EXPECT_FALSE(ScreenHas("***** WARNING !!! *****"));
}

TEST_F(CloseTest, CloseGraphicsWarnsAboutPendingHandles) {
    Start(true, machine::EmsSetting::On);
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 10, 10}, status);
    // Without a saved area no handle would be pending, and the warning checks below would prove
    // nothing.
    ASSERT_EQ(status, ui::kAreaOk);
    ui::CloseGraphics();
    EXPECT_TRUE(machine::host::TextMode());
    const char* lines[] = {"***** WARNING !!! *****", "You have called CloseGraphics",
                           "with EMS handles pending.",
                           "Use GM_close instead of CloseGraphics, CloseMouse.",
                           "set NoEMSwarn=TRUE to avoid this text.", "You may need to re-boot."};
    for (const char* l : lines) EXPECT_TRUE(ScreenHas(l)) << l;
}

TEST_F(CloseTest, NoEmsWarnSilencesTheWarning) {
    Start(true, machine::EmsSetting::On);
    // The handle is left pending as in the test above, so only this flag can account for the
    // silence.
    ui::toolkit.NoEMSwarn = true;
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 10, 10}, status);
    ui::CloseGraphics();
    EXPECT_FALSE(ScreenHas("***** WARNING !!! *****"));
}

TEST_F(CloseTest, ConventionalAreasNeedNoRelease) {
    Start(true, machine::EmsSetting::Off);
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 10, 10}, status);
    ui::GM_close();
    EXPECT_TRUE(machine::host::TextMode());
    EXPECT_FALSE(ScreenHas("***** WARNING !!! *****"));
}

}  // namespace
