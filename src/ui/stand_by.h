// The stand-by box: a message in the middle of the screen while a long step
// (the file list's sort) runs.
#pragma once

#include <string_view>

namespace ui {

// A framed box in the middle of the screen with message and "stand by" under
// it, saving what it covers; RemoveStandBy puts that back.
void ShowStandBy(std::string_view message);
void RemoveStandBy();
// Unit start: no stand-by box on the screen, even when the last run ended
// while one was up (InitToolkit).
void InitStandBy();

}  // namespace ui
