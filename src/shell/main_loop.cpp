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

// The window's close button is the same as choosing Quit, asked at the bar.
void AnswerCloseRequest() {
    if (ui::AskYesNo("Quit the program?")) QuitFlag = true;
    devices::WaitRelease(1);
}

}  // namespace

void InitMainLoop() {
    BarShown = false;
    QuitFlag = false;
}

void QuitCommand() {
    if (ui::AskYesNo("Quit the program?")) QuitFlag = true;
}

void MainLoop() {
    QuitFlag = false;
    BarShown = false;
    do {
        if (!BarShown) {
            ui::CloseTopArea(statusWord);
            ui::CloseTopArea(statusWord);
            ui::DrawMenuBar(MenuBar, true);
            BarShown = true;
            ui::DrawBarCaption(MenuBar.box, kBarCaption);
        }
        if (machine::TakeCloseRequest()) {
            AnswerCloseRequest();
            continue;
        }
        int16_t choice = 0;
        ui::MenuBarChoice(choice, MenuBar);
        if (choice == ui::kBarCloseRequested) {
            AnswerCloseRequest();
            continue;
        }
        if (choice <= 0) continue;
        BarShown = false;
        ui::MenuRecord* menu = PullDownOf(choice);
        if (!menu) continue;
        ui::PlaceUnderTitle(MenuBar, *menu);
        ui::OpenMenu(*menu, true);
        int16_t status = 0;
        ui::EnterMenu(MenuBar, *menu, status);
        if (status != ui::kEnterEntered) {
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
}

}  // namespace shell
