/*
 * Carries the search engine's window requests from worker threads to the dialog's thread. Texts,
 * the progress position and the cache line overwrite slots in pending_ under mutex_, while rows
 * and other requests are appended as Steps. A posted kMsgRunUpdate makes Draw move them into
 * toDraw_ and run them in order, in time slices. Requests that need an answer are sent with
 * SendMessageW and run in OnRequest after DrawAll, so everything queued earlier shows first.
 * Attach must run on the window's thread, since OnWindowThread compares against the id it records.
 */
#include "comparewindow/RunPresenter_win.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/ImgCompareMain_win.h"
#include "resources/resource.h"

namespace comparewindow {
namespace {

constexpr UINT kBusyTickMs = 50;
// The busy bar's range; ProgressDone sets the position to it, so the bar shows full.
constexpr int kBusyRange = 256;

// Slot of a line in Pending::lines; CommitTexts casts 0 to 2 back the same way.
int LineIndex(engine::TextLine line) { return static_cast<int>(line); }

}  // namespace

void RunPresenter::Attach(HWND dialog) {
  dialog_ = dialog;
  thread_ = ::GetCurrentThreadId();
}

// closed_ is set first so requests arriving meanwhile return early; both the window thread's queue
// and the workers' pending texts and steps are dropped.
void RunPresenter::Close() {
  closed_ = true;
  toDraw_.clear();
  std::lock_guard lock(mutex_);
  pending_ = {};
}

bool RunPresenter::OnWindowThread() const { return ::GetCurrentThreadId() == thread_; }

void RunPresenter::OnUpdate() { Draw(true); }

// lParam points at the std::function held by Answer's caller, which stays blocked in SendMessageW
// until this returns.
void RunPresenter::OnRequest(LPARAM lParam) {
  const auto* work = reinterpret_cast<const std::function<void()>*>(lParam);
  if (!work || closed_) return;
  DrawAll();  // what was asked before is drawn before
  (*work)();
}

// std::exchange empties each slot, so only the newest value per slot since the last commit is
// drawn: two SetLine(Status) calls before an update draw just the second.
void RunPresenter::CommitTexts(Pending& pending) {
  bool any = pending.position || pending.cacheStatus;
  for (const auto& line : pending.lines) any = any || line;
  if (!any) return;
  Step step;
  step.work = [this, lines = std::exchange(pending.lines, {}),
               position = std::exchange(pending.position, std::nullopt),
               cache = std::exchange(pending.cacheStatus, std::nullopt)] {
    for (int i = 0; i < 3; ++i)
      if (lines[i]) DrawLine(static_cast<engine::TextLine>(i), *lines[i]);
    if (position) DrawPosition(*position);
    if (cache) app::ShowCacheStatusLine(dialog_, *cache);
  };
  pending.steps.push_back(std::move(step));
}

// Texts are committed before the work is appended, so they are drawn before it; textsOnly false
// posts without waiting for the clock step.
void RunPresenter::Queue(std::function<void()> work) {
  if (closed_) return;
  if (OnWindowThread()) {
    DrawAll();
    work();
    return;
  }
  std::unique_lock lock(mutex_);
  CommitTexts(pending_);
  pending_.steps.push_back({std::move(work), {}});
  PostUpdate(lock, false);
}

// The lock argument only shows the caller holds mutex_. posted_ keeps one message in flight until
// Draw clears it. For texts, ticks 1000 and 1020 both give step 7, so the second post is skipped
// and its text waits for a later update.
void RunPresenter::PostUpdate(std::unique_lock<std::mutex>&, bool textsOnly) {
  if (posted_ || !dialog_) return;
  const uint32_t step = ::GetTickCount() / kStepMs;
  if (textsOnly && step == lastPostStep_) return;
  lastPostStep_ = step;
  posted_ = ::PostMessageW(dialog_, kMsgRunUpdate, 0, 0) != FALSE;
}

// posted_ is cleared under the lock before drawing, so a request made while drawing posts a fresh
// message; drawing itself runs outside the lock and does not hold up workers.
void RunPresenter::Draw(bool limited) {
  {
    std::lock_guard lock(mutex_);
    posted_ = false;
    CommitTexts(pending_);
    for (Step& step : pending_.steps) toDraw_.push_back(std::move(step));
    pending_.steps.clear();
  }
  if (closed_) return;
  // A fine clock: the tick count may step by 16 ms.
  const auto start = std::chrono::steady_clock::now();
  while (!toDraw_.empty()) {
    Step& step = toDraw_.front();
    if (step.work) {
      // The step is moved out and popped before it runs, so a Draw re-entered from inside the work
      // does not run it again.
      const std::function<void()> work = std::move(step.work);
      toDraw_.pop_front();
      work();
    } else {
      // rowsDrawn_ keeps the place in a batch across slices: 40 rows go in as 16, 16 and 8, then
      // the step is popped.
      const size_t count = std::min(kRowsPerChunk, step.rows.size() - rowsDrawn_);
      view_.AppendRows({step.rows.data() + rowsDrawn_, count});
      rowsDrawn_ += count;
      if (rowsDrawn_ == step.rows.size()) {
        toDraw_.pop_front();
        rowsDrawn_ = 0;
      }
    }
    // Only OnUpdate draws with a limit; it re-posts and returns so the window's other messages are
    // handled before the rest.
    if (limited && !toDraw_.empty() && std::chrono::steady_clock::now() - start >= kSlice) {
      // The rest after the messages waiting now.
      std::lock_guard lock(mutex_);
      if (!posted_) posted_ = ::PostMessageW(dialog_, kMsgRunUpdate, 0, 0) != FALSE;
      return;
    }
  }
}

// The worker waits until the window's thread has run the work, so the work may capture the
// caller's locals by reference.
void RunPresenter::Answer(const std::function<void()>& work) {
  if (closed_ || !dialog_) return;
  if (OnWindowThread()) {
    DrawAll();
    work();
    return;
  }
  ::SendMessageW(dialog_, kMsgRunRequest, 0, reinterpret_cast<LPARAM>(&work));
}

void RunPresenter::DrawLine(engine::TextLine line, const std::wstring& text) {
  // Status goes to the status line, Detail to the left caption, and any other line to the right
  // caption.
  const int id = line == engine::TextLine::Status   ? IDC_STATUS_LINE
                 : line == engine::TextLine::Detail ? IDC_CAPTION_LEFT
                                                    : IDC_CAPTION_RIGHT;
  ::SetDlgItemTextW(dialog_, id, text.c_str());
}

void RunPresenter::DrawPosition(int position) {
  ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETPOS, position, 0);
}

// ---------------------------------------------------------------------------
// The requests

std::wstring RunPresenter::PathBoxText(engine::PathBox box) {
  std::wstring text;
  Answer([&] { text = view_.FieldText(box); });
  return text;
}

void RunPresenter::FieldWarning(engine::PathBox box, const std::wstring& message) {
  Answer([&] { view_.WarnField(box, message); });
}

void RunPresenter::AddToHistory(engine::PathBox box, const std::wstring& text) {
  // Queued work runs after the caller returns, so box and text are captured by copy.
  Queue([this, box, text] { view_.CommitToHistory(box, text); });
}

void RunPresenter::ShowMessage(const std::wstring& text, const std::wstring& title, UINT style) {
  Answer([&] { ::MessageBoxW(dialog_, text.c_str(), title.c_str(), style); });
}

void RunPresenter::ShowDuplicateMessage(const std::wstring& path) { ShowMessage(path, L"", MB_OK); }

void RunPresenter::SetLine(engine::TextLine line, const std::wstring& text) {
  if (closed_) return;
  if (OnWindowThread()) {
    DrawAll();
    DrawLine(line, text);
    return;
  }
  std::unique_lock lock(mutex_);
  pending_.lines[LineIndex(line)] = text;
  PostUpdate(lock, true);
}

void RunPresenter::SetStartStopLabel(const std::wstring& text) {
  Queue([this, text] { ::SetDlgItemTextW(dialog_, IDC_START_STOP, text.c_str()); });
}

void RunPresenter::BusyProgress() {
  Queue([this] {
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, kBusyRange));
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    ::SetTimer(dialog_, kBusyTimer, kBusyTickMs, nullptr);
  });
}

void RunPresenter::DeterminateProgress(int range) {
  Queue([this, range] {
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETRANGE, 0,
                          MAKELPARAM(0, static_cast<WORD>(range)));
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETPOS, 0, 0);
  });
}

void RunPresenter::ProgressDone() {
  Queue([this] {
    ::KillTimer(dialog_, kBusyTimer);
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, kBusyRange));
    ::SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETPOS, kBusyRange, 0);
  });
}

void RunPresenter::SetProgressPosition(int position) {
  if (closed_) return;
  if (OnWindowThread()) {
    DrawAll();
    DrawPosition(position);
    return;
  }
  std::unique_lock lock(mutex_);
  pending_.position = position;
  PostUpdate(lock, true);
}

void RunPresenter::DeleteAllRows() {
  // Answered: the caller frees the pairs of the old rows right after.
  Answer([this] { view_.ClearRows(); });
}

void RunPresenter::AppendRow(const engine::MatchPair& pair) {
  if (closed_) return;
  if (OnWindowThread()) {
    DrawAll();
    // A one-element span built from the address of a local pointer.
    const engine::MatchPair* one = &pair;
    view_.AppendRows({&one, 1});
    return;
  }
  std::unique_lock lock(mutex_);
  CommitTexts(pending_);
  // A row joins the last step if that is a row batch; after work or committed texts a new batch
  // starts: rows A, B, then SetRunning, then C give three steps.
  if (pending_.steps.empty() || pending_.steps.back().work) pending_.steps.push_back({});
  // Only the pointer is kept, so the pair must outlive drawing; DeleteAllRows waits for that
  // reason.
  pending_.steps.back().rows.push_back(&pair);
  PostUpdate(lock, true);
}

void RunPresenter::SetListRedraw(bool on) {
  Queue([this, on] { view_.SetRowsRedraw(on); });
}

void RunPresenter::SortBy(int column, bool descending) {
  Queue([this, column, descending] { view_.SortRows(column, descending); });
}

void RunPresenter::SetRunning(bool running) {
  Queue([this, running] { view_.ShowRunning(running); });
}

void RunPresenter::ShowHiddenCount(int32_t count) {
  Queue([this, count] { view_.ShowHiddenCount(count); });
}

void RunPresenter::ShowCacheStatus(const std::wstring& text) {
  if (closed_) return;
  if (OnWindowThread()) {
    DrawAll();
    app::ShowCacheStatusLine(dialog_, text);
    return;
  }
  std::unique_lock lock(mutex_);
  pending_.cacheStatus = text;
  PostUpdate(lock, true);
}

}  // namespace comparewindow
