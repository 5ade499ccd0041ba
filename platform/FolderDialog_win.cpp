/*
 * Shows the shell's common folder picker, limited to file-system folders, and returns the chosen
 * folder's path, or nothing on cancel or any failure. COM must already be initialised on the
 * calling thread, because CoCreateInstance is the first step and its failure simply returns
 * nothing.
 */
#include "platform/FolderDialog_win.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include "platform/Handles_win.h"

using Microsoft::WRL::ComPtr;

namespace platform {

std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& start) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.GetAddressOf()))))
    return std::nullopt;
  DWORD options = 0;
  if (FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)))
    return std::nullopt;
  // A start folder that the shell cannot parse is ignored, and the dialog opens wherever it would
  // by default.
  if (!start.empty()) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr,
                                                IID_PPV_ARGS(folder.GetAddressOf()))))
      dialog->SetFolder(folder.Get());
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.GetAddressOf()))) return std::nullopt;
  UniqueCoTaskText path;
  // SIGDN_FILESYSPATH fails for an item with no file-system path. The UniqueCoTaskText frees the
  // shell's string once it has been copied into the result.
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path) return std::nullopt;
  return std::wstring(path.get());
}

}  // namespace platform
