/*
 * Works out where a preview pane puts a picture: a picture smaller than the pane in both
 * directions keeps its own size and is centred, and any other picture is scaled to fit with its
 * aspect ratio kept. FitRect gives the size of the stored copy, and PaintRect takes that size and
 * places it for drawing inside a DPI-scaled margin.
 */
#include "viewing/PreviewGeometry.h"

#include <algorithm>

namespace viewing {
namespace {

constexpr int kMargin = 5;  // at 96 DPI

PaneRect Centred(int cx, int cy, int w, int h) {
  const int x0 = std::max(0, (cx - w) / 2);
  const int y0 = std::max(0, (cy - h) / 2);
  return {x0, y0, x0 + w, y0 + h};
}

}  // namespace

PaneRect FitRect(const PaneRect& client, int w, int h) {
  const int cx = client.Width();
  const int cy = client.Height();
  // Both tests are strict, so a picture as wide or as tall as the client is still fitted.
  if (w < cx && h < cy) return Centred(cx, cy, w, h);
  const float rw = static_cast<float>(w) / static_cast<float>(cx);
  const float rh = static_cast<float>(h) / static_cast<float>(cy);
  if (rh > rw) {
    const int nw = static_cast<int>(static_cast<float>(w) / rh);
    const int x0 = (cx - nw) / 2;
    return {x0, client.top, x0 + nw, client.bottom};
  }
  // For example, 400x300 in a 200x200 client gives rw 2 and rh 1.5, so nh is 150 and y0 is 25.
  if (rw > rh) {
    const int nh = static_cast<int>(static_cast<float>(h) / rw);
    const int y0 = (cy - nh) / 2;
    return {client.left, y0, client.right, y0 + nh};
  }
  // Equal ratios fill the whole client.
  return client;
}

PaneRect PaintRect(int cx, int cy, int w, int h, platform::DpiScale scale) {
  if (w < cx && h < cy) return Centred(cx, cy, w, h);
  // The scaled size is worked out for the full client area but drawn inside
  // the margins, so fitted pictures come out two margins short on one side.
  const int margin = scale.Scale(kMargin);
  PaneRect rect{margin, margin, cx - margin, cy - margin};
  const float rw = static_cast<float>(w) / static_cast<float>(cx);
  const float rh = static_cast<float>(h) / static_cast<float>(cy);
  if (rh > rw) {
    const int nw = static_cast<int>(static_cast<float>(w) / rh);
    rect.left = (cx - nw) / 2;
    rect.right = rect.left + nw;
  } else if (rw > rh) {
    const int nh = static_cast<int>(static_cast<float>(h) / rw);
    rect.top = (cy - nh) / 2;
    // When rw equals rh, neither branch runs, and the picture fills the margined rectangle.
    rect.bottom = rect.top + nh;
  }
  return rect;
}

}  // namespace viewing
