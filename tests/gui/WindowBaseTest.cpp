/*
 * Checks that platform::BaseWindow passes a window's messages to its object's HandleMessage, keeps
 * a handler's exception from leaving through the system, and after destruction clears its handle
 * and calls OnFinalMessage once. CountingWindow records what it saw in public fields that the
 * tests read after DestroyWindow.
 */
#include <gtest/gtest.h>

#include "platform/Window_win.h"
#include "tests/gui/MessagePump.h"

namespace {

class CountingWindow : public platform::BaseWindow {
 public:
  int paints = 0;
  bool destroyed = false;
  bool throwAtEnd = false;
  int finalMessages = 0;

  bool Create() {
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpszClassName = L"DuploraTestCountingWindow";
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    return CreateWindowOfClass(windowClass, 0, L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr) != nullptr;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // Nothing here catches the throw; the first test expects SendMessageW to return 0 and the
      // window to stay alive.
      case WM_USER + 1:
        throw 42;  // must not unwind through the system
      case WM_DESTROY:
        destroyed = true;
        return 0;
      case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so a throw here tests that cleanup still
        // runs.
        if (throwAtEnd) throw 43;
        break;
    }
    return DefaultMessage(message, wParam, lParam);
  }
  void OnFinalMessage() override { ++finalMessages; }
};

TEST(BaseWindow, DispatchesToItsObjectAndSurvivesExceptions) {
  CountingWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(::SendMessageW(window.hwnd(), WM_USER + 1, 0, 0), 0);
  EXPECT_TRUE(::IsWindow(window.hwnd()));
  ::DestroyWindow(window.hwnd());
  EXPECT_TRUE(window.destroyed);
  EXPECT_EQ(window.hwnd(), nullptr);
  EXPECT_EQ(window.finalMessages, 1);
}

TEST(BaseWindow, LetsGoOfItsHandleWhenTheLastHandlerThrows) {
  CountingWindow window;
  ASSERT_TRUE(window.Create());
  const HWND handle = window.hwnd();
  // Set only after Create, so only the destruction throws.
  window.throwAtEnd = true;
  ::DestroyWindow(handle);
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(window.hwnd(), nullptr) << "no handle left dangling for the destructor";
  EXPECT_EQ(window.finalMessages, 1);
}

}  // namespace
