/*
 * Initialises the units first, then runs start-up through the requested step.
 */
#include "support/program_start.h"

namespace testing_support {

void StartProgram(shell::StartStep last) {
    shell::InitUnits();
    shell::StartUpThrough(last);
}

}  // namespace testing_support
