// What the system tells the program about the display's DPI, in the prefix
// the runner set up for it.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Dpi_win.h"
#include "tests/gui/DisplayDpi.h"

namespace {

TEST(DisplayDpi, SystemAndWindowsReportThePrefixDpi) {
  const int dpi = testdpi::DisplayDpi();
  EXPECT_EQ(platform::SystemDpi(), dpi);
  platform::WindowDc screen(nullptr);
  EXPECT_EQ(::GetDeviceCaps(screen.get(), LOGPIXELSY), dpi);

  HWND window = ::CreateWindowExW(0, L"STATIC", L"dpi", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::WindowDpi(window), dpi);
  ::DestroyWindow(window);
}

TEST(DisplayDpi, MessageFontAndMetricsFollowTheDpiAskedFor) {
  // The font for twice the DPI is about twice as high, whatever the display.
  const LOGFONTW normal = platform::MessageLogFont(96);
  const LOGFONTW large = platform::MessageLogFont(192);
  ASSERT_NE(normal.lfHeight, 0);
  EXPECT_NEAR(std::abs(large.lfHeight), 2 * std::abs(normal.lfHeight), 1);
  EXPECT_NEAR(platform::MetricForDpi(SM_CXVSCROLL, 192),
              2 * platform::MetricForDpi(SM_CXVSCROLL, 96), 1);
  platform::UniqueFont font = platform::CreateMessageFont(testdpi::DisplayDpi());
  EXPECT_TRUE(font);
}

TEST(DisplayDpi, SmallImagesAreChosenFromTheSourceSizes) {
  EXPECT_EQ(platform::SmallImageSize(96), 16);
  EXPECT_EQ(platform::SmallImageSize(120), 16);
  EXPECT_EQ(platform::SmallImageSize(144), 24);
  EXPECT_EQ(platform::SmallImageSize(168), 24);
  EXPECT_EQ(platform::SmallImageSize(192), 32);
  EXPECT_EQ(platform::SmallImageSize(288), 32);
}

}  // namespace
