// The two text-mode screens around a run: the title with its demo question,
// and the closing notice.
#include <cctype>
#include <string>

#include "platform/machine/machine.h"
#include "shell/startup.h"

namespace shell {

namespace {

// Code page 437 double-line box characters.
constexpr char kTopLeft = char(201), kHorizontal = char(205), kTopRight = char(187);
constexpr char kVertical = char(186), kBottomLeft = char(200), kBottomRight = char(188);

void DrawDoubleFrame(int left, int top, int right, int bottom) {
    const std::string across(right - left - 1, kHorizontal);
    machine::GotoXY(left, top);
    machine::Write(std::string(1, kTopLeft) + across + kTopRight);
    for (int row = top + 1; row < bottom; ++row) {
        machine::GotoXY(left, row);
        machine::Write(std::string(1, kVertical));
        machine::GotoXY(right, row);
        machine::Write(std::string(1, kVertical));
    }
    machine::GotoXY(left, bottom);
    machine::Write(std::string(1, kBottomLeft) + across + kBottomRight);
}

}  // namespace

void TitleScreen() {
    machine::ClrScr();
    for (int row = 1; row <= 4; ++row) machine::WriteLn();
    machine::WriteLn(std::string(29, ' ') + kProgramTitle);                  // row 5
    for (int row = 6; row <= 17; ++row) machine::WriteLn();
    machine::WriteLn(" << Once in program, press SPACE BAR to bring up the COLOR, LINE and FILL >>");
    machine::WriteLn(" << pattern menus and press left mouse button to select.                  >>");
    machine::WriteLn(" << Press right button or ESC to exit.                                    >>");
    machine::WriteLn();                                                      // row 21
    machine::Write("   Demo ? [Y/N]  Press Y for demo other keys to continue.");  // row 22
    DrawDoubleFrame(1, 1, 80, 24);
    machine::GotoXY(13, 22);
    char key = machine::ReadKey();
    // An extended key is one key press too: take its scan code with it, so
    // it does not reach the program as a stray character later.
    if (key == 0) machine::ReadKey();
    devices::DemoFlag = std::toupper(static_cast<unsigned char>(key)) == 'Y';
}

void ClosingScreen() {
    machine::GotoXY(1, 2);
    machine::WriteLn(std::string("   ") + kProgramTitle + "  -  paint program for 320 x 200 pictures in 256 colours.");
    machine::WriteLn("   Thank you for painting with Chromapad.");
    DrawDoubleFrame(1, 1, 79, 22);
    machine::GotoXY(1, 22);
}

}  // namespace shell
