#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/SignatureBound.h"
#include "engine/Similarity.h"
#include "tests/support/SyntheticEntries.h"

namespace {

using engine::ImageEntry;

struct PassSums {
  uint32_t early;  // the first 1025 terms, as the early look sees them
  uint32_t full;
};

// The pass summed term by term as the similarity measure defines it.
PassSums SumPass(const ImageEntry& first, const ImageEntry& second,
                 const engine::OrientationPass& pass, bool negate) {
  const uint8_t* a = (first.*pass.a).data();
  const uint8_t* b = (second.*pass.b).data();
  PassSums sums{0, 0};
  for (int i = 0; i < engine::kSignatureBytes; ++i) {
    const int x = negate ? (256 - a[i]) % 256 : a[i];
    const int y = pass.reversed ? b[engine::kSignatureBytes - 1 - i] : b[i];
    sums.full += static_cast<uint32_t>(std::abs(x - y));
    if (i <= 1024) sums.early = sums.full;
  }
  return sums;
}

ImageEntry Entry(const engine::Signature& signature) {
  ImageEntry entry = engine::EmptyEntry();
  entry.width = entry.height = 128;
  entry.signature = signature;
  testsupport::CompleteEntry(entry);
  return entry;
}

engine::CompareSettings AllOrientations() {
  engine::CompareSettings settings;
  settings.m_search_rotated = settings.m_search_flipped = 1;
  return settings;
}

// The bound never exceeds the sums it stands for, in any pass, negated or
// not: on noise, on smooth pictures with zeros (the negation's special
// case), and on near copies whose sums sit right at the threshold.
TEST(SignatureBound, NeverAboveThePassSums) {
  std::mt19937 random(11);
  engine::OrientationPass passes[8];
  const int count = engine::EnabledPasses(AllOrientations(), passes);
  ASSERT_EQ(count, 8);
  testsupport::SyntheticOptions options;
  options.count = 60;
  const auto smooth = testsupport::MakeSyntheticEntries(options);
  for (int trial = 0; trial < 120; ++trial) {
    engine::Signature a, b;
    if (trial < 40) {
      for (auto& v : a) v = static_cast<uint8_t>(random());
      for (auto& v : b) v = static_cast<uint8_t>(random());
    } else if (trial < 80) {
      a = smooth.entries[static_cast<size_t>(trial - 40)].signature;
      b = smooth.entries[static_cast<size_t>(trial - 39)].signature;
      for (size_t i = 0; i < a.size(); i += 1 + random() % 7) a[i] = 0;
    } else {
      // A copy off by at most 7 at every value: sums near the limits of T = 90.
      a = smooth.entries[static_cast<size_t>(trial - 80)].signature;
      b = a;
      for (auto& v : b)
        v = static_cast<uint8_t>(std::clamp<int>(v + static_cast<int>(random() % 15) - 7, 0, 255));
    }
    const ImageEntry first = Entry(a), second = Entry(b);
    const engine::BlockSums firstSums = engine::SumBlocks(first.signature);
    const engine::BlockSums secondSums = engine::SumBlocks(second.signature);
    for (bool negate : {false, true}) {
      const uint32_t t1 = firstSums.Total(negate), t2 = secondSums.total;
      for (int p = 0; p < count; ++p) {
        const PassSums sums = SumPass(first, second, passes[p], negate);
        const engine::BoundSums bound =
            engine::PassBoundSums(engine::MakePassBound(firstSums, passes[p], negate), secondSums);
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << " pass " << p << " negate " << negate);
        EXPECT_LE(bound.early, sums.early);
        EXPECT_LE(bound.full, sums.full);
        EXPECT_LE(t1 > t2 ? t1 - t2 : t2 - t1, sums.full);
        EXPECT_LE(engine::AnyPassBound(firstSums, negate, secondSums), sums.full);
      }
    }
  }
}

// Where every block is flat the bound is the sum itself, so a block held
// against the wrong block of the other signature shows at once.
TEST(SignatureBound, ExactOnFlatBlocks) {
  std::mt19937 random(3);
  engine::OrientationPass passes[8];
  const int count = engine::EnabledPasses(AllOrientations(), passes);
  for (int trial = 0; trial < 20; ++trial) {
    uint8_t levels[2][engine::kBoundBlocks];
    for (auto& side : levels)
      for (auto& v : side) v = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
    engine::Signature a, b;
    for (int i = 0; i < engine::kSignatureBytes; ++i) {
      const int block = (i / 64 / engine::kBoundBlockSide) * engine::kBoundGrid +
                        (i % 64) / engine::kBoundBlockSide;
      a[static_cast<size_t>(i)] = levels[0][block];
      b[static_cast<size_t>(i)] = levels[1][block];
    }
    const ImageEntry first = Entry(a), second = Entry(b);
    for (bool negate : {false, true}) {
      for (int p = 0; p < count; ++p) {
        const PassSums sums = SumPass(first, second, passes[p], negate);
        const engine::BoundSums bound = engine::PassBoundSums(
            engine::MakePassBound(engine::SumBlocks(a), passes[p], negate), engine::SumBlocks(b));
        EXPECT_EQ(bound.full, sums.full) << "pass " << p << " negate " << negate;
        // The early look's 1025th term lies beyond the top blocks.
        const uint8_t* b2 = (second.*passes[p].b).data();
        const uint8_t a1024 = (first.*passes[p].a)[1024];
        const int x = negate ? (256 - a1024) % 256 : a1024;
        const int y = b2[passes[p].reversed ? engine::kSignatureBytes - 1 - 1024 : 1024];
        EXPECT_EQ(bound.early, sums.early - static_cast<uint32_t>(std::abs(x - y)))
            << "pass " << p << " negate " << negate;
      }
    }
  }
}

// The limits are exactly where a full pass stops matching.
TEST(SignatureBound, FullLimitIsTheLastMatchingSum) {
  for (int threshold : {1, 40, 75, 90, 95, 100}) {
    const int64_t limit = engine::FullLimit(threshold);
    EXPECT_TRUE(engine::FullPassMatches(static_cast<uint32_t>(limit), threshold)) << threshold;
    EXPECT_FALSE(engine::FullPassMatches(static_cast<uint32_t>(limit + 1), threshold)) << threshold;
  }
  EXPECT_EQ(engine::FullLimit(75), 65536);
  EXPECT_EQ(engine::FullLimit(100), 0);
  EXPECT_EQ(engine::FullLimit(101), -1);
}

}  // namespace
