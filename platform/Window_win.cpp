/*
 * Binds system windows, modeless or modal dialogs and subclassed controls to C++ objects, each
 * through one static procedure that finds its object and forwards messages to the virtual
 * HandleMessage. The object pointer is stored on the first message that carries it (WM_NCCREATE,
 * WM_INITDIALOG, or at Attach) and dropped on WM_NCDESTROY, after which the object's handle is
 * null. Destructors clear the window's slot before destroying a window that still exists, so the
 * destruction messages reach no half-destroyed object. Each procedure catches every exception from
 * a handler, so none unwinds into the system.
 */
#include "platform/Window_win.h"

#include <commctrl.h>

namespace platform {

BaseWindow::~BaseWindow() {
  if (hwnd_) {
    // The object goes first: the window must not call into it any more.
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

// The caller's class is copied and its size and procedure are forced, so every class made here
// dispatches through WindowProc; a null instance means the program's module. Registration is
// skipped when a class of that name already exists for the instance, so the first description of a
// name is kept and later different ones are ignored. `this` travels as the creation parameter that
// WindowProc picks up on WM_NCCREATE.
HWND BaseWindow::CreateWindowOfClass(const WNDCLASSEXW& windowClass, DWORD exStyle,
                                     const wchar_t* title, DWORD style, int x, int y, int width,
                                     int height, HWND parent, HMENU menu) {
  WNDCLASSEXW registered = windowClass;
  registered.cbSize = sizeof registered;
  registered.lpfnWndProc = WindowProc;
  if (!registered.hInstance) registered.hInstance = ProgramInstance();
  WNDCLASSEXW existing{sizeof existing};
  if (!::GetClassInfoExW(registered.hInstance, registered.lpszClassName, &existing))
    ::RegisterClassExW(&registered);
  return ::CreateWindowExW(exStyle, registered.lpszClassName, title, style, x, y, width, height,
                           parent, menu, registered.hInstance, this);
}

LRESULT BaseWindow::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BaseWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<BaseWindow*>(create->lpCreateParams);
    // MDI children get their parameter through the MDI structure.
    if (create->dwExStyle & WS_EX_MDICHILD)
      self = reinterpret_cast<BaseWindow*>(
          reinterpret_cast<MDICREATESTRUCTW*>(create->lpCreateParams)->lParam);
    if (self) {
      self->hwnd_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  // Messages sent before WM_NCCREATE stores the object, and any after WM_NCDESTROY cleared it,
  // find a zero slot and get only the system's default processing.
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  // A throwing handler makes the message return 0.
  try {
    result = self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    result = 0;
  }
  // The object lets go of its handle even when the last handler threw.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // OnFinalMessage runs last and nothing touches self after it, so an override may delete the
    // object.
    self->hwnd_ = nullptr;
    try {
      self->OnFinalMessage();
    } catch (...) {
    }
  }
  return result;
}

// As for BaseWindow, DWLP_USER is cleared first so the messages DestroyWindow sends find no
// object.
DialogWindow::~DialogWindow() {
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
    ::DestroyWindow(hwnd_);
  }
}

// Returns the dialog at once; the object pointer reaches DialogProc as the WM_INITDIALOG
// parameter.
HWND DialogWindow::CreateModeless(HINSTANCE instance, int templateId, HWND parent) {
  return ::CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

// Blocks until the dialog ends and returns the value given to EndDialog, or -1 when the dialog
// could not be made.
INT_PTR DialogWindow::RunModal(HINSTANCE instance, int templateId, HWND parent) {
  return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), parent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<DialogWindow*>(lParam);
    if (self) {
      self->hwnd_ = window;
      ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages before WM_INITDIALOG have no object; FALSE leaves them to the dialog manager.
  if (!self) return FALSE;
  INT_PTR result = FALSE;
  try {
    result = self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    result = FALSE;
  }
  // Dialogs get no final call: the object outlives its window, so a modal dialog's object can
  // still be read after RunModal returns.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

SubclassedWindow::~SubclassedWindow() { Detach(); }

// Detaching first keeps one object on at most one control; on failure hwnd_ stays null and the
// object is unattached.
bool SubclassedWindow::Attach(HWND window) {
  Detach();
  if (!window || !::SetWindowSubclass(window, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  hwnd_ = window;
  return true;
}

void SubclassedWindow::Detach() {
  if (hwnd_) ::RemoveWindowSubclass(hwnd_, SubclassProc, 0);
  hwnd_ = nullptr;
}

LRESULT SubclassedWindow::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK SubclassedWindow::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<SubclassedWindow*>(data);
  // On WM_NCDESTROY the subclass removes itself before passing the message on, HandleMessage never
  // sees this message, and hwnd_ goes null so a later Detach or the destructor does nothing.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, SubclassProc, 0);
    if (self) self->hwnd_ = nullptr;
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

HINSTANCE ProgramInstance() { return ::GetModuleHandleW(nullptr); }

std::wstring WindowText(HWND window) {
  // The length plus one leaves room for the terminator GetWindowTextW writes; the string is then
  // cut to the count actually copied, e.g. "abc" gives a buffer of 4, a count of 3 and the result
  // "abc".
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace platform
