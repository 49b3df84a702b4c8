// The main loop: the bar, the chosen pull-down, the command of the chosen item.
#include "shell/main_loop.h"

#include "devices/input.h"
#include "platform/machine/machine.h"
#include "shell/menu_tree.h"
#include "ui/area_stack.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace shell {

bool BarShown = false;
bool QuitFlag = false;

namespace {

int16_t statusWord = 0;  // receives the toolkit's statuses; never read
bool closeAsked = false; // the window's close button, answered at the bar

bool TakeCloseAtBar() {
    if (machine::TakeCloseRequest()) closeAsked = true;
    return closeAsked;
}

// The window's close button is the same as choosing Quit, asked at the bar.
void AnswerCloseRequest() {
    closeAsked = false;
    if (ui::AskYesNo("Quit the program?")) QuitFlag = true;
    devices::WaitRelease(1);
}

}  // namespace

void InitMainLoop() {
    BarShown = false;
    QuitFlag = false;
    closeAsked = false;
}

void QuitCommand() {
    if (ui::AskYesNo("Quit the program?")) QuitFlag = true;
}

void MainLoop() {
    QuitFlag = false;
    BarShown = false;
    ui::MenuBarIdle = TakeCloseAtBar;
    do {
        if (!BarShown) {
            ui::CloseTopArea(statusWord);
            ui::CloseTopArea(statusWord);
            ui::DrawMenuBar(MenuBar, true);
            BarShown = true;
            ui::DrawBarCaption(MenuBar.box, kBarCaption);
        }
        if (TakeCloseAtBar()) {
            AnswerCloseRequest();
            continue;
        }
        int16_t choice = 0;
        ui::MenuBarChoice(choice, MenuBar);
        if (choice <= 0) continue;
        BarShown = false;
        ui::MenuRecord* menu = PullDownOf(choice);
        if (!menu) continue;
        ui::PlaceUnderTitle(MenuBar, *menu);
        ui::OpenMenu(*menu, true);
        int16_t status = 0;
        ui::EnterMenu(MenuBar, *menu, status);
        if (status < 0) {
            ui::CloseTopArea(statusWord);
            continue;
        }
        int16_t item = -1;
        ui::MenuChoice(item, *menu);
        if (item <= 0) {
            ui::CloseTopArea(statusWord);
            continue;
        }
        Dispatch(choice, item);
    } while (!QuitFlag);
    ui::MenuBarIdle = nullptr;
}

}  // namespace shell
