// The DPI of a window and of the system, and the metrics and fonts for a DPI.
// The per-monitor functions (GetDpiForWindow, GetSystemMetricsForDpi,
// SystemParametersInfoForDpi, AdjustWindowRectExForDpi) are looked up at run
// time; where they are missing the system DPI (the screen's LOGPIXELSY)
// serves for every window.
//
//   const platform::DpiScale scale = platform::WindowScale(window);
//   platform::UniqueFont font = platform::CreateMessageFont(scale.Dpi());
//   case WM_DPICHANGED: platform::MoveToSuggestedRect(window, lParam); ...
#pragma once

#include <windows.h>

#include "platform/DpiScale.h"
#include "platform/Handles_win.h"

namespace platform {

// The DPI the whole desktop was set up with.
int SystemDpi();
// The DPI of the monitor the window is on (the system DPI without per-monitor support).
int WindowDpi(HWND window);
inline DpiScale WindowScale(HWND window) { return DpiScale(WindowDpi(window)); }

// GetSystemMetrics for a DPI.
int MetricForDpi(int index, int dpi);
// The message font (dialogs, status bars, tool tips) at a DPI.
LOGFONTW MessageLogFont(int dpi);
UniqueFont CreateMessageFont(int dpi);
// The status bar font at a DPI.
LOGFONTW StatusLogFont(int dpi);
// The icon title font at a DPI: what tool bars take unless told otherwise.
LOGFONTW IconTitleLogFont(int dpi);
// The outer rectangle for a client rectangle, with the frame of a DPI.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);

// The size of small images (tool bars, lists, menus) at a DPI: 16, 24 or 32,
// whichever source size is nearest the scaled 16 without being larger, so
// images are chosen, not stretched.
int SmallImageSize(int dpi);

// Sent to child windows after their parent has taken a new DPI (Windows 10
// 1703 on; the headers of the Windows 7 target leave it out).
inline constexpr UINT kDpiChangedAfterParent = 0x02E3;

// WM_DPICHANGED: the new DPI from its wParam, and the move to the rectangle
// its lParam suggests.
inline int DpiFromDpiChanged(WPARAM wParam) { return HIWORD(wParam); }
void MoveToSuggestedRect(HWND window, LPARAM lParam);

}  // namespace platform
