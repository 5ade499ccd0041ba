// A lower bound on the sum of absolute differences of a similarity pass,
// from block sums, so that a pass that cannot reach the threshold is ruled
// out without reading its 4096 bytes.
//
// For any block of terms, |sum of a - sum of b| <= sum of |a - b|. The
// signature is cut into 4 x 4 blocks of 16 x 16 grey values; the first 1024
// terms of a pass are exactly the top row of blocks of the first image's
// signature, so the same sums bound the early look too:
//
//   early bound = sum over the top blocks of a of |A(k) - B(k')|  <=  sum of the first 1025 terms
//   full bound  = sum over all blocks of a     of |A(k) - B(k')|  <=  the whole sum
//
// where k' is the block of the second image's signature that a pass holds
// against block k (turned, mirrored or read reversed). Turned and mirrored
// signatures are permutations of the upright one, and a negated block sums
// to 256 x (256 - zeros) - sum, so one record of upright block sums and
// zero counts serves every pass. The bound only rules passes out; a pass it
// lets through is summed as before, so no decision changes.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/ImageEntry.h"
#include "engine/Similarity.h"

namespace engine {

inline constexpr int kBoundGrid = 4;  // blocks per side
inline constexpr int kBoundBlocks = kBoundGrid * kBoundGrid;
inline constexpr int kBoundBlockSide = kSignatureSide / kBoundGrid;

// The upright signature's block sums (at most 256 x 255) and zero counts,
// and the same sums in ascending order, plain and negated.
struct BlockSums {
  int32_t sum[kBoundBlocks];
  int32_t sorted[2][kBoundBlocks];  // [negated]
  uint16_t zeros[kBoundBlocks];
  uint32_t total;          // of all grey values
  uint32_t negativeTotal;  // of all grey values negated

  uint32_t Total(bool negated) const { return negated ? negativeTotal : total; }
};

BlockSums SumBlocks(const Signature& signature);

// Every pass holds each block of one signature against a different block of
// the other: a matching of the blocks. No matching does better than the one
// of the sums in ascending order, so this bounds the whole sum of every pass,
// whatever its orientation.
inline uint32_t AnyPassBound(const BlockSums& first, bool negated, const BlockSums& second) {
  uint32_t full = 0;
  for (int k = 0; k < kBoundBlocks; ++k) {
    const int32_t d = first.sorted[negated][k] - second.sorted[0][k];
    full += static_cast<uint32_t>(d < 0 ? -d : d);
  }
  return full;
}

// The first image's side of one pass, in the block order of the second
// image's upright signature: the pass's bound against a second image is then
// a plain lane-by-lane sum.
struct PassBound {
  int32_t first[kBoundBlocks];
  int32_t earlyMask[kBoundBlocks];  // all ones on the lanes the early look covers
};

PassBound MakePassBound(const BlockSums& first, const OrientationPass& pass, bool negate);

struct BoundSums {
  uint32_t early;
  uint32_t full;
};

inline BoundSums PassBoundSums(const PassBound& bound, const BlockSums& second) {
  int32_t early = 0, full = 0;
  for (int k = 0; k < kBoundBlocks; ++k) {
    const int32_t d = bound.first[k] - second.sum[k];
    const int32_t distance = d < 0 ? -d : d;
    full += distance;
    early += distance & bound.earlyMask[k];
  }
  return {static_cast<uint32_t>(early), static_cast<uint32_t>(full)};
}

// The largest whole sum with which a pass that went to the end matches; -1
// when none does.
int64_t FullLimit(int threshold);

// What a pass must stay within to possibly match.
struct PassLimits {
  int64_t early;  // EarlyLimit
  int64_t full;   // FullLimit

  explicit PassLimits(int threshold);
  bool Hopeless(const BoundSums& bound) const { return bound.early > early || bound.full > full; }
  // The totals bound every pass of a pair at once, whatever its orientation.
  bool HopelessTotals(uint32_t first, uint32_t second) const {
    return (first > second ? first - second : second - first) > full;
  }
  bool HopelessAnyPass(uint32_t bound) const { return bound > full; }
};

}  // namespace engine
