#include "engine/ComparisonPhase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/SignatureBound.h"

namespace engine {

int64_t PairSpace::PairCount() const {
  const auto n = static_cast<int64_t>(entries.size());
  if (twoSets) return static_cast<int64_t>(leftCount) * (n - static_cast<int64_t>(leftCount));
  return n * (n - 1) / 2;
}

int64_t PairSpace::IndexOf(size_t i, size_t j) const {
  const auto n = static_cast<int64_t>(entries.size()), a = static_cast<int64_t>(i),
             b = static_cast<int64_t>(j);
  if (twoSets) {
    const auto left = static_cast<int64_t>(leftCount);
    return a * (n - left) + (b - left);
  }
  return a * n - a * (a + 1) / 2 + (b - a - 1);
}

int64_t OrientationMultiplier(const CompareSettings& settings) {
  return (settings.m_search_rotated ? 4 : 1) * (settings.m_search_flipped ? 2 : 1);
}

int64_t ComparisonMultiplier(const CompareSettings& settings) {
  return OrientationMultiplier(settings) * (settings.m_search_negative ? 2 : 1);
}

bool ComparePairsReference(const PairSpace& space, const CompareSettings& settings,
                           const std::atomic<int>& stopRequested, ComparisonSink& sink,
                           ComparisonCounters& counters, const SadKernel& kernel) {
  const PairTest test(settings, kernel);
  const int64_t m1 = OrientationMultiplier(settings), m = ComparisonMultiplier(settings);
  const size_t n = space.entries.size();
  const size_t outerEnd = space.twoSets ? space.leftCount : n;
  int iterations = 0;
  for (size_t i = 0; i < outerEnd; ++i) {
    for (size_t j = space.twoSets ? space.leftCount : i + 1; j < n; ++j) {
      if (stopRequested.load(std::memory_order_relaxed)) return false;
      if (++iterations == 1000) {
        iterations = 0;
        sink.Progress(counters.done);
      }
      PairOutcome outcome;
      const std::optional<MatchPair> pair =
          test.Test(*space.entries[i], *space.entries[j], outcome);
      const ComparisonCounts counts = CountComparisons(outcome, m1, m);
      counters.done += counts.done;
      counters.unnecessary += counts.unnecessary;
      if (pair) sink.Accepted(std::span<const MatchPair>(&*pair, 1));
    }
  }
  return true;
}

namespace {

// A piece of work is a run of pairs in loop order. Its size follows the rate
// measured so far, so that a piece takes about this long and its pairs reach
// the window soon after they are rated, whatever the options cost.
constexpr double kPieceSeconds = 0.02;
constexpr int64_t kFirstPiece = int64_t{1} << 14;
// Within a piece, second entries of one brightness are rated tile by tile, so
// a tile stays in the cache while every first entry of the piece that needs it is rated.
constexpr int kTile = 16;
// The early look comes after the term for i = 1024; most pairs are already
// beyond its bound after the first rows.
constexpr int kEarlyIndex = 1024;
// Where a pass looks whether its partial sum is already beyond the bound.
constexpr int kStageEnds[] = {256, kEarlyIndex};

using Clock = std::chrono::steady_clock;

struct IndexedPair {
  size_t first, second;
  MatchPair pair;
};

// A place in the loops: first index i, second index j.
struct LoopPlace {
  size_t i = 0, j = 0;
};

struct Piece {
  LoopPlace begin, end;  // end is the first pair after the piece
  int64_t pairs = 0;
};

struct PieceResult {
  int64_t begin = 0, end = 0;  // in loop order
  std::vector<IndexedPair> accepted;
  ComparisonCounters counters;
  ComparisonStats stats;
  int64_t reportedEarly = 0;  // comparisons already shown as progress
  Clock::time_point started;
  bool complete = false;  // a piece given up at a stop never is
};

// One first entry of a piece, with its side of the bounds made when first needed.
struct FirstRow {
  size_t i = 0, innerBegin = 0, innerEnd = 0;
  int brightness = 0;
  bool boundsMade[2] = {false, false};
  PassBound bounds[2][8];
};

int ThreadCount(int threads) {
  return threads > 0 ? threads
                     : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

class FastComparison {
 public:
  FastComparison(const PairSpace& space, const CompareSettings& settings,
                 const std::atomic<int>& stopRequested, int threads)
      : space_(space),
        stop_(stopRequested),
        test_(settings),
        m1_(OrientationMultiplier(settings)),
        m_(ComparisonMultiplier(settings)),
        tolerance_(test_.brightnessTolerance()),
        negative_(settings.m_search_negative != 0),
        threshold_(settings.m_similarity),
        limits_(settings.m_similarity),
        kernel_(BestSadKernel()),
        threads_(ThreadCount(threads)) {
    passCount_ = EnabledPasses(settings, passes_);
    n_ = space.entries.size();
    outerEnd_ = space.twoSets ? std::min(space.leftCount, n_) : (n_ > 0 ? n_ - 1 : 0);
    totalPairs_ = space.PairCount();
    largestPiece_ = LargestPiece(totalPairs_, threads_);
    pieceSize_ = std::min(kFirstPiece, largestPiece_);
    next_ = {0, InnerBegin(0)};
    Normalise(next_);
  }

  bool Run(ComparisonSink& sink, ComparisonCounters& counters, ComparisonStats* stats) {
    if (!PrepareSeconds()) return false;
    std::vector<std::thread> workers;
    running_ = threads_;
    for (int t = 0; t < threads_; ++t) workers.emplace_back([this] { Work(); });

    // This thread hands finished pieces on in loop order and reports progress.
    size_t emitted = 0;
    bool stopped = false;
    std::vector<MatchPair> batch;
    auto handOn = [&](PieceResult& piece) {
      counters.done += piece.counters.done;
      counters.unnecessary += piece.counters.unnecessary;
      for (const IndexedPair& p : piece.accepted) batch.push_back(p.pair);
      Merge(piece.stats, total_);
      if (!piece.accepted.empty())
        total_.longestDelivery =
            std::max(total_.longestDelivery,
                     std::chrono::duration<double>(Clock::now() - piece.started).count());
      piece.accepted = {};
    };
    for (bool last = false; !last;) {
      batch.clear();
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(20), [&] {
          return (emitted < results_.size() && results_[emitted].complete) || running_ == 0 ||
                 stop_.load(std::memory_order_relaxed);
        });
        if (failed_ || stop_.load(std::memory_order_relaxed)) {
          stopped = true;
          break;
        }
        while (emitted < results_.size() && results_[emitted].complete) handOn(results_[emitted++]);
        last = running_ == 0 && emitted == results_.size();
      }
      if (!batch.empty()) sink.Accepted(batch);
      sink.Progress(counters.done + doneInFlight_.load(std::memory_order_relaxed));
    }
    for (std::thread& worker : workers) worker.join();
    if (stopped) {
      // What was finished before the stop stays, in loop order, each once.
      batch.clear();
      for (; emitted < results_.size(); ++emitted)
        if (results_[emitted].complete) handOn(results_[emitted]);
      if (!batch.empty()) sink.Accepted(batch);
    }
    if (stats) {
      *stats = total_;
      for (const PieceResult& piece : results_) {
        if (!piece.complete) continue;
        auto& finished = stats->finished;
        if (!finished.empty() && finished.back().end == piece.begin)
          finished.back().end = piece.end;
        else
          finished.push_back({piece.begin, piece.end});
      }
    }
    return !stopped && !failed_;
  }

 private:
  // The second entries by brightness, each bucket in index order, with their
  // block sums beside them, and the range of their totals.
  struct Bucket {
    std::vector<size_t> index;
    std::vector<BlockSums> sums;
    uint32_t minTotal = UINT32_MAX, maxTotal = 0;
  };

  bool PrepareSeconds() {
    const size_t innerBegin = space_.twoSets ? space_.leftCount : 0;
    for (size_t j = innerBegin; j < n_; ++j) {
      minBrightness_ = std::min(minBrightness_, space_.entries[j]->brightness);
      maxBrightness_ = std::max(maxBrightness_, space_.entries[j]->brightness);
    }
    if (minBrightness_ > maxBrightness_) return true;
    buckets_.resize(static_cast<size_t>(maxBrightness_ - minBrightness_ + 1));
    for (size_t j = innerBegin; j < n_; ++j)
      buckets_[static_cast<size_t>(space_.entries[j]->brightness - minBrightness_)].index.push_back(
          j);
    // Block sums of every entry, on all threads: the first entries need them too.
    sums_.resize(n_);
    std::atomic<size_t> next{0};
    auto sum = [&] {
      for (size_t from;
           !stop_.load(std::memory_order_relaxed) && (from = next.fetch_add(1024)) < n_;)
        for (size_t j = from; j < std::min(n_, from + 1024); ++j)
          sums_[j] = SumBlocks(space_.entries[j]->signature);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads_; ++t) helpers.emplace_back(sum);
    sum();
    for (std::thread& helper : helpers) helper.join();
    for (Bucket& bucket : buckets_) {
      for (size_t j : bucket.index) {
        bucket.sums.push_back(sums_[j]);
        bucket.minTotal = std::min(bucket.minTotal, sums_[j].total);
        bucket.maxTotal = std::max(bucket.maxTotal, sums_[j].total);
      }
    }
    return !stop_.load(std::memory_order_relaxed);
  }

  int64_t Index(const LoopPlace& place) const {
    return place.i >= outerEnd_ ? totalPairs_ : space_.IndexOf(place.i, place.j);
  }

  size_t InnerBegin(size_t i) const { return space_.twoSets ? space_.leftCount : i + 1; }

  // A place at the end of a row moves to the start of the next.
  void Normalise(LoopPlace& place) const {
    while (place.i < outerEnd_ && place.j >= n_) place = {place.i + 1, InnerBegin(place.i + 1)};
    if (place.i >= outerEnd_) place = {outerEnd_, n_};
  }

  bool Deal(Piece& piece) {
    if (next_.i >= outerEnd_) return false;
    piece.begin = next_;
    int64_t left = pieceSize_;
    while (left > 0 && next_.i < outerEnd_) {
      const auto take =
          static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(n_ - next_.j)));
      next_.j += take;
      left -= static_cast<int64_t>(take);
      Normalise(next_);
    }
    piece.end = next_;
    piece.pairs = pieceSize_ - left;
    return true;
  }

  void Work() {
    try {
      for (;;) {
        Piece piece;
        PieceResult* slot;
        {
          std::lock_guard lock(mutex_);
          if (failed_ || stop_.load(std::memory_order_relaxed) || !Deal(piece)) break;
          results_.emplace_back();
          slot = &results_.back();
        }
        PieceResult result;
        result.begin = Index(piece.begin);
        result.end = Index(piece.end);
        result.started = Clock::now();
        result.stats.pieces = 1;
        result.stats.largestPiece = piece.pairs;
        const bool finished = RatePiece(piece, result);
        const double seconds = std::chrono::duration<double>(Clock::now() - result.started).count();
        std::lock_guard lock(mutex_);
        doneInFlight_.fetch_sub(result.reportedEarly, std::memory_order_relaxed);
        if (finished) {
          *slot = std::move(result);
          slot->complete = true;
          // The next pieces take about kPieceSeconds at the rate just seen.
          const double rate = static_cast<double>(piece.pairs) / std::max(seconds, 1e-6);
          pieceSize_ =
              std::clamp<int64_t>(static_cast<int64_t>(rate * kPieceSeconds), 1, largestPiece_);
        }
        changed_.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      failed_ = true;
    }
    std::lock_guard lock(mutex_);
    --running_;
    changed_.notify_all();
  }

  // Second entries of one brightness, rated against one first entry together.
  struct Batch {
    int count = 0;
    size_t index[kTile];
    const ImageEntry* entry[kTile];
    const BlockSums* sums[kTile];
    void Add(size_t j, const ImageEntry* e, const BlockSums* s) {
      index[count] = j;
      entry[count] = e;
      sums[count++] = s;
    }
  };

  const PassBound* Bounds(FirstRow& row, bool negate) const {
    if (!row.boundsMade[negate]) {
      for (int p = 0; p < passCount_; ++p)
        row.bounds[negate][p] = MakePassBound(sums_[row.i], passes_[p], negate);
      row.boundsMade[negate] = true;
    }
    return row.bounds[negate];
  }

  // Which pairs of the batch reach the threshold in some enabled pass. A pass
  // the bounds rule out is not summed; a pass whose partial sum is already
  // beyond the early look's bound stops there: the very decisions of the full loop.
  void Survivors(FirstRow& row, const Batch& batch, bool negate, bool* reached,
                 ComparisonStats& stats) const {
    const ImageEntry& first = *space_.entries[row.i];
    const uint32_t firstTotal = sums_[row.i].Total(negate);
    int aliveCount = 0;
    int alive[kTile];
    for (int k = 0; k < batch.count; ++k) {
      reached[k] = false;
      const BlockSums& second = *batch.sums[k];
      // With one pass its own bound is as cheap and stronger.
      if (limits_.HopelessTotals(firstTotal, second.total) ||
          (passCount_ > 1 && limits_.HopelessAnyPass(AnyPassBound(sums_[row.i], negate, second))))
        stats.passesSkippedForEveryPass += passCount_;
      else
        alive[aliveCount++] = k;
    }
    if (aliveCount == 0) return;
    const PassBound* bounds = Bounds(row, negate);
    for (int p = 0; p < passCount_ && aliveCount > 0; ++p) {
      const OrientationPass& pass = passes_[p];
      const uint8_t* a = (first.*pass.a).data();
      int n = 0;
      int slot[kTile];
      const uint8_t* b[kTile];
      uint32_t sum[kTile], more[kTile];
      for (int q = 0; q < aliveCount; ++q) {
        const int k = alive[q];
        if (limits_.Hopeless(PassBoundSums(bounds[p], *batch.sums[k]))) continue;
        slot[n] = k;
        b[n] = (batch.entry[k]->*pass.b).data();
        sum[n++] = 0;
      }
      stats.passesSkippedByBlocks += aliveCount - n;
      stats.passesSummed += n;
      // Stage by stage up to the early look, keeping the pairs still within its bound.
      int begin = 0;
      for (int end : kStageEnds) {
        if (n == 0) break;
        kernel_.sums({a, b, n, begin, end, negate, pass.reversed}, more);
        const bool early = end == kEarlyIndex;
        const int ai = negate ? static_cast<uint8_t>(-a[kEarlyIndex]) : a[kEarlyIndex];
        const int at = pass.reversed ? kSignatureBytes - 1 - kEarlyIndex : kEarlyIndex;
        int kept = 0;
        for (int k = 0; k < n; ++k) {
          sum[k] += more[k];
          // The early look counts the term for i = 1024 too.
          const int64_t looked =
              static_cast<int64_t>(sum[k]) + (early ? std::abs(ai - b[k][at]) : 0);
          if (looked <= limits_.early) slot[kept] = slot[k], b[kept] = b[k], sum[kept++] = sum[k];
        }
        n = kept;
        begin = end;
      }
      if (n == 0) continue;
      kernel_.sums({a, b, n, kEarlyIndex, kSignatureBytes, negate, pass.reversed}, more);
      for (int k = 0; k < n; ++k) {
        if (!FullPassMatches(sum[k] + more[k], threshold_)) continue;
        reached[slot[k]] = true;
        // A matched pair needs no further passes.
        for (int q = 0; q < aliveCount; ++q)
          if (alive[q] == slot[k]) alive[q] = alive[--aliveCount];
      }
    }
  }

  // What a pair adds to the counters when none of its ratings reached T:
  // that follows from the gates alone.
  ComparisonCounts UnmatchedCounts(bool gate1, bool gate2) const {
    PairOutcome outcome;
    outcome.gate1Failed = !gate1;
    outcome.negativeRated = negative_ && gate2;
    outcome.gate2Failed = negative_ && !gate2;
    return CountComparisons(outcome, m1_, m_);
  }

  // Rates a first entry against a batch of second entries of one brightness
  // and counts them; pairs that reach the threshold go through the full pair
  // test, which makes the match and its labels. Returns the comparisons done.
  struct Rated {
    FirstRow* row;
    bool gate1, gate2;    // the brightness gates
    bool plain, negated;  // which ratings the bucket's totals leave possible
  };

  int64_t RateBatch(const Rated& rated, const Batch& batch, PieceResult& result) const {
    FirstRow& row = *rated.row;
    const ImageEntry& first = *space_.entries[row.i];
    bool plainReached[kTile] = {}, negativeReached[kTile] = {};
    if (rated.plain) Survivors(row, batch, false, plainReached, result.stats);
    if (rated.negated) {
      // Only pairs whose plain rating fell short get a negative one.
      Batch rest;
      int from[kTile];
      for (int k = 0; k < batch.count; ++k)
        if (!plainReached[k])
          from[rest.count] = k, rest.Add(batch.index[k], batch.entry[k], batch.sums[k]);
      bool reached[kTile];
      Survivors(row, rest, true, reached, result.stats);
      for (int k = 0; k < rest.count; ++k) negativeReached[from[k]] = reached[k];
    }
    const ComparisonCounts unmatched = UnmatchedCounts(rated.gate1, rated.gate2);
    if (std::none_of(plainReached, plainReached + batch.count, [](bool b) { return b; }) &&
        std::none_of(negativeReached, negativeReached + batch.count, [](bool b) { return b; })) {
      result.counters.unnecessary += batch.count * unmatched.unnecessary;
      return batch.count * unmatched.done;
    }
    int64_t done = 0;
    for (int k = 0; k < batch.count; ++k) {
      ComparisonCounts counts = unmatched;
      if (plainReached[k] || negativeReached[k]) {
        PairOutcome outcome;
        if (std::optional<MatchPair> pair = test_.Test(first, *batch.entry[k], outcome))
          result.accepted.push_back({row.i, batch.index[k], *pair});
        counts = CountComparisons(outcome, m1_, m_);
      }
      done += counts.done;
      result.counters.unnecessary += counts.unnecessary;
    }
    return done;
  }

  // Whether the row's plain or negated total is too far from every total of the bucket.
  bool HopelessBucket(const Bucket& bucket, uint32_t total) const {
    if (total < bucket.minTotal) return limits_.HopelessTotals(total, bucket.minTotal);
    return total > bucket.maxTotal && limits_.HopelessTotals(total, bucket.maxTotal);
  }

  bool RatePiece(const Piece& piece, PieceResult& result) {
    std::vector<FirstRow> rows;
    rows.reserve(piece.end.i - piece.begin.i + 1);
    for (size_t i = piece.begin.i; i <= piece.end.i && i < outerEnd_; ++i) {
      const size_t begin = i == piece.begin.i ? piece.begin.j : InnerBegin(i);
      const size_t end = i == piece.end.i ? piece.end.j : n_;
      if (begin >= end) continue;
      FirstRow& row = rows.emplace_back();
      row.i = i;
      row.innerBegin = begin;
      row.innerEnd = end;
      row.brightness = space_.entries[i]->brightness;
    }
    std::vector<Rated> rated;
    for (size_t b = 0; b < buckets_.size(); ++b) {
      const Bucket& bucket = buckets_[b];
      const int secondBrightness = minBrightness_ + static_cast<int>(b);
      rated.clear();
      size_t tileFrom = SIZE_MAX, tileTo = 0;
      for (FirstRow& row : rows) {
        const size_t from = static_cast<size_t>(
            std::lower_bound(bucket.index.begin(), bucket.index.end(), row.innerBegin) -
            bucket.index.begin());
        const size_t to = static_cast<size_t>(
            std::lower_bound(bucket.index.begin() + static_cast<ptrdiff_t>(from),
                             bucket.index.end(), row.innerEnd) -
            bucket.index.begin());
        if (from == to) continue;
        const bool gate1 = std::abs(row.brightness - secondBrightness) <= tolerance_;
        const bool gate2 = negative_ && row.brightness + secondBrightness - 100 <= tolerance_;
        // Ratings that no entry of the bucket can pass need no visit: their
        // outcome is "rated, not reached" for every pair.
        const bool plain = gate1 && !HopelessBucket(bucket, sums_[row.i].total);
        const bool negated = gate2 && !HopelessBucket(bucket, sums_[row.i].negativeTotal);
        if (!plain && !negated) {
          const auto count = static_cast<int64_t>(to - from);
          const ComparisonCounts counts = UnmatchedCounts(gate1, gate2);
          result.counters.done += count * counts.done;
          result.counters.unnecessary += count * counts.unnecessary;
          result.stats.passesSkippedByBucket += count * passCount_ * (gate1 + gate2);
          continue;
        }
        rated.push_back({&row, gate1, gate2, plain, negated});
        result.stats.passesSkippedByBucket += static_cast<int64_t>(to - from) * passCount_ *
                                              ((gate1 && !plain) + (gate2 && !negated));
        tileFrom = std::min(tileFrom, from);
        tileTo = std::max(tileTo, to);
      }
      if (rated.empty()) continue;
      for (size_t tile = tileFrom; tile < tileTo; tile += kTile) {
        if (stop_.load(std::memory_order_relaxed)) return false;
        const size_t tileEnd = std::min(tileTo, tile + kTile);
        int64_t tileDone = 0;
        for (const Rated& r : rated) {
          Batch batch;
          for (size_t k = tile; k < tileEnd; ++k) {
            const size_t j = bucket.index[k];
            if (j >= r.row->innerBegin && j < r.row->innerEnd)
              batch.Add(j, space_.entries[j], &bucket.sums[k]);
          }
          if (batch.count) tileDone += RateBatch(r, batch, result);
        }
        result.counters.done += tileDone;
        result.reportedEarly += tileDone;
        doneInFlight_.fetch_add(tileDone, std::memory_order_relaxed);
      }
    }
    std::sort(result.accepted.begin(), result.accepted.end(),
              [](const IndexedPair& a, const IndexedPair& b) {
                return a.first != b.first ? a.first < b.first : a.second < b.second;
              });
    return true;
  }

  static void Merge(const ComparisonStats& from, ComparisonStats& into) {
    into.passesSkippedByBucket += from.passesSkippedByBucket;
    into.passesSkippedForEveryPass += from.passesSkippedForEveryPass;
    into.passesSkippedByBlocks += from.passesSkippedByBlocks;
    into.passesSummed += from.passesSummed;
    into.pieces += from.pieces;
    into.largestPiece = std::max(into.largestPiece, from.largestPiece);
  }

  const PairSpace& space_;
  const std::atomic<int>& stop_;
  const PairTest test_;
  const int64_t m1_, m_;
  const int tolerance_;
  const bool negative_;
  const int threshold_;
  const PassLimits limits_;
  const SadKernel& kernel_;
  const int threads_;
  OrientationPass passes_[8];
  int passCount_ = 0;
  size_t n_ = 0, outerEnd_ = 0;
  int64_t totalPairs_ = 0, largestPiece_ = 1;
  int minBrightness_ = INT32_MAX, maxBrightness_ = INT32_MIN;
  std::vector<Bucket> buckets_;
  std::vector<BlockSums> sums_;

  // Guarded by mutex_: the dealing and the pieces' results.
  std::mutex mutex_;
  std::condition_variable changed_;
  LoopPlace next_;
  int64_t pieceSize_ = kFirstPiece;
  std::deque<PieceResult> results_;  // by piece, in loop order; a deque keeps slots in place
  int running_ = 0;
  bool failed_ = false;

  std::atomic<int64_t> doneInFlight_{0};
  ComparisonStats total_;
};

}  // namespace

int64_t LargestPiece(int64_t pairs, int threads) {
  return std::max<int64_t>(1, pairs / (8 * int64_t{std::max(1, threads)}));
}

bool ComparePairs(const PairSpace& space, const CompareSettings& settings,
                  const std::atomic<int>& stopRequested, ComparisonSink& sink,
                  ComparisonCounters& counters, int threads, ComparisonStats* stats) {
  FastComparison comparison(space, settings, stopRequested, threads);
  return comparison.Run(sink, counters, stats);
}

}  // namespace engine
