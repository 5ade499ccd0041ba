/*
 * Runs the main frame window. Create registers the class, and WM_CREATE builds the bars and MDI
 * client, translates the menu, joins the current message loop, creates the one child that hosts
 * the view, and posts the placement-restore command that first shows the window. A command goes
 * first to a handler in commands_, then to the language range, then to the frame's own switch, and
 * last to DefFrameProc. Layout stacks the tool bar, MDI client and status bar, and runs again on
 * size, DPI and language changes. Closing saves placement to [Start], and both OnDestroy and the
 * destructor unregister from the loop and the language callback.
 */
#include "app/ImgCompareMain_win.h"

#include <commctrl.h>

#include <algorithm>

#include "app/AboutDlg_win.h"
#include "app/CloseAskDlg_win.h"
#include "app/CommandLine.h"
#include "app/FrameRules.h"
#include "app/HelpViewer_win.h"
#include "app/InstanceProbe_win.h"
#include "app/KeptFingerprints.h"
#include "app/LangText.h"
#include "app/MyProfStr.h"
#include "app/PlaceholderView_win.h"
#include "app/ProgramInfo.h"
#include "app/TextIds.h"
#include "engine/FingerprintStore.h"
#include "platform/Dpi_win.h"
#include "platform/FileSystem.h"
#include "platform/GdiPlus_win.h"
#include "platform/Handles_win.h"
#include "resources/resource.h"

namespace app {
namespace {

constexpr UINT kToolBarId = 0xE800;
constexpr UINT kStatusBarId = 0xE801;
constexpr UINT kMdiClientId = 0xE802;
// The id of the first MDI child, handed to the MDI client through CLIENTCREATESTRUCT.
constexpr UINT kFirstMdiChildId = 0xFF00;
// Both widths go through scale_ in Layout, so at 192 DPI the cache part is 520 pixels wide.
constexpr int kCacheStatusWidth = 260;  // at 96 DPI
constexpr int kHiddenPairsWidth = 200;  // at 96 DPI

// The tool bar's buttons: command, image of the common set, label text.
struct ToolButton {
  UINT command;
  int image;
  int text;
};
// The tool bar shows the buttons in this order; CreateToolBar, LabelToolBar and OnIdle all walk
// this same table.
constexpr ToolButton kToolButtons[] = {
    {ID_FILE_EXPORT, STD_FILESAVE, kTextMenuExport},
    {ID_TOOLS_MAGNIFIER, STD_PRINTPRE, kTextMagnifierButton},
    {ID_HELP, STD_HELP, kTextMenuHelp},
};

// Commands that other parts of the program carry out.
constexpr UINT kHookedCommands[] = {ID_FILE_EXPORT, ID_TOOLS_MAGNIFIER, ID_TRANSLATE_EDITOR};

// The frame whose texts follow SetLanguage and the translation editor.
CImgCompareMain*& LanguageFrame() {
  // Only one frame at a time: OnCreate sets it, Unregister clears it, and ChooseLanguage compares
  // against it.
  static CImgCompareMain* frame = nullptr;
  return frame;
}

// Size 0 loads the system's default size; LR_SHARED icons are owned by the system and are not
// destroyed by the caller.
HICON ProgramIcon(int size) {
  return static_cast<HICON>(::LoadImageW(platform::ProgramInstance(),
                                         MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size,
                                         LR_SHARED | (size == 0 ? LR_DEFAULTSIZE : 0)));
}

// Joins the four edges with ';', so {10,20,810,620} becomes "10;20;810;620"; SavePlacement stores
// this text as WinRC_MP.
std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L";" + std::to_wstring(r.top) + L";" + std::to_wstring(r.right) +
         L";" + std::to_wstring(r.bottom);
}

}  // namespace

namespace {

// Sends to the root window, so any window below the frame can set a part; with no root nothing is
// sent. The text only has to live until the synchronous send returns.
void ShowStatusPart(HWND window, int part, const std::wstring& text) {
  if (const HWND frame = ::GetAncestor(window, GA_ROOT))
    ::SendMessageW(frame, kMsgSetStatusPart, static_cast<WPARAM>(part),
                   reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

void ShowCacheStatusLine(HWND window, const std::wstring& text) {
  ShowStatusPart(window, kCacheStatusPart, text);
}

void ShowHiddenPairsLine(HWND window, const std::wstring& text) {
  ShowStatusPart(window, kHiddenPairsPart, text);
}

// GDI+ is started before any window of the frame exists.
CImgCompareMain::CImgCompareMain() { platform::EnsureGdiplusStarted(); }

CImgCompareMain::~CImgCompareMain() {
  // Destroyed here, not by the base, so WM_DESTROY still reaches this object.
  if (hwnd()) ::DestroyWindow(hwnd());
  // Does nothing when OnDestroy has already unregistered, because loop_ is then null and
  // LanguageFrame no longer points here.
  Unregister();
}

bool CImgCompareMain::Create(FrameStart start) {
  // Stored before the window is created, because WM_CREATE arrives inside CreateWindowOfClass and
  // CreateImageChild reads start_.
  start_ = std::move(start);
  WNDCLASSEXW windowClass{sizeof windowClass};
  windowClass.lpszClassName = L"DuploraMainFrame";
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one is the usual form for a class background brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.hIcon = ProgramIcon(0);
  windowClass.hIconSm = ProgramIcon(::GetSystemMetrics(SM_CXSMICON));
  // The menu sits in a UniqueMenu so that it is freed if window creation fails.
  platform::UniqueMenu menu(
      ::LoadMenuW(platform::ProgramInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME)));
  // The style has no WS_VISIBLE, so the window stays hidden until RestorePlacement shows it.
  const HWND window =
      CreateWindowOfClass(windowClass, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, ProgramName().c_str(),
                          WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu.get());
  if (window) menu.release();  // a window that exists owns its menu
  return window != nullptr;
}

void CImgCompareMain::SetCommandHandler(UINT command, std::function<void()> handler) {
  // An empty function removes the entry, so HasCommandHandler, menu greying and tool bar enabling
  // all treat the command as unhandled again.
  if (handler)
    commands_[command] = std::move(handler);
  else
    commands_.erase(command);
}

bool CImgCompareMain::HasCommandHandler(UINT command) const {
  return commands_.find(command) != commands_.end();
}

void CImgCompareMain::SetCacheStatus(const std::wstring& text) {
  // Writes straight to part 4 and does nothing before the status bar exists.
  if (statusBar_)
    ::SendMessageW(statusBar_, SB_SETTEXTW, kCacheStatusPart,
                   reinterpret_cast<LPARAM>(text.c_str()));
}

void CImgCompareMain::RetranslateTexts() {
  // The menu is translated first and redrawn with DrawMenuBar. Layout comes last because the new
  // tool bar labels can change the bar's height.
  translator_.TranslateMenu(::GetMenu(hwnd()));
  ::DrawMenuBar(hwnd());
  LabelToolBar();
  SetTitle();
  Layout();
}

bool CImgCompareMain::PreTranslateMessage(MSG& message) {
  // A message the translation editor takes counts as handled and goes nowhere else.
  if (translator_.IsTranslationEditorMessage(message)) return true;
  // Keys of other top-level windows (the magnifier, dialogs) are theirs.
  if (!message.hwnd || (message.hwnd != hwnd() && !::IsChild(hwnd(), message.hwnd))) return false;
  // Only the hosted view gets a look; without a child nothing is handled here.
  return child_ && child_->PreTranslateMessage(message);
}

bool CImgCompareMain::OnIdle(int) {
  for (const ToolButton& button : kToolButtons) {
    // Help stays enabled because the frame carries it out itself; every other button follows
    // whether a handler is set.
    const bool enabled = button.command == ID_HELP || HasCommandHandler(button.command);
    ::SendMessageW(toolBar_, TB_ENABLEBUTTON, button.command, MAKELPARAM(enabled, 0));
  }
  return false;
}

LRESULT CImgCompareMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SIZE:
      return OnSize(wParam);
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_INITMENUPOPUP:
      return OnInitMenuPopup(wParam, lParam);
    case WM_CLOSE:
      return OnClose();
    case WM_DESTROY:
      return OnDestroy();
    case WM_COPYDATA:
      return OnCopyData(lParam);
    case kMsgSetStatusPart:
      return OnSetStatusPart(wParam, lParam);
    case WM_DPICHANGED:
      return OnDpiChanged(wParam, lParam);
  }
  // The registered probe message is answered by returning that message's own value rather than
  // DefFrameProc's result.
  if (message == ProbeMessage()) return ProbeMessage();
  return DefaultMessage(message, wParam, lParam);
}

LRESULT CImgCompareMain::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // DefFrameProc gets the MDI client so that the frame's MDI and menu handling reaches the child.
  return ::DefFrameProcW(hwnd(), mdiClient_, message, wParam, lParam);
}

LRESULT CImgCompareMain::OnCreate() {
  // The scale and the font come first, because SetCaptionIcon and CreateBars size themselves from
  // them.
  scale_ = platform::WindowScale(hwnd());
  barFont_ = platform::CreateMessageFont(scale_.Dpi());
  SetCaptionIcon();
  // Returning -1 makes window creation fail, so Create returns false.
  if (!CreateBars()) return -1;
  // The language is set before the first menu translation and tool bar labels use it.
  SetCurrentLanguage(ReadLanguageSetting());
  translator_.TranslateMenu(::GetMenu(hwnd()));
  LabelToolBar();
  LanguageFrame() = this;
  // From here on, SetLanguage retranslates this frame through this callback.
  SetLanguageChangedHandler([this](int) { RetranslateTexts(); });
  // A frame created with no current loop gets neither message filtering nor idle updates.
  loop_ = CurrentMessageLoop();
  if (loop_) {
    loop_->AddMessageFilter(this);
    loop_->AddIdleHandler(this);
  }
  // The child comes after the bars so that its Layout can fit the MDI client between them.
  CreateImageChild();
  ::PostMessageW(hwnd(), WM_COMMAND, ID_RESTORE_PLACEMENT, 9);
  return 0;
}

bool CImgCompareMain::CreateBars() {
  const HINSTANCE instance = platform::ProgramInstance();
  CreateToolBar();
  statusBar_ =
      ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                        0, 0, hwnd(), reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
  if (statusBar_ && barFont_)
    ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(barFont_.get()), FALSE);
  // No scroll bars: the one child is always maximised.
  CLIENTCREATESTRUCT client{nullptr, kFirstMdiChildId};
  mdiClient_ =
      ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                        hwnd(), reinterpret_cast<HMENU>(kMdiClientId), instance, &client);
  // Only a missing MDI client fails creation; a tool bar or status bar that could not be made is
  // simply left out of Layout.
  return mdiClient_ != nullptr;
}

// The tool bar is made again for a new DPI: its image list cannot change size.
void CImgCompareMain::CreateToolBar() {
  // The old bar is destroyed before its replacement takes the same control id.
  if (toolBar_) ::DestroyWindow(toolBar_);
  toolBar_ = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_TOP, 0, 0,
                               0, 0, hwnd(), reinterpret_cast<HMENU>(kToolBarId),
                               platform::ProgramInstance(), nullptr);
  if (!toolBar_) return;
  ::SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (barFont_)
    ::SendMessageW(toolBar_, WM_SETFONT, reinterpret_cast<WPARAM>(barFont_.get()), FALSE);
  // The common images come at 16 and 24 pixels: the larger set from 150 %
  // on, never stretched.
  const bool large = platform::SmallImageSize(scale_.Dpi()) >= 24;
  const int imageSize = large ? 24 : 16;
  ::SendMessageW(toolBar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageSize, imageSize));
  ::SendMessageW(toolBar_, TB_LOADIMAGES, large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR,
                 reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  for (const ToolButton& b : kToolButtons) {
    TBBUTTON button{};
    button.iBitmap = b.image;
    button.idCommand = static_cast<int>(b.command);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    // An empty label gives each button a text slot, which LabelToolBar fills.
    button.iString = reinterpret_cast<INT_PTR>(L"");
    ::SendMessageW(toolBar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  }
}

// The class's small icon has the system DPI's size; the caption takes one
// made at the size for the frame's own DPI, not stretched from it.
void CImgCompareMain::SetCaptionIcon() {
  // The size comes from the frame's DPI; at 144 DPI this can differ from the class icon made at
  // the system DPI.
  const int size = platform::MetricForDpi(SM_CXSMICON, scale_.Dpi());
  platform::UniqueIcon icon(static_cast<HICON>(::LoadImageW(
      platform::ProgramInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0)));
  if (!icon) return;
  ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.get()));
  captionIcon_ = std::move(icon);  // the one the caption showed before goes only now
}

LRESULT CImgCompareMain::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
  // The new DPI is taken from wParam, and everything sized by DPI is rebuilt in order: the font
  // before the bars that use it, and the tool bar before its labels and enabled states.
  scale_ = platform::DpiScale(platform::DpiFromDpiChanged(wParam));
  barFont_ = platform::CreateMessageFont(scale_.Dpi());
  SetCaptionIcon();
  CreateToolBar();
  LabelToolBar();
  OnIdle(0);  // the new buttons' enabled states
  if (statusBar_)
    ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(barFont_.get()), FALSE);
  if (child_ && child_->View()) child_->View()->DpiChanged(scale_.Dpi());
  // lParam carries the rectangle the system suggests for the new DPI.
  platform::MoveToSuggestedRect(hwnd(), lParam);
  // Also when the suggested rectangle is the present one and no WM_SIZE comes.
  Layout();
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  return 0;
}

bool CImgCompareMain::CreateImageChild() {
  // Without a factory, a CPlaceholderView is hosted.
  std::unique_ptr<IHostedView> view =
      start_.createView ? start_.createView() : std::make_unique<CPlaceholderView>();
  auto child = std::make_unique<CImgChildFrame>(std::move(view));
  // On failure the child is dropped and child_ stays null, so HostedView returns null and export
  // has no list.
  if (!child->Create(mdiClient_, hwnd())) return false;
  child_ = std::move(child);
  ::SendMessageW(mdiClient_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child_->hwnd()), 0);
  SetTitle();
  Layout();
  // The process's command line is taken only now, because TakeCommandLine hands its folder to the
  // view that now exists.
  TakeCommandLine(start_.commandLine);
  return true;
}

LRESULT CImgCompareMain::OnSize(WPARAM wParam) {
  if (wParam != SIZE_MINIMIZED) Layout();
  return 0;  // not to DefFrameProc, which would give the MDI client the whole client area
}

void CImgCompareMain::Layout() {
  // WM_SIZE can arrive before CreateBars has made the MDI client; without it there is nothing to
  // place.
  if (!hwnd() || !mdiClient_) return;
  RECT client;
  ::GetClientRect(hwnd(), &client);
  int top = 0;
  int bottom = client.bottom;
  if (toolBar_) {
    ::SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
    RECT bar;
    ::GetWindowRect(toolBar_, &bar);
    // The bar's window height after TB_AUTOSIZE is where the MDI client begins.
    top = bar.bottom - bar.top;
  }
  if (statusBar_) {
    ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT bar;
    ::GetWindowRect(statusBar_, &bar);
    bottom -= bar.bottom - bar.top;
    // Parts 0 to 2 are not used by this program; the hidden pairs come before the cache line.
    const int cacheWidth = scale_.Scale(kCacheStatusWidth);
    const int hiddenWidth = scale_.Scale(kHiddenPairsWidth);
    // With a 1000-pixel client at 96 DPI, split is 740 and hidden 540, giving parts
    // {540,540,540,740,-1}: part 3 spans 540 to 740 and part 4 the rest. A client narrower than
    // the parts collapses them to 0.
    const int split = client.right > cacheWidth ? client.right - cacheWidth : 0;
    const int hidden = split > hiddenWidth ? split - hiddenWidth : 0;
    // Five edges, one per part, up to kCacheStatusPart; -1 runs the last part to the right edge.
    int parts[kCacheStatusPart + 1] = {hidden, hidden, hidden, split, -1};
    ::SendMessageW(statusBar_, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
  }
  ::MoveWindow(mdiClient_, 0, top, client.right, bottom > top ? bottom - top : 0, TRUE);
}

void CImgCompareMain::SetTitle() {
  const CMyProfStr& store = Settings();
  // The word is used only for a portable store, and FrameTitle adds it only when it is longer than
  // three characters.
  const std::wstring portableWord = store.IsPortable() ? LangText(kTextPortable) : L"";
  title_ = FrameTitle(ProgramName(), ProgramVersion(), start_.instanceNumber, store.NameSuffix(),
                      portableWord);
  ::SetWindowTextW(hwnd(), title_.c_str());
}

void CImgCompareMain::LabelToolBar() {
  if (!toolBar_) return;
  for (const ToolButton& b : kToolButtons) {
    // The menu texts serve as labels once PlainMenuText has stripped the '&', the shortcut and the
    // trailing dots.
    std::wstring label = PlainMenuText(LangText(b.text));
    TBBUTTONINFOW info{sizeof info};
    info.dwMask = TBIF_TEXT;
    // label lives until the synchronous send below returns.
    info.pszText = label.data();
    ::SendMessageW(toolBar_, TB_SETBUTTONINFOW, b.command, reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(toolBar_, TB_AUTOSIZE, 0, 0);
}

LRESULT CImgCompareMain::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  if (const auto it = commands_.find(command); it != commands_.end()) {
    const auto handler = it->second;  // a handler may replace itself
    handler();
    return 0;
  }
  // A language command maps to its offset, so ID_LANGUAGE_FIRST + 2 chooses language 2.
  if (command >= ID_LANGUAGE_FIRST && command <= ID_LANGUAGE_LAST) {
    ChooseLanguage(static_cast<int>(command - ID_LANGUAGE_FIRST));
    return 0;
  }
  CMyProfStr& store = Settings();
  switch (command) {
    case ID_START_MODE_DEFAULT:
    case ID_START_MODE_MAXIMIZED:
    case ID_START_MODE_LAST_PLACE:
    case ID_START_MODE_AS_CLOSED:
      // Stores the offset from ID_START_MODE_DEFAULT, so ID_START_MODE_AS_CLOSED is mode 3 when
      // the four ids are consecutive; OnInitMenuPopup checks the same offsets.
      store.WriteInt(L"Start", L"Max", static_cast<int>(command - ID_START_MODE_DEFAULT));
      return 0;
    case ID_CLOSE_ASK:
      // Any nonzero stored value turns into 0, and 0 turns into 1.
      store.WriteInt(L"Start", L"close_ask", store.ReadInt(L"Start", L"close_ask", 0) ? 0 : 1);
      return 0;
    case ID_KEEP_FINGERPRINTS:
      SetKeepFingerprints(!KeepFingerprints(store), store);
      return 0;
    case ID_CLEAR_FINGERPRINTS:
      // A run that uses the store meanwhile goes on with the emptied file.
      engine::FingerprintStore::Clear(FingerprintStorePath(store));
      return 0;
    case ID_RESTORE_PLACEMENT:
      // Only the first command counts, because RestorePlacement sets placementRestored_.
      RestorePlacement();
      return 0;
    case ID_APP_EXIT:
      ::PostMessageW(hwnd(), WM_CLOSE, 0, 0);
      return 0;
    case ID_HELP:
      // An empty anchor opens the help file itself rather than a file address.
      OpenHelpPage(L"", CurrentLanguage());
      return 0;
    case ID_APP_ABOUT:
      CAboutDlg().Show(hwnd());
      return 0;
  }
  return DefaultMessage(WM_COMMAND, wParam, lParam);
}

void CImgCompareMain::ChooseLanguage(int language) {
  SetLanguage(language);  // translates the language frame's texts
  // Only the registered language frame is retranslated by the callback; any other frame does it
  // here, so no frame is translated twice.
  if (LanguageFrame() != this) RetranslateTexts();
}

LRESULT CImgCompareMain::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
  const HMENU popup = reinterpret_cast<HMENU>(wParam);
  const CMyProfStr& store = Settings();
  // The default 3 matches PlanPlacement's; a stored value outside 0 to 3 leaves every mode
  // unchecked.
  const int mode = store.ReadInt(L"Start", L"Max", 3);
  for (UINT m = 0; m < 4; ++m)
    ::CheckMenuItem(popup, ID_START_MODE_DEFAULT + m,
                    MF_BYCOMMAND | (static_cast<int>(m) == mode ? MF_CHECKED : MF_UNCHECKED));
  ::CheckMenuItem(popup, ID_CLOSE_ASK,
                  MF_BYCOMMAND | (store.ReadInt(L"Start", L"close_ask", 0) ? MF_CHECKED : 0));
  ::CheckMenuItem(popup, ID_KEEP_FINGERPRINTS,
                  MF_BYCOMMAND | (KeepFingerprints(store) ? MF_CHECKED : 0));
  // Only the hooked commands are greyed when they have no handler; other items in the popup are
  // left as they are.
  for (const UINT command : kHookedCommands)
    ::EnableMenuItem(popup, command, MF_BYCOMMAND | (HasCommandHandler(command) ? 0 : MF_GRAYED));
  // The language items, by position: the item that opens this sub-menu carries a language command
  // too.
  const UINT current = ID_LANGUAGE_FIRST + static_cast<UINT>(CurrentLanguage());
  for (int i = 0, count = ::GetMenuItemCount(popup); i < count; ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST)
      ::CheckMenuItem(popup, static_cast<UINT>(i),
                      MF_BYPOSITION | (id == current ? MF_CHECKED : MF_UNCHECKED));
  }
  return DefaultMessage(WM_INITMENUPOPUP, wParam, lParam);
}

void CImgCompareMain::RestorePlacement() {
  // Set at once, so that any later restore command does nothing.
  if (placementRestored_) return;
  placementRestored_ = true;
  const PlacementPlan plan = PlanPlacement(Settings(), start_.showCommand, scale_);
  if (plan.systemPlace) {
    ::ShowWindow(hwnd(), SW_SHOW);
    return;
  }
  WINDOWPLACEMENT placement{sizeof placement};
  // The flag makes a window minimised from the maximised state come back maximised.
  placement.flags = WPF_RESTORETOMAXIMIZED;
  placement.showCmd = static_cast<UINT>(plan.showCommand);
  placement.rcNormalPosition = {plan.normal.left, plan.normal.top, plan.normal.right,
                                plan.normal.bottom};
  // 800 x 600 at 200 % is larger than many a laptop's screen: the first
  // window stays within the work area.
  RECT work{};
  // Only the right and bottom edges are clipped, because the fallback starts at the origin; for
  // example 0,0,1600,1200 on a work area ending at 1366,728 becomes 0,0,1366,728.
  if (plan.fallback && ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    placement.rcNormalPosition.right = std::min(placement.rcNormalPosition.right, work.right);
    placement.rcNormalPosition.bottom = std::min(placement.rcNormalPosition.bottom, work.bottom);
  }
  ::SetWindowPlacement(hwnd(), &placement);
}

void CImgCompareMain::SavePlacement() {
  WINDOWPLACEMENT placement{sizeof placement};
  RECT normal;
  int show;
  // GetWindowPlacement gives the restored rectangle even while the window is maximised; the window
  // rectangle is used when the call fails.
  if (::GetWindowPlacement(hwnd(), &placement)) {
    normal = placement.rcNormalPosition;
    show = static_cast<int>(placement.showCmd);
  } else {
    ::GetWindowRect(hwnd(), &normal);
    show = ::IsZoomed(hwnd()) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  }
  CMyProfStr& store = Settings();
  store.WriteString(L"Start", L"WinRC_MP", RectText(normal));
  store.WriteInt(L"Start", L"showCmd", show);
}

LRESULT CImgCompareMain::OnClose() {
  // Cancelling the question leaves the window open with nothing saved.
  if (Settings().ReadInt(L"Start", L"close_ask", 0) != 0 && CCloseAskDlg().Ask(hwnd()) != IDOK)
    return 0;
  SavePlacement();
  ::DestroyWindow(hwnd());
  return 0;
}

LRESULT CImgCompareMain::OnDestroy() {
  // Unregistering first means the loop no longer calls into a frame whose window is gone.
  Unregister();
  // A frame started with endLoopOnDestroy false leaves the loop running.
  if (start_.endLoopOnDestroy) ::PostQuitMessage(0);
  return 0;
}

void CImgCompareMain::Unregister() {
  if (loop_) {
    loop_->RemoveMessageFilter(this);
    loop_->RemoveIdleHandler(this);
    loop_ = nullptr;
  }
  if (LanguageFrame() == this) {
    SetLanguageChangedHandler(nullptr);
    LanguageFrame() = nullptr;
  }
}

LRESULT CImgCompareMain::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // Only data tagged kHandOverData that carries a payload is read; anything else is answered with
  // 0.
  if (!data || data->dwData != kHandOverData || !data->lpData) return 0;
  const auto commandLine =
      ReadHandOverPayload(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
  if (!commandLine) return 0;
  TakeCommandLine(*commandLine);
  if (::IsIconic(hwnd())) ::ShowWindow(hwnd(), SW_RESTORE);
  ::SetForegroundWindow(hwnd());
  // Returning kHandOverData tells the sender that the command line was accepted.
  return kHandOverData;
}

void CImgCompareMain::TakeCommandLine(const std::wstring& commandLine) {
  const std::wstring folder = FolderOfCommandLine(commandLine);
  if (folder.empty()) return;
  const auto attributes = platform::FileAttributes(folder);
  // Only an existing directory is kept; a file or a missing path leaves folder_ as it was.
  if (!attributes || (*attributes & platform::kAttrDirectory) == 0) return;
  folder_ = folder;
  // folder_ is kept even when there is no view or the view has no place for the folder.
  if (IHostedView* view = HostedView()) view->TakeCommandLineFolder(folder_);
}

LRESULT CImgCompareMain::OnSetStatusPart(WPARAM part, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  // From outside only parts 3 and 4 can be written; a null text clears the part.
  if (statusBar_ && (part == kCacheStatusPart || part == kHiddenPairsPart))
    ::SendMessageW(statusBar_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text ? text : L""));
  return TRUE;
}

}  // namespace app
