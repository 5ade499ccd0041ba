/*
 * Edits one cell of the result list in place. Open places a bordered EDIT child of the list over
 * the cell's label, subclasses it and sends LVN_BEGINLABELEDITW to the list's parent as if the
 * list had sent it. A non-zero answer to that notice cancels the edit. SetText loads the starting
 * text, and End sends LVN_ENDLABELEDITW with the new text only when it changed and the edit was
 * not cancelled. Arrow, Tab, Enter and paging keys are mapped to an EditMove, which either ends
 * the edit or restarts it on another cell through the list's StartEdit.
 */
#include "comparewindow/CListEdit_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <optional>

#include "comparecore/ResultColumns.h"
#include "comparewindow/CListCtrlHelp_win.h"
#include "platform/Handles_win.h"

namespace comparewindow {
namespace {

constexpr int kEditorId = 1;
// Room for the caret and the border beyond the text.
constexpr int kTextMargin = 12;

bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

std::optional<EditKey> EditKeyOf(WPARAM key) {
  switch (key) {
    case VK_RETURN:
      return EditKey::Enter;
    case VK_TAB:
      return EditKey::Tab;
    case VK_UP:
      return EditKey::Up;
    case VK_DOWN:
      return EditKey::Down;
    case VK_PRIOR:
      return EditKey::PageUp;
    case VK_NEXT:
      return EditKey::PageDown;
    case VK_HOME:
      return EditKey::Home;
    case VK_END:
      return EditKey::End;
    case VK_LEFT:
      return EditKey::Left;
    case VK_RIGHT:
      return EditKey::Right;
  }
  return std::nullopt;
}

}  // namespace

bool CListEdit::Open(int row, int column) {
  const HWND list = list_.hwnd();
  ListView_EnsureVisible(list, row, FALSE);
  RECT client{};
  ::GetClientRect(list, &client);
  RECT cell = list_.CellLabelRect(row, column);
  // Bring the cell's start into view when it lies beside the visible part.
  if (cell.left < 0 || cell.right > client.right) {
    // The scroll brings the cell's left edge into view without pushing it past the left side.
    // Example: client right 400 and cell 350..500 give dx = min(350, 100) = 100, so the cell moves
    // to 250..400. A cell starting at -30 scrolls by -30.
    const int dx = cell.left < 0 ? cell.left : std::min(cell.left, cell.right - client.right);
    ListView_Scroll(list, dx, 0);
    cell = list_.CellLabelRect(row, column);
  }
  const HWND edit =
      ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, cell.left,
                        cell.top, cell.right - cell.left, cell.bottom - cell.top, list,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)),
                        platform::ProgramInstance(), nullptr);
  if (!edit) return false;
  ::SendMessageW(edit, WM_SETFONT, ::SendMessageW(list, WM_GETFONT, 0, 0), FALSE);
  Attach(edit);
  cell_ = {row, column};
  cellRect_ = cell;
  // The initial text is empty until SetText is called, so any typed text counts as a change.
  initial_.clear();
  // The list's parent may refuse the edit with a non-zero answer, and then the edit box is
  // destroyed before it is ever shown.
  if (Notify(LVN_BEGINLABELEDITW, nullptr) != 0) {
    ::DestroyWindow(edit);
    return false;
  }
  ::ShowWindow(edit, SW_SHOW);
  ::SetFocus(edit);
  return true;
}

void CListEdit::SetText(const std::wstring& text, TextRange selection) {
  if (!hwnd()) return;
  initial_ = text;
  ::SetWindowTextW(hwnd(), text.c_str());
  ::SendMessageW(hwnd(), EM_SETSEL, selection.start, selection.end);
  Widen();
}

void CListEdit::End(bool cancel) {
  const HWND edit = hwnd();
  // ending_ stops re-entry. Hiding the edit and moving the focus send WM_KILLFOCUS, which calls
  // End again while the first call is still running.
  if (!edit || ending_) return;
  ending_ = true;
  std::wstring text = platform::WindowText(edit);
  const bool changed = !cancel && text != initial_;
  ::ShowWindow(edit, SW_HIDE);
  Notify(LVN_ENDLABELEDITW, changed ? text.data() : nullptr);
  // Focus goes back to the list before the edit is destroyed, so keyboard focus stays on the list.
  if (::GetFocus() == edit) ::SetFocus(list_.hwnd());
  ::DestroyWindow(edit);
  ending_ = false;
}

LRESULT CListEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter, Escape, Tab and the arrows belong to the editor, not the dialog.
      return DLGC_WANTALLKEYS | DefaultMessage(message, wParam, lParam);
    case WM_KEYDOWN:
      if (OnKeyDown(wParam)) return 0;
      break;
    case WM_CHAR:
      // Their key-downs did the work; the edit would only beep.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB) return 0;
      [[fallthrough]];
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO: {
      const LRESULT result = DefaultMessage(message, wParam, lParam);
      // After any change to the text, the box is refitted to its new width.
      Widen();
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = DefaultMessage(message, wParam, lParam);
      // Leaving the box commits the edit, the same way Enter does.
      End(false);
      return result;
    }
  }
  return DefaultMessage(message, wParam, lParam);
}

bool CListEdit::OnKeyDown(WPARAM key) {
  if (key == VK_ESCAPE) {
    End(true);
    return true;
  }
  if (key == VK_F2) {
    DWORD start = 0, end = 0;
    ::SendMessageW(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    // Each F2 replaces the current selection with the one NextF2Selection derives from the text
    // and the present selection.
    const TextRange next = NextF2Selection(platform::WindowText(hwnd()),
                                           {static_cast<int>(start), static_cast<int>(end)});
    ::SendMessageW(hwnd(), EM_SETSEL, next.start, next.end);
    return true;
  }
  const std::optional<EditKey> editKey = EditKeyOf(key);
  if (!editKey) return false;
  const EditGrid grid{list_.RowCount(), kColumnCount,
                      std::max(1, ListView_GetCountPerPage(list_.hwnd()))};
  const EditMove move = EditMoveFor(*editKey, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL), cell_, grid);
  // Keys that EditMoveFor does not handle go on to the edit's default handling.
  if (!move.handled) return false;
  if (move.leaves)
    End(false);
  else if (!(move.to == cell_))
    list_.StartEdit(move.to.row, move.to.column);  // ends this edit first
  return true;
}

void CListEdit::Widen() {
  const HWND edit = hwnd();
  if (!edit) return;
  const std::wstring text = platform::WindowText(edit);
  SIZE extent{};
  {
    platform::WindowDc dc(edit);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0));
    platform::SelectObjectGuard select(dc.get(), font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  }
  RECT client{};
  ::GetClientRect(list_.hwnd(), &client);
  // The box is at least as wide as the cell and never wider than the list's client area. Example:
  // cell 300..380 and text 150 px give width 162; with client right 400, left becomes min(300,
  // 238) = 238.
  const int width = std::min<int>(
      std::max<int>(cellRect_.right - cellRect_.left, extent.cx + kTextMargin), client.right);
  // Grown past the list's right edge: shift left so all of it shows.
  const int left = std::max<int>(0, std::min<int>(cellRect_.left, client.right - width));
  ::SetWindowPos(edit, nullptr, left, cellRect_.top, width, cellRect_.bottom - cellRect_.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CListEdit::Notify(UINT code, wchar_t* text) {
  const HWND list = list_.hwnd();
  NMLVDISPINFOW info{};
  info.hdr.hwndFrom = list;
  info.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(list));
  info.hdr.code = code;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = cell_.row;
  info.item.iSubItem = cell_.column;
  info.item.pszText = text;
  // The length includes the terminator. A null text, which means unchanged or cancelled, reports
  // 0.
  info.item.cchTextMax = text ? static_cast<int>(std::wcslen(text)) + 1 : 0;
  // The notice goes to the list's parent with the list's own control ID, so the parent handles it
  // like a label-edit notice from the list itself.
  return ::SendMessageW(::GetParent(list), WM_NOTIFY, info.hdr.idFrom,
                        reinterpret_cast<LPARAM>(&info));
}

}  // namespace comparewindow
