// clang-format off
#include <windows.h>
// clang-format on

#include <mmsystem.h>

#include "platform/Clock.h"

namespace platform {

uint32_t MilliClock() { return timeGetTime(); }

}  // namespace platform
