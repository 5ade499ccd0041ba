/*
 * Runs the comparison dialog: two folder fields with their own drop targets, a result list, two
 * preview panes, tool bars and a start/stop button. OnInitDialog builds the parts in a set order
 * (presenter and controller, fonts, fields, tool bars, previews, first layout), after which
 * HandleMessage routes commands, notifications, timers and the run presenter's private messages to
 * them. The run itself goes through controller_; the methods under Start and stop give it field
 * texts, warnings, history and result rows. Closing goes through EndRunForClosing, which sets
 * closing_ and keeps taking sent messages until the worker has ended. A DPI change remakes fonts
 * and tool bars and lays everything out again.
 */
#include "comparewindow/CImgCmp2017_win.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "app/ImgCompareMain_win.h"
#include "app/LangText.h"
#include "app/ProgramInfo.h"
#include "app/TextIds.h"
#include "comparecore/PreviewCaptions.h"
#include "comparecore/ResultColumns.h"
#include "comparewindow/ResultMenu_win.h"
#include "engine/RunTexts.h"
#include "platform/Dpi_win.h"
#include "platform/FolderDialog_win.h"
#include "resources/resource.h"

namespace comparewindow {
namespace {

using engine::PathBox;

// OnLanguageTick compares the current language with shownLanguage_ on each tick, so a change shows
// within about this time.
constexpr UINT kLanguagePollMs = 30;
// SetTimer with the same id restarts the delay, so several quick mark changes end in one refresh.
constexpr UINT kCaptionDelayMs = 100;
// The drop-down of a folder field, below its edit part, at 96 DPI.
constexpr int kDropDownHeight = 300;
// Converts between points and pixels: pixels = points * DPI / 72.
constexpr int kPointsPerInch = 72;
// A path box holds this much for the run.
constexpr size_t kPathBoxChars = 254;
// Longest text read from a result cell for a previewed path.
constexpr size_t kPreviewPathChars = 1024;

// Indexed by Index(side): entry 0 is the left host, entry 1 the right.
constexpr int kHostIds[2] = {IDC_PREVIEW_LEFT, IDC_PREVIEW_RIGHT};

int Index(PathBox box) { return static_cast<int>(box); }
int Index(Side side) { return static_cast<int>(side); }

// TPM_RETURNCMD makes the call return the chosen command id instead of posting WM_COMMAND; 0 means
// nothing was chosen.
int TrackMenu(HMENU menu, POINT at, HWND owner) {
  return static_cast<int>(
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x,
                       at.y, 0, owner, nullptr));
}

// No repaint here: Layout repaints the whole window once at its end.
void MoveTo(HWND control, const Box& box) {
  ::MoveWindow(control, box.left, box.top, box.Width(), box.Height(), FALSE);
}

}  // namespace

// The text lookup, folder dialog and menu tracker are held as callables; ChooseFolder and
// ChooseFromMenu fall back to nothing chosen when one is empty.
CImgCmp2017::CImgCmp2017(engine::PictureServicesFactory services)
    : texts_(app::LangText),
      folderChooser_(platform::ChooseFolder),
      menuChooser_(TrackMenu),
      services_(std::move(services)) {}

CImgCmp2017::~CImgCmp2017() {
  // The window's end stops the worker while everything it uses still exists.
  if (hwnd()) ::DestroyWindow(hwnd());
  // Without a window OnDestroy never ran; controller_ is then still empty, as only OnInitDialog
  // makes it.
  EndRunForClosing();
}

HWND CImgCmp2017::CreateView(HWND parent) {
  return CreateModeless(platform::ProgramInstance(), IDD_COMPARE, parent);
}

bool CImgCmp2017::PreTranslateMessage(MSG& message) {
  // Only Left and Right key-downs are offered to the result list; its answer says whether the
  // message is consumed here.
  if (message.message == WM_KEYDOWN && (message.wParam == VK_LEFT || message.wParam == VK_RIGHT))
    return results_.OnArrowKey(message);
  return false;
}

void CImgCmp2017::Resize(const RECT& client) {
  ::MoveWindow(hwnd(), client.left, client.top, client.right - client.left,
               client.bottom - client.top, TRUE);
}

bool CImgCmp2017::TakeCommandLineFolder(const std::wstring& folder) {
  // Fails before the dialog exists; otherwise the folder only goes into the right field's text,
  // not into its history.
  if (!hwnd()) return false;
  Folder(PathBox::Right).Combo().SetText(folder);
  return true;
}

// ---------------------------------------------------------------------------
// Messages

INT_PTR CImgCmp2017::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Unhandled messages return FALSE so the dialog manager does its default handling.
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      // LOWORD is the control id, HIWORD the notification code, lParam the sending control.
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CONTEXTMENU:
      return results_.OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER:
      return OnTimer(wParam);
    case WM_SIZE:
      return OnSize();
    case platform::kDpiChangedAfterParent:
      // The frame has laid the window out for its new monitor already.
      ApplyDpi(platform::WindowDpi(hwnd()));
      return TRUE;
    case WM_DESTROY:
      return OnDestroy();
    // The run presenter's private messages, handled on this thread.
    case RunPresenter::kMsgRunUpdate:
      presenter_.OnUpdate();
      return TRUE;
    case RunPresenter::kMsgRunRequest:
      presenter_.OnRequest(lParam);
      return TRUE;
  }
  return FALSE;
}

// The presenter and controller are set up before anything that could start a run or send run
// messages.
INT_PTR CImgCmp2017::OnInitDialog() {
  presenter_.Attach(hwnd());
  controller_.emplace(RunRequests(), cache_, texts_, services_);
  // Read before the template font: its point size divides by this DPI, e.g. lfHeight -16 at 120
  // DPI gives MulDiv(16, 72, 120) = 10 points.
  scale_ = platform::WindowScale(hwnd());
  // The dialog made the template's font for the DPI it opened at.
  if (const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0));
      font && ::GetObjectW(font, sizeof templateFont_, &templateFont_) == sizeof templateFont_)
    templatePoints_ = ::MulDiv(std::abs(templateFont_.lfHeight), kPointsPerInch, scale_.Dpi());
  // Registers the common control classes before the tool bars, list and progress bar are used
  // below.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  ::ShowWindow(Item(IDC_SPARE_1252), SW_HIDE);
  ::ShowWindow(Item(IDC_SPARE_1253), SW_HIDE);

  // Loaded before the fields and tool bars, as RefreshLabels and Layout read the options.
  options_.Load(app::Settings());

  ::SetWindowLongPtrW(hwnd(), GWL_EXSTYLE,
                      ::GetWindowLongPtrW(hwnd(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  // The list starts at the DPI the window opened at; later changes reach it through ChangeDpi in
  // ApplyDpi.
  results_.Attach(Item(IDC_RESULT_LIST), scale_.Dpi());

  // Also measures fieldHeight_, which Layout needs.
  WireFolderFields();
  FolderField::EnsureBalloon(hwnd());
  // Besides the placeholder texts this sets the line fonts and textHeight_, both used by Layout.
  SetUpTexts();

  // Layout returns early until the search bar exists, so the tool bars come before it.
  toolbars_.Create(hwnd(), results_.hwnd(), scale_.Dpi());
  RefreshLabels();
  ::SetDlgItemTextW(hwnd(), IDC_START_STOP, texts_(app::kTextStartSearch).c_str());

  CreatePreviews();

  ::SetDlgItemTextW(hwnd(), IDC_STATUS_LINE, texts_(app::kTextStatusReady).c_str());
  Layout();
  // Only a later change of language relabels anything.
  shownLanguage_ = app::CurrentLanguage();
  ::SetTimer(hwnd(), kLanguageTimer, kLanguagePollMs, nullptr);
  return FALSE;  // the frame decides where the focus goes
}

INT_PTR CImgCmp2017::OnCommand(WORD id, WORD code, HWND sender) {
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // Enter and Escape: the hosted window itself stays until the frame ends it.
      ReleasePanels();
      return TRUE;
    case IDC_START_STOP:
    case IDC_START_HIDDEN:
      // Only clicks count; other notifications from the two buttons are swallowed.
      if (code == BN_CLICKED) OnStartStop();
      return TRUE;
    case IDC_CHOOSE_LEFT:
      // The Choose buttons pass false and the Add buttons true to the same field method.
      Folder(PathBox::Left).ChooseFolder(false);
      return TRUE;
    case IDC_CHOOSE_RIGHT:
      Folder(PathBox::Right).ChooseFolder(false);
      return TRUE;
    case IDC_ADD_LEFT:
      Folder(PathBox::Left).ChooseFolder(true);
      return TRUE;
    case IDC_ADD_RIGHT:
      Folder(PathBox::Right).ChooseFolder(true);
      return TRUE;
    case kSearchMagnifier:
      // The same id can come from other tool bars; only the search bar forwards it to the root
      // window, other senders fall through.
      if (sender == toolbars_.SearchBar()) {
        // A command of the main frame.
        ::SendMessageW(::GetAncestor(hwnd(), GA_ROOT), WM_COMMAND, ID_TOOLS_MAGNIFIER, 0);
        return TRUE;
      }
      break;
  }
  // The result list sees each command first; only ones it declines reach the preview tool bars.
  if (results_.OnCommand(id)) return TRUE;
  // SideOf tells which preview bar sent the command, so the action works on that side's picture.
  if (const std::optional<Side> side = toolbars_.SideOf(sender)) {
    switch (id) {
      case kShowInExplorer:
        results_.Actions().ShowInExplorer(*side);
        return TRUE;
      case kDeleteToRecycleBin:
        results_.Actions().DeleteOne(*side);
        return TRUE;
      case kOpenWithProgram:
        results_.Actions().OpenImage(*side);
        return TRUE;
    }
  }
  return FALSE;
}

INT_PTR CImgCmp2017::OnNotify(NMHDR& header) {
  LRESULT result = 0;
  // A dialog procedure must put a notification's result into DWLP_MSGRESULT; returning TRUE alone
  // would lose it.
  if (results_.OnNotify(header, result)) {
    ::SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (header.code) {
    // The returned value tells the tool bar whether to do its own drop-down handling.
    case TBN_DROPDOWN:
      ::SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT,
                          OnToolbarDropDown(reinterpret_cast<NMTOOLBARW&>(header)));
      return TRUE;
    case TBN_GETINFOTIPW:
      OnToolbarTip(reinterpret_cast<NMTBGETINFOTIPW&>(header));
      return TRUE;
  }
  return FALSE;
}

INT_PTR CImgCmp2017::OnTimer(UINT_PTR id) {
  switch (id) {
    case kLanguageTimer:
      OnLanguageTick();
      return TRUE;
    case kBusyTimer:
      ::SendDlgItemMessageW(hwnd(), IDC_PROGRESS, PBM_SETPOS, engine::BusyProgress::NextPosition(),
                            0);
      return TRUE;
    case kWarningTimer:
      OnWarningTick();
      return TRUE;
    case kCaptionTimer:
      ::KillTimer(hwnd(), kCaptionTimer);
      // false keeps the pictures and only refreshes the info lines of the selected row.
      ShowRowInPreviews(results_.List().SelectionMark(), false);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CImgCmp2017::OnSize() {
  Layout();
  return TRUE;
}

INT_PTR CImgCmp2017::OnDestroy() {
  // Order: the run ends first, then the timers stop, then each field's drag registration is
  // revoked before its target and field are detached.
  EndRunForClosing();
  for (UINT_PTR timer : {kLanguageTimer, kBusyTimer, kWarningTimer, kCaptionTimer})
    ::KillTimer(hwnd(), timer);
  // Cleared so nothing later reaches a field that is being detached.
  warningField_ = nullptr;
  for (int i = 0; i < 2; ++i) {
    if (dropTargets_[i]) {
      ::RevokeDragDrop(folders_[i].hwnd());
      dropTargets_[i]->Detach();
      dropTargets_[i].Reset();
    }
    folders_[i].Detach();
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Opening

void CImgCmp2017::WireFolderFields() {
  // Each field gets its own target made with new; its starting reference goes to dropTargets_, and
  // RegisterDragDrop adds its own.
  for (PathBox box : {PathBox::Left, PathBox::Right}) {
    FolderField& field = Folder(box);
    field.Attach(hwnd(), box, folderChooser_);
    dropTargets_[Index(box)].Attach(new CMCB_Drop(field));
    ::RegisterDragDrop(field.hwnd(), dropTargets_[Index(box)].Get());
  }
  // Needs an attached field, as the height is read from the right field's window.
  MeasureFieldHeight();
}

void CImgCmp2017::MeasureFieldHeight() {
  RECT closed{};
  // A drop-down combo's window rectangle is its closed height; on failure fieldHeight_ keeps its
  // last value.
  if (::GetWindowRect(Folder(PathBox::Right).hwnd(), &closed))
    fieldHeight_ = closed.bottom - closed.top;
}

void CImgCmp2017::SetUpTexts() {
  ::SetDlgItemTextW(hwnd(), IDC_INFO_LEFT, kInfoLineAtOpening);
  ::SetDlgItemTextW(hwnd(), IDC_INFO_RIGHT, kInfoLineAtOpening);
  // These lines show "..." until a row or a status replaces them.
  for (int id : {IDC_CAPTION_LEFT, IDC_CAPTION_RIGHT, IDC_STATUS_LINE})
    ::SetDlgItemTextW(hwnd(), id, L"...");
  SetUpFonts();
  ::SetDlgItemTextW(hwnd(), IDC_PAIR_INFO, kPairInfoAtOpening);
}

// The caption and status lines take the status font at the window's DPI; a
// line of the dialog's font is the text height of the layout.
void CImgCmp2017::SetUpFonts() {
  const LOGFONTW status = platform::StatusLogFont(scale_.Dpi());
  // If the font cannot be made, the lines keep theirs and lineFont_ keeps owning it.
  if (platform::UniqueFont font{::CreateFontIndirectW(&status)}) {
    for (int id : {IDC_CAPTION_LEFT, IDC_CAPTION_RIGHT, IDC_STATUS_LINE})
      ::SendDlgItemMessageW(hwnd(), id, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    lineFont_ = std::move(font);  // the one the lines had goes only now
  }

  // The text height comes from the dialog font, or the stock GUI font when there is none; the
  // inner scope restores the old font before the DC goes.
  const HFONT font = DialogFont();
  platform::WindowDc dc(hwnd());
  TEXTMETRICW text{};
  {
    platform::SelectObjectGuard select(dc.get(), font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    if (::GetTextMetricsW(dc.get(), &text)) textHeight_ = text.tmHeight;
  }
}

HFONT CImgCmp2017::DialogFont() const {
  // The font ApplyDpi made after a DPI change, else the one the dialog manager made from the
  // template.
  if (dialogFont_) return dialogFont_.get();
  return reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0));
}

void CImgCmp2017::ApplyDpi(int dpi) {
  const platform::DpiScale scale(dpi);
  // Nothing happens before the window and its search bar exist, or when the DPI is unchanged.
  if (!hwnd() || !toolbars_.SearchBar() || scale == scale_) return;
  // The list gets both the old and the new scale, so this comes before scale_ is overwritten.
  results_.ChangeDpi(scale_, scale);
  scale_ = scale;
  // The template's font, as the dialog would have made it at this DPI.
  if (templatePoints_ > 0) {
    LOGFONTW logFont = templateFont_;
    // Points back to pixels: 10 points at 144 DPI gives -MulDiv(10, 144, 72) = -20, negative to
    // ask for the character height.
    logFont.lfHeight = -::MulDiv(templatePoints_, scale_.Dpi(), kPointsPerInch);
    if (platform::UniqueFont font{::CreateFontIndirectW(&logFont)}) {
      // Every child takes the new font before dialogFont_ deletes the previous one, so no control
      // is left on a deleted font.
      for (HWND child = ::GetWindow(hwnd(), GW_CHILD); child;
           child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
      dialogFont_ = std::move(font);
    }
  }
  // These read the new fonts and control heights that Layout then uses.
  SetUpFonts();
  MeasureFieldHeight();
  // Tool bars cannot change the size of their images: they are made anew.
  toolbars_.Create(hwnd(), results_.hwnd(), scale_.Dpi());
  RefreshLabels();
  // The remade bars take the state the run shows: disabled while a run is shown.
  toolbars_.EnableOptionBars(!runningShown_);
  Layout();
  // Where the system tells only the frame, the panes learn it from here.
  for (Side side : {Side::Left, Side::Right})
    if (Preview(side).hwnd())
      ::SendMessageW(Preview(side).hwnd(), platform::kDpiChangedAfterParent, 0, 0);
}

void CImgCmp2017::CreatePreviews() {
  for (Side side : {Side::Left, Side::Right}) {
    // Each pane covers its host's whole area, converted from screen to host client coordinates.
    const HWND host = Item(kHostIds[Index(side)]);
    RECT area{};
    ::GetWindowRect(host, &area);
    ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&area), 2);
    viewing::CPicWindow& pane = Preview(side);
    pane.Create(host, area);
    // Upside down until the first row is shown.
    pane.turned = side == Side::Right;
    pane.RequestPicture(viewing::kPlaceholderPicture, true);
  }
}

// ---------------------------------------------------------------------------
// Start and stop

void CImgCmp2017::OnStartStop() {
  // Ignored once closing has begun.
  if (closing_) return;
  // Enabled here; ShowRunning(true) disables them when a run is shown.
  toolbars_.EnableOptionBars(true);
  // Back to the result list; laid out anew only then, as a layout repaints
  // the whole window just when the run starts.
  if (viewMode_ != kViewResultList) {
    viewMode_ = kViewResultList;
    ShowView();
    RefreshLabels();
    Layout();
  }
  // The kept fingerprints follow the Options menu from the next search on.
  if (!WorkerActive())
    keptFingerprints_.Prepare(cache_, [this](const std::wstring& text) {
      presenter_.ShowMessage(text, app::ProgramName(), MB_OK | MB_ICONWARNING);
    });
  // Pairs hidden meanwhile, here or by another process, count from this search on.
  if (!WorkerActive() && controller_)
    controller_->HidePairs(results_.HiddenPairs(), results_.ShowHiddenPairs());
  // Passes the current options as compare settings; whether this starts or stops a run is up to
  // the controller.
  if (controller_) controller_->OnStartStop(options_.ToCompareSettings());
}

void CImgCmp2017::EndRunForClosing() {
  // Set first, so OnStartStop ignores clicks while the worker drains.
  closing_ = true;
  presenter_.Close();
  if (!controller_) return;
  controller_->Stop();
  // The worker may be waiting for this thread to take a request: take them
  // (they are dropped now) until it has ended, then join it.
  while (controller_->WorkerActive()) {
    // PM_QS_SENDMESSAGE handles only messages sent from other threads; the wait then sleeps at
    // most 10 ms for the next one.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
  }
  // Joined only after the loop, so this thread never blocks while the worker waits on it.
  controller_->Join();
}

// At most kPathBoxChars characters, the room a path box has for the run.
std::wstring CImgCmp2017::FieldText(PathBox box) { return Folder(box).Combo().Text(kPathBoxChars); }

void CImgCmp2017::WarnField(PathBox box, const std::wstring& message) {
  // Through StartFieldWarning, so only one field warns at a time.
  StartFieldWarning(box, message);
}

void CImgCmp2017::CommitToHistory(PathBox box, const std::wstring& text) {
  Folder(box).Combo().Commit(text);
}

void CImgCmp2017::ClearRows() {
  results_.ClearRows();
  // -1 marks no previewed row, as the row it pointed at is gone.
  previewedRow_ = -1;
}

void CImgCmp2017::AppendRows(std::span<const engine::MatchPair* const> pairs) {
  results_.AppendRows(pairs);
}

void CImgCmp2017::SetRowsRedraw(bool on) { results_.SetRedraw(on); }

void CImgCmp2017::SortRows(int column, bool descending) { results_.SortRows(column, descending); }

void CImgCmp2017::ShowRunning(bool running) {
  runningShown_ = running;
  ::SetDlgItemTextW(hwnd(), IDC_START_STOP,
                    texts_(running ? app::kTextStop : app::kTextStartSearch).c_str());
  // While running, both the option bars and the folder fields are disabled.
  toolbars_.EnableOptionBars(!running);
  for (FolderField& field : folders_) field.Enable(!running);
}

// ---------------------------------------------------------------------------
// Options and layout

LRESULT CImgCmp2017::OnToolbarDropDown(const NMTOOLBARW& notice) {
  const std::optional<ToolbarId> bar = toolbars_.Identify(notice.hdr.hwndFrom);
  // TBDDRET_NODEFAULT for unknown bars and buttons without a menu; after a menu was shown (or
  // could not be made) TBDDRET_DEFAULT.
  if (!bar) return TBDDRET_NODEFAULT;
  const std::vector<OptionMenuItem> items = OptionMenu(bar->bar, notice.iItem, texts_);
  if (items.empty()) return TBDDRET_NODEFAULT;
  platform::UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return TBDDRET_DEFAULT;
  for (const OptionMenuItem& item : items) {
    if (item.separator)
      ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenuW(menu.get(), MF_STRING | (item.enabled ? 0 : MF_GRAYED),
                    static_cast<UINT_PTR>(item.command), item.text.c_str());
  }
  const POINT at = toolbars_.MenuPoint(notice.hdr.hwndFrom, notice.iItem);
  // A missing chooser counts as no choice; a command is applied to the bar and button that opened
  // the menu.
  const int command = menuChooser_ ? menuChooser_(menu.get(), at, hwnd()) : 0;
  if (command != 0) ApplyChoice(bar->bar, notice.iItem, command);
  return TBDDRET_DEFAULT;
}

void CImgCmp2017::OnToolbarTip(NMTBGETINFOTIPW& tip) {
  if (!tip.pszText || tip.cchTextMax <= 0) return;
  // Option bars give their button's label; any other bar's tip comes from the row button tips.
  const std::wstring text = toolbars_.Identify(tip.hdr.hwndFrom)
                                ? toolbars_.Label(tip.hdr.hwndFrom, tip.iItem)
                                : CompareToolbars::RowButtonTip(tip.iItem, texts_);
  // Truncated to the buffer: with cchTextMax 8, at most 7 characters plus the terminator.
  const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax - 1));
  text.copy(tip.pszText, length);
  tip.pszText[length] = L'\0';
}

void CImgCmp2017::ApplyChoice(OptionBar bar, int button, int command) {
  // ApplyOptionChoice changes options_ and viewMode_; its effects follow in order: view, previews,
  // layout, saving the changed option, labels.
  const OptionChoice choice = ApplyOptionChoice(bar, button, command, options_, viewMode_);
  if (!choice) return;
  if (choice.viewMode) ShowView();
  if (choice.rebuildPreviews) RebuildPreviews();
  if (choice.layout || choice.viewMode) Layout();
  if (choice.changed) choice.changed->Save();
  RefreshLabels();
}

void CImgCmp2017::RefreshLabels() { toolbars_.SetLabels(options_, viewMode_, texts_); }

void CImgCmp2017::Layout() {
  // Layout needs the search bar for its bar height and the window for its client size.
  if (!hwnd() || !toolbars_.SearchBar()) return;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const CompareLayout layout =
      LayOutCompareWindow({client.right, client.bottom, options_.TwoFolders(), textHeight_,
                           fieldHeight_, toolbars_.BarHeight(), scale_});

  MoveTo(Item(IDC_STATUS_LINE), layout.status);
  MoveTo(Item(IDC_PROGRESS), layout.progress);
  const struct {
    int id;
    const Box& box;
  } folderRow[] = {{IDC_FIELD_LEFT, layout.leftField},     {IDC_CHOOSE_LEFT, layout.leftChoose},
                   {IDC_ADD_LEFT, layout.leftAdd},         {IDC_FIELD_RIGHT, layout.rightField},
                   {IDC_CHOOSE_RIGHT, layout.rightChoose}, {IDC_ADD_RIGHT, layout.rightAdd}};
  for (const auto& [id, box] : folderRow) {
    Box placed = box;
    // A combo box's height includes its drop-down.
    if (id == IDC_FIELD_LEFT || id == IDC_FIELD_RIGHT)
      placed.bottom += scale_.Scale(kDropDownHeight);
    MoveTo(Item(id), placed);
    ::ShowWindow(Item(id), box.visible ? SW_SHOWNA : SW_HIDE);
  }
  MoveTo(Item(IDC_START_STOP), layout.startStop);
  MoveTo(Item(IDC_PAIR_INFO), layout.infoBox);
  MoveTo(Item(IDC_CAPTION_LEFT), layout.leftCaption);
  MoveTo(Item(IDC_CAPTION_RIGHT), layout.rightCaption);
  MoveTo(Item(IDC_PREVIEW_LEFT), layout.leftPreview);
  MoveTo(Item(IDC_PREVIEW_RIGHT), layout.rightPreview);
  // The hosts have just moved, so pane and panel are fitted to the new host sizes.
  LayOutPreviewHost(Side::Left);
  LayOutPreviewHost(Side::Right);
  MoveTo(Item(IDC_INFO_LEFT), layout.leftInfo);
  MoveTo(Item(IDC_INFO_RIGHT), layout.rightInfo);
  toolbars_.Place(toolbars_.PreviewBar(Side::Left), layout.leftPreviewBar);
  toolbars_.Place(toolbars_.PreviewBar(Side::Right), layout.rightPreviewBar);
  toolbars_.Place(toolbars_.SearchBar(), layout.searchBar);
  toolbars_.Place(toolbars_.MatchBar(), layout.matchBar);
  MoveTo(results_.hwnd(), layout.list);
  if (viewPanel_.exists()) MoveTo(viewPanel_.hwnd(), layout.list);
  // The row tool bars follow the previewed row to its new place.
  results_.PlaceRowToolbars(previewedRow_);
  // Moved statics keep their old pixels (centred texts most visibly): paint all anew.
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CImgCmp2017::LayOutPreviewHost(Side side) {
  const HWND host = Item(kHostIds[Index(side)]);
  RECT client{};
  ::GetClientRect(host, &client);
  // Splits the host's client area between picture pane and folder panel by preview mode; a panel
  // not yet made is skipped.
  const PreviewHostLayout split = comparewindow::LayOutPreviewHost(
      client.right, client.bottom, options_.preview_mode.value, scale_);
  if (Preview(side).hwnd()) MoveTo(Preview(side).hwnd(), split.pane);
  FolderFilesPanel& panel = PreviewPanel(side);
  if (panel.exists()) {
    MoveTo(panel.hwnd(), split.panel);
    ::ShowWindow(panel.hwnd(), split.panel.visible ? SW_SHOWNA : SW_HIDE);
  }
}

// The result list, or the file panel in its place (made on first use).
void CImgCmp2017::ShowView() {
  const bool panel = viewMode_ == kViewFilePanel;
  // Made on first use with the dialog's font, over the result list's rectangle in this window's
  // client coordinates.
  if (panel && !viewPanel_.exists()) {
    viewPanel_.Create(hwnd(), reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
    RECT area{};
    ::GetWindowRect(results_.hwnd(), &area);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&area), 2);
    ::MoveWindow(viewPanel_.hwnd(), area.left, area.top, area.right - area.left,
                 area.bottom - area.top, FALSE);
  }
  // The panel opens on the left picture's folder when one is previewed.
  if (panel && !PreviewedPath(Side::Left).empty())
    viewPanel_.ShowFolderOf(PreviewedPath(Side::Left));
  ::ShowWindow(results_.hwnd(), panel ? SW_HIDE : SW_SHOWNA);
  if (viewPanel_.exists()) ::ShowWindow(viewPanel_.hwnd(), panel ? SW_SHOWNA : SW_HIDE);
}

void CImgCmp2017::RebuildPreviews() {
  // Only mode 2 makes missing panels; in other modes existing ones are just laid out again.
  if (options_.preview_mode.value == 2) {
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd(), WM_GETFONT, 0, 0));
    for (Side side : {Side::Left, Side::Right}) {
      FolderFilesPanel& panel = PreviewPanel(side);
      if (!panel.exists()) panel.Create(Item(kHostIds[Index(side)]), font);
      if (!PreviewedPath(side).empty()) panel.ShowFolderOf(PreviewedPath(side));
    }
  }
  LayOutPreviewHost(Side::Left);
  LayOutPreviewHost(Side::Right);
}

void CImgCmp2017::ReleasePanels() {
  // Called for Enter or Escape: the panels go, the window stays.
  viewPanel_.Release();
  for (FolderFilesPanel& panel : previewPanels_) panel.Release();
}

// ---------------------------------------------------------------------------
// Folder fields

void CImgCmp2017::StartFieldWarning(PathBox box, const std::wstring& message) {
  FolderField& field = Folder(box);
  // A warning moving to another field leaves the first one in its normal colours.
  if (warningField_ && warningField_ != &field) warningField_->EndWarning();
  // The field is remembered so the warning timer and a later warning reach it.
  warningField_ = &field;
  field.StartWarning(message, texts_(app::kTextCheckEntry));
}

void CImgCmp2017::OnWarningTick() {
  // Each tick steps the field's warning; once the field reports it over, it is forgotten.
  if (warningField_ && !warningField_->WarningTick()) warningField_ = nullptr;
}

void CImgCmp2017::CMCB_Drop::OnDropPaths(const std::vector<std::wstring>& paths) {
  // Read now: a left button still down replaces the field's text.
  const bool leftButtonDown = (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  // Without a field the drop is ignored.
  if (field_) field_->TakeDrop(paths, leftButtonDown);
}

// ---------------------------------------------------------------------------
// Previews

void CImgCmp2017::ShowHiddenCount(int count) {
  // A count of 3 shows the translated label followed by ": 3".
  app::ShowHiddenPairsLine(hwnd(),
                           texts_(app::kTextHiddenPairsCount) + L": " + std::to_wstring(count));
}

void CImgCmp2017::ShowRowInPreviews(int row, bool load) {
  // Rows without a pair do nothing; with load false, pictures, paths and panels stay as they are.
  const CListCtrlHelp& list = results_.List();
  const engine::MatchPair* pair = list.PairOf(row);
  if (!pair) return;
  previewedRow_ = row;
  if (load) {
    const bool panels = options_.preview_mode.value != 0;
    for (Side side : {Side::Left, Side::Right}) {
      // Column 0 holds the left path and column 1 the right, by the side's index.
      const std::wstring path = list.Text(row, Index(side), kPreviewPathChars);
      previewedPaths_[Index(side)] = path;
      if (side == Side::Left)
        ::SetDlgItemTextW(hwnd(), IDC_CAPTION_LEFT, path.c_str());
      else
        Preview(side).turned = false;
      Preview(side).RequestPicture(path, false);
      // Panels are told only when the preview mode is not 0.
      if (panels) PreviewPanel(side).ShowFolderOf(path);
    }
    if (viewMode_ == kViewFilePanel) viewPanel_.ShowFolderOf(previewedPaths_[0]);
  }
  // A mark value of 1 counts as marked.
  const bool leftMarked = list.Mark(row, kMarkColumnLeft) == 1;
  const bool rightMarked = list.Mark(row, kMarkColumnRight) == 1;
  ::SetDlgItemTextW(hwnd(), IDC_INFO_RIGHT, InfoLine(*pair->second, rightMarked).c_str());
  ::SetDlgItemTextW(hwnd(), IDC_INFO_LEFT, InfoLine(*pair->first, leftMarked).c_str());
  ::SetDlgItemTextW(hwnd(), IDC_PAIR_INFO, PairInfo(*pair).c_str());
}

std::optional<std::wstring> CImgCmp2017::ChooseFolder(const std::wstring& start) {
  // Without a chooser nothing is chosen.
  return folderChooser_ ? folderChooser_(hwnd(), start) : std::nullopt;
}

int CImgCmp2017::ChooseFromMenu(HMENU menu, POINT at) {
  return menuChooser_ ? menuChooser_(menu, at, hwnd()) : 0;
}

void CImgCmp2017::ScheduleCaptionRefresh() {
  ::SetTimer(hwnd(), kCaptionTimer, kCaptionDelayMs, nullptr);
}

void CImgCmp2017::MarksChanged(int row, bool now) {
  // true refreshes at once; false waits for the caption timer.
  if (now)
    ShowRowInPreviews(row, false);
  else
    ScheduleCaptionRefresh();
}

void CImgCmp2017::PictureRenamed(const std::wstring& from, const std::wstring& to) {
  // Both remembered paths follow a rename; the left caption changes only when the left picture was
  // renamed.
  for (std::wstring& path : previewedPaths_)
    if (path == from) path = to;
  if (previewedPaths_[Index(Side::Left)] == to)
    ::SetDlgItemTextW(hwnd(), IDC_CAPTION_LEFT, to.c_str());
}

void CImgCmp2017::OnLanguageTick() {
  const int language = app::CurrentLanguage();
  if (language == shownLanguage_) return;
  shownLanguage_ = language;
  // On a change, the list titles, button text and tool bar labels are set again in the new
  // language.
  results_.RenewTitles();
  // The label of the state the button is in (a run may be going).
  ::SetDlgItemTextW(hwnd(), IDC_START_STOP,
                    texts_(runningShown_ ? app::kTextStop : app::kTextStartSearch).c_str());
  RefreshLabels();
}

}  // namespace comparewindow
