// The DPI a window test runs at: the DUPLORA_DPI its runner gave the wine
// prefix (build/win64/wine-run.sh), 96 without it. Tests named *Dpi* run at
// 96, 144 and 192 (tests/CMakeLists.txt, duplora_gui_tests_at_dpi).
#pragma once

#include <cstdlib>

#include "platform/DpiScale.h"

namespace testdpi {

inline int DisplayDpi() {
  const char* text = std::getenv("DUPLORA_DPI");
  const int dpi = text ? std::atoi(text) : 0;
  return dpi > 0 ? dpi : platform::kBaseDpi;
}

inline platform::DpiScale DisplayScale() { return platform::DpiScale(DisplayDpi()); }

}  // namespace testdpi
