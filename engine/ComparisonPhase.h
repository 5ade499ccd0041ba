// The comparison phase of a search: every pair of the run is put to the pair
// test, accepted pairs are handed on in loop order (first index, then second),
// and the comparisons are counted.
//
// ComparePairsReference is the loop as written: one thread, every pair
// visited in order. ComparePairs gives exactly the same pairs, order and
// counters, faster: it runs on all cores, rates with the fastest kernel,
// does not visit the pairs that the brightness gates reject but counts them
// by brightness (entries are bucketed by their brightness, 0..99), and rules
// out passes that cannot reach the threshold by a bound from block sums
// (SignatureBound.h). The pairs are dealt out in loop order in pieces small
// enough that each is rated within a few tens of milliseconds, and handed on
// in loop order as soon as every earlier piece is through.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/CompareSettings.h"
#include "engine/ImageEntry.h"
#include "engine/Similarity.h"

namespace engine {

// Which pairs a run visits: one set, every pair i < j of all entries; or two
// sets, every entry of the left set [0, leftCount) against every entry of the
// right set [leftCount, size).
struct PairSpace {
  std::span<const ImageEntry* const> entries;
  bool twoSets = false;
  size_t leftCount = 0;

  int64_t PairCount() const;
  // Where pair (i, j) comes in loop order, 0 .. PairCount() - 1.
  int64_t IndexOf(size_t i, size_t j) const;
};

struct ComparisonCounters {
  int64_t done = 0;
  int64_t unnecessary = 0;
  bool operator==(const ComparisonCounters&) const = default;
};

// Receives what the comparison finds, always on the thread that called the
// comparison.
class ComparisonSink {
 public:
  virtual ~ComparisonSink() = default;
  // Accepted pairs in loop order, in batches.
  virtual void Accepted(std::span<const MatchPair> pairs) = 0;
  // The comparisons done so far, now and then while the phase runs.
  virtual void Progress(int64_t done) = 0;
};

// What the fast phase did, for benchmarks and tests.
struct ComparisonStats {
  // Passes (of pairs that got a rating) ruled out by the bounds: by the
  // brightness bucket's totals, by the pair's bounds that hold for every
  // orientation (totals, block sums in order), by its block sums; and
  // passes that were summed.
  int64_t passesSkippedByBucket = 0;
  int64_t passesSkippedForEveryPass = 0;
  int64_t passesSkippedByBlocks = 0;
  int64_t passesSummed = 0;
  int64_t pieces = 0;
  int64_t largestPiece = 0;  // pairs
  // The runs of pairs, in loop order, whose work was finished and handed on:
  // after a stop, every accepted pair within them was handed on.
  struct PairRange {
    int64_t begin, end;
  };
  std::vector<PairRange> finished;
  // The longest a piece's pairs waited from the piece's start to being handed on.
  double longestDelivery = 0;  // seconds
};

// The most pairs a piece holds with this many threads: about 1 / (8 threads) of them.
int64_t LargestPiece(int64_t pairs, int threads);

// m1 = (rotated ? 4 : 1) x (flipped ? 2 : 1); m = m1 x (negative ? 2 : 1).
int64_t OrientationMultiplier(const CompareSettings& settings);
int64_t ComparisonMultiplier(const CompareSettings& settings);

// Both return false when a stop request ended them early; counters then hold
// what was counted until then. The reference rates with the plain loop unless
// given a kernel (every kernel gives the same sums).
bool ComparePairsReference(const PairSpace& space, const CompareSettings& settings,
                           const std::atomic<int>& stopRequested, ComparisonSink& sink,
                           ComparisonCounters& counters,
                           const SadKernel& kernel = *FindSadKernel(SadKernelKind::Plain));

// threads 0: one per processor. After a stop, the pairs of every piece
// finished before the stop was seen have been handed on, in loop order.
bool ComparePairs(const PairSpace& space, const CompareSettings& settings,
                  const std::atomic<int>& stopRequested, ComparisonSink& sink,
                  ComparisonCounters& counters, int threads = 0, ComparisonStats* stats = nullptr);

}  // namespace engine
