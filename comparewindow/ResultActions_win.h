// The actions on the files of the result list: the list's context menu,
// copying, moving and deleting the marked images through the system's file
// operation service, copying marked images over their partners, and the
// single-image commands of the preview and row toolbars. After a file
// operation the rows whose files are gone are removed, so the list shows
// what the file system holds, whatever the operation did.
//
//   ResultActions actions(host, texts);     // host: the list and the window around it
//   actions.SetLauncher(testLauncher);      // programs started instead by a test
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comparecore/MarkedFiles.h"
#include "comparewindow/CompareToolbars_win.h"
#include "engine/TextLookup.h"
#include "platform/ShellFileOperation.h"
#include "platform/ShellLaunch.h"

namespace comparewindow {

class CListCtrlHelp;

// All the actions know of the window around the result list.
class ResultHost {
 public:
  virtual ~ResultHost() = default;
  // The rows, with their pairs and marks.
  virtual CListCtrlHelp& Rows() = 0;
  // Rows were removed: what hangs on them (the row toolbars) follows.
  virtual void RowsRemoved() = 0;
  // The owner of the dialogs, and the receiver of the commands handed on.
  virtual HWND Owner() const = 0;
  virtual std::optional<std::wstring> ChooseFolder(const std::wstring& start) = 0;
  // Shows the context menu at a screen point; the chosen command, 0 for none.
  virtual int ChooseFromMenu(HMENU menu, POINT at) = 0;
  // The picture of one side of the row shown in the previews (empty for none).
  virtual std::wstring ShownPath(Side side) const = 0;
  // The list's two options that the context menu shows and switches.
  virtual bool ShowListToolbar() const = 0;
  virtual void SetShowListToolbar(bool show) = 0;
  virtual bool LeftRightSel() const = 0;
  virtual void SetLeftRightSel(bool on) = 0;
  // Whether hidden pairs are listed, and whether a selected row is one.
  virtual bool ShowHiddenPairs() const = 0;
  virtual bool SelectionHidden() const = 0;
  // A file of the list was moved by an action: what is kept of it follows.
  virtual void FileMoved(const std::wstring& from, const std::wstring& to) = 0;
};

using Launcher = std::function<bool(const platform::LaunchRequest&)>;

// Where copy and move remember their target folder.
inline constexpr wchar_t kTargetFolderSection[] = L"Move_to_Folder";
inline constexpr wchar_t kTargetFolderKey[] = L"folder";

class ResultActions {
 public:
  ResultActions(ResultHost& host, engine::TextLookup texts);

  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  // WM_CONTEXTMENU of the dialog: opens the menu for a click in the list's
  // client area and carries out the chosen command.
  bool OnContextMenu(HWND from, LPARAM screenPoint);
  void RunMenuCommand(int command);

  // Commands 1 and 2: copy or move the marked images into a chosen folder.
  void CopyOrMoveMarked(platform::FileFunction function);
  // Command 3: the marked images to the recycle bin.
  void DeleteMarked();
  // Command 57641: each marked image over its unmarked partner.
  void CopyOverPartners();

  // The preview and row toolbars' commands for one side's image.
  void ShowInExplorer(Side side);
  void OpenImage(Side side);
  void DeleteOne(Side side);

  // Removes, last to first, each row one of whose files no longer exists.
  void RemoveVanishedRows();

 private:
  std::vector<MarkedRow> Rows() const;
  void RunOperation(platform::FileFunction function, const std::wstring& sources,
                    const std::wstring& targets, uint32_t flags);

  ResultHost& host_;
  engine::TextLookup texts_;
  Launcher launcher_;
};

}  // namespace comparewindow
