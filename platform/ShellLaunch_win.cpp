/*
 * Opens a file or program through the shell with its default verb, asking for a normal or
 * maximised window. It also reports the Windows folder.
 */
#include "platform/ShellLaunch.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <shellapi.h>

namespace platform {

bool Launch(const LaunchRequest& request) {
  // Empty parameters are passed as null rather than as an empty string.
  const wchar_t* parameters = request.parameters.empty() ? nullptr : request.parameters.c_str();
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, nullptr, request.file.c_str(), parameters, nullptr,
                      request.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::optional<std::wstring> WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
  // A length of MAX_PATH or more is the size needed, meaning the path did not fit.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(folder, length);
}

}  // namespace platform
