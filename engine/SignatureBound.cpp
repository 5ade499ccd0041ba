#include "engine/SignatureBound.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kLast = kBoundGrid - 1;
constexpr int kBlockValues = kBoundBlockSide * kBoundBlockSide;

int Block(int row, int column) { return row * kBoundGrid + column; }

// Which upright block stands at block (row, column) of a turned or mirrored
// signature: the quarter turn puts (r, c) at (c, 63 - r); the mirror puts row r at 63 - r.
int UprightBlock(const Signature ImageEntry::*signature, int row, int column) {
  if (signature == &ImageEntry::signatureQuarter) return Block(kLast - column, row);
  if (signature == &ImageEntry::signatureMirror) return Block(kLast - row, column);
  return Block(row, column);
}

// A negated value is (256 - v) mod 256: 0 stays 0.
int32_t NegatedSum(const BlockSums& sums, int block) {
  return 256 * (kBlockValues - sums.zeros[block]) - sums.sum[block];
}

}  // namespace

BlockSums SumBlocks(const Signature& signature) {
  BlockSums sums{};
  // Row by row, a block's width at a time: short fixed loops the compiler vectorises.
  for (int r = 0; r < kSignatureSide; ++r) {
    const uint8_t* row = signature.data() + r * kSignatureSide;
    for (int c = 0; c < kBoundGrid; ++c) {
      unsigned sum = 0, zeros = 0;
      for (int k = 0; k < kBoundBlockSide; ++k) {
        sum += row[c * kBoundBlockSide + k];
        zeros += row[c * kBoundBlockSide + k] == 0;
      }
      const int block = Block(r / kBoundBlockSide, c);
      sums.sum[block] += static_cast<int32_t>(sum);
      sums.zeros[block] = static_cast<uint16_t>(sums.zeros[block] + zeros);
    }
  }
  for (int k = 0; k < kBoundBlocks; ++k) {
    sums.sorted[0][k] = sums.sum[k];
    sums.sorted[1][k] = NegatedSum(sums, k);
    sums.total += static_cast<uint32_t>(sums.sorted[0][k]);
    sums.negativeTotal += static_cast<uint32_t>(sums.sorted[1][k]);
  }
  std::sort(std::begin(sums.sorted[0]), std::end(sums.sorted[0]));
  std::sort(std::begin(sums.sorted[1]), std::end(sums.sorted[1]));
  return sums;
}

PassBound MakePassBound(const BlockSums& first, const OrientationPass& pass, bool negate) {
  PassBound bound{};
  for (int r = 0; r < kBoundGrid; ++r) {
    for (int c = 0; c < kBoundGrid; ++c) {
      // Block (r, c) of the pass's first signature...
      const int from = UprightBlock(pass.a, r, c);
      const int sum =
          negate ? 256 * (kBlockValues - first.zeros[from]) - first.sum[from] : first.sum[from];
      // ...is held against this block of the second signature (reading it
      // reversed turns it by 180 degrees), which is this upright block.
      const int r2 = pass.reversed ? kLast - r : r, c2 = pass.reversed ? kLast - c : c;
      const int to = UprightBlock(pass.b, r2, c2);
      bound.first[to] = sum;
      bound.earlyMask[to] = r == 0 ? -1 : 0;
    }
  }
  return bound;
}

int64_t FullLimit(int threshold) {
  // FullPassMatches is monotone in the sum: find where it turns false.
  int64_t low = -1, high = int64_t{255} * kSignatureBytes + 1;
  while (high - low > 1) {
    const int64_t mid = (low + high) / 2;
    if (FullPassMatches(static_cast<uint32_t>(mid), threshold))
      low = mid;
    else
      high = mid;
  }
  return low;
}

PassLimits::PassLimits(int threshold) : early(EarlyLimit(threshold)), full(FullLimit(threshold)) {}

}  // namespace engine
