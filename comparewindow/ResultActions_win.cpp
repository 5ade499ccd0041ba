/*
 * Carries out the result list's context menu and the file operations on its images. OnContextMenu
 * builds the menu from a snapshot of the host's state, and RunMenuCommand either runs copy, move
 * and delete here or sends the command to the owner window. The marked images are read from the
 * list into MarkedRow records, turned into path lists by the comparecore helpers and given to the
 * system file operation through RunOperation. Each file operation ends with RemoveVanishedRows,
 * which looks at the file system instead of the operation's result. ShowInExplorer and OpenImage
 * start programs through launcher_, which is platform::Launch unless a test replaces it.
 */
#include "comparewindow/ResultActions_win.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "app/LangText.h"
#include "comparewindow/CListCtrlHelp_win.h"
#include "comparewindow/ResultMenu_win.h"
#include "platform/FileSystem.h"

namespace comparewindow {
namespace {

// Copy and move into one folder: undoable, files only. A move also adds kFileOpMultiDestination,
// because each file gets its own target name.
constexpr uint32_t kIntoFolderFlags = platform::kFileOpAllowUndo | platform::kFileOpFilesOnly;
// Copying over partners names one target per source, so it always needs multiple destinations.
constexpr uint32_t kOverPartnerFlags =
    platform::kFileOpMultiDestination | platform::kFileOpAllowUndo | platform::kFileOpFilesOnly;

int Index(Side side) { return static_cast<int>(side); }

// Each search starts again at the same place, so a whole run of backslashes shrinks to one:
// "C:\Windows\" + "\explorer.exe" gives a single separator.
std::wstring CollapseDoubledBackslashes(std::wstring path) {
  for (size_t at = path.find(L"\\\\"); at != std::wstring::npos; at = path.find(L"\\\\", at))
    path.erase(at, 1);
  return path;
}

}  // namespace

ResultActions::ResultActions(ResultHost& host, engine::TextLookup texts)
    : host_(host), texts_(std::move(texts)), launcher_(platform::Launch) {}

// ---------------------------------------------------------------------------
// The context menu

bool ResultActions::OnContextMenu(HWND from, LPARAM screenPoint) {
  const HWND list = host_.Rows().hwnd();
  if (from != list) return false;
  // The signed macros keep negative coordinates of monitors left of or above the main one.
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  RECT client{};
  ::GetClientRect(list, &client);
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: at the list's upper left corner.
    at = {client.left, client.top};
    ::ClientToScreen(list, &at);
  } else {
    POINT inList = at;
    ::ScreenToClient(list, &inList);
    // A right click outside the client area, such as on the header or a scroll bar, is not taken,
    // so the caller can handle it.
    if (!::PtInRect(&client, inList)) return false;
  }
  // The state is read once; its emptyList also guards the chosen command below.
  const ResultMenuState state{host_.Rows().RowCount() == 0, host_.ShowListToolbar(),
                              host_.LeftRightSel(), host_.ShowHiddenPairs(),
                              host_.SelectionHidden()};
  const platform::UniqueMenu menu = BuildResultMenu(state, texts_);
  // No menu could be built: the message still counts as handled.
  if (!menu) return true;
  const int command = host_.ChooseFromMenu(menu.get(), at);
  // A greyed menu gives no command; a chooser that ignores the grey does not get through either.
  if (command != 0 && !state.emptyList) RunMenuCommand(command);
  return true;
}

void ResultActions::RunMenuCommand(int command) {
  // A command not named here is ignored.
  switch (command) {
    case kCmdCopyMarked:
      CopyOrMoveMarked(platform::FileFunction::Copy);
      return;
    case kCmdMoveMarked:
      CopyOrMoveMarked(platform::FileFunction::Move);
      return;
    case kCmdDeleteMarked:
      DeleteMarked();
      return;
    case kCmdShowListToolbar:
      host_.SetShowListToolbar(!host_.ShowListToolbar());
      return;
    case kCmdLeftRightSel:
      host_.SetLeftRightSel(!host_.LeftRightSel());
      return;
    case kCmdMarkAutomatically:
    case kCmdInvertMarks:
    case kCmdSwapMarks:
    case kCmdRemoveSelectedRows:
    case kCmdRemoveMarkedRows:
    case kCmdRemoveUnmarkedRows:
    case kCmdCopyOverPartner:
    case kCmdHidePair:
    case kCmdUnhidePair:
    case kCmdShowHiddenPairs:
      // The window's own commands, as when they come from elsewhere.
      ::SendMessageW(host_.Owner(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
      return;
  }
}

// ---------------------------------------------------------------------------
// Marked images

std::vector<MarkedRow> ResultActions::Rows() const {
  const CListCtrlHelp& list = host_.Rows();
  // One record per row; only a mark of 1 counts as marked.
  std::vector<MarkedRow> rows(static_cast<size_t>(list.RowCount()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    for (int column : {kMarkColumnLeft, kMarkColumnRight}) {
      rows[row].marked[column] = list.Mark(row, column) == 1;
      rows[row].paths[column] = list.Text(row, column, kMarkedPathChars);
    }
  return rows;
}

void ResultActions::CopyOrMoveMarked(platform::FileFunction function) {
  // An empty list means nothing is marked: no folder dialog opens.
  const std::wstring marked = MarkedFileList(Rows());
  if (marked.empty()) return;
  app::CMyProfStr& settings = app::Settings();
  // The last folder starts the chooser; it is stored again only after an operation ran, so a
  // cancelled choice keeps it.
  const std::wstring remembered = settings.ReadString(kTargetFolderSection, kTargetFolderKey, L"");
  const std::optional<std::wstring> folder = host_.ChooseFolder(remembered);
  if (!folder || folder->empty()) return;
  if (function == platform::FileFunction::Move) {
    // Each file named at a free place in the folder: some shells replace an
    // existing file on a move without asking.
    const MoveLists move = MoveIntoFolder(marked, *folder, [](const std::wstring& path) {
      // Tells MoveIntoFolder which target names are already taken.
      return platform::FileAttributes(path).has_value();
    });
    if (!move.sources.empty()) {
      RunOperation(function, ShellPathList(move.sources), ShellPathList(move.targets),
                   kIntoFolderFlags | platform::kFileOpMultiDestination);
      // Line by line, the moves that took place.
      for (size_t s = 0, t = 0; s < move.sources.size() && t < move.targets.size();) {
        const size_t sEnd = std::min(move.sources.find(L'\n', s), move.sources.size());
        const size_t tEnd = std::min(move.targets.find(L'\n', t), move.targets.size());
        const std::wstring from = move.sources.substr(s, sEnd - s),
                           to = move.targets.substr(t, tEnd - t);
        if (!platform::FileAttributes(from) && platform::FileAttributes(to))
          host_.FileMoved(from, to);
        // The + 1 steps over the newline. For "p\nq" the second pass finds no newline, takes "q"
        // up to the end, and s then passes the size, ending the loop.
        s = sEnd + 1;
        t = tEnd + 1;
      }
    }
  } else {
    // A copy goes into the folder itself, with the operation's own handling of names already
    // there.
    RunOperation(function, ShellPathList(marked), ShellPathList(*folder), kIntoFolderFlags);
  }
  settings.WriteString(kTargetFolderSection, kTargetFolderKey, *folder);
  // A copy removes nothing itself, but files that vanished meanwhile leave the list here.
  RemoveVanishedRows();
}

void ResultActions::DeleteMarked() {
  const std::wstring marked = MarkedFileList(Rows());
  if (marked.empty()) return;
  RunOperation(platform::FileFunction::Delete, ShellPathList(marked), {},
               platform::kFileOpAllowUndo);
  RemoveVanishedRows();
}

void ResultActions::CopyOverPartners() {
  const PartnerCopy copy = PartnerCopyLists(Rows());
  if (copy.empty()) return;
  RunOperation(platform::FileFunction::Copy, ShellPathList(copy.sources),
               ShellPathList(copy.targets), kOverPartnerFlags);
  // Normally nothing went; a file that vanished before must not stay listed.
  RemoveVanishedRows();
}

void ResultActions::RunOperation(platform::FileFunction function, const std::wstring& sources,
                                 const std::wstring& targets, uint32_t flags) {
  platform::FileOperation operation;
  operation.owner = host_.Owner();
  operation.function = function;
  operation.sources = sources;
  operation.targets = targets;
  operation.flags = flags;
  // The shell reports its failures itself; the list is set right by looking
  // at the file system afterwards.
  platform::RunFileOperation(operation);
}

// ---------------------------------------------------------------------------
// One image

void ResultActions::ShowInExplorer(Side side) {
  const std::wstring path = host_.ShownPath(side);
  // Explorer is started by its full path in the Windows folder.
  const std::optional<std::wstring> windows = platform::WindowsFolder();
  if (path.empty() || !windows || !launcher_) return;
  // /select opens the folder with the file selected; the quotes keep a path with spaces in one
  // argument.
  launcher_({CollapseDoubledBackslashes(*windows + L"\\explorer.exe"),
             L" /select,\"" + path + L"\",/e", true});
}

void ResultActions::OpenImage(Side side) {
  const std::wstring path = host_.ShownPath(side);
  if (path.empty() || !launcher_) return;
  launcher_({path, L"", true});
}

void ResultActions::DeleteOne(Side side) {
  const CListCtrlHelp& list = host_.Rows();
  const int row = list.SelectionMark();
  // SelectionMark is -1 when no row was selected.
  if (row < 0 || row >= list.RowCount()) return;
  // The side's value is used as the column number of its path.
  const std::wstring path = list.Text(row, Index(side), kMarkedPathChars);
  if (path.empty()) return;
  RunOperation(platform::FileFunction::Delete, ShellPathList(path), {}, platform::kFileOpAllowUndo);
  RemoveVanishedRows();
}

// ---------------------------------------------------------------------------
// The list follows the file system

void ResultActions::RemoveVanishedRows() {
  CListCtrlHelp& list = host_.Rows();
  bool removed = false;
  // Rows go last to first, so deleting one does not shift the rows still to be checked. A row goes
  // when either of its files is missing, and the break leaves the row once it is deleted.
  for (int row = list.RowCount() - 1; row >= 0; --row)
    for (int column : {kMarkColumnLeft, kMarkColumnRight}) {
      if (platform::FileAttributes(list.Text(row, column))) continue;
      ListView_DeleteItem(list.hwnd(), row);
      removed = true;
      break;
    }
  // The host places the row toolbars again for the rows that remain.
  if (removed) host_.RowsRemoved();
}

}  // namespace comparewindow
