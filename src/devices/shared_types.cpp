// What every floor reads, given its home at the bottom.
#include "devices/shared_types.h"

namespace devices {

bool DemoFlag = false;

}  // namespace devices
