/*
 * Runs one search on the calling thread and controls the worker thread that carries runs out.
 * SearchRun::RunSearch goes through collection, fingerprints, comparisons and summary in that
 * order, and any phase that returns false ends the run early. The nested Reporter receives
 * progress from the fingerprint and comparison phases and writes it into the run's counters, rows
 * and window lines. SearchController keeps running_, workerActive_, pendingStart_ and run_ under
 * mutex_, so a Start pressed while a stopped run is still ending waits for that run instead of
 * starting a second worker.
 */
#include "engine/SearchRun.h"

#include <cstdio>
#include <utility>

#include "engine/NumberTexts.h"
#include "engine/RunTexts.h"
#include "platform/Clock.h"
#include "platform/ComThread.h"
#include "platform/Text.h"

namespace engine {
namespace {

// Text ids of the run's lines and labels.
constexpr int kTextStop = 170;
constexpr int kTextStart = 300338;
constexpr int kTextStarting = 300340;
constexpr int kTextPhaseWord = 300001;
constexpr int kTextFingerprinting = 300002;
constexpr int kTextCollecting = 300003;
constexpr int kTextEmptySet = 300339;
constexpr int kTextRemain = 300336;
constexpr int kTextPerSecond = 300331;
constexpr int kTextTime = 300334;
constexpr int kTextEntries = 300330;
constexpr int kTextUnnecessary = 300332;
constexpr int kTextSimilarFound = 300337;
constexpr int kTextSimilarity = 300102;
constexpr int kTextComparisons = 300333;
constexpr int kTextTimeTotal = 300335;

// The progress bar's range: a fraction f becomes f * 65535, so a quarter done sets position 16383.
constexpr int kProgressRange = 65535;
constexpr int kSimilarityColumn = 2;

}  // namespace

// Progress of the fingerprint and comparison phases, on the run's thread.
class SearchRun::Reporter : public FingerprintProgress, public ComparisonSink {
 public:
  explicit Reporter(SearchRun& run) : run_(run) {}

  // Throttled by ClockStepChanged to one update per 128 ms step. The bar follows the share of
  // files handled, while the remaining time follows the share decoded; for example, file 50 of 200
  // puts the bar at 16383.
  void Progress(const FingerprintStep& step) override {
    if (!run_.ClockStepChanged()) return;
    // No files gives 0 instead of a division by zero.
    const double f = step.fileCount ? static_cast<double>(step.index) / step.fileCount : 0;
    // Cached files take no time, so only the decoded ones tell what is left.
    const double decodedShare =
        step.toDecode ? static_cast<double>(step.decoded) / step.toDecode : 1;
    // The line is built around the fixed word "Remain", which is swapped for the looked-up text
    // afterwards; the index and count are padded to eight digits.
    std::wstring line =
        L"Remain: " + RemainingTimeText(decodedShare, platform::MilliClock() - step.decodeStartMs) +
        platform::FormatText(" / %08d/%08d ", static_cast<int>(step.index),
                             static_cast<int>(step.fileCount));
    ReplaceAll(line, L"Remain", run_.texts_(kTextRemain));
    run_.window_.SetLine(TextLine::Detail, line + *step.path);
    run_.window_.SetProgressPosition(static_cast<int>(f * kProgressRange));
    run_.window_.ShowCacheStatus(CacheStatusText(run_.cache_));
  }

  // Each accepted pair raises found_. A hidden pair also raises hiddenFound_ and gets a row only
  // when listHidden_ is set. A row refers to pairs_.back(), and push_back on a deque keeps earlier
  // elements in place, so earlier rows stay valid.
  void Accepted(std::span<const MatchPair> pairs) override {
    const int32_t hiddenBefore = run_.hiddenFound_;
    for (const MatchPair& pair : pairs) {
      // A hidden pair still counts as found, so the figures stay comparable.
      ++run_.found_;
      // hidden_ is null when no hidden pairs were given; then every pair gets a row.
      if (run_.hidden_ && run_.hidden_->Contains(*pair.first, *pair.second)) {
        ++run_.hiddenFound_;
        if (!run_.listHidden_) continue;
      }
      run_.pairs_.push_back(pair);
      run_.window_.AppendRow(run_.pairs_.back());
    }
    // Once a batch, not once a pair: the window draws it anyway.
    if (run_.hiddenFound_ != hiddenBefore) run_.window_.ShowHiddenCount(run_.hiddenFound_);
  }

  // A total of zero gives f = 0. For example, 250,000 of 1,000,000 done shows 25 % and sets the
  // bar to 16383.
  void Progress(int64_t done) override {
    if (!run_.ClockStepChanged()) return;
    const int64_t total = run_.totalComparisons_;
    const double f = total > 0 ? static_cast<double>(done) / total : 0;
    std::wstring line = CountText(done) + L" / " + CountText(total) + L" Remain: " +
                        RemainingTimeText(f, platform::MilliClock() - run_.phaseStart_) +
                        platform::FormatText(" // %d %%", static_cast<int>(f * 100));
    ReplaceAll(line, L"Remain", run_.texts_(kTextRemain));
    run_.window_.SetLine(TextLine::Status, line);
    run_.window_.SetProgressPosition(static_cast<int>(f * kProgressRange));
  }

 private:
  // The Reporter lives on a phase's stack, so it never outlives the run it refers to.
  SearchRun& run_;
};

SearchRun::SearchRun(SearchWindow& window, FingerprintCache& cache, TextLookup texts,
                     PictureServicesFactory services, SearchSpeed speed)
    : window_(window),
      cache_(cache),
      texts_(std::move(texts)),
      services_(std::move(services)),
      speed_(speed) {}

// Returns true once per 128 ms step of the millisecond clock: at 1000 ms the step is 7 and at 1100
// ms it is 8, so the second call reports a change.
bool SearchRun::ClockStepChanged() {
  const uint32_t step = platform::MilliClock() / 128;
  if (step == lastStep_) return false;
  lastStep_ = step;
  return true;
}

// A stopped comparison leaves the list's redraw off, so redraw is turned back on here; only a
// completed comparison leads to the summary.
void SearchRun::RunSearch(const CompareSettings& settings) {
  FileSet left, right;
  if (!CollectPhase(settings, left, right)) return;
  if (!FingerprintPhase(settings, left, right)) return;
  if (!ComparePhase(settings)) {
    window_.SetListRedraw(true);
    return;
  }
  SummaryPhase();
}

// Returns false only when path validation fails. A collection cut short by a stop still returns
// true, and FingerprintPhase then catches an empty set.
bool SearchRun::CollectPhase(const CompareSettings& settings, FileSet& left, FileSet& right) {
  window_.DeleteAllRows();
  window_.SetLine(TextLine::Status, texts_(kTextStarting));

  const auto mode = static_cast<CompareMode>(settings.m_compare_mode);
  if (!ValidateSearchPaths(window_, mode, texts_, paths_)) return false;

  window_.SetLine(TextLine::Statistics, L".............");
  window_.SetLine(TextLine::Detail, L".............");
  window_.SetLine(TextLine::Status, L".............");
  window_.BusyProgress();
  window_.SetLine(TextLine::Status, L"..... " + texts_(kTextPhaseWord) + L" " +
                                        texts_(kTextCollecting) + L": " + paths_.Path2);

  std::unique_ptr<PictureServices> services = services_();
  // The collector reads stopRequested_ and ends early when a stop has been asked for.
  FileCollector collector(*services, window_, stopRequested_);
  collector.CollectSearchSets(mode, settings.m_subfolder != 0, paths_, left, right);
  return true;
}

void SearchRun::EmptySetWarning() {
  window_.SetLine(TextLine::Status, texts_(kTextEmptySet));
  window_.FieldWarning(PathBox::Right, texts_(kTextEmptySet));
}

bool SearchRun::FingerprintPhase(const CompareSettings& settings, const FileSet& left,
                                 const FileSet& right) {
  window_.SetLine(TextLine::Status, L"..... " + texts_(kTextPhaseWord) + L" " +
                                        texts_(kTextFingerprinting) + L": " + paths_.Path2);
  entries_.clear();
  counters_ = {};
  window_.ProgressDone();
  totalBytes_ = 0;
  phaseStart_ = platform::MilliClock();
  // One step behind now, so the first progress call of this phase updates the window at once.
  lastStep_ = phaseStart_ / 128 - 1;

  const bool twoSets = settings.m_compare_mode == static_cast<int32_t>(CompareMode::TwoFolderSets);
  window_.DeterminateProgress(kProgressRange);
  // A stop during collection can leave a set empty too; then there is nothing to compare.
  if ((twoSets ? left : right).empty() || (twoSets && right.empty())) {
    EmptySetWarning();
    return false;
  }

  Reporter progress(*this);
  const auto rule = static_cast<SignatureRule>(settings.m_signature_rule);
  auto fingerprint = [&](const FileSet& set) {
    std::vector<FileToFingerprint> files;
    files.reserve(set.size());
    // The list holds pointers into the set, which outlives the call.
    for (const auto& [path, found] : set) files.push_back({&path, &found});
    return FingerprintFiles(files, cache_, rule, services_, stopRequested_, progress, entries_,
                            speed_ == SearchSpeed::ReferenceLoops ? 1 : 0);
  };
  if (twoSets) {
    if (!fingerprint(left)) return false;
    // The left entries come first in entries_, and leftCount_ marks where the right ones begin; in
    // one-set mode it is 0.
    leftCount_ = entries_.size();
  }
  if (!fingerprint(right)) return false;
  if (!twoSets) leftCount_ = 0;

  for (const EntryRef& entry : entries_) totalBytes_ += entry->fileSize;
  const uint32_t elapsed = platform::MilliClock() - phaseStart_;
  fingerprintMs_ = elapsed;
  // Built with the fixed words "IST", "Time" and "/ sec", which the lookups below replace.
  std::wstring line =
      platform::FormatText("IST:%d  ", static_cast<int>(entries_.size())) + SizeText(totalBytes_) +
      L" // " +
      SizeText(static_cast<uint64_t>(PerSecond(static_cast<double>(totalBytes_), elapsed))) +
      L" / sec // " +
      platform::FormatText("%.1f  / sec // Time %.1f sec",
                           PerSecond(static_cast<double>(entries_.size()), elapsed),
                           elapsed * 0.001);
  ReplaceAll(line, L"/ sec", texts_(kTextPerSecond));
  ReplaceAll(line, L"Time", texts_(kTextTime));
  ReplaceAll(line, L"IST", texts_(kTextEntries));
  window_.SetLine(TextLine::Detail, line);
  window_.ShowCacheStatus(CacheStatusText(cache_));
  return true;
}

bool SearchRun::ComparePhase(const CompareSettings& settings) {
  phaseStart_ = platform::MilliClock();
  // The current step, unlike in the fingerprint phase, so the first comparison update waits for
  // the next 128 ms step.
  lastStep_ = phaseStart_ / 128;
  counters_ = {};

  std::vector<const ImageEntry*> table;
  table.reserve(entries_.size());
  for (const EntryRef& entry : entries_) table.push_back(entry.get());
  const bool twoSets = settings.m_compare_mode == static_cast<int32_t>(CompareMode::TwoFolderSets);
  const PairSpace space{table, twoSets, leftCount_};
  // The number of pairs in the space, scaled by the settings' multiplier, is the total the
  // progress fraction divides by.
  totalComparisons_ = space.PairCount() * ComparisonMultiplier(settings);

  window_.DeterminateProgress(kProgressRange);
  found_ = 0;
  hiddenFound_ = 0;
  window_.ShowHiddenCount(0);
  // Rows are appended during the comparisons without redrawing; the summary or RunSearch turns
  // redraw back on.
  window_.SetListRedraw(false);
  Reporter progress(*this);
  // False when the run was stopped before every pair was tested.
  const bool completed =
      speed_ == SearchSpeed::ReferenceLoops
          ? ComparePairsReference(space, settings, stopRequested_, progress, counters_)
          : ComparePairs(space, settings, stopRequested_, progress, counters_);
  compareMs_ = platform::MilliClock() - phaseStart_;
  return completed;
}

void SearchRun::SummaryPhase() {
  window_.SetLine(TextLine::Status,
                  CountText(counters_.done) + L" / " + CountText(totalComparisons_) + L" ");
  window_.SetListRedraw(true);
  window_.ProgressDone();

  const uint32_t elapsed = compareMs_;
  // Unnecessary comparisons as a percentage of those done, or 0 when none were done: 30 of 1200
  // gives 2.50 %.
  const double unnecessaryShare =
      counters_.done > 0 ? static_cast<double>(counters_.unnecessary) * 100 / counters_.done : 0;
  // The template's first word is German, written here in UTF-8.
  std::wstring statistics =
      platform::FormatText("\xC3\x84hnliche: %d, time: %f sec. // ", found_, elapsed * 0.001);
  statistics += RateText(PerSecond(static_cast<double>(counters_.done), elapsed)) +
                L" / sec // Unnecessary comparisons: " + CountText(counters_.unnecessary) +
                platform::FormatText(" / %.2f %%", unnecessaryShare);
  ReplaceAll(statistics, L"/ sec", texts_(kTextPerSecond));
  ReplaceAll(statistics, L"Unnecessary comparisons", texts_(kTextUnnecessary));
  // The wide form of the German word that the UTF-8 template above produces.
  ReplaceAll(statistics, L"\u00c4hnliche:", texts_(kTextSimilarFound));
  ReplaceAll(statistics, L"time:", texts_(kTextTime));
  window_.SetLine(TextLine::Statistics, statistics);

  std::wstring status = texts_(kTextSimilarity) + platform::FormatText(": %d / ", found_) +
                        texts_(kTextComparisons) + L": " + CountText(counters_.done) +
                        L" / Time-Total: " + DurationText((fingerprintMs_ + compareMs_) / 1000.0);
  ReplaceAll(status, L"Time-Total", texts_(kTextTimeTotal));
  window_.SetLine(TextLine::Status, status);

  // Sorts descending by the similarity column. completed_ is set only here, so a stopped run
  // reports false.
  window_.SortBy(kSimilarityColumn, true);
  completed_ = true;
}

SearchController::SearchController(SearchWindow& window, FingerprintCache& cache, TextLookup texts,
                                   PictureServicesFactory services)
    : window_(window), cache_(cache), texts_(std::move(texts)), services_(std::move(services)) {}

SearchController::~SearchController() {
  Stop();
  Join();
}

bool SearchController::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// There are three cases. A running search is asked to stop. When idle but the old worker is still
// ending, the start is stored in pendingStart_. Otherwise a new worker starts. The window requests
// are made only after the lock is released.
void SearchController::OnStartStop(const CompareSettings& settings) {
  std::unique_lock lock(mutex_);
  if (running_) {
    // Stop: the active run ends at its next check; a waiting start is dropped.
    running_ = false;
    pendingStart_.reset();
    if (run_) run_->RequestStop();
    return;
  }
  running_ = true;
  if (workerActive_) {
    // The stopped run is still ending: start when it has.
    pendingStart_ = settings;
    lock.unlock();
    window_.SetRunning(true);
    window_.SetStartStopLabel(texts_(kTextStop));
    return;
  }
  // workerActive_ is false, so the old worker has passed its last locked step and only returns;
  // this join does not wait long.
  if (worker_.joinable()) worker_.join();
  // Set before unlocking, so a second press before the thread runs is deferred instead of starting
  // another worker.
  workerActive_ = true;
  lock.unlock();
  window_.SetRunning(true);
  window_.SetStartStopLabel(texts_(kTextStop));
  // The settings are copied into the thread, so the caller's object may go away.
  worker_ = std::thread([this, settings] { SearchThreadProc(settings); });
}

// Like the stop branch of OnStartStop, but it also acts when idle, as the destructor needs before
// Join.
void SearchController::Stop() {
  std::lock_guard lock(mutex_);
  running_ = false;
  pendingStart_.reset();
  if (run_) run_->RequestStop();
}

bool SearchController::WorkerActive() const {
  std::lock_guard lock(mutex_);
  return workerActive_;
}

void SearchController::HidePairs(const HiddenPairs* hidden, bool listHidden) {
  std::lock_guard lock(mutex_);
  hidden_ = hidden;
  listHidden_ = listHidden;
}

void SearchController::Join() {
  if (worker_.joinable()) worker_.join();
}

void SearchController::SearchThreadProc(CompareSettings settings) {
  // Nothing may unwind out of the thread: not from a run, not from the COM
  // guard, not from setting the window idle.
  try {
    platform::ComThread com;
    for (;;) {
      try {
        std::unique_ptr<SearchRun> previous;
        {
          std::lock_guard lock(mutex_);
          // The old run is kept alive until its rows are deleted. If a stop came before this
          // point, the new run is created already stopped, and RunSearch is skipped.
          previous = std::move(run_);
          run_ = std::make_unique<SearchRun>(window_, cache_, texts_, services_);
          run_->HidePairs(hidden_, listHidden_);
          if (!running_) run_->RequestStop();
        }
        // The rows refer to the previous run's pairs: they go before the pairs do.
        window_.DeleteAllRows();
        previous.reset();
        if (!run_->StopRequested()) run_->RunSearch(settings);
      } catch (...) {
        // The run failed; the window is set idle below.
      }
      {
        std::lock_guard lock(mutex_);
        // A start pressed during the run loops straight into a new run without setting the window
        // idle.
        if (pendingStart_) {
          // Started again after a stop: the window already shows the run.
          settings = *std::exchange(pendingStart_, std::nullopt);
          continue;
        }
        running_ = false;
      }
      // The worker stays active while it sets the window idle: a Start pressed
      // meanwhile is deferred to it instead of waiting for this thread, which
      // waits for the window's thread.
      window_.SetStartStopLabel(texts_(kTextStart));
      window_.SetRunning(false);
      {
        std::lock_guard lock(mutex_);
        // A start pressed while the window was being set idle is taken here, and the window is set
        // running again.
        if (!pendingStart_) {
          workerActive_ = false;
          return;
        }
        settings = *std::exchange(pendingStart_, std::nullopt);
      }
      window_.SetRunning(true);
      window_.SetStartStopLabel(texts_(kTextStop));
    }
  } catch (...) {
    // If setting the window idle fails too, that failure is swallowed, so the flags below are
    // still cleared.
    try {
      window_.SetRunning(false);
    } catch (...) {
    }
    // The worker has ended: a window waiting for it to close must not wait forever.
    std::lock_guard lock(mutex_);
    running_ = false;
    pendingStart_.reset();
    workerActive_ = false;
  }
}

}  // namespace engine
