// The compare window: a modeless child dialog (template 347) hosted by the
// main frame's document window. The user names one or two folders, sets the
// options on the toolbars' drop-down menus (kept in the main settings
// section), starts and stops a search, and reads the result list while the
// two preview panes show the selected pair.
//
//   auto view = std::make_unique<CImgCmp2017>();
//   view->CreateView(childFrame);          // app::IHostedView
//
// The window composes its parts: a FolderField per side, the ResultPane (the
// result list and the actions on it), the toolbars and the previews; it keeps
// the message map, the settings and the layout.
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
#include "comparecore/SessionStore.h"
#include "comparewindow/C2017ComboBoxEx_win.h"
#include "comparewindow/CIDropTargetPlus_win.h"
#include "comparewindow/CompareToolbars_win.h"
#include "comparewindow/FolderField_win.h"
#include "comparewindow/FolderFilesPanel_win.h"
#include "comparewindow/ResultPane_win.h"
#include "comparewindow/RunPresenter_win.h"
#include "engine/Fingerprint.h"
#include "engine/PictureServices.h"
#include "engine/SearchRun.h"
#include "engine/SearchWindow.h"
#include "platform/DpiScale.h"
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
                    private ResultPaneHost {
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
  void DpiChanged(int dpi) override { ApplyDpi(dpi); }
  bool TakeCommandLineFolder(const std::wstring& folder) override;
  HWND ResultList() const override { return results_.hwnd(); }

  // The folder dialog of "..." and "...+", and the option menus' tracking.
  void SetFolderChooser(FolderChooser chooser) { folderChooser_ = std::move(chooser); }
  void SetMenuChooser(MenuChooser chooser) { menuChooser_ = std::move(chooser); }

  // A run is going or about to, as the user sees it.
  bool IsRunning() const { return controller_ && controller_->running(); }
  // The worker has not ended yet (it may still be ending a stopped run).
  bool WorkerActive() const { return controller_ && controller_->WorkerActive(); }

  const CompareWindowSettings& Options() const { return options_; }
  // The DPI the window is laid out for: its monitor's, or the one the frame last told it.
  platform::DpiScale Scale() const { return scale_; }
  int ViewMode() const { return viewMode_; }
  FolderField& Folder(engine::PathBox box) { return folders_[static_cast<int>(box)]; }
  ResultPane& Results() { return results_; }
  viewing::CPicWindow& Preview(Side side) { return previews_[static_cast<int>(side)]; }
  FolderFilesPanel& PreviewPanel(Side side) { return previewPanels_[static_cast<int>(side)]; }
  FolderFilesPanel& ViewPanel() { return viewPanel_; }
  CompareToolbars& Toolbars() { return toolbars_; }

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
  void SetUpFonts();
  void MeasureFieldHeight();
  HFONT DialogFont() const;
  void CreatePreviews();
  // Fonts, images and layout for a DPI the window has not been laid out for.
  void ApplyDpi(int dpi);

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

  // ResultPaneHost: what the result pane asks of the window.
  HWND Owner() const override { return hwnd(); }
  std::optional<std::wstring> ChooseFolder(const std::wstring& start) override;
  int ChooseFromMenu(HMENU menu, POINT at) override;
  std::wstring ShownPath(Side side) const override { return PreviewedPath(side); }
  void RowSelected(int row) override { ShowRowInPreviews(row, true); }
  void MarksChanged(int row, bool now) override;
  void PictureRenamed(const std::wstring& from, const std::wstring& to) override;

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

  void OnLanguageTick();

  engine::TextLookup texts_;
  CompareWindowSettings options_;
  SessionStore keptFingerprints_;   // outlives the cache's use of it
  engine::FingerprintCache cache_;  // for the life of the window, so a second run is quick
  int viewMode_ = kViewResultList;
  bool runningShown_ = false;
  int shownLanguage_ = -1;
  int textHeight_ = 13;
  int fieldHeight_ = 21;
  platform::DpiScale scale_;
  // The template's font as the dialog made it at opening, and its size in points.
  LOGFONTW templateFont_{};
  int templatePoints_ = 0;
  platform::UniqueFont dialogFont_;  // the template's font made again for another DPI

  FolderField folders_[2];
  Microsoft::WRL::ComPtr<CMCB_Drop> dropTargets_[2];
  CompareToolbars toolbars_;
  viewing::CPicWindow previews_[2];
  FolderFilesPanel previewPanels_[2];
  FolderFilesPanel viewPanel_;
  platform::UniqueFont lineFont_;

  int previewedRow_ = -1;
  std::wstring previewedPaths_[2];

  FolderField* warningField_ = nullptr;

  FolderChooser folderChooser_;
  MenuChooser menuChooser_;
  // Holds the hidden pairs, which outlive the runs that read them.
  ResultPane results_{*this, options_, toolbars_, texts_};

  bool closing_ = false;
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
