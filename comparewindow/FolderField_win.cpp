/*
 * Ties one folder field of the dialog to its combo box, its two chooser buttons, paths dropped on
 * it and a flashing warning. ChooseFolder, TakeDrop, StartWarning and WarningTick do nothing until
 * Attach records the dialog, and again after Detach clears it. All fields in the process share one
 * tooltip window, which holds a single tracking tool for the window last passed to MakeBalloon.
 * The warning is a countdown: StartWarning sets the counter and a one-shot timer, and each
 * WarningTick lowers the counter, restarts the timer and toggles the colour until the counter
 * reaches zero.
 */
#include "comparewindow/FolderField_win.h"

#include <commctrl.h>
#include <shlobj.h>

#include "app/LangText.h"
#include "app/TextIds.h"
#include "engine/PathList.h"
#include "platform/Dpi_win.h"
#include "platform/Handles_win.h"
#include "platform/Window_win.h"
#include "resources/resource.h"

namespace comparewindow {
namespace {

using engine::PathBox;

// Ten steps of 300 ms make a warning last about three seconds.
constexpr UINT kWarningTickMs = 300;
// At 96 DPI.
constexpr int kBalloonWidth = 600;
// The folder buttons read more of a field than a run does.
constexpr size_t kFieldChars = 1024;

struct FieldIds {
  int field, choose, add;
  const wchar_t* section;
};
// Row 0 holds the left ids and row 1 the right. IdsOf indexes by the PathBox's integer value, so
// this order must follow that enum.
constexpr FieldIds kIds[2] = {{IDC_FIELD_LEFT, IDC_CHOOSE_LEFT, IDC_ADD_LEFT, L"Path1"},
                              {IDC_FIELD_RIGHT, IDC_CHOOSE_RIGHT, IDC_ADD_RIGHT, L"Path2"}};

const FieldIds& IdsOf(PathBox box) { return kIds[static_cast<int>(box)]; }

// A text made only of blanks gives an empty string; for example, "  C:\a \r\n" becomes "C:\a".
std::wstring Trim(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  platform::UniqueCoTaskText path;
  // The path is the caller's to free, also when the call fails.
  const HRESULT found = ::SHGetKnownFolderPath(id, 0, nullptr, path.put());
  // A failed lookup gives an empty string.
  return SUCCEEDED(found) && path ? std::wstring(path.get()) : std::wstring();
}

// The process's one balloon tip and the window its tool belongs to.
struct Balloon {
  HWND tip = nullptr;
  HWND toolWindow = nullptr;
};
Balloon& SharedBalloon() {
  // A function-local static, so every FolderField in the process shares the same tip.
  static Balloon balloon;
  return balloon;
}

TOOLINFOW BalloonTool(HWND window) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // A tracking tool is shown only on TTM_TRACKACTIVATE, at the exact point given by
  // TTM_TRACKPOSITION. The window plus uId 1 identifies the tool, so every message that rebuilds
  // this struct addresses the same tool.
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = window;
  tool.uId = 1;
  return tool;
}

// The balloon, made on first use (again when the window it belonged to went).
HWND MakeBalloon(HWND window) {
  Balloon& balloon = SharedBalloon();
  // The tip is owned by the window passed in and goes when that window is destroyed; IsWindow
  // catches this. toolWindow is then reset so that the tool is added again to the new tip.
  if (!balloon.tip || !::IsWindow(balloon.tip)) {
    balloon.tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                                    0, window, nullptr, platform::ProgramInstance(), nullptr);
    balloon.toolWindow = nullptr;
    if (!balloon.tip) return nullptr;
    ::SendMessageW(balloon.tip, TTM_SETTITLEW, TTI_NONE,
                   reinterpret_cast<LPARAM>(app::LangText(app::kTextBalloonTitle).c_str()));
  }
  // Only one tool exists at a time: the previous window's tool is removed before this window's is
  // added. Its hint text is later replaced by StartWarning.
  if (balloon.toolWindow != window) {
    if (balloon.toolWindow) {
      TOOLINFOW old = BalloonTool(balloon.toolWindow);
      ::SendMessageW(balloon.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&old));
    }
    std::wstring text = app::LangText(app::kTextFieldHint);
    TOOLINFOW tool = BalloonTool(window);
    tool.lpszText = text.data();
    ::SendMessageW(balloon.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    balloon.toolWindow = window;
  }
  return balloon.tip;
}

void HideBalloon(HWND window) {
  // A balloon that now belongs to another window is left alone.
  if (SharedBalloon().toolWindow != window) return;
  TOOLINFOW tool = BalloonTool(window);
  ::SendMessageW(SharedBalloon().tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

HWND FolderField::BalloonTip() { return SharedBalloon().tip; }

void FolderField::EnsureBalloon(HWND dialog) { MakeBalloon(dialog); }

void FolderField::Attach(HWND dialog, PathBox box, const FolderChooser& chooser) {
  dialog_ = dialog;
  box_ = box;
  chooser_ = &chooser;
  combo_.Attach(::GetDlgItem(dialog, IdsOf(box).field), IdsOf(box).section);
  ::DragAcceptFiles(combo_.hwnd(), TRUE);
  combo_.onDropFiles = [this](const std::vector<std::wstring>& paths) {
    // The high bit of GetAsyncKeyState tells whether the left button is down at the moment the
    // drop is handled.
    TakeDrop(paths, (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0);
  };
  // First start: the documents and pictures folders in the drop-down, "C:\" in the field.
  if (box == PathBox::Right && !combo_.HasHistory())
    for (const std::wstring& folder :
         {KnownFolder(FOLDERID_Documents), KnownFolder(FOLDERID_Pictures), std::wstring(L"C:\\")})
      combo_.Commit(folder);
  combo_.LoadHistory();
}

void FolderField::Detach() {
  if (!dialog_) return;
  // Calling Detach twice is harmless because dialog_ is checked first. The balloon is hidden only
  // while a warning is counting, and clearing onDropFiles stops the combo from calling back into
  // this object.
  if (warningCounter_ > 0) HideBalloon(dialog_);
  warningCounter_ = 0;
  combo_.onDropFiles = nullptr;
  dialog_ = nullptr;
}

void FolderField::ChooseFolder(bool append) {
  if (!dialog_ || !chooser_ || !*chooser_) return;
  std::wstring text = combo_.Text(kFieldChars);
  // The normalized form of the field's text is the chooser's starting point. A nullopt result
  // means the user cancelled, and the field is left unchanged.
  const std::wstring start = engine::NormalizePathList(text);
  const std::optional<std::wstring> chosen = (*chooser_)(dialog_, start);
  if (!chosen) return;
  if (append)
    AppendFolder(*chosen);
  else
    combo_.Commit(*chosen);
}

void FolderField::TakeDrop(const std::vector<std::wstring>& paths, bool leftButtonDown) {
  // Disabled while a run goes, and gone with the dialog.
  if (!dialog_ || !::IsWindowEnabled(combo_.hwnd())) return;
  // With three paths and the left button down, the first replaces the text and the other two are
  // appended; with the button up, all three are appended.
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i == 0 && leftButtonDown)
      combo_.Commit(paths[i]);
    else
      AppendFolder(paths[i]);
  }
}

void FolderField::Enable(bool on) {
  const FieldIds& ids = IdsOf(box_);
  for (int id : {ids.field, ids.choose, ids.add}) ::EnableWindow(::GetDlgItem(dialog_, id), on);
}

void FolderField::AppendFolder(const std::wstring& folder) {
  // The trimmed text, a ';' and the new folder are joined, then normalized in place before
  // committing, so "C:\a " plus "D:\b" starts out as "C:\a;D:\b".
  std::wstring text = Trim(combo_.Text(kFieldChars)) + L";" + folder;
  engine::NormalizePathList(text);
  combo_.Commit(text);
}

void FolderField::StartWarning(const std::wstring& message, const std::wstring& title) {
  if (!dialog_) return;
  if (const HWND tip = MakeBalloon(dialog_)) {
    TOOLINFOW tool = BalloonTool(dialog_);
    // The text is copied because lpszText needs a writable buffer.
    std::wstring text = message;
    tool.lpszText = text.data();
    ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip, TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(title.c_str()));
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, platform::WindowScale(dialog_).Scale(kBalloonWidth));
    ::SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Its lower left corner at the field's upper left corner.
    RECT field{}, balloon{};
    ::GetWindowRect(combo_.hwnd(), &field);
    ::GetWindowRect(tip, &balloon);
    ::SendMessageW(tip, TTM_TRACKPOSITION, 0,
                   MAKELPARAM(field.left, field.top - (balloon.bottom - balloon.top)));
  }
  // The counter and timer start even if the balloon couldn't be made, so the field still flashes.
  warningCounter_ = kWarningSteps;
  ::SetTimer(dialog_, kWarningTimer, kWarningTickMs, nullptr);
}

bool FolderField::WarningTick() {
  if (!dialog_) return false;
  ::KillTimer(dialog_, kWarningTimer);
  --warningCounter_;
  // Starting from 10, each tick lowers the counter; the odd values 9, 7, 5, 3 and 1 show red,
  // which gives five flashes. The tick that reaches 0 hides the balloon, restores the colour and
  // returns false without restarting the timer.
  if (warningCounter_ < 1)
    HideBalloon(dialog_);
  else
    ::SetTimer(dialog_, kWarningTimer, kWarningTickMs, nullptr);
  SetWarningColour(warningCounter_ % 2 == 1);
  return warningCounter_ >= 1;
}

void FolderField::EndWarning() {
  // The timer and balloon are left running; a later WarningTick sees the counter below 1, hides
  // the balloon and returns false.
  warningCounter_ = 0;
  SetWarningColour(false);
}

// wParam carries the combo's tag and lParam is 1 for the warning colour or 0 for normal.
void FolderField::SetWarningColour(bool on) {
  ::SendMessageW(combo_.hwnd(), C2017ComboBoxEx::kMsgWarningColour,
                 C2017ComboBoxEx::kWarningColourTag, on ? 1 : 0);
}

}  // namespace comparewindow
