// Tests that need a started program start it the way the program does, with
// its own start-up steps, as far as they need.
#pragma once

#include "shell/startup.h"

namespace testing_support {

// The units' start values, then start-up (without the title screen) through `last`.
void StartProgram(shell::StartStep last);

}  // namespace testing_support
