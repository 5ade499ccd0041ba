/*
 * Connects the result list control to the compare dialog. OnNotify sends the list's and header's
 * notifications to the list helper, the sorter, the in-place editor and custom draw, while
 * OnCommand and OnArrowKey change marks and rows. A mark change reaches the host either at once
 * for the selected row, from OnItemChanged, or later through MarksChangedLater; a new selection
 * moves the row toolbars and tells the host. The hidden pairs are opened on first need through
 * hiddenPairs_ and serve greying, hiding and following moved or renamed files. actions_ is built
 * over this pane as its ResultHost, so file operations read and prune the same list.
 */
#include "comparewindow/ResultPane_win.h"

#include "app/ImgCompareMain_win.h"
#include "comparecore/CellEditRules.h"
#include "comparecore/FileRename.h"
#include "comparecore/ResultColumns.h"
#include "comparecore/ResultMenu.h"
#include "comparecore/RowMarks.h"
#include "engine/PathList.h"
#include "platform/FileSystem.h"

namespace comparewindow {

// sort_ and actions_ are initialised in the class after list_ and texts_, which they take, so that
// member order must stay.
ResultPane::ResultPane(ResultPaneHost& host, CompareWindowSettings& options,
                       CompareToolbars& toolbars, engine::TextLookup texts)
    : host_(host), options_(options), toolbars_(toolbars), texts_(std::move(texts)) {}

void ResultPane::Attach(HWND list, int dpi) {
  // The window is attached first; SetUp and AddColumns work on it.
  list_.Attach(list);
  list_.SetUp(dpi);
  list_.AddColumns(texts_);
}

void ResultPane::ChangeDpi(platform::DpiScale from, platform::DpiScale to) {
  // Each width goes back to 96-DPI pixels and out to the new DPI, so a width the user dragged
  // keeps its size relative to the text.
  for (int column = 0; column < kColumnCount; ++column)
    ListView_SetColumnWidth(list_.hwnd(), column,
                            to.Scale(from.Unscale(ListView_GetColumnWidth(list_.hwnd(), column))));
  // The mark images are made again for the new DPI.
  list_.SetMarkImages(to.Dpi());
}

void ResultPane::ClearRows() {
  list_.DeleteAllRows();
  // -1 hides the row toolbars, as no row is left.
  PlaceRowToolbars(-1);
}

void ResultPane::AppendRows(std::span<const engine::MatchPair* const> pairs) {
  // One redraw for the whole batch, also when the run left redrawing on.
  const bool oneRedraw = redraw_ && pairs.size() > 1;
  if (oneRedraw) ::SendMessageW(list_.hwnd(), WM_SETREDRAW, FALSE, 0);
  list_.AppendRows(pairs);
  // SetRedraw(true) also repaints the list and leaves redraw_ true.
  if (oneRedraw) SetRedraw(true);
}

void ResultPane::SetRedraw(bool on) {
  redraw_ = on;
  ::SendMessageW(list_.hwnd(), WM_SETREDRAW, on, 0);
  // Turning WM_SETREDRAW on does not repaint by itself, so the whole list is invalidated and
  // erased.
  if (on) ::InvalidateRect(list_.hwnd(), nullptr, TRUE);
}

void ResultPane::RenewTitles() { list_.SetColumnTitles(0, 5, texts_); }

bool ResultPane::OnNotify(NMHDR& header, LRESULT& result) {
  result = 0;
  if (header.hwndFrom == ListView_GetHeader(list_.hwnd())) {
    // Passed on by the list (CListCtrlHelp); the header goes on with its default.
    if (header.code == HDN_ITEMSTATEICONCLICK &&
        list_.ClickHeaderBox(reinterpret_cast<NMHEADERW&>(header).iItem))
      MarksChangedLater();
    // The header's notices never count as handled.
    return false;
  }
  if (header.hwndFrom != list_.hwnd()) return false;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      list_.FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW&>(header), texts_);
      return true;
    case LVN_ITEMCHANGED:
      OnItemChanged(reinterpret_cast<NMLISTVIEW&>(header));
      return true;
    case NM_CLICK:
      if (list_.FlipMarkAt(reinterpret_cast<NMITEMACTIVATE&>(header).ptAction)) MarksChangedLater();
      return true;
    case NM_DBLCLK:
      if (const std::optional<EditCell> cell =
              list_.CellAt(reinterpret_cast<NMITEMACTIVATE&>(header).ptAction))
        list_.StartEdit(cell->row, cell->column);
      return true;
    case LVN_COLUMNCLICK:
      sort_.OnColumnClick(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      return true;
    case LVN_BEGINLABELEDITW:
      OnBeginLabelEdit(reinterpret_cast<NMLVDISPINFOW&>(header));
      result = FALSE;  // the edit may go on
      return true;
    case LVN_ENDLABELEDITW:
      OnEndLabelEdit(reinterpret_cast<NMLVDISPINFOW&>(header));
      return true;
    case NM_CUSTOMDRAW:
      result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
      return true;
    case LVN_DELETEALLITEMS:
      // No notice per row: the rows own nothing, and a notice each makes
      // clearing the list for a new search several times slower.
      result = TRUE;
      return true;
  }
  // The context menu comes with WM_CONTEXTMENU.
  return false;
}

void ResultPane::OnItemChanged(const NMLISTVIEW& change) {
  // Changes of text alone are of no interest.
  if (!(change.uChanged & (LVIF_STATE | LVIF_IMAGE))) return;
  const bool selectionChanged = ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) != 0;
  // A selection change returns here, so a change that also touches the image does not report marks
  // as well.
  if ((change.uChanged & LVIF_STATE) && selectionChanged) {
    // A row losing its selection does nothing; a new selection places the toolbars before the host
    // shows the row.
    if (change.uNewState & LVIS_SELECTED) {
      PlaceRowToolbars(change.iItem);
      host_.RowSelected(change.iItem);
    }
    return;
  }
  // A mark (image) or check state changed: the captions follow, the pictures stay.
  const bool markChanged = (change.uChanged & LVIF_IMAGE) != 0 ||
                           ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
  // Only the selected row's marks are reported at once (true), since the previews show that row.
  if (markChanged && change.iItem >= 0 && change.iItem == list_.SelectionMark())
    host_.MarksChanged(change.iItem, true);
}

bool ResultPane::OnArrowKey(const MSG& message) {
  // Bit 30 of a key-down's lParam is set when the key was already down, so held keys do not flip
  // marks again and again.
  const bool repeat = (message.lParam & (1 << 30)) != 0;
  if (!LeftRightSel() || repeat || ::GetFocus() != list_.hwnd()) return false;
  // A negative GetKeyState means the key is down; any of these lets the arrow act normally.
  for (int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU})
    if (::GetKeyState(modifier) < 0) return false;
  // Swallowed even on an empty list, so the key never scrolls it instead.
  if (list_.RowCount() == 0) return true;
  // Left flips the left marks; the other arrow, Right, flips the right ones.
  list_.FlipSelectedMarks(message.wParam == VK_LEFT ? kMarkColumnLeft : kMarkColumnRight);
  MarksChangedLater();
  return true;
}

bool ResultPane::OnCommand(int id) {
  switch (id) {
    case kCmdInvertMarks:
      // The three mark commands break out of the switch to report the change; the others return on
      // their own.
      list_.ChangeMarks([](int, RowMarks marks) { return Inverted(marks); });
      break;
    case kCmdSwapMarks:
      list_.ChangeMarks([](int, RowMarks marks) { return Swapped(marks); });
      break;
    case kCmdMarkAutomatically:
      list_.ChangeMarks([this](int row, RowMarks marks) {
        const engine::MatchPair* pair = list_.PairOf(row);
        // A row without a pair keeps its marks.
        return pair ? AutoMarks(*pair) : marks;
      });
      break;
    case kCmdHidePair:
    case kCmdUnhidePair:
      HideSelectedPairs(id == kCmdHidePair);
      return true;
    case kCmdShowHiddenPairs:
      // From the next search on.
      options_.m_show_hidden_pairs.value = ShowHiddenPairs() ? 0 : 1;
      options_.m_show_hidden_pairs.Save();
      return true;
    case kCmdRemoveSelectedRows:
    case kCmdRemoveMarkedRows:
    case kCmdRemoveUnmarkedRows: {
      const RowRemoval removal = id == kCmdRemoveSelectedRows ? RowRemoval::Selected
                                 : id == kCmdRemoveMarkedRows ? RowRemoval::Marked
                                                              : RowRemoval::Unmarked;
      // RemoveRows tells whether any row went; only then do the toolbars move.
      if (list_.RemoveRows(removal)) RowsRemoved();
      return true;
    }
    case kCmdCopyOverPartner:
      actions_.CopyOverPartners();
      return true;
    default:
      return false;
  }
  MarksChangedLater();
  return true;
}

void ResultPane::OnBeginLabelEdit(const NMLVDISPINFOW& info) {
  // EditStartFor picks the editor's text and selection from the column and the cell's current
  // text.
  const EditStart start =
      EditStartFor(info.item.iSubItem, list_.Text(info.item.iItem, info.item.iSubItem));
  // Only a renaming edit hides the row toolbars until it ends.
  if (start.renames) {
    editingCell_ = true;
    PlaceRowToolbars(list_.SelectionMark());
  }
  list_.Editor().SetText(start.text, start.selection);
}

void ResultPane::OnEndLabelEdit(const NMLVDISPINFOW& info) {
  const int column = info.item.iSubItem;
  if (column != kMarkColumnLeft && column != kMarkColumnRight) return;
  editingCell_ = false;
  // pszText is null when the edit was cancelled, so nothing is renamed.
  if (info.item.pszText) RenameImage(info.item.iItem, column, info.item.pszText);
  PlaceRowToolbars(list_.SelectionMark());
}

void ResultPane::RenameImage(int row, int column, const std::wstring& name) {
  const engine::MatchPair* pair = list_.PairOf(row);
  // The new name must pass IsPlainFileName before anything moves.
  if (!pair || !IsPlainFileName(name)) return;
  // The entries belong to the window's last run; rows and pairs only point at them.
  auto* entry =
      const_cast<engine::ImageEntry*>(column == kMarkColumnLeft ? pair->first : pair->second);
  const std::wstring from = entry->Path();
  // The callback does the move itself: it refuses a target the record's path field cannot hold and
  // moves without replacing an existing file.
  const std::optional<std::wstring> renamed = RenameWithCollisionNames(
      from, RenamedPath(from, name), [](const std::wstring& source, const std::wstring& target) {
        // A path the record cannot hold would leave the rows naming a file that is gone.
        return engine::FitsPathField(target) && platform::MoveFileNoReplace(source, target);
      });
  if (!renamed || !entry->SetPath(*renamed)) return;
  // The hidden pairs follow the new path first, then the host.
  FileMoved(from, *renamed);
  host_.PictureRenamed(from, *renamed);
  ::InvalidateRect(list_.hwnd(), nullptr, FALSE);
}

engine::HiddenPairs* ResultPane::HiddenPairs() {
  // Searches go on without the list; a message box at every start would be too much.
  return hiddenPairs_.Get(
      [this](const std::wstring& text) { app::ShowHiddenPairsLine(host_.Owner(), text); });
}

bool ResultPane::IsHiddenRow(int row) const {
  // Opened does not open them, so drawing a row or building the menu never starts the file.
  const engine::HiddenPairs* hidden = hiddenPairs_.Opened();
  const engine::MatchPair* pair = list_.PairOf(row);
  return hidden && pair && hidden->Contains(*pair->first, *pair->second);
}

bool ResultPane::SelectionHidden() const {
  for (int row : list_.SelectedRows())
    if (IsHiddenRow(row)) return true;
  return false;
}

void ResultPane::HideSelectedPairs(bool hide) {
  engine::HiddenPairs* hidden = HiddenPairs();
  if (!hidden) return;
  // changed stays true only while every Hide or Show succeeds.
  bool changed = true;
  for (int row : list_.SelectedRows()) {
    const engine::MatchPair* pair = list_.PairOf(row);
    if (!pair) continue;
    const engine::JudgedFile first = engine::JudgedFile::Of(*pair->first);
    const engine::JudgedFile second = engine::JudgedFile::Of(*pair->second);
    changed = (hide ? hidden->Hide(first, second) : hidden->Show(first, second)) && changed;
  }
  // A hidden pair's row leaves the list at once, unless hidden pairs are listed (greyed).
  if (hide && changed && !ShowHiddenPairs() && list_.RemoveRows(RowRemoval::Selected))
    RowsRemoved();
  ::InvalidateRect(list_.hwnd(), nullptr, FALSE);
}

void ResultPane::FileMoved(const std::wstring& from, const std::wstring& to) {
  if (engine::HiddenPairs* hidden = HiddenPairs()) hidden->Moved(from, to);
}

LRESULT ResultPane::OnCustomDraw(NMLVCUSTOMDRAW& draw) const {
  // Asks for a notice per item, where the text colour can be set.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  // The pairs the user hid, listed on request, in the grey of text that does not count.
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
      IsHiddenRow(static_cast<int>(draw.nmcd.dwItemSpec)))
    draw.clrText = ::GetSysColor(COLOR_GRAYTEXT);
  // The row is drawn by the list itself, with the grey text when it was set.
  return CDRF_DODEFAULT;
}

void ResultPane::PlaceRowToolbars(int row) {
  // Hidden when switched off, while a cell is edited, or for no row such as -1.
  if (!ShowListToolbar() || editingCell_ || row < 0 || row >= list_.RowCount()) {
    toolbars_.ShowRowBars(false);
    return;
  }
  for (Side side : {Side::Left, Side::Right})
    toolbars_.PlaceRowBar(side, list_.CellLabelRect(row, static_cast<int>(side)));
  toolbars_.ShowRowBars(true);
}

void ResultPane::SetShowListToolbar(bool show) {
  options_.m_ShowListToolbar.value = show ? 1 : 0;
  // Save keeps the option; placing the toolbars again shows or hides them at once.
  options_.m_ShowListToolbar.Save();
  PlaceRowToolbars(list_.SelectionMark());
}

}  // namespace comparewindow
