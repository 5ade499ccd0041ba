/*
 * Checks DpiScale's conversions of lengths, rectangles, sizes and points between 96 dpi and a
 * given dpi, in both directions: halves round away from zero, a dpi of zero or below acts as 96,
 * and rectangles scale edge by edge.
 */
#include <gtest/gtest.h>

#include "platform/DpiScale.h"

namespace {

using platform::DpiScale;

struct Rect {
  int left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};
struct Size {
  long cx, cy;
};
struct Point {
  int x, y;
};

// Worked: 33 px at 144 dpi is 49.5, giving 50; at 120 dpi it is 41.25, giving 41; -2 at 120 dpi is
// -2.5, giving -3. The last case holds only if 1000000000 × 144, which is beyond int range, is not
// computed in int.
TEST(DpiScale, ScalesLengthsRoundingHalvesAwayFromZero) {
  struct Case {
    int dpi, pixels, scaled;
  } const cases[] = {
      {96, 33, 33},
      {144, 33, 50},
      {192, 33, 66},
      {120, 33, 41},
      {144, 1, 2},
      {144, -1, -2},
      {144, -33, -50},
      {120, -2, -3},
      {168, 10, 18},
      {144, 0, 0},
      {0, 160, 160},
      {-5, 160, 160},
      {144, 1000000000, 1500000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.pixels << " px");
    EXPECT_EQ(DpiScale(c.dpi).Scale(c.pixels), c.scaled);
    // Symmetric about zero: a negative offset mirrors its positive one.
    EXPECT_EQ(DpiScale(c.dpi).Scale(-c.pixels), -c.scaled);
  }
}

TEST(DpiScale, UnscaleUndoesScaleAtCommonDpis) {
  for (int dpi : {96, 120, 144, 168, 192, 288}) {
    const DpiScale scale(dpi);
    for (int pixels = -700; pixels <= 700; ++pixels)
      ASSERT_EQ(scale.Unscale(scale.Scale(pixels)), pixels) << dpi << " dpi";
  }
  // 301 × 96 / 144 is 200.67, so the result is 201; -3 × 96 / 192 is -1.5, which rounds away from
  // zero to -2.
  EXPECT_EQ(DpiScale(144).Unscale(301), 201);  // 200.67
  EXPECT_EQ(DpiScale(192).Unscale(-3), -2);    // -1.5
}

// Scaling the left edge and the width instead would end the first button at 58, past the second
// button's scaled left edge of 57.
TEST(DpiScale, RectanglesScaleEdgeByEdgeSoNeighboursStillTouch) {
  const DpiScale scale(144);
  // Two 33-pixel buttons side by side from x = 5: widths 50 and 49 at 150 %,
  // but the shared edge stays shared.
  const Rect left = scale.Scaled(Rect{5, 4, 38, 37});
  const Rect right = scale.Scaled(Rect{38, 4, 71, 37});
  EXPECT_EQ(left, (Rect{8, 6, 57, 56}));
  EXPECT_EQ(right.left, left.right);
  EXPECT_EQ(scale.Scaled(Rect{-70, -3, 70, 3}), (Rect{-105, -5, 105, 5}));
  EXPECT_EQ(scale.Unscaled(left), (Rect{5, 4, 38, 37}));
}

TEST(DpiScale, PointsAndSizesOfAnyShape) {
  const DpiScale scale(192);
  const Size size = scale.Scaled(Size{600, 150});
  EXPECT_EQ(size.cx, 1200);
  EXPECT_EQ(size.cy, 300);
  const Point point = scale.Scaled(Point{-7, 11});
  EXPECT_EQ(point.x, -14);
  EXPECT_EQ(point.y, 22);
  EXPECT_TRUE(DpiScale().IsBase());
  EXPECT_EQ(DpiScale(0), DpiScale(96));
  static_assert(DpiScale(144).Scale(16) == 24 && DpiScale(192).Scale(16) == 32);
}

}  // namespace
