/*
 * Answers DPI questions for windows, system metrics, fonts and window frames. It uses user32's
 * per-DPI functions when they are found at run time, and otherwise takes the answer given at the
 * system DPI and rescales it. The function pointers are looked up once into a static table, and
 * each public function checks its pointer before falling back. Every DPI argument passes through
 * DpiScale, so a value of 0 or less counts as 96.
 */
#include "platform/Dpi_win.h"

namespace platform {
namespace {

// user32's per-monitor functions, where the system has them (Windows 10 1607 on).
struct DpiFunctions {
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  UINT(WINAPI* getDpiForSystem)() = nullptr;
  int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;
  BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

// GetProcAddress returns a generic function pointer; the cast through void* gives the exact type,
// and a missing export leaves nullptr.
template <typename Fn>
void Find(HMODULE module, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
  // The lambda runs once, on first use; C++ makes the initialisation of a function-local static
  // thread-safe.
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    // user32 is loaded for the life of any process with windows.
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
      Find(user32, "GetDpiForWindow", found.getDpiForWindow);
      Find(user32, "GetDpiForSystem", found.getDpiForSystem);
      Find(user32, "GetSystemMetricsForDpi", found.getSystemMetricsForDpi);
      Find(user32, "SystemParametersInfoForDpi", found.systemParametersInfoForDpi);
      Find(user32, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
    }
    return found;
  }();
  return functions;
}

// LOGPIXELSY of the screen DC serves as the system DPI where GetDpiForSystem is missing; 96 when
// there is no DC or no positive answer.
int ScreenLogPixels() {
  WindowDc screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int SystemDpi() {
  if (const auto getDpiForSystem = Functions().getDpiForSystem) {
    const UINT dpi = getDpiForSystem();
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenLogPixels();
}

int WindowDpi(HWND window) {
  // A null window or a result of 0 falls back to the system DPI.
  if (const auto getDpiForWindow = Functions().getDpiForWindow; getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int MetricForDpi(int index, int dpi) {
  if (const auto forDpi = Functions().getSystemMetricsForDpi)
    return forDpi(index, static_cast<UINT>(DpiScale(dpi).Dpi()));
  // The older system answers at the system DPI.
  return DpiScale(dpi).Scale(DpiScale(SystemDpi()).Unscale(::GetSystemMetrics(index)));
}

namespace {

// 9 points, as the system would give, where it gives no font.
LOGFONTW FallbackFont(int dpi) {
  LOGFONTW font{};
  // A negative lfHeight asks for the character height: MulDiv(9, 96, 72) = 12, so 96 DPI gives
  // -12.
  font.lfHeight = -::MulDiv(9, DpiScale(dpi).Dpi(), 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  ::lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
  return font;
}

// A font the older system gives at the system DPI, made for another DPI.
LOGFONTW AtDpi(LOGFONTW font, int dpi) {
  // Rescales the height from the system DPI to the wanted one, rounding through MulDiv: -16 at 96
  // becomes -24 at 144.
  font.lfHeight = ::MulDiv(font.lfHeight, DpiScale(dpi).Dpi(), SystemDpi());
  return font;
}

// One of the fonts of the non-client metrics at a DPI.
LOGFONTW NonClientFont(int dpi, LOGFONTW NONCLIENTMETRICSW::*which) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (const auto forDpi = Functions().systemParametersInfoForDpi;
      forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                       static_cast<UINT>(DpiScale(dpi).Dpi())))
    return metrics.*which;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return AtDpi(metrics.*which, dpi);
  return FallbackFont(dpi);
}

}  // namespace

LOGFONTW MessageLogFont(int dpi) { return NonClientFont(dpi, &NONCLIENTMETRICSW::lfMessageFont); }

LOGFONTW StatusLogFont(int dpi) { return NonClientFont(dpi, &NONCLIENTMETRICSW::lfStatusFont); }

LOGFONTW IconTitleLogFont(int dpi) {
  LOGFONTW font{};
  if (const auto forDpi = Functions().systemParametersInfoForDpi;
      forDpi && forDpi(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0,
                       static_cast<UINT>(DpiScale(dpi).Dpi())))
    return font;
  if (::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
    return AtDpi(font, dpi);
  return FallbackFont(dpi);
}

UniqueFont CreateMessageFont(int dpi) {
  const LOGFONTW font = MessageLogFont(dpi);
  return UniqueFont(::CreateFontIndirectW(&font));
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
  if (const auto forDpi = Functions().adjustWindowRectExForDpi)
    return forDpi(&rect, style, menu, exStyle, static_cast<UINT>(DpiScale(dpi).Dpi())) != FALSE;
  return ::AdjustWindowRectEx(&rect, style, menu, exStyle) != FALSE;
}

// Picks the largest of 16, 24 and 32 that is not above the scaled 16: 144 DPI gives Scale(16) =
// 24, so 24; 120 DPI gives 20, so 16.
int SmallImageSize(int dpi) {
  const int wanted = DpiScale(dpi).Scale(16);
  if (wanted >= 32) return 32;
  if (wanted >= 24) return 24;
  return 16;
}

// lParam is read as a pointer to the suggested RECT; null does nothing, and the width and height
// come from its edges.
void MoveToSuggestedRect(HWND window, LPARAM lParam) {
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  if (!suggested) return;
  ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform
