// The search run's requests (engine::SearchWindow) carried to the compare
// window without making the worker wait on the window's thread.
//
//   RunPresenter presenter(view);      // view: the RunView the window offers
//   presenter.Attach(dialog);          // on the window's thread, once it exists
//   ...                                // the dialog hands kMsgRunUpdate and
//                                      // kMsgRunRequest to OnUpdate / OnRequest
//   presenter.Close();                 // the window is going: requests are dropped
//
// Texts, progress positions and the cache line land in a small guarded struct; rows and the
// other requests join a queue in the order they were made. One posted message
// per 128 ms step (or at once for a request that changes more than a text)
// has the window's thread draw all that is pending, rows as one batch. The
// requests that are answered (a path box's text, the field warning, the
// duplicate-file message, emptying the list before the old pairs go) are sent
// and wait, after everything queued before them has been drawn. Made on the
// window's own thread, a request is carried out at once.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/SearchWindow.h"

namespace comparewindow {

// 50 ms: the busy progress animation, a timer of the dialog.
inline constexpr UINT_PTR kBusyTimer = 1111;

// What the presenter asks of the window; called on the window's thread.
class RunView {
 public:
  virtual ~RunView() = default;
  virtual std::wstring FieldText(engine::PathBox box) = 0;
  virtual void WarnField(engine::PathBox box, const std::wstring& message) = 0;
  virtual void CommitToHistory(engine::PathBox box, const std::wstring& text) = 0;
  virtual void ClearRows() = 0;
  // Appends rows at the end of the list, in this order.
  virtual void AppendRows(std::span<const engine::MatchPair* const> pairs) = 0;
  virtual void SetRowsRedraw(bool on) = 0;
  virtual void SortRows(int column, bool descending) = 0;
  virtual void ShowRunning(bool running) = 0;
  virtual void ShowHiddenCount(int count) = 0;
};

class RunPresenter : public engine::SearchWindow {
 public:
  // Posted: draw what is pending. Sent: lParam is a const std::function<void()>*.
  static constexpr UINT kMsgRunUpdate = WM_APP + 17;
  static constexpr UINT kMsgRunRequest = WM_APP + 16;
  // Texts and positions are drawn at most once per step of this many milliseconds.
  static constexpr uint32_t kStepMs = 128;
  // One update message draws for about this long, then lets the window's
  // other messages go first and goes on with another (the workers may keep
  // every core busy, so a long batch of rows takes long to insert). Rows go
  // in in small chunks, as one insert may take a tenth of a millisecond.
  static constexpr std::chrono::milliseconds kSlice{10};
  static constexpr size_t kRowsPerChunk = 16;

  explicit RunPresenter(RunView& view) : view_(view) {}

  // The dialog with the status lines, the progress bar and the Start/Stop button.
  void Attach(HWND dialog);
  void Close();

  // A message box over the window, from any thread; returns when it is closed.
  void ShowMessage(const std::wstring& text, const std::wstring& title, UINT style);

  // The two messages, on the window's thread.
  void OnUpdate();
  void OnRequest(LPARAM lParam);

  // engine::SearchWindow
  std::wstring PathBoxText(engine::PathBox box) override;
  void FieldWarning(engine::PathBox box, const std::wstring& message) override;
  void AddToHistory(engine::PathBox box, const std::wstring& text) override;
  void ShowDuplicateMessage(const std::wstring& path) override;
  void SetLine(engine::TextLine line, const std::wstring& text) override;
  void SetStartStopLabel(const std::wstring& text) override;
  void BusyProgress() override;
  void DeterminateProgress(int range) override;
  void ProgressDone() override;
  void SetProgressPosition(int position) override;
  void DeleteAllRows() override;
  void AppendRow(const engine::MatchPair& pair) override;
  void SetListRedraw(bool on) override;
  void SortBy(int column, bool descending) override;
  void SetRunning(bool running) override;
  void ShowCacheStatus(const std::wstring& text) override;
  void ShowHiddenCount(int32_t count) override;

 private:
  // One queued request: work to do, or (without work) a batch of rows.
  struct Step {
    std::function<void()> work;
    std::vector<const engine::MatchPair*> rows;
  };
  // Filled by the worker, emptied by the window's thread; under mutex_.
  struct Pending {
    std::array<std::optional<std::wstring>, 3> lines;
    std::optional<int> position;
    std::optional<std::wstring> cacheStatus;
    std::vector<Step> steps;
  };

  bool OnWindowThread() const;
  // The texts and position set so far become a step of their own, so a
  // request after them is drawn after them.
  void CommitTexts(Pending& pending);
  void Queue(std::function<void()> work);
  // Posts the update message unless one is on its way; a mere text waits for
  // the next step of the clock.
  void PostUpdate(std::unique_lock<std::mutex>& lock, bool textsOnly);
  // Draws what is pending, for at most kSlice or (without a limit) all of it.
  void Draw(bool limited);
  void DrawAll() { Draw(false); }
  void Answer(const std::function<void()>& work);

  void DrawLine(engine::TextLine line, const std::wstring& text);
  void DrawPosition(int position);

  RunView& view_;
  HWND dialog_ = nullptr;
  DWORD thread_ = 0;
  std::atomic<bool> closed_{false};

  std::mutex mutex_;
  Pending pending_;
  // The window's thread's own: taken from pending_, not drawn yet.
  std::deque<Step> toDraw_;
  size_t rowsDrawn_ = 0;  // of toDraw_.front() when that is a batch of rows
  bool posted_ = false;
  uint32_t lastPostStep_ = 0;
};

}  // namespace comparewindow
