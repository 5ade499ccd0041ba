// Pixel sizes given at 96 DPI, scaled to the DPI of the window they belong to.
// Every fixed size in the windows' layouts counts at 96 DPI and goes through
// here, so the rounding is the same everywhere.
//
//   const platform::DpiScale scale(144);
//   scale.Scale(33);               // 50: 49.5 rounded half away from zero
//   scale.Scale(-3);               // -5: negative values round symmetrically
//   scale.Unscale(50);             // 33: back to 96-DPI pixels
//   RECT r = scale.Scaled(RECT{4, 4, 164, 37});  // each edge on its own
//
// Rectangles scale edge by edge, so rectangles that touch at 96 DPI still
// touch (and never overlap) when scaled; their width may then differ by one
// from Scale(width). Points (x, y), sizes (cx, cy) and rectangles (left, top,
// right, bottom) of any type with those members work, system types too.
// A DPI of 0 or less means 96.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kBaseDpi = 96;

namespace dpi_shapes {
template <typename T>
concept Rectangle = requires(T r) {
  r.left;
  r.top;
  r.right;
  r.bottom;
};
template <typename T>
concept ExtentSize = requires(T s) {
  s.cx;
  s.cy;
};
template <typename T>
concept Size = requires(T s) {
  s.width;
  s.height;
};
}  // namespace dpi_shapes

class DpiScale {
 public:
  constexpr DpiScale() = default;
  constexpr explicit DpiScale(int dpi) : dpi_(dpi > 0 ? dpi : kBaseDpi) {}

  constexpr int Dpi() const { return dpi_; }
  constexpr bool IsBase() const { return dpi_ == kBaseDpi; }

  // 96-DPI pixels to this DPI, rounded to the nearest, halves away from zero.
  constexpr int Scale(int pixels) const { return MulDivRounded(pixels, dpi_, kBaseDpi); }
  // Pixels at this DPI back to 96-DPI pixels, rounded the same way.
  constexpr int Unscale(int pixels) const { return MulDivRounded(pixels, kBaseDpi, dpi_); }
  // A floating-point length (a text box, a factor-dependent size), unrounded.
  constexpr double ScaleExact(double pixels) const { return pixels * dpi_ / kBaseDpi; }

  template <typename T>
  constexpr T Scaled(T value) const {
    return Map(value, [this](int v) { return Scale(v); });
  }
  template <typename T>
  constexpr T Unscaled(T value) const {
    return Map(value, [this](int v) { return Unscale(v); });
  }

  constexpr bool operator==(const DpiScale&) const = default;

 private:
  static constexpr int MulDivRounded(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
  }

  template <typename T, typename Fn>
  static constexpr T Map(T value, Fn scale) {
    if constexpr (dpi_shapes::Rectangle<T>) {
      value.left = scale(value.left);
      value.top = scale(value.top);
      value.right = scale(value.right);
      value.bottom = scale(value.bottom);
    } else if constexpr (dpi_shapes::ExtentSize<T>) {
      value.cx = scale(value.cx);
      value.cy = scale(value.cy);
    } else if constexpr (dpi_shapes::Size<T>) {
      value.width = scale(value.width);
      value.height = scale(value.height);
    } else {
      value.x = scale(value.x);
      value.y = scale(value.y);
    }
    return value;
  }

  int dpi_ = kBaseDpi;
};

}  // namespace platform
