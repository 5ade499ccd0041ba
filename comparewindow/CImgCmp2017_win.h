// The compare window: a modeless child dialog (template 347) hosted by the
// main frame's document window. The user names one or two folders, sets the
// options on the toolbars' drop-down menus (kept in the main settings
// section), starts and stops a search, and reads the result list while the
// two preview panes show the selected pair.
//
//   auto view = std::make_unique<CImgCmp2017>();
//   view->CreateView(childFrame);          // app::IHostedView
//
// A search runs on the worker of an engine::SearchController. The worker
// reaches the window only through its RunPresenter, which draws the requests
// on the window's thread; once the window has started closing they are
// dropped. Closing the window stops the worker and waits for it.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/HostedView_win.h"
#include "comparecore/CompareWindowSettings.h"
#include "comparecore/SessionHiddenPairs.h"
#include "comparecore/SessionStore.h"
#include "comparewindow/C2017ComboBoxEx_win.h"
#include "comparewindow/CIDropTargetPlus_win.h"
#include "comparewindow/CListCtrlHelp_win.h"
#include "comparewindow/CSortList_win.h"
#include "comparewindow/CompareToolbars_win.h"
#include "comparewindow/FolderField_win.h"
#include "comparewindow/FolderFilesPanel_win.h"
#include "comparewindow/ResultActions_win.h"
#include "comparewindow/RunPresenter_win.h"
#include "engine/Fingerprint.h"
#include "engine/PictureServices.h"
#include "engine/SearchRun.h"
#include "engine/SearchWindow.h"
#include "platform/Handles_win.h"
#include "platform/Window_win.h"
#include "viewing/CPicWindow_win.h"

namespace comparewindow {

// Shows a drop-down menu at a screen point; the chosen command, 0 for none.
using MenuChooser = std::function<int(HMENU menu, POINT at, HWND owner)>;

// Timers of the window.
inline constexpr UINT_PTR kLanguageTimer = 10001;  // 30 ms: the interface language changed?
inline constexpr UINT_PTR kCaptionTimer = 100022;  // 100 ms, one shot: captions after mark changes

class CImgCmp2017 : public platform::DialogWindow,
                    public app::IHostedView,
                    private RunView,
                    private ResultHost {
 public:
  // The OLE drop target of a folder field.
  class CMCB_Drop;

  explicit CImgCmp2017(engine::PictureServicesFactory services = engine::MakeSystemPictureServices);
  ~CImgCmp2017() override;

  // app::IHostedView
  HWND CreateView(HWND parent) override;
  HWND ViewWindow() const override { return hwnd(); }
  bool PreTranslateMessage(MSG& message) override;
  void Resize(const RECT& client) override;
  bool TakeCommandLineFolder(const std::wstring& folder) override;
  HWND ResultList() const override { return list_.hwnd(); }

  // The folder dialog of "..." and "...+", and the option menus' tracking.
  void SetFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }
  void SetMenuChooser(MenuChooser chooser) { menuChooser_ = std::move(chooser); }

  // The actions on the result list's files.
  ResultActions& Actions() { return actions_; }

  // A run is going or about to, as the user sees it.
  bool IsRunning() const { return controller_ && controller_->running(); }
  // The worker has not ended yet (it may still be ending a stopped run).
  bool WorkerActive() const { return controller_ && controller_->WorkerActive(); }

  const CompareWindowSettings& Options() const { return options_; }
  int ViewMode() const { return viewMode_; }
  FolderField& Folder(engine::PathBox box) { return folders_[static_cast<int>(box)]; }
  C2017ComboBoxEx& Field(engine::PathBox box) { return Folder(box).Combo(); }
  viewing::CPicWindow& Preview(Side side) { return previews_[static_cast<int>(side)]; }
  FolderFilesPanel& PreviewPanel(Side side) { return previewPanels_[static_cast<int>(side)]; }
  FolderFilesPanel& ViewPanel() { return viewPanel_; }
  CompareToolbars& Toolbars() { return toolbars_; }
  CListCtrlHelp& List() { return list_; }
  CSortList& Sort() { return sort_; }

  // The row shown in the previews (-1 when none) and its pictures' paths.
  int PreviewedRow() const { return previewedRow_; }
  const std::wstring& PreviewedPath(Side side) const {
    return previewedPaths_[static_cast<int>(side)];
  }

  // The field that shows a warning now, if any.
  const FolderField* WarningField() const { return warningField_; }

  // Shows a row in the previews. With load the pictures are requested (and
  // the file panels follow); without, only the texts around them are renewed.
  void ShowRowInPreviews(int row, bool load);
  // Renews the texts around the previews 100 ms from now, so a burst of mark
  // changes causes one renewal.
  void ScheduleCaptionRefresh();
  // Shows the row toolbars over the path cells of a row, or hides them when
  // they are switched off, a cell is edited or there is no such row.
  void PlaceRowToolbars(int row);

  // "m_ShowListToolbar", applied at once to the selected row and saved.
  void SetShowListToolbar(bool show) override;
  bool ShowListToolbar() const override { return options_.m_ShowListToolbar.value == 1; }
  // "m_LeftRightSel": Left and Right mark the selected rows (not saved).
  void SetLeftRightSel(bool on) override { options_.m_LeftRightSel.value = on ? 1 : 0; }
  bool LeftRightSel() const override { return options_.m_LeftRightSel.value == 1; }

 protected:
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Where the run's requests go; asked once, when the window opens.
  virtual engine::SearchWindow& RunRequests() { return presenter_; }

 private:
  INT_PTR OnInitDialog();
  INT_PTR OnCommand(WORD id, WORD code, HWND sender);
  INT_PTR OnNotify(NMHDR& header);
  INT_PTR OnTimer(UINT_PTR id);
  INT_PTR OnSize();
  INT_PTR OnDestroy();

  // Opening
  void WireFolderFields();
  void SetUpTexts();
  void CreatePreviews();

  // Start and stop, and the end of the window
  void OnStartStop();
  void EndRunForClosing();

  // RunView: the run's requests, on the window's thread.
  std::wstring FieldText(engine::PathBox box) override;
  void WarnField(engine::PathBox box, const std::wstring& message) override;
  void CommitToHistory(engine::PathBox box, const std::wstring& text) override;
  void ClearRows() override;
  void AppendRows(std::span<const engine::MatchPair* const> pairs) override;
  void SetRowsRedraw(bool on) override;
  void SortRows(int column, bool descending) override;
  void ShowRunning(bool running) override;
  void ShowHiddenCount(int count) override;

  // ResultHost: what the actions on results ask of the window.
  CListCtrlHelp& Rows() override { return list_; }
  void RowsRemoved() override { PlaceRowToolbars(list_.SelectionMark()); }
  HWND Owner() const override { return hwnd(); }
  std::optional<std::wstring> ChooseFolder(const std::wstring& start) override;
  int ChooseFromMenu(HMENU menu, POINT at) override;
  std::wstring ShownPath(Side side) const override { return PreviewedPath(side); }
  bool ShowHiddenPairs() const override { return options_.m_show_hidden_pairs.value == 1; }
  bool SelectionHidden() const override;
  void FileMoved(const std::wstring& from, const std::wstring& to) override;

  // Options and layout
  LRESULT OnToolbarDropDown(const NMTOOLBARW& notice);
  void OnToolbarTip(NMTBGETINFOTIPW& tip);
  void ApplyChoice(OptionBar bar, int button, int command);
  void RefreshLabels();
  void Layout();
  void LayOutPreviewHost(Side side);
  void ShowView();
  void RebuildPreviews();
  void ReleasePanels();

  // The field warning: one field flashes at a time.
  void StartFieldWarning(engine::PathBox box, const std::wstring& message);
  void OnWarningTick();

  // Result list
  void OnListItemChanged(const NMLISTVIEW& change);
  bool OnArrowKey(const MSG& message);
  bool OnListCommand(int id);
  void OnCellDoubleClick(const NMITEMACTIVATE& click);
  void OnBeginLabelEdit(const NMLVDISPINFOW& info);
  void OnEndLabelEdit(const NMLVDISPINFOW& info);
  // Renames the picture of a path cell in its folder; every row showing it follows.
  void RenameImage(int row, int column, const std::wstring& name);
  // Pairs the user judged not similar: the list, opened when first needed.
  engine::HiddenPairs* HiddenPairs();
  bool IsHiddenRow(int row) const;
  void HideSelectedPairs(bool hide);
  LRESULT OnListCustomDraw(NMLVCUSTOMDRAW& draw) const;
  void OnLanguageTick();

  engine::TextLookup texts_;
  CompareWindowSettings options_;
  SessionStore keptFingerprints_;   // outlives the cache's use of it
  SessionHiddenPairs hiddenPairs_;  // outlives the runs that read it
  engine::FingerprintCache cache_;  // for the life of the window, so a second run is quick
  int viewMode_ = kViewResultList;
  bool runningShown_ = false;
  bool editingCell_ = false;  // an in-place edit of a cell hides the row toolbars
  int shownLanguage_ = -1;
  int textHeight_ = 13;
  int fieldHeight_ = 21;

  FolderField folders_[2];
  Microsoft::WRL::ComPtr<CMCB_Drop> dropTargets_[2];
  CompareToolbars toolbars_;
  CListCtrlHelp list_;
  CSortList sort_{list_};
  viewing::CPicWindow previews_[2];
  FolderFilesPanel previewPanels_[2];
  FolderFilesPanel viewPanel_;
  platform::UniqueFont lineFont_;

  int previewedRow_ = -1;
  std::wstring previewedPaths_[2];

  FolderField* warningField_ = nullptr;

  FolderChooser folderChooser_;
  MenuChooser menuChooser_;
  ResultActions actions_{*this, texts_};

  bool closing_ = false;
  bool listRedraw_ = true;
  engine::PictureServicesFactory services_;
  RunPresenter presenter_{*this};

  // Last: its worker uses everything above, and it is stopped first. Made
  // when the window opens, with the requests' receiver.
  std::optional<engine::SearchController> controller_;
};

class CImgCmp2017::CMCB_Drop : public CIDropTargetPlus {
 public:
  explicit CMCB_Drop(FolderField& field) : field_(&field) {}
  // The window is going: drops after this do nothing.
  void Detach() { field_ = nullptr; }

 protected:
  void OnDropPaths(const std::vector<std::wstring>& paths) override;

 private:
  FolderField* field_;
};

}  // namespace comparewindow
