// The compare window at 96, 144 and 192 DPI (ctest runs these in a wine
// prefix of each): every control where the 96-DPI layout puts it, times the
// factor; no two visible controls overlapping; no label cut; fonts and
// images made for the DPI. And a move to a monitor of another DPI, which
// wine never makes itself, told by the frame's WM_DPICHANGED.

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/FramePlugins_win.h"
#include "app/ImgCompareMain_win.h"
#include "app/LangText.h"
#include "comparecore/CompareLayout.h"
#include "comparecore/ResultColumns.h"
#include "comparewindow/CImgCmp2017_win.h"
#include "platform/Dpi_win.h"
#include "platform/Text.h"
#include "resources/resource.h"
#include "tests/gui/CompareFixtures.h"
#include "tests/gui/DisplayDpi.h"
#include "tests/gui/MessagePump.h"
#include "tests/gui/ShellFixtures.h"

namespace {

using comparewindow::Box;
using comparewindow::CImgCmp2017;
using comparewindow::CompareLayout;
using comparewindow::Side;

// The dialog's client size at 96 DPI (as in a 1024 x 768 frame); scaled by
// the factor at other DPIs.
constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 660;
// The point size the dialog template's font is expected to have. At a DPI of D its height is
// -MulDiv(8, D, 72): -11 at 96 (10.67 rounded), -16 at 144 and -21 at 192.
constexpr int kTemplatePoints = 8;

// Pairs a control's window with a pointer to the member of CompareLayout that holds its box, so
// that one loop can compare any control with the box the layout computes for it. The name only
// labels failure messages.
struct Placed {
  const char* name;
  HWND control;
  // Used as base.*box to pick this control's Box out of a CompareLayout value.
  Box CompareLayout::*box;
};

// The order is fixed. The move test keeps the rectangles of a first call by index and compares
// them with a later call's entries, so both calls must list the controls in the same order. The
// handles are read at the time of the call, so a later call sees whatever windows the view holds
// then.
std::vector<Placed> PlacedControls(CImgCmp2017& view) {
  const HWND d = view.hwnd();
  auto& bars = view.Toolbars();
  return {
      {"status", ::GetDlgItem(d, IDC_STATUS_LINE), &CompareLayout::status},
      {"progress", ::GetDlgItem(d, IDC_PROGRESS), &CompareLayout::progress},
      {"left field", ::GetDlgItem(d, IDC_FIELD_LEFT), &CompareLayout::leftField},
      {"left ...", ::GetDlgItem(d, IDC_CHOOSE_LEFT), &CompareLayout::leftChoose},
      {"left ...+", ::GetDlgItem(d, IDC_ADD_LEFT), &CompareLayout::leftAdd},
      {"right field", ::GetDlgItem(d, IDC_FIELD_RIGHT), &CompareLayout::rightField},
      {"right ...", ::GetDlgItem(d, IDC_CHOOSE_RIGHT), &CompareLayout::rightChoose},
      {"right ...+", ::GetDlgItem(d, IDC_ADD_RIGHT), &CompareLayout::rightAdd},
      {"start", ::GetDlgItem(d, IDC_START_STOP), &CompareLayout::startStop},
      {"pair info", ::GetDlgItem(d, IDC_PAIR_INFO), &CompareLayout::infoBox},
      {"left caption", ::GetDlgItem(d, IDC_CAPTION_LEFT), &CompareLayout::leftCaption},
      {"right caption", ::GetDlgItem(d, IDC_CAPTION_RIGHT), &CompareLayout::rightCaption},
      {"left preview", ::GetDlgItem(d, IDC_PREVIEW_LEFT), &CompareLayout::leftPreview},
      {"right preview", ::GetDlgItem(d, IDC_PREVIEW_RIGHT), &CompareLayout::rightPreview},
      {"left info", ::GetDlgItem(d, IDC_INFO_LEFT), &CompareLayout::leftInfo},
      {"right info", ::GetDlgItem(d, IDC_INFO_RIGHT), &CompareLayout::rightInfo},
      {"left preview bar", bars.PreviewBar(Side::Left), &CompareLayout::leftPreviewBar},
      {"right preview bar", bars.PreviewBar(Side::Right), &CompareLayout::rightPreviewBar},
      {"search bar", bars.SearchBar(), &CompareLayout::searchBar},
      {"match bar", bars.MatchBar(), &CompareLayout::matchBar},
      {"list", view.ResultList(), &CompareLayout::list},
  };
}

// WM_GETFONT returns the font last set on the control. It returns null when the control draws with
// the system font.
HFONT FontOf(HWND control) {
  return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}

// Gives 0 when the control has no font or GetObjectW fails. A missing font then fails the equality
// with the negative expected height instead of reading an empty LOGFONT. A negative lfHeight is
// the character height in pixels.
LONG FontHeight(HWND control) {
  LOGFONTW font{};
  const HFONT handle = FontOf(control);
  return handle && ::GetObjectW(handle, sizeof font, &font) ? font.lfHeight : 0;
}

// Measures text as the control would draw it: the control's own font is selected into a DC of that
// control, and the guard puts the previous object back when it goes out of scope.
SIZE Extent(HWND control, const std::wstring& text) {
  platform::WindowDc dc(control);
  platform::SelectObjectGuard select(dc.get(), FontOf(control));
  SIZE size{};
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Reports the icon width only for a square image list. A null list, a failed query or non-square
// images all give 0, so any of them fails the comparison with the expected square size.
int ImageListSize(HIMAGELIST images) {
  int cx = 0, cy = 0;
  return images && ::ImageList_GetIconSize(images, &cx, &cy) && cx == cy ? cx : 0;
}

// TB_GETIMAGELIST gives the toolbar's normal (enabled) image list.
int ToolbarImageSize(HWND bar) {
  return ImageListSize(reinterpret_cast<HIMAGELIST>(::SendMessageW(bar, TB_GETIMAGELIST, 0, 0)));
}

// The heights the window measured at its DPI, as the test measures them.
struct Heights {
  // text is the tmHeight of the info line's font, field is the outer height of the right folder
  // field, and bar is the toolbar height the window reports itself.
  int text = 0, field = 0, bar = 0;
};

// These are the same three measured inputs that LayOutCompareWindow takes. Reading them from the
// live window lets the test rebuild the layout the window should have chosen.
Heights MeasuredHeights(CImgCmp2017& view) {
  Heights h;
  // The left info line carries the template font, so its text metrics stand for the dialog's text
  // height.
  const HWND info = ::GetDlgItem(view.hwnd(), IDC_INFO_LEFT);
  platform::WindowDc dc(info);
  platform::SelectObjectGuard select(dc.get(), FontOf(info));
  TEXTMETRICW text{};
  ::GetTextMetricsW(dc.get(), &text);
  h.text = text.tmHeight;
  RECT field{};
  ::GetWindowRect(::GetDlgItem(view.hwnd(), IDC_FIELD_RIGHT), &field);
  h.field = field.bottom - field.top;
  h.bar = view.Toolbars().BarHeight();
  return h;
}

// Where each control is against the layout the window has at 96 DPI (its
// client size and measured heights taken back to 96 DPI), times the factor.
// The largest deviation in pixels.
int ExpectScaledLayout(CImgCmp2017& view, platform::DpiScale scale) {
  RECT client{};
  ::GetClientRect(view.hwnd(), &client);
  const Heights at = MeasuredHeights(view);
  // The layout is rebuilt at 96 DPI from the client size and heights taken back through Unscale.
  // At 144 DPI a 1500-pixel client width becomes 1000, for example. Because the measured heights
  // go through the same path, font rounding at the current DPI reaches the expected layout as
  // well.
  const CompareLayout base = comparewindow::LayOutCompareWindow(
      {scale.Unscale(client.right), scale.Unscale(client.bottom), view.Options().TwoFolders(),
       scale.Unscale(at.text), scale.Unscale(at.field), scale.Unscale(at.bar)});
  int largest = 0;
  for (const Placed& placed : PlacedControls(view)) {
    const Box& box = base.*placed.box;
    // Visibility must match the layout for every control, including the hidden ones, before
    // positions are compared.
    EXPECT_EQ(::IsWindowVisible(placed.control) != FALSE, box.visible) << placed.name;
    if (!box.visible) continue;
    // Scaled takes the 96-DPI box back to the window's pixels, the coordinates RectIn reports.
    const RECT want = scale.Scaled(RECT{box.left, box.top, box.right, box.bottom});
    const RECT got = guitest::RectIn(view.hwnd(), placed.control);
    // The deviation is the worst of the four edges, so one edge that is out by a few pixels
    // decides it even when the others match.
    const int deviation =
        std::max({std::abs(got.left - want.left), std::abs(got.top - want.top),
                  std::abs(got.right - want.right), std::abs(got.bottom - want.bottom)});
    // Two pixels leave room for the window's own rounding at non-integer factors such as 1.5,
    // where a 96-DPI edge at 333 lands between 499 and 500.
    EXPECT_LE(deviation, 2) << placed.name << ": " << got.left << "," << got.top << "," << got.right
                            << "," << got.bottom << " for " << want.left << "," << want.top << ","
                            << want.right << "," << want.bottom;
    // Only the largest deviation is returned, for the printed summary; the per-control checks
    // above already failed any control over the limit.
    largest = std::max(largest, deviation);
  }
  return largest;
}

// Walks the dialog's direct children only and tests each visible pair once (j > i). The n*(n-1)/2
// pairs are enough because intersection is symmetric.
void ExpectNoOverlaps(HWND dialog) {
  std::vector<std::pair<int, RECT>> shown;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::IsWindowVisible(child))
      shown.push_back({::GetDlgCtrlID(child), guitest::RectIn(dialog, child)});
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      RECT both{};
      // IntersectRect treats right and bottom as exclusive, so two controls that merely share an
      // edge do not count as overlapping.
      EXPECT_FALSE(::IntersectRect(&both, &shown[i].second, &shown[j].second))
          << "controls " << shown[i].first << " and " << shown[j].first;
    }
}

// The texts of the statics and buttons in their controls' own fonts, and the
// toolbar labels on their buttons.
void ExpectLabelsFit(CImgCmp2017& view) {
  const HWND dialog = view.hwnd();
  // Only visible children are checked, since a hidden control's label cannot be seen cut.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    // Class names longer than the 32-character buffer are cut short, so they match neither
    // "Button" nor "Static" and are skipped.
    wchar_t kind[32] = {};
    ::GetClassNameW(child, kind, 32);
    const bool button = std::wstring(kind) == L"Button";
    if (!button && std::wstring(kind) != L"Static") continue;
    const std::wstring text = guitest::TextOf(child);
    // Controls without text, such as pictures or empty statics, have nothing to cut.
    if (text.empty()) continue;
    RECT client{};
    ::GetClientRect(child, &client);
    const SIZE size = Extent(child, text);
    // A push button draws its text inside its frame and focus rectangle.
    const int padding = button ? 4 * ::GetSystemMetrics(SM_CXEDGE) + 2 : 0;
    EXPECT_LE(size.cx + padding, client.right)
        << "control " << ::GetDlgCtrlID(child) << " \"" << platform::ToUtf8(text) << "\"";
    // The height is compared without padding, against the control's client height.
    EXPECT_LE(size.cy, client.bottom) << "control " << ::GetDlgCtrlID(child);
  }
  auto& bars = view.Toolbars();
  for (HWND bar : {bars.SearchBar(), bars.MatchBar(), bars.PreviewBar(Side::Left)}) {
    // Toolbar labels are checked per button, against each button's own item rectangle rather than
    // the bar's size.
    const int count = static_cast<int>(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      TBBUTTON button{};
      ::SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
      // The text comes from the toolbars' record of the label for that command, measured in the
      // bar's font below.
      const std::wstring label = bars.Label(bar, button.idCommand);
      RECT rect{};
      ::SendMessageW(bar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
      const SIZE size = Extent(bar, label);
      EXPECT_LE(size.cx, rect.right - rect.left) << platform::ToUtf8(label);
      EXPECT_LE(size.cy, rect.bottom - rect.top) << platform::ToUtf8(label);
    }
  }
}

// Fonts and images as made for a DPI.
void ExpectFontsAndImagesFor(CImgCmp2017& view, int dpi) {
  const HWND dialog = view.hwnd();
  // The expected image size for this DPI, shared by the preview bars, the row bars and the list's
  // mark images.
  const int images = platform::SmallImageSize(dpi);
  // The view's own scale must already be at this DPI, or the font and image checks below would
  // test the wrong sizes.
  EXPECT_EQ(view.Scale().Dpi(), dpi);
  // The captions and the status line use the status font, while the controls listed next keep the
  // template's 8-point font at this DPI.
  EXPECT_EQ(FontHeight(::GetDlgItem(dialog, IDC_CAPTION_LEFT)),
            platform::StatusLogFont(dpi).lfHeight);
  EXPECT_EQ(FontHeight(::GetDlgItem(dialog, IDC_STATUS_LINE)),
            platform::StatusLogFont(dpi).lfHeight);
  for (int id : {IDC_START_STOP, IDC_FIELD_RIGHT, IDC_INFO_LEFT, IDC_PAIR_INFO})
    EXPECT_EQ(FontHeight(::GetDlgItem(dialog, id)), -::MulDiv(kTemplatePoints, dpi, 72)) << id;
  // The search bar's labels are drawn in the icon title font of this DPI.
  EXPECT_EQ(FontHeight(view.Toolbars().SearchBar()), platform::IconTitleLogFont(dpi).lfHeight);
  for (Side side : {Side::Left, Side::Right}) {
    EXPECT_EQ(ToolbarImageSize(view.Toolbars().PreviewBar(side)), images);
    EXPECT_EQ(ToolbarImageSize(view.Toolbars().RowBar(side)), images);
  }
  EXPECT_EQ(ImageListSize(ListView_GetImageList(view.ResultList(), LVSIL_SMALL)), images)
      << "the mark images, drawn at the size";
  // Columns at least as wide as their 96-DPI widths scaled (wider where a title needs it).
  for (int column = 0; column < comparewindow::kColumnCount; ++column)
    EXPECT_GE(ListView_GetColumnWidth(view.ResultList(), column),
              platform::DpiScale(dpi).Scale(comparewindow::ColumnLayoutOf(column).width) - 1)
        << "column " << column;
}

// Every test begins in English, because labels are compared as texts and measured in pixels, and
// both depend on the language.
class CompareWindowDpi : public testing::Test {
 protected:
  void SetUp() override {
    app::SetCurrentLanguage(app::kLanguageEnglish);
    app::ReloadTexts();
  }
  // Constructed before SetUp runs, so the language change and everything the view stores go to a
  // settings file of this test only.
  guitest::TempSettings settings_;
};

// Run at 96, 144 and 192 DPI.
TEST_F(CompareWindowDpi, OpensLaidOutAsAt96DpiTimesTheFactor) {
  // The DPI of the prefix this run uses. The same test runs once for each prefix.
  const int dpi = testdpi::DisplayDpi();
  const platform::DpiScale scale = testdpi::DisplayScale();
  // A visible popup host whose size is the scaled client size, so that the view placed in it
  // should get a client width of exactly scale.Scale(1000).
  const HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                      0, scale.Scale(kClientWidth), scale.Scale(kClientHeight),
                                      nullptr, nullptr, nullptr, nullptr);
  // Asserted because every later step needs the host window.
  ASSERT_NE(host, nullptr);
  {
    // The inner scope ends the view, and with it its window, before the host is destroyed below.
    CImgCmp2017 view;
    ASSERT_TRUE(guitest::OpenView(view, host));
    RECT client{};
    ::GetClientRect(view.hwnd(), &client);
    // Only the width is compared with the host. The full layout check below works from whatever
    // client size the view actually has.
    EXPECT_EQ(client.right, scale.Scale(kClientWidth));
    ExpectFontsAndImagesFor(view, dpi);
    // The one-folder layout is checked first. The mode is then switched once on the same view and
    // stays switched for the second pass.
    for (bool two : {false, true}) {
      SCOPED_TRACE(two ? "two folders" : "one folder");
      // Choosing 2 from the compare-mode menu selects two folders, the mode the other tests reach
      // the same way.
      if (two)
        guitest::ChooseFromOptionMenu(view, view.Toolbars().MatchBar(),
                                      comparewindow::kMatchCompareMode, 2);
      // Confirms the switch took effect before the layout is judged against the two-folder layout.
      ASSERT_EQ(view.Options().TwoFolders(), two);
      const int deviation = ExpectScaledLayout(view, scale);
      std::printf("[ DPI %d ] largest deviation from the scaled 96-DPI layout: %d px\n", dpi,
                  deviation);
      ExpectNoOverlaps(view.hwnd());
      ExpectLabelsFit(view);
    }
    // Starting a warning puts up the folder field's balloon. Its maximum width is expected as 600
    // pixels at 96 DPI, scaled.
    view.Folder(engine::PathBox::Right).StartWarning(L"Bad path", L"Check");
    EXPECT_EQ(::SendMessageW(comparewindow::FolderField::BalloonTip(), TTM_GETMAXTIPWIDTH, 0, 0),
              scale.Scale(600))
        << "the balloon's width";
    // The warning is ended before the view is destroyed, so the balloon does not outlive its
    // field.
    view.Folder(engine::PathBox::Right).EndWarning();
  }
  ::DestroyWindow(host);
}

// Wine sends no WM_DPICHANGED: the test sends the frame one, as Windows does
// when the frame is moved to a monitor of another DPI.
TEST_F(CompareWindowDpi, MovedToAMonitorOfAnotherDpiIsMadeAsIfOpenedThere) {
  const int dpi = testdpi::DisplayDpi();
  // A run at 96 DPI moves to 192, and runs at 144 or 192 move to 96, so each run crosses to a DPI
  // other than its own.
  const int other = dpi == 96 ? 192 : 96;
  app::CImgCompareMain frame;
  app::FrameStart start;
  // The frame builds its hosted view through this factory. The view is then reached through
  // HostedView, as a compare window.
  start.createView = app::CreateHostedView;
  ASSERT_TRUE(guitest::OpenFrame(frame, start));
  auto* view = dynamic_cast<CImgCmp2017*>(frame.HostedView());
  ASSERT_NE(view, nullptr);
  // Lets the work the frame posted while opening finish before anything is measured.
  guitest::PumpPending();
  const HWND dialog = view->hwnd();
  // The frame cannot be larger than the screen, nor its view: the view is
  // given its size by the test, the same at both DPIs.
  const auto sizeView = [&](int at) {
    const platform::DpiScale scale(at);
    view->Resize(RECT{0, 0, scale.Scale(kClientWidth), scale.Scale(kClientHeight)});
  };
  // The sizes and column widths recorded next are taken at a known view size, so that the return
  // trip can be compared exactly.
  sizeView(dpi);
  std::vector<RECT> placedBefore;
  std::vector<int> widthsBefore;
  for (int column = 0; column < comparewindow::kColumnCount; ++column)
    widthsBefore.push_back(ListView_GetColumnWidth(view->ResultList(), column));
  for (const Placed& placed : PlacedControls(*view))
    placedBefore.push_back(guitest::RectIn(dialog, placed.control));

  // Builds the rectangle Windows would suggest: the frame's current rectangle with its width and
  // height scaled by to/from, top-left kept. A 1024-pixel-wide frame going from 96 to 192 is
  // offered 2048. SendMessageW returns only after the frame has handled the message, so the
  // pointer to the local rectangle stays valid for that time.
  const auto moveTo = [&](int to, int from) {
    RECT window{};
    ::GetWindowRect(frame.hwnd(), &window);
    RECT suggested{window.left, window.top,
                   window.left + ::MulDiv(window.right - window.left, to, from),
                   window.top + ::MulDiv(window.bottom - window.top, to, from)};
    ::SendMessageW(frame.hwnd(), WM_DPICHANGED, MAKEWPARAM(to, to),
                   reinterpret_cast<LPARAM>(&suggested));
    // Pumps whatever the frame posted in handling the DPI change, such as rebuilt controls or a
    // new layout.
    guitest::PumpPending();
  };
  moveTo(other, dpi);
  // Fonts and images are checked straight after the move: they depend on the new DPI, not on the
  // size the view gets next.
  ExpectFontsAndImagesFor(*view, other);
  sizeView(other);
  // The layout is judged at the target DPI, against the 96-DPI layout scaled by that DPI's factor.
  const int deviation = ExpectScaledLayout(*view, platform::DpiScale(other));
  std::printf("[ DPI %d to %d ] largest deviation from the scaled 96-DPI layout: %d px\n", dpi,
              other, deviation);
  ExpectNoOverlaps(dialog);
  ExpectLabelsFit(*view);
  // The rebuilt search bar must come back enabled, since no run is going.
  EXPECT_TRUE(::IsWindowEnabled(view->Toolbars().SearchBar())) << "made anew, idle";

  // And back: as it opened.
  moveTo(dpi, other);
  // The view gets back the same size it had before the first move.
  sizeView(dpi);
  ExpectFontsAndImagesFor(*view, dpi);
  // Read afresh, so any control windows rebuilt by the two moves are the ones measured. The order
  // matches placedBefore.
  const std::vector<Placed> again = PlacedControls(*view);
  for (size_t i = 0; i < again.size(); ++i) {
    const RECT now = guitest::RectIn(dialog, again[i].control);
    // Exact equality: after going to the other DPI and back, every control must sit where it sat
    // when the view opened.
    EXPECT_TRUE(::EqualRect(&now, &placedBefore[i])) << again[i].name;
  }
  for (int column = 0; column < comparewindow::kColumnCount; ++column)
    EXPECT_NEAR(ListView_GetColumnWidth(view->ResultList(), column), widthsBefore[column], 1);
  ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0);
}

}  // namespace
