/*
 * Implements the loupe's rules without any window: factor steps by key and wheel, the stored
 * integer factor, the factor text, window sizes held to the screen and scaled by DPI, the window
 * and source rectangles for each update, the cycle of display modes and the hint titles. The
 * functions keep no state of their own; only NextHintTitle changes a value, the counter the caller
 * passes in and keeps between calls.
 */
#include "viewing/LupeRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace viewing {

float FactorUp(float factor) { return factor >= kLupeMaxFactor ? factor : factor + 1.0f; }

// At 2 or below the factor stays, so 1.66 or 1 is kept and the keys never step below 2 this way.
float FactorDownByKey(float factor) { return factor > 2.0f ? factor - 1.0f : factor; }

float FactorDownByWheel(float factor) { return factor > 1.0f ? factor - 1.0f : factor; }

std::optional<float> FactorForKey(int key) {
  if (key == '1') return 1.0f;
  if (key == 'Q') return 1.33f;
  if (key == 'W') return 1.66f;
  if (key >= '2' && key <= '9') return static_cast<float>(key - '0');
  return std::nullopt;
}

// Truncation drops fractions, so a factor of 1.66 reads back as 1.
int StoredFactor(float factor) { return static_cast<int>(factor); }

float FactorFromStored(int stored) {
  if (stored <= 0) return kLupeDefaultFactor;
  if (stored >= 16) return kLupeMaxFactor;
  return static_cast<float>(stored);
}

std::wstring FactorText(float factor) {
  char text[32];
  // Only ASCII characters come out, so widening each char gives the same text; 2.0f becomes "2.0 X
  // ".
  std::snprintf(text, sizeof text, "%.1f X ", static_cast<double>(factor));
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

namespace {

// The largest 96-DPI length that scales to no more than `pixels`.
int LargestFitting(int pixels, platform::DpiScale scale) {
  // Unscaling can round up, so the loop steps down until scaling back no longer exceeds the
  // pixels.
  int length = scale.Unscale(pixels);
  while (length > 0 && scale.Scale(length) > pixels) --length;
  return length;
}

}  // namespace

LupeSize LimitedSize(LupeSize wanted, LupeSize screen, platform::DpiScale scale) {
  // Even sizes keep the window's halves whole, so it sits centred on the cursor.
  LupeSize size{wanted.width & ~1, wanted.height & ~1};
  // The minimum is applied after the screen limit, so a screen smaller than 100 x 150 still gives
  // 100 x 150.
  size.height =
      std::max(std::min(size.height, LargestFitting(screen.height, scale)), kLupeMinHeight);
  size.width = std::max(std::min(size.width, LargestFitting(screen.width, scale)), kLupeMinWidth);
  return size;
}

LupeSize ScaledLupeSize(LupeSize size, platform::DpiScale scale) {
  // At 96 DPI it is the size LimitedSize made, odd only where the screen is.
  if (scale.IsBase()) return size;
  // Scaling can make an even size odd, so the lowest bit is cleared again.
  return {scale.Scale(size.width) & ~1, scale.Scale(size.height) & ~1};
}

LupeView ComputeLupeView(int cursorX, int cursorY, LupeSize current, float factor, bool fullScreen,
                         const LupeScreen& screen, int frameX, int frameY) {
  const double hx = current.width / 2.0;
  const double hy = current.height / 2.0;
  const double z = factor;
  LupeView view;
  view.centreX = cursorX;
  view.centreY = cursorY;
  double ox = 0;
  double oy = 0;
  if (fullScreen) {
    // The centre may sit up to the frame widths beyond the screen edge, so only the frame hangs
    // off the screen and the client area still covers it.
    if (view.centreX - hx < screen.left - frameX)
      view.centreX = static_cast<int>(screen.left - frameX + hx);
    if (view.centreY - hy < screen.top - frameY)
      view.centreY = static_cast<int>(screen.top - frameY + hy);
    if (view.centreX + hx > screen.left + screen.width + frameX)
      view.centreX = static_cast<int>(screen.left + screen.width + frameX - hx);
    if (view.centreY + hy > screen.top + screen.height + frameY)
      view.centreY = static_cast<int>(screen.top + screen.height + frameY - hy);
    // A screen point d from the centre is shown at d * z from it; shifting
    // the source by d / k with k = 1 + 1 / (z - 1) puts the image of the
    // point under the cursor at the cursor. At factor 1 nothing moves.
    if (z != 1.0) {
      // k is z / (z - 1); at factor 2, k is 2, so a cursor 100 pixels right of the centre shifts
      // the source 50 pixels right.
      const double k = 1.0 + 1.0 / (z - 1.0);
      ox = (cursorX - view.centreX) / k;
      oy = (cursorY - view.centreY) / k;
    }
  }
  // Truncation keeps the magnified source within the window: 600 wide at factor 3 gives a
  // half-source of 100.
  const double halfSourceX = std::trunc(hx / z);
  const double halfSourceY = std::trunc(hy / z);
  view.source = {static_cast<int>(view.centreX - halfSourceX + ox),
                 static_cast<int>(view.centreY - halfSourceY + oy),
                 static_cast<int>(view.centreX + halfSourceX + ox),
                 static_cast<int>(view.centreY + halfSourceY + oy)};
  const int halfX = static_cast<int>(hx);
  const int halfY = static_cast<int>(hy);
  view.window = {view.centreX - halfX, view.centreY - halfY, view.centreX + halfX,
                 view.centreY + halfY};
  return view;
}

int NextDisplayMode(int mode) { return (mode + 1) % kLupeModeCount; }

std::optional<std::wstring> NextHintTitle(int& counter, bool german) {
  static const wchar_t* const kGerman[] = {L"Klicken Sie bitte hier ", L"um den Tastaturfocus",
                                           L"zu erhalten", L"um die Lupe einzustellen",
                                           L"[UMSCHALT+ESC]=To-Tray\n"};
  static const wchar_t* const kEnglish[] = {L"Click here to", L"set keyboard focus",
                                            L"to resize Magnifi", L"over the Keyboard",
                                            L"[CTRL+ESC]=To-Tray\n"};
  // The counter is reset when out of range, so values 200, 400 and so on up to 1000 give title
  // indices 0 to 4.
  if (counter < 0 || counter >= 1000) counter = 0;
  ++counter;
  std::optional<std::wstring> title;
  if (counter % 200 == 0) {
    const int index = counter / 200 - 1;
    title = german ? kGerman[index] : kEnglish[index];
  }
  // After the fifth title the cycle starts again at 0.
  if (counter >= 1000) counter = 0;
  return title;
}

}  // namespace viewing
