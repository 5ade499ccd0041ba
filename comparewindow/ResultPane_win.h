// The result pane of the compare window: the result list (1012) with its
// sorting, marks, in-place editor and renaming, the pairs the user judged not
// similar, the row toolbars over the selected row, and the actions on the
// listed files. The dialog hands it the list's notifications and commands and
// the run's rows; it tells the dialog, through its host, what the previews
// must follow.
//
//   ResultPane pane(host, options, toolbars, texts);
//   pane.Attach(::GetDlgItem(dialog, 1012), 96);  // at WM_INITDIALOG
//   pane.OnNotify(header, result);               // from WM_NOTIFY
//   pane.AppendRows(pairs);                      // the run's rows
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>

#include <optional>
#include <span>
#include <string>

#include "comparecore/CompareWindowSettings.h"
#include "comparecore/SessionHiddenPairs.h"
#include "comparewindow/CListCtrlHelp_win.h"
#include "comparewindow/CSortList_win.h"
#include "comparewindow/CompareToolbars_win.h"
#include "comparewindow/ResultActions_win.h"
#include "engine/HiddenPairs.h"
#include "engine/Similarity.h"
#include "engine/TextLookup.h"
#include "platform/DpiScale.h"

namespace comparewindow {

// What the result pane asks of the window around it.
class ResultPaneHost {
 public:
  virtual ~ResultPaneHost() = default;
  // The owner of the dialogs and menus.
  virtual HWND Owner() const = 0;
  virtual std::optional<std::wstring> ChooseFolder(const std::wstring& start) = 0;
  virtual int ChooseFromMenu(HMENU menu, POINT at) = 0;
  // The picture of one side shown in the previews (empty for none).
  virtual std::wstring ShownPath(Side side) const = 0;
  // The selected row changed: the previews show it.
  virtual void RowSelected(int row) = 0;
  // The marks of a row changed: the texts around the previews follow, at
  // once (now) or after a burst of changes.
  virtual void MarksChanged(int row, bool now) = 0;
  // A picture of the list was renamed in its folder.
  virtual void PictureRenamed(const std::wstring& from, const std::wstring& to) = 0;
};

class ResultPane : private ResultHost {
 public:
  ResultPane(ResultPaneHost& host, CompareWindowSettings& options, CompareToolbars& toolbars,
             engine::TextLookup texts);
  ResultPane(const ResultPane&) = delete;
  ResultPane& operator=(const ResultPane&) = delete;

  // The list control of the dialog: styles, images and columns for its DPI.
  void Attach(HWND list, int dpi);
  HWND hwnd() const { return list_.hwnd(); }
  // The window moved to a monitor of another DPI: the mark images for it,
  // and the columns keep their widths (the user's too) in 96-DPI pixels.
  void ChangeDpi(platform::DpiScale from, platform::DpiScale to);

  CListCtrlHelp& List() { return list_; }
  const CListCtrlHelp& List() const { return list_; }
  CSortList& Sort() { return sort_; }
  ResultActions& Actions() { return actions_; }

  // The run's rows.
  void ClearRows();
  void AppendRows(std::span<const engine::MatchPair* const> pairs);
  void SetRedraw(bool on);
  void SortRows(int column, bool descending) { sort_.SortBy(column, descending); }

  // WM_NOTIFY from the list or its header; true when taken, with the
  // dialog's result in result.
  bool OnNotify(NMHDR& header, LRESULT& result);
  // The list's own commands (marks, rows, hidden pairs); false for others.
  bool OnCommand(int id);
  // Left and Right: mark the selected rows when the option is on.
  bool OnArrowKey(const MSG& message);
  // WM_CONTEXTMENU of the dialog.
  bool OnContextMenu(HWND from, LPARAM screenPoint) {
    return actions_.OnContextMenu(from, screenPoint);
  }
  // The interface language changed.
  void RenewTitles();

  // Shows the row toolbars over the path cells of a row, or hides them when
  // they are switched off, a cell is edited or there is no such row.
  void PlaceRowToolbars(int row);

  // The pairs judged not similar, opened when first needed (null when they
  // cannot be used); and whether hidden pairs are listed.
  engine::HiddenPairs* HiddenPairs();
  bool ShowHiddenPairs() const override { return options_.m_show_hidden_pairs.value == 1; }

  // The list's options on the context menu.
  void SetShowListToolbar(bool show) override;
  bool ShowListToolbar() const override { return options_.m_ShowListToolbar.value == 1; }
  void SetLeftRightSel(bool on) override { options_.m_LeftRightSel.value = on ? 1 : 0; }
  bool LeftRightSel() const override { return options_.m_LeftRightSel.value == 1; }

 private:
  // ResultHost: what the actions on results ask of the pane.
  CListCtrlHelp& Rows() override { return list_; }
  void RowsRemoved() override { PlaceRowToolbars(list_.SelectionMark()); }
  HWND Owner() const override { return host_.Owner(); }
  std::optional<std::wstring> ChooseFolder(const std::wstring& start) override {
    return host_.ChooseFolder(start);
  }
  int ChooseFromMenu(HMENU menu, POINT at) override { return host_.ChooseFromMenu(menu, at); }
  std::wstring ShownPath(Side side) const override { return host_.ShownPath(side); }
  bool SelectionHidden() const override;
  void FileMoved(const std::wstring& from, const std::wstring& to) override;

  void OnItemChanged(const NMLISTVIEW& change);
  void OnBeginLabelEdit(const NMLVDISPINFOW& info);
  void OnEndLabelEdit(const NMLVDISPINFOW& info);
  // Renames the picture of a path cell in its folder; every row showing it follows.
  void RenameImage(int row, int column, const std::wstring& name);
  bool IsHiddenRow(int row) const;
  void HideSelectedPairs(bool hide);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
  void MarksChangedLater() { host_.MarksChanged(list_.SelectionMark(), false); }

  ResultPaneHost& host_;
  CompareWindowSettings& options_;
  CompareToolbars& toolbars_;
  engine::TextLookup texts_;
  CListCtrlHelp list_;
  CSortList sort_{list_};
  SessionHiddenPairs hiddenPairs_;  // outlives the runs that read it
  ResultActions actions_{*this, texts_};
  bool redraw_ = true;
  bool editingCell_ = false;  // an in-place edit of a cell hides the row toolbars
};

}  // namespace comparewindow
