// One folder field of the compare window: the combo box with its history,
// its "..." and "...+" buttons, what is dropped on it (the dialog's drop
// target hands it over), and the warning that shows bad input on it (the
// process's one balloon tip and red flashes).
//
//   FolderField field;
//   field.Attach(dialog, PathBox::Right, chooser);  // at the dialog's opening
//   field.ChooseFolder(false);                      // its "..." button
//   field.StartWarning(message, title);             // then WarningTick on timer 1112
//   field.Detach();                                 // at the dialog's WM_DESTROY
//
// The dialog keeps which field flashes (one at a time) and lays them out.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comparewindow/C2017ComboBoxEx_win.h"
#include "engine/SearchWindow.h"

namespace comparewindow {

// The system's folder choice (or a test's): nothing when the user cancels.
using FolderChooser =
    std::function<std::optional<std::wstring>(HWND owner, const std::wstring& start)>;

// 300 ms, one shot: the field warning's flashes, a timer of the dialog.
inline constexpr UINT_PTR kWarningTimer = 1112;
// The field warning flashes this many steps (five times red).
inline constexpr int kWarningSteps = 10;

class FolderField {
 public:
  FolderField() = default;
  ~FolderField() { Detach(); }
  FolderField(const FolderField&) = delete;
  FolderField& operator=(const FolderField&) = delete;

  // Wires the field and its buttons in the dialog, and loads the history
  // (the right field's is seeded on first start). The chooser must outlive the field.
  void Attach(HWND dialog, engine::PathBox box, const FolderChooser& chooser);
  // The dialog is going: the flashes end.
  void Detach();

  C2017ComboBoxEx& Combo() { return combo_; }
  HWND hwnd() const { return combo_.hwnd(); }

  // "..." (append false) and "...+" (append true).
  void ChooseFolder(bool append);
  // Paths dropped on the field: the first replaces the text while the left
  // button is down, the others are appended.
  void TakeDrop(const std::vector<std::wstring>& paths, bool leftButtonDown);
  // The field and its two buttons.
  void Enable(bool on);

  // The balloon with the message at the field, then ten flashes.
  void StartWarning(const std::wstring& message, const std::wstring& title);
  // Timer 1112: the next flash; false once the warning has ended.
  bool WarningTick();
  // Back to the normal colours at once.
  void EndWarning();
  int WarningCounter() const { return warningCounter_; }

  // The process's balloon tip (nothing before the first warning window).
  static HWND BalloonTip();
  // Makes the balloon for the dialog's windows (on first use in the process).
  static void EnsureBalloon(HWND dialog);

 private:
  void AppendFolder(const std::wstring& folder);
  void SetWarningColour(bool on);

  HWND dialog_ = nullptr;
  engine::PathBox box_ = engine::PathBox::Right;
  const FolderChooser* chooser_ = nullptr;
  C2017ComboBoxEx combo_;
  int warningCounter_ = 0;
};

}  // namespace comparewindow
