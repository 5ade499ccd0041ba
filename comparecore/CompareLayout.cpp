#include "comparecore/CompareLayout.h"

#include <algorithm>

namespace comparewindow {
namespace {

using platform::DpiScale;

// At 96 DPI.
constexpr int kRowGap = 3;
constexpr int kFieldToButton = 1;
constexpr int kButtonToButton = 2;
constexpr int kProgressHeight = 10;
constexpr int kColumnInset = 6;
constexpr int kLinePadding = 2;  // a text line's height beyond the font's
constexpr int kStartStopPadding = 4;
constexpr int kInfoBoxPadding = 8;
constexpr int kPanelToPane = 2;
// The previews take this share of the height left over; the list the rest.
constexpr int kPreviewSharePercent = 50;

// A distance down the window: what counts at 96 DPI kept apart from what
// was measured at the window's DPI, so the fixed part is scaled as one sum
// and the roundings of its pieces do not add up.
struct Span {
  int fixed = 0;
  int measured = 0;
  Span operator+(Span other) const { return {fixed + other.fixed, measured + other.measured}; }
};
Span Fixed(int pixelsAt96) { return {pixelsAt96, 0}; }
Span Measured(int pixels) { return {0, pixels}; }

Box Row(int left, int right, int top, int height) {
  return {left, top, std::max(left, right), top + std::max(0, height)};
}

class Rows {
 public:
  explicit Rows(DpiScale scale) : scale_(scale) {}
  int At(Span span) const { return scale_.Scale(span.fixed) + span.measured; }
  // From `top` down `height`, edge by edge, so rows that touch at 96 DPI still touch.
  Box Band(int left, int right, Span top, Span height) const {
    const int y = At(top);
    return Row(left, right, y, At(top + height) - y);
  }

 private:
  DpiScale scale_;
};

// A field with its two buttons from left to right, the buttons at the right
// end. Each edge is scaled as its distance from `right`.
void FolderGroup(DpiScale scale, int left, int right, int top, int height, Box& field, Box& choose,
                 Box& add) {
  add = Row(right - scale.Scale(kFolderButtonWidth), right, top, height);
  const int chooseRight = right - scale.Scale(kFolderButtonWidth + kButtonToButton);
  choose =
      Row(right - scale.Scale(2 * kFolderButtonWidth + kButtonToButton), chooseRight, top, height);
  field = Row(left, right - scale.Scale(2 * kFolderButtonWidth + kButtonToButton + kFieldToButton),
              top, height);
}

}  // namespace

CompareLayout LayOutCompareWindow(const LayoutInput& in) {
  CompareLayout out;
  const DpiScale scale = in.scale;
  const Rows rows(scale);
  const int left = scale.Scale(kMargin);
  const int right = std::max(left, in.width - scale.Scale(kMargin));
  const int centre = in.width / 2;
  const Span line = Measured(in.textHeight) + Fixed(kLinePadding);
  const Span gap = Fixed(kRowGap);

  Span y = Fixed(kMargin);
  out.status = rows.Band(left, right, y, line);
  y = y + line + gap;
  out.progress = rows.Band(left, right, y, Fixed(kProgressHeight));
  y = y + Fixed(kProgressHeight) + gap + Fixed(1);

  const int fieldTop = rows.At(y);
  if (in.twoFolders) {
    const int reach = scale.Scale(kFolderGapFromCentre);
    FolderGroup(scale, left, centre - reach, fieldTop, in.fieldHeight, out.leftField,
                out.leftChoose, out.leftAdd);
    FolderGroup(scale, centre + reach, right, fieldTop, in.fieldHeight, out.rightField,
                out.rightChoose, out.rightAdd);
  } else {
    FolderGroup(scale, left, right, fieldTop, in.fieldHeight, out.rightField, out.rightChoose,
                out.rightAdd);
    out.leftField.visible = out.leftChoose.visible = out.leftAdd.visible = false;
  }
  y = y + Measured(in.fieldHeight) + gap + Fixed(1);

  // What stays fixed below the previews: information lines, preview bars,
  // both option bars, and the gaps.
  const Span below = line + gap + Measured(in.barHeight) + gap + Measured(2 * in.barHeight) +
                     Fixed(1) + gap + Fixed(kMargin);
  const Span captionTop = y;
  const Span paneTop = captionTop + line + Fixed(1);
  const int flexible = std::max(0, in.height - rows.At(paneTop + below));
  const int paneHeight = flexible * kPreviewSharePercent / 100;

  const int columnLeft = centre - scale.Scale(kInfoColumnWidth / 2);
  const int columnRight = centre + scale.Scale(kInfoColumnWidth / 2);
  const int insetLeft = centre - scale.Scale(kInfoColumnWidth / 2 - kColumnInset);
  const int insetRight = centre + scale.Scale(kInfoColumnWidth / 2 - kColumnInset);
  out.leftCaption = rows.Band(left, columnLeft, captionTop, line);
  out.rightCaption = rows.Band(columnRight, right, captionTop, line);
  const Span pane = Measured(paneHeight);
  out.leftPreview = rows.Band(left, columnLeft, paneTop, pane);
  out.rightPreview = rows.Band(columnRight, right, paneTop, pane);

  out.startStop = rows.Band(insetLeft, insetRight, paneTop,
                            Measured(in.fieldHeight) + Fixed(kStartStopPadding));
  const int paneBottom = out.leftPreview.bottom;
  const int infoHeight =
      std::min(3 * in.textHeight + scale.Scale(kInfoBoxPadding),
               std::max(0, paneBottom - out.startStop.bottom - scale.Scale(kRowGap)));
  const int infoTop =
      out.startStop.bottom + std::max(0, paneBottom - out.startStop.bottom - infoHeight) / 2;
  out.infoBox = Row(insetLeft, insetRight, infoTop, infoHeight);

  y = paneTop + pane + Fixed(1);
  out.leftInfo = rows.Band(left, columnLeft, y, line);
  out.rightInfo = rows.Band(columnRight, right, y, line);
  y = y + line + gap;
  const Span bar = Measured(in.barHeight);
  out.leftPreviewBar = rows.Band(left, columnLeft, y, bar);
  out.rightPreviewBar = rows.Band(columnRight, right, y, bar);
  y = y + bar + gap;
  out.searchBar = rows.Band(left, right, y, bar);
  y = y + bar + Fixed(1);
  out.matchBar = rows.Band(left, right, y, bar);
  y = y + bar + gap;
  const int listTop = rows.At(y);
  out.list = Row(left, right, listTop, in.height - scale.Scale(kMargin) - listTop);
  return out;
}

PreviewHostLayout LayOutPreviewHost(int cx, int cy, int previewMode, platform::DpiScale scale) {
  PreviewHostLayout out;
  if (previewMode != 2) {
    out.panel.visible = false;
    out.pane = Row(0, cx, 0, cy);
    return out;
  }
  const int middle = cx / 2;
  out.panel = Row(0, middle, 0, cy);
  out.pane = Row(middle + scale.Scale(kPanelToPane), cx, 0, cy);
  return out;
}

}  // namespace comparewindow
