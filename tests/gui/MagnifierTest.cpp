// The screen loupe driven by its messages: keys, wheel, scroll, timers and
// the private mode message, with known pictures on the screen below it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/LangText.h"
#include "app/MyProfStr.h"
#include "tests/gui/BitsWindow.h"
#include "tests/gui/DisplayDpi.h"
#include "tests/gui/MessagePump.h"
#include "tests/support/TempFolder.h"
#include "viewing/CWinLupe_win.h"

namespace {

using viewing::CWinLupe;
using viewing::LupeRect;
using viewing::LupeSize;

// Every screen pixel of the pattern has a colour of its own.
COLORREF Encoded(int x, int y) { return RGB(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)); }

// Builds a top-down buffer of 4 bytes per pixel, blue, green, red, then alpha, with each pixel set
// to Encoded(x, y); 900 x 700 gives 2,520,000 bytes.
platform::Bitmap32 PatternBits(int width, int height) {
  platform::Bitmap32 bits;
  bits.width = width;
  bits.height = height;
  // The size_t cast comes first, so width * height * 4 is multiplied in size_t rather than int.
  bits.bits.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Row y starts (y * width) pixels in; each pixel takes four bytes, so pixel (3, 1) of a
      // 900-wide buffer starts at byte (900 + 3) * 4 = 3612.
      uint8_t* p = &bits.bits[(static_cast<size_t>(y) * width + x) * 4];
      const COLORREF colour = Encoded(x, y);
      // The buffer keeps blue first, so the colour's parts are taken out of the COLORREF one by
      // one and not copied whole.
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
      // Fully opaque, so the window shows the exact encoded colours.
      p[3] = 0xFF;
    }
  return bits;
}

// Gives red, green and blue as six uppercase hex digits, the same form the loupe's colour copy is
// compared with; eight chars hold the six digits and the NUL.
std::string HexColour(COLORREF colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return text;
}

// The whole window's rectangle, frame included, in screen pixels; the rectangle stays all zero if
// GetWindowRect fails.
LupeRect WindowRectOf(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// Removes earlier clipboard contents, so a copy that does nothing cannot match text left from
// before; if the clipboard cannot be opened, nothing happens.
void EmptyTheClipboard() {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

// Records the commands the loupe sends to its owner.
class OwnerWindow : public platform::BaseWindow {
 public:
  // The wParam of each WM_COMMAND, in arrival order.
  std::vector<WPARAM> commands;

  // Only the class name is set here; the result is true when a window was made.
  bool Create() {
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpszClassName = L"DuploraTestLupeOwner";
    return CreateWindowOfClass(windowClass, 0, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr) != nullptr;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Every command is recorded and then still handled as usual.
    if (message == WM_COMMAND) commands.push_back(wParam);
    return DefaultMessage(message, wParam, lParam);
  }
};

// The system magnifier runtime as the loupe calls it, recording the calls.
struct FakeMagnification {
  // The comma operator counts the call and then gives TRUE.
  static BOOL WINAPI Initialize() { return ++initialized, TRUE; }
  static BOOL WINAPI Uninitialize() { return ++uninitialized, TRUE; }
  // Reads the matrix as nine floats in rows; v[0], v[4] and v[8] are the diagonal, so a factor of
  // 2 is recorded as {2, 2, 1}.
  static BOOL WINAPI Transform(HWND, void* matrix) {
    const float* v = static_cast<const float*>(matrix);
    transform = {v[0], v[4], v[8]};
    return TRUE;
  }
  // Keeps only the last rectangle the loupe asked the control to show.
  static BOOL WINAPI Source(HWND, RECT rect) {
    source = {rect.left, rect.top, rect.right, rect.bottom};
    return TRUE;
  }
  // Always says composition is on, which lets the loupe choose its control path.
  static HRESULT WINAPI Composition(BOOL* enabled) { return *enabled = TRUE, S_OK; }
  // These counters and records are static, so every loupe in the process shares them and they
  // carry over from one test to the next.
  static inline int initialized = 0;
  static inline int uninitialized = 0;
  static inline std::vector<float> transform;
  static inline LupeRect source;

  // The loupe's entry points with these in place of the runtime's.
  static CWinLupe::EntryPoints Entries() {
    // Starts from default entries and sets each one that the loupe calls.
    CWinLupe::EntryPoints entries;
    entries.magInitialize = Initialize;
    entries.magUninitialize = Uninitialize;
    entries.magSetWindowTransform = Transform;
    entries.magSetWindowSource = Source;
    entries.dwmIsCompositionEnabled = Composition;
    // The layered-window call stays the system's own, since the layered modes 1 and 2 depend on
    // it.
    entries.setLayeredWindowAttributes = CWinLupe::EntryPoints::Lookup().setLayeredWindowAttributes;
    return entries;
  }
};

// The control's window class, as the runtime registers it, for one test.
class StandInControlClass {
 public:
  // Registers a class named "Magnifier" that uses the default window procedure, so the loupe can
  // create its control child without the real runtime.
  StandInControlClass() {
    WNDCLASSEXW control{sizeof control};
    control.lpfnWndProc = ::DefWindowProcW;
    control.hInstance = platform::ProgramInstance();
    control.lpszClassName = L"Magnifier";
    ::RegisterClassExW(&control);
  }
  // Unregisters the class on exit, so a later test does not find a "Magnifier" class.
  ~StandInControlClass() { ::UnregisterClassW(L"Magnifier", platform::ProgramInstance()); }
  // Copying is blocked so the class is unregistered only once.
  StandInControlClass(const StandInControlClass&) = delete;
  StandInControlClass& operator=(const StandInControlClass&) = delete;
};

class MagnifierTest : public testing::Test {
 protected:
  // Each test gets a settings file in a fresh temporary folder, so every LUPE value starts out
  // missing and the defaults apply.
  void SetUp() override {
    store.Init(temp.MakeFolder(L"program") + L"\\Duplora.exe", temp.MakeFolder(L"appdata"));
  }

  // A loupe on the test's settings file whose keyboard is the test's sets
  // and which records, rather than does, the end of the program.
  std::unique_ptr<CWinLupe> NewLupe(
      CWinLupe::EntryPoints entries = CWinLupe::EntryPoints::Lookup()) {
    // The entry points are moved into the loupe; an empty EntryPoints gives a loupe with no
    // runtime and no layered windows.
    auto lupe = std::make_unique<CWinLupe>(store, std::move(entries));
    CWinLupe::Hooks hooks;
    // The loupe's key queries are answered from the test's sets, so Shift, Ctrl and the Windows
    // key are "down" only while the test says so.
    hooks.keyDown = [this](int key) { return keys.count(key) > 0; };
    // The shortcut watch polls through this hook, and the tests drive it through asyncKeys.
    hooks.asyncKeyDown = [this](int key) { return asyncKeys.count(key) > 0; };
    // Ending the program is only recorded, so the test process keeps running.
    hooks.endMessageLoop = [this](int code) { exitCodes.push_back(code); };
    lupe->SetHooks(std::move(hooks));
    return lupe;
  }

  // SendMessage runs the handler before it returns, so each effect can be checked on the next
  // line.
  static void Key(CWinLupe& lupe, WPARAM key) { ::SendMessageW(lupe.hwnd(), WM_KEYDOWN, key, 0); }
  // Runs the timer's handler at once for the given id, without waiting for the real timer.
  static void Tick(CWinLupe& lupe, UINT_PTR timer) {
    ::SendMessageW(lupe.hwnd(), WM_TIMER, timer, 0);
  }
  // The message carries no coordinates, so the loupe has to read the cursor position itself.
  static void MoveCursor(CWinLupe& lupe, int x, int y) {
    ::SetCursorPos(x, y);
    ::SendMessageW(lupe.hwnd(), WM_MOUSEMOVE, 0, 0);
  }
  // A mode or full-screen change hides the loupe and shows it again through its queue.
  static bool WaitShown(CWinLupe& lupe) {
    // Pumps messages until the loupe says it is shown, because mode and full-screen changes show
    // it again through posted messages.
    return guitest::PumpUntil([&] { return lupe.IsShown(); });
  }

  // -999 marks a key that is missing from the file.
  int Stored(const wchar_t* key) const { return store.ReadInt(L"LUPE", key, -999); }
  // Writes into the same LUPE section that the loupe reads when RunCommand is called.
  void Store(const wchar_t* key, int value) { store.WriteInt(L"LUPE", key, value); }

  // Shows the pattern from the screen's top-left corner and waits until the
  // screen holds it.
  bool ShowPattern(guitest::BitsWindow& window, int width, int height) {
    // Placed at (0, 0), so screen pixel (x, y) shows Encoded(x, y).
    if (!window.Create(PatternBits(width, height), 0, 0)) return false;
    // Waits until both the far corner and the centre show the pattern, so later reads do not see a
    // screen that is only partly painted.
    return guitest::PumpUntil([&] {
      return guitest::ScreenPixel(width - 1, height - 1) == Encoded(width - 1, height - 1) &&
             guitest::ScreenPixel(width / 2, height / 2) == Encoded(width / 2, height / 2);
    });
  }

  // The temporary folder holds the settings file for the whole test.
  testsupport::TempFolder temp;
  app::CMyProfStr store;
  // Keys reported as down to the loupe's keyDown hook.
  std::set<int> keys;
  std::set<int> asyncKeys;
  // Each code passed to endMessageLoop, in order.
  std::vector<int> exitCodes;
};

// Defaults are 600 x 150, factor 2, mode 0, no full screen and a border; each change is written at
// once, and the next RunCommand reads the file again.
TEST_F(MagnifierTest, WritesItsSettingsAfterEveryChangeAndTheNextCommandReadsThem) {
  auto lupe = NewLupe();
  // No owner window is given here.
  lupe->RunCommand(nullptr);
  ASSERT_TRUE(lupe->IsShown());
  EXPECT_EQ(Stored(L"cx"), 600);
  EXPECT_EQ(Stored(L"cy"), 150);
  EXPECT_EQ(Stored(L"zoom"), 2);
  EXPECT_EQ(Stored(L"zoom_mode"), 0);
  EXPECT_EQ(Stored(L"full_screen"), 0);
  EXPECT_EQ(Stored(L"window_border"), 1);

  // A digit key sets the factor, so '3' gives 3 and it is stored at once.
  Key(*lupe, '3');
  EXPECT_EQ(Stored(L"zoom"), 3);
  // 'Q' sets 1.33, and the file keeps only the integer part, 1.
  Key(*lupe, 'Q');
  EXPECT_FLOAT_EQ(lupe->Factor(), 1.33f);
  EXPECT_EQ(Stored(L"zoom"), 1);
  ::SendMessageW(lupe->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  // One wheel notch back from 1.33 gives 0.33, whose integer part 0 is stored.
  EXPECT_NEAR(lupe->Factor(), 0.33f, 1e-5);
  EXPECT_EQ(Stored(L"zoom"), 0);
  // One right-arrow step adds 20: 600 becomes 620.
  Key(*lupe, VK_RIGHT);
  EXPECT_EQ(Stored(L"cx"), 620);
  Key(*lupe, VK_ESCAPE);
  EXPECT_FALSE(lupe->IsShown());

  // The shrunk factor comes back as 2; the size the user gave stays.
  lupe->RunCommand(nullptr);
  EXPECT_EQ(lupe->Factor(), 2.0f);
  EXPECT_EQ(lupe->NormalSize(), (LupeSize{620, 150}));
  // The window itself has the restored width, not only the stored value.
  EXPECT_EQ(WindowRectOf(lupe->hwnd()).right - WindowRectOf(lupe->hwnd()).left, 620);

  // Sizes edited in the file are held to the rules when shown.
  Key(*lupe, VK_ESCAPE);
  // 301 and 171 are odd; the loupe rounds them down to even, giving 300 x 170.
  Store(L"cx", 301);
  Store(L"cy", 171);
  // A stored factor of 99 is above the range and becomes 16.
  Store(L"zoom", 99);
  lupe->RunCommand(nullptr);
  EXPECT_EQ(lupe->NormalSize(), (LupeSize{300, 170}));
  EXPECT_EQ(lupe->Factor(), 16.0f);
  // The corrected values are written back to the file.
  EXPECT_EQ(Stored(L"cx"), 300);
  EXPECT_EQ(Stored(L"zoom"), 16);
}

// Keys and the pad reach 16 at the top and 2 at the bottom; the wheel and scroll bar go down to 1;
// only key changes show the factor text.
TEST_F(MagnifierTest, FactorLimitsOfKeysWheelAndScroll) {
  const WPARAM wheelForward = MAKEWPARAM(0, WHEEL_DELTA);
  const WPARAM wheelBackward = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  struct Case {
    const char* what;
    int stored;
    UINT message;
    WPARAM wParam;
    float expected;
    bool showsText;
  };
  auto lupe = NewLupe();
  // Each case starts its own loupe showing, with its stored factor.
  for (const Case& c : {
           Case{"pad plus at 16", 16, WM_KEYDOWN, VK_ADD, 16.0f, true},
           Case{"pad plus at 15", 15, WM_KEYDOWN, VK_ADD, 16.0f, true},
           Case{"wheel forward at 16", 16, WM_MOUSEWHEEL, wheelForward, 16.0f, false},
           Case{"page down at 16", 16, WM_VSCROLL, SB_PAGEDOWN, 16.0f, false},
           Case{"line right from 4", 4, WM_HSCROLL, SB_LINEDOWN, 5.0f, false},
           Case{"pad minus at 2", 2, WM_KEYDOWN, VK_SUBTRACT, 2.0f, true},
           Case{"pad minus from 3", 3, WM_KEYDOWN, VK_SUBTRACT, 2.0f, true},
           Case{"wheel backward from 2", 2, WM_MOUSEWHEEL, wheelBackward, 1.0f, false},
           Case{"line up from 2", 2, WM_VSCROLL, SB_LINEUP, 1.0f, false},
           Case{"page up at 1", 1, WM_VSCROLL, SB_PAGEUP, 1.0f, false},
           Case{"key 1", 5, WM_KEYDOWN, '1', 1.0f, true},
           Case{"key W", 5, WM_KEYDOWN, 'W', 1.66f, true},
           Case{"key 9", 5, WM_KEYDOWN, '9', 9.0f, true},
       }) {
    // RunCommand reads this value, so each case starts from its own factor.
    Store(L"zoom", c.stored);
    lupe->RunCommand(nullptr);
    // Clears any factor text left from the case before, so only this message decides whether text
    // is shown.
    Tick(*lupe, viewing::kLupeFactorTextTimer);
    ::SendMessageW(lupe->hwnd(), c.message, c.wParam, 0);
    EXPECT_FLOAT_EQ(lupe->Factor(), c.expected) << c.what;
    // Text appears only for keys, and it is the text of the new factor even when the key changed
    // nothing, as with pad plus at 16.
    EXPECT_EQ(lupe->FactorText(), c.showsText ? viewing::FactorText(c.expected) : L"") << c.what;
    // The file keeps the integer part of the factor, so 'W' (1.66) is stored as 1.
    EXPECT_EQ(Stored(L"zoom"), static_cast<int>(c.expected)) << c.what;
  }
}

// The text disappears through a real timer, so this test pumps real messages and checks the time
// taken.
TEST_F(MagnifierTest, FactorTextGoesAfterThreeSeconds) {
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  Key(*lupe, '5');
  EXPECT_EQ(lupe->FactorText(), L"5.0 X ");
  // Subtracting DWORD tick counts still gives the right difference if the counter wraps.
  const DWORD start = ::GetTickCount();
  ASSERT_TRUE(guitest::PumpUntil([&] { return lupe->FactorText().empty(); }, 8000));
  // 2900 and not 3000 leaves room for how coarse the tick count is.
  EXPECT_GE(::GetTickCount() - start, 2900u);
}

// Arrow steps are 20, or 2 with Shift held; sizes stay even and within 100 x 150 and the virtual
// screen.
TEST_F(MagnifierTest, ArrowKeysKeepSizesEvenAndWithinTheLimits) {
  const LupeSize screen{::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  Store(L"cx", 301);
  Store(L"cy", 171);
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  // Stored 301 x 171 is shown as 300 x 170.
  EXPECT_EQ(lupe->CurrentSize(), (LupeSize{300, 170}));
  Key(*lupe, VK_LEFT);
  EXPECT_EQ(lupe->CurrentSize(), (LupeSize{280, 170}));
  // Shift is reported through the keyDown hook, so the next steps are 2: 280 becomes 278 and 170
  // becomes 172.
  keys = {VK_SHIFT};
  Key(*lupe, VK_LEFT);
  Key(*lupe, VK_UP);
  EXPECT_EQ(lupe->CurrentSize(), (LupeSize{278, 172}));
  keys.clear();
  // Down shrinks the height: after 172, 152 the next step stops at 150. Twenty left steps from 278
  // stop at the minimum width of 100.
  for (int i = 0; i < 5; ++i) Key(*lupe, VK_DOWN);
  for (int i = 0; i < 20; ++i) Key(*lupe, VK_LEFT);
  EXPECT_EQ(lupe->CurrentSize(), (LupeSize{100, 150}));
  // The clamped size is also the stored size.
  EXPECT_EQ(Stored(L"cx"), 100);
  EXPECT_EQ(Stored(L"cy"), 150);
  // The next update gives the window that size.
  EXPECT_TRUE(guitest::PumpUntil([&] {
    const LupeRect rect = WindowRectOf(lupe->hwnd());
    return rect.right - rect.left == 100 && rect.bottom - rect.top == 150;
  }));

  Key(*lupe, VK_ESCAPE);
  // 5000 x 5000 is larger than the screen and is clamped on show; right and up can then go no
  // further, and down followed by up returns to the limit.
  Store(L"cx", 5000);
  Store(L"cy", 5000);
  lupe->RunCommand(nullptr);
  Key(*lupe, VK_RIGHT);
  Key(*lupe, VK_DOWN);
  Key(*lupe, VK_UP);
  EXPECT_EQ(lupe->CurrentSize().width, screen.width);
  EXPECT_EQ(lupe->CurrentSize().height, screen.height);
}

// A 600 x 150 window is centred on the cursor: at (500, 400) it spans 200..800 and 325..475. At
// factor 2 the source is 300 x 74 around the cursor: 350..650 and 363..437.
TEST_F(MagnifierTest, FollowsTheCursorAndInFullScreenPointsAtWhatIsUnderIt) {
  auto lupe = NewLupe();
  ::SetCursorPos(500, 400);
  lupe->RunCommand(nullptr);
  EXPECT_EQ(lupe->WindowRect(), (LupeRect{200, 325, 800, 475}));
  EXPECT_EQ(WindowRectOf(lupe->hwnd()), lupe->WindowRect());
  EXPECT_EQ(lupe->SourceRect(), (LupeRect{350, 363, 650, 437}));
  MoveCursor(*lupe, 520, 410);
  // The window follows the cursor: a move of (20, 10) shifts it by exactly that.
  EXPECT_EQ(WindowRectOf(lupe->hwnd()), (LupeRect{220, 335, 820, 485}));
  // The sizing frame is present while window_border is 1.
  EXPECT_NE(::GetWindowLongPtrW(lupe->hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);

  // 'F' switches to full screen; the loupe hides first so the snapshot does not hold itself.
  Key(*lupe, 'F');
  EXPECT_FALSE(lupe->IsShown());  // shown again once the screen below has repainted
  ASSERT_TRUE(WaitShown(*lupe));
  EXPECT_TRUE(lupe->FullScreen());
  EXPECT_EQ(Stored(L"full_screen"), 1);
  // Full screen has no sizing frame.
  EXPECT_EQ(::GetWindowLongPtrW(lupe->hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);
  const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The window covers the virtual screen, so its centre is the screen's centre.
  const POINT centre{width / 2, height / 2};
  // The view centre stays fixed while the source shifts, so the magnified pixel under the cursor
  // is the one really under it: at factor 2 a cursor 200 right of centre puts the source centre at
  // centre + 200 - 200 / 2 = centre + 100.
  MoveCursor(*lupe, centre.x + 200, centre.y);
  EXPECT_EQ(WindowRectOf(lupe->hwnd()), (LupeRect{0, 0, width, height}));
  EXPECT_EQ(lupe->ViewCentre().x, centre.x);
  EXPECT_EQ((lupe->SourceRect().left + lupe->SourceRect().right) / 2, centre.x + 100);
  EXPECT_EQ((lupe->SourceRect().top + lupe->SourceRect().bottom) / 2, centre.y);

  // F11 switches full screen off again, and the normal 600 x 150 size comes back.
  Key(*lupe, VK_F11);
  ASSERT_TRUE(WaitShown(*lupe));
  EXPECT_FALSE(lupe->FullScreen());
  EXPECT_EQ(lupe->CurrentSize(), (LupeSize{600, 150}));
  EXPECT_NE(::GetWindowLongPtrW(lupe->hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);
}

// 'E' turns the border off and on; without it the client area takes the whole 600 width.
TEST_F(MagnifierTest, BorderSwitchesTheSizingFrame) {
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  Key(*lupe, 'E');
  EXPECT_TRUE(lupe->IsShown());
  EXPECT_FALSE(lupe->WindowBorder());
  EXPECT_EQ(Stored(L"window_border"), 0);
  EXPECT_EQ(::GetWindowLongPtrW(lupe->hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);
  RECT client{};
  ::GetClientRect(lupe->hwnd(), &client);
  // With no frame, the client width equals the window width.
  EXPECT_EQ(client.right, 600);
  Key(*lupe, 'E');
  EXPECT_EQ(Stored(L"window_border"), 1);
  EXPECT_NE(::GetWindowLongPtrW(lupe->hwnd(), GWL_STYLE) & WS_THICKFRAME, 0);
}

// 'P' copies the colour of the pixel one to the left of and one above the cursor, as six hex
// digits.
TEST_F(MagnifierTest, PCopiesTheColourOfThePixelAboveLeftOfTheCursor) {
  guitest::BitsWindow pattern;
  // The 900 x 700 pattern covers every cursor position used below.
  ASSERT_TRUE(ShowPattern(pattern, 900, 700));
  EmptyTheClipboard();
  auto lupe = NewLupe();
  ::SetCursorPos(400, 300);
  lupe->RunCommand(nullptr);
  Key(*lupe, 'P');
  EXPECT_EQ(guitest::ClipboardText(), HexColour(Encoded(399, 299)));  // "8F2B11"

  // The snapshot is read wherever the cursor goes.
  ::SetCursorPos(700, 650);
  // 'C' copies the colour the same way.
  Key(*lupe, 'C');
  EXPECT_EQ(guitest::ClipboardText(), HexColour(Encoded(699, 649)));
}

// 'B' puts a bitmap of the view on the clipboard, the window's size and with the factor text while
// it shows.
TEST_F(MagnifierTest, BCopiesTheViewAtTheWindowsSizeWithItsFactorText) {
  guitest::BitsWindow pattern;
  ASSERT_TRUE(ShowPattern(pattern, 900, 700));
  EmptyTheClipboard();
  // A height of 200 at factor 2 makes the source 100 rows high, so each source pixel is exactly 2
  // x 2 view pixels.
  Store(L"cy", 200);  // 100 screen rows at factor 2: whole pixels both ways
  auto lupe = NewLupe();
  ::SetCursorPos(450, 350);
  lupe->RunCommand(nullptr);
  // Pressing '2' sets the factor again, so the factor text is shown for the copy.
  Key(*lupe, '2');
  Key(*lupe, 'B');
  const auto view = guitest::ClipboardBitmap();
  ASSERT_TRUE(view);
  const LupeRect window = WindowRectOf(lupe->hwnd());
  EXPECT_EQ(view->width, window.right - window.left);
  EXPECT_EQ(view->height, window.bottom - window.top);

  const LupeRect source = lupe->SourceRect();
  // A 600 x 200 window at factor 2 on cursor (450, 350) takes source 300..600 and 300..400.
  EXPECT_EQ(source, (LupeRect{300, 300, 600, 400}));
  for (const POINT at :
       {POINT{0, 199}, POINT{599, 199}, POINT{300, 100}, POINT{599, 60}, POINT{451, 133}}) {
    EXPECT_EQ(HexColour(guitest::PixelAt(*view, at.x, at.y)),
              HexColour(Encoded(source.left + at.x / 2, source.top + at.y / 2)))
        << at.x << ", " << at.y;
  }
  // Counts pure magenta pixels in the top-left 400 x 50 area, where the factor text is drawn.
  auto textPixels = [](const platform::Bitmap32& bits) {
    int magenta = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 400; ++x) magenta += guitest::PixelAt(bits, x, y) == RGB(255, 0, 255);
    return magenta;
  };
  // Only text drawn over the view can give more than 20 magenta pixels.
  EXPECT_GT(textPixels(*view), 20);

  // The text timer clears the text, and a copy made after that has none.
  Tick(*lupe, viewing::kLupeFactorTextTimer);
  Key(*lupe, 'B');
  const auto plain = guitest::ClipboardBitmap();
  ASSERT_TRUE(plain);
  EXPECT_EQ(textPixels(*plain), 0);
}

// Esc hides the loupe unless the Windows key is down; F1 hides it and sends the help command to
// the owner.
TEST_F(MagnifierTest, EscapeAndF1Hide) {
  OwnerWindow owner;
  ASSERT_TRUE(owner.Create());
  auto lupe = NewLupe();
  // The owner is the window that receives the help command.
  lupe->RunCommand(owner.hwnd());
  keys = {VK_LWIN};  // Win+Esc belongs to the shortcut watch
  Key(*lupe, VK_ESCAPE);
  EXPECT_TRUE(lupe->IsShown());
  keys.clear();
  Key(*lupe, VK_ESCAPE);
  EXPECT_FALSE(lupe->IsShown());
  // Hiding takes the window off the screen, not only the loupe's own flag.
  EXPECT_FALSE(::IsWindowVisible(lupe->hwnd()));

  lupe->RunCommand(owner.hwnd());
  EXPECT_TRUE(::IsWindowVisible(lupe->hwnd()));
  Key(*lupe, VK_F1);
  EXPECT_FALSE(lupe->IsShown());
  // Exactly one command, the help command, reaches the owner.
  EXPECT_EQ(owner.commands, std::vector<WPARAM>{viewing::kLupeHelpCommand});
}

// 'X' cycles through modes 0, 1, 2; F2, F3 and F4 pick 0, 1 and 2. Mode 1 is layered, mode 2 is
// layered and passes clicks through, and every mode stays topmost.
TEST_F(MagnifierTest, DisplayModesByKeysAndTheModeMessage) {
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  // Read fresh at each call, because a mode change can rebuild the window's extended style.
  auto exStyle = [&] { return ::GetWindowLongPtrW(lupe->hwnd(), GWL_EXSTYLE); };
  struct Step {
    WPARAM key;
    int mode;
    LONG_PTR layered;
    LONG_PTR transparent;
  };
  for (const Step& step :
       {Step{'X', 1, WS_EX_LAYERED, 0}, Step{'X', 2, WS_EX_LAYERED, WS_EX_TRANSPARENT},
        Step{'X', 0, 0, 0}, Step{VK_F4, 2, WS_EX_LAYERED, WS_EX_TRANSPARENT},
        Step{VK_F3, 1, WS_EX_LAYERED, 0}, Step{VK_F2, 0, 0, 0}}) {
    // Each mode change hides the loupe and shows it again through its queue.
    Key(*lupe, step.key);
    EXPECT_FALSE(lupe->IsShown());
    ASSERT_TRUE(WaitShown(*lupe));
    EXPECT_EQ(lupe->DisplayMode(), step.mode);
    // The mode is stored as soon as it changes.
    EXPECT_EQ(Stored(L"zoom_mode"), step.mode);
    EXPECT_EQ(exStyle() & WS_EX_LAYERED, step.layered) << step.mode;
    EXPECT_EQ(exStyle() & WS_EX_TRANSPARENT, step.transparent) << step.mode;
    EXPECT_NE(exStyle() & WS_EX_TOPMOST, 0);
  }
  // A mode the message does not know is the snapshot.
  Key(*lupe, VK_F3);
  ASSERT_TRUE(WaitShown(*lupe));
  ASSERT_EQ(lupe->DisplayMode(), 1);
  // The loupe is hidden first, so the mode message has to show it again by itself.
  lupe->Hide();
  ::PostMessageW(lupe->hwnd(), viewing::kLupeSetModeMessage, 7, 0);
  ASSERT_TRUE(WaitShown(*lupe));
  // 7 is not a known mode, so the message falls back to mode 0.
  EXPECT_EQ(lupe->DisplayMode(), 0);

  // Without layered windows only the snapshot exists.
  auto plain = NewLupe(CWinLupe::EntryPoints{});
  plain->RunCommand(nullptr);
  Key(*plain, 'X');
  ASSERT_TRUE(WaitShown(*plain));
  EXPECT_EQ(plain->DisplayMode(), 0);
  EXPECT_EQ(::GetWindowLongPtrW(plain->hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

// Without the magnifier runtime, or with composition off, the live mode copies the screen itself,
// and 'P' still reads the screen's pixel.
TEST_F(MagnifierTest, LiveModeCopiesTheScreenWhereTheMagnifierControlIsMissing) {
  guitest::BitsWindow pattern;
  ASSERT_TRUE(ShowPattern(pattern, 900, 700));
  // These are the real system entry points; the printed line shows which ones the test machine
  // has.
  const CWinLupe::EntryPoints system = CWinLupe::EntryPoints::Lookup();
  std::printf("[ system   ] magnification runtime %s, composition query %s, layered windows %s\n",
              system.magInitialize ? "found" : "missing",
              system.dwmIsCompositionEnabled ? "found" : "missing",
              system.setLayeredWindowAttributes ? "found" : "missing");
  Store(L"zoom_mode", 1);
  auto lupe = NewLupe();
  ::SetCursorPos(400, 300);
  lupe->RunCommand(nullptr);
  // Mode 1 needs layered windows; without them the stored 1 falls back to 0.
  ASSERT_EQ(lupe->DisplayMode(), system.setLayeredWindowAttributes ? 1 : 0);
  if (system.magInitialize && lupe->CompositionOn())
    GTEST_SKIP() << "the system control shows the view";
  EXPECT_FALSE(lupe->ControlInUse());
  // Every update copies the source: the pixel copied is the screen's, read
  // from a copy that starts at the source rectangle.
  Key(*lupe, 'P');
  EXPECT_EQ(guitest::ClipboardText(), HexColour(Encoded(399, 299)));
}

// With the fake runtime the loupe drives the control: factor changes become transforms, cursor
// moves become source rectangles, and leaving snapshot mode shows the control again.
TEST_F(MagnifierTest, DrivesTheSystemMagnifierControlWhereItExists) {
  const StandInControlClass controlClass;
  CWinLupe::EntryPoints entries = FakeMagnification::Entries();
  // The test needs the system's layered-window call, because mode 1 depends on it.
  ASSERT_TRUE(entries.setLayeredWindowAttributes);
  Store(L"zoom_mode", 1);
  {
    auto lupe = NewLupe(std::move(entries));
    ::SetCursorPos(500, 400);
    lupe->RunCommand(nullptr);
    ASSERT_TRUE(lupe->ControlInUse());
    // A factor of 2 reaches the control as the diagonal {2, 2, 1}.
    EXPECT_EQ(FakeMagnification::transform, (std::vector<float>{2.0f, 2.0f, 1.0f}));
    EXPECT_EQ(FakeMagnification::source, lupe->SourceRect());
    HWND child = ::FindWindowExW(lupe->hwnd(), nullptr, L"Magnifier", L"MagnifierWindow");
    ASSERT_TRUE(child);
    // The control child covers the whole window, frame included.
    EXPECT_EQ(WindowRectOf(child), WindowRectOf(lupe->hwnd()));  // under the frame too
    EXPECT_TRUE(::IsWindowVisible(child));

    Key(*lupe, '4');
    EXPECT_EQ(FakeMagnification::transform, (std::vector<float>{4.0f, 4.0f, 1.0f}));
    ::SendMessageW(lupe->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // One wheel notch forward from 4 gives 5.
    EXPECT_EQ(FakeMagnification::transform, (std::vector<float>{5.0f, 5.0f, 1.0f}));
    Key(*lupe, '4');
    MoveCursor(*lupe, 520, 380);
    // At factor 4 the 600 x 150 window takes a 150-wide source, so 75 on each side; the test
    // expects 18 above and below the cursor.
    EXPECT_EQ(FakeMagnification::source, (LupeRect{520 - 75, 380 - 18, 520 + 75, 380 + 18}));

    // The snapshot paints itself; the control goes out of sight.
    Key(*lupe, VK_F2);
    ASSERT_TRUE(WaitShown(*lupe));
    // In snapshot mode the loupe paints the view itself and hides the control.
    EXPECT_FALSE(::IsWindowVisible(child));
    Key(*lupe, VK_F3);
    ASSERT_TRUE(WaitShown(*lupe));
    EXPECT_TRUE(::IsWindowVisible(child));
    // Switching modes does not start the runtime a second time.
    EXPECT_EQ(FakeMagnification::initialized, 1);

    // A factor from the settings file reaches the control at the next command.
    Key(*lupe, VK_ESCAPE);
    Store(L"zoom", 7);
    // RunCommand reads the stored factor 7 and passes it to the control.
    lupe->RunCommand(nullptr);
    EXPECT_EQ(FakeMagnification::transform, (std::vector<float>{7.0f, 7.0f, 1.0f}));
  }
  // Destroying the loupe at the end of the block shuts the runtime down once.
  EXPECT_EQ(FakeMagnification::uninitialized, 1);
}

// Where the system's control shows the view, B, P and C copy what it shows:
// the screen below the loupe, magnified as the control magnifies it.
TEST_F(MagnifierTest, LiveModesCopyTheViewTheSystemControlShows) {
  // The class must exist before the loupe creates its control child.
  const StandInControlClass controlClass;
  guitest::BitsWindow pattern;
  ASSERT_TRUE(ShowPattern(pattern, 900, 700));
  Store(L"cy", 200);
  // Both layered modes are checked, each with a new loupe.
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // These are the same fake entries as FakeMagnification::Entries() gives.
    CWinLupe::EntryPoints entries;
    entries.magInitialize = FakeMagnification::Initialize;
    entries.magUninitialize = FakeMagnification::Uninitialize;
    entries.magSetWindowTransform = FakeMagnification::Transform;
    entries.magSetWindowSource = FakeMagnification::Source;
    entries.dwmIsCompositionEnabled = FakeMagnification::Composition;
    entries.setLayeredWindowAttributes = CWinLupe::EntryPoints::Lookup().setLayeredWindowAttributes;
    Store(L"zoom_mode", mode);
    auto lupe = NewLupe(std::move(entries));
    ::SetCursorPos(450, 350);
    lupe->RunCommand(nullptr);
    ASSERT_TRUE(lupe->ControlInUse());
    ASSERT_EQ(lupe->DisplayMode(), mode);
    // Factor 2 keeps the view-to-source mapping at 2 x 2 pixels.
    Key(*lupe, '2');
    Tick(*lupe, viewing::kLupeFactorTextTimer);  // the view without its factor text
    // Windows leaves a layered window out of screen copies; wine copies it
    // too, so the loupe steps aside from the screen it magnifies (and stops
    // following the cursor meanwhile).
    ::KillTimer(lupe->hwnd(), viewing::kLupeUpdateTimer);
    ::SetWindowPos(lupe->hwnd(), nullptr, 0, 800, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Waits until the screen where the loupe stood shows the pattern again.
    ASSERT_TRUE(guitest::PumpUntil([] {
      return guitest::ScreenPixel(449, 349) == Encoded(449, 349) &&
             guitest::ScreenPixel(300, 300) == Encoded(300, 300);
    }));

    EmptyTheClipboard();
    Key(*lupe, 'P');
    // The cursor at (450, 350) gives the pixel at (449, 349).
    EXPECT_EQ(guitest::ClipboardText(), HexColour(Encoded(449, 349)));
    ::SetCursorPos(470, 360);
    Key(*lupe, 'C');
    EXPECT_EQ(guitest::ClipboardText(), HexColour(Encoded(469, 359)));

    ::SetCursorPos(450, 350);
    Key(*lupe, 'B');
    const auto view = guitest::ClipboardBitmap();
    ASSERT_TRUE(view);
    const LupeRect source = lupe->SourceRect();
    // The update timer is stopped, so the source is still the one centred on (450, 350).
    ASSERT_EQ(source, (LupeRect{300, 300, 600, 400}));
    for (const POINT at :
         {POINT{0, 0}, POINT{0, 199}, POINT{599, 199}, POINT{300, 100}, POINT{451, 133}}) {
      EXPECT_EQ(HexColour(guitest::PixelAt(*view, at.x, at.y)),
                HexColour(Encoded(source.left + at.x / 2, source.top + at.y / 2)))
          << at.x << ", " << at.y;
    }
    // Hides this mode's loupe before the next mode starts.
    Key(*lupe, VK_ESCAPE);
  }
}

// The watch polls the key state on its own timer: Win+Esc switches the loupe only when Esc is
// newly pressed with Win held, and Win+Ctrl ends the program.
TEST_F(MagnifierTest, WindowsKeyShortcutsAreWatchedWhereverTheFocusIs) {
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  // Keys already down when the window is made do nothing until Esc is let go.
  asyncKeys = {VK_LWIN, VK_ESCAPE};
  // Keys held when the watch first sees them are ignored until Esc is let go.
  Tick(*lupe, viewing::kLupeShortcutTimer);
  EXPECT_TRUE(lupe->IsShown());
  asyncKeys.clear();
  // Releasing the keys clears that hold.
  Tick(*lupe, viewing::kLupeShortcutTimer);
  // Win+Esc held: hidden once, however many ticks it is held for.
  asyncKeys = {VK_LWIN, VK_ESCAPE};
  for (int i = 0; i < 5; ++i) {
    Tick(*lupe, viewing::kLupeShortcutTimer);
    EXPECT_FALSE(lupe->IsShown()) << i;
  }
  // Letting go of Esc while Win stays down allows the next press.
  asyncKeys = {VK_LWIN};
  Tick(*lupe, viewing::kLupeShortcutTimer);
  EXPECT_FALSE(lupe->IsShown());
  asyncKeys = {VK_LWIN, VK_ESCAPE};
  Tick(*lupe, viewing::kLupeShortcutTimer);
  // The second Win+Esc press shows the loupe again.
  EXPECT_TRUE(lupe->IsShown());
  // Esc first, then the Windows key: nothing.
  asyncKeys = {VK_ESCAPE};
  // Esc alone first does nothing, and adding Win afterwards does not count as a new press.
  Tick(*lupe, viewing::kLupeShortcutTimer);
  asyncKeys = {VK_LWIN, VK_ESCAPE};
  Tick(*lupe, viewing::kLupeShortcutTimer);
  EXPECT_TRUE(lupe->IsShown());

  // The watch runs by itself, also while the loupe is hidden.
  asyncKeys.clear();
  Tick(*lupe, viewing::kLupeShortcutTimer);
  lupe->Hide();
  asyncKeys = {VK_LWIN, VK_ESCAPE};
  // Only the real timer runs here; it shows the loupe within two seconds.
  EXPECT_TRUE(guitest::PumpUntil([&] { return lupe->IsShown(); }, 2000));
  asyncKeys.clear();

  EXPECT_TRUE(exitCodes.empty());
  // Ctrl and Win are read through the keyDown hook, not the async one.
  keys = {VK_LWIN, VK_CONTROL};
  Tick(*lupe, viewing::kLupeShortcutTimer);
  keys.clear();
  // The real timer may also have fired, so there can be more than one code, and each must be the
  // exit code.
  ASSERT_FALSE(exitCodes.empty());
  for (int code : exitCodes) EXPECT_EQ(code, viewing::kLupeExitCode);
}

// The title changes after 200 update ticks, and its text is taken in the language current at that
// tick.
TEST_F(MagnifierTest, TitleChangesEvery200UpdateTicks) {
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  lupe->Hide();  // only the test's ticks count
  auto title = [&] {
    wchar_t text[100] = {};
    ::GetWindowTextW(lupe->hwnd(), text, 100);
    return std::wstring(text);
  };
  // Saved so the test can restore it at the end.
  const int language = app::CurrentLanguage();
  app::SetCurrentLanguage(app::kLanguageEnglish);
  for (int i = 0; i < 199; ++i) Tick(*lupe, viewing::kLupeUpdateTimer);
  // 199 ticks are one short, so the title is still empty.
  EXPECT_EQ(title(), L"");
  Tick(*lupe, viewing::kLupeUpdateTimer);
  EXPECT_EQ(title(), L"Click here to");
  app::SetCurrentLanguage(app::kLanguageGerman);
  for (int i = 0; i < 200; ++i) Tick(*lupe, viewing::kLupeUpdateTimer);
  // Two hundred more ticks bring the next text, now in German.
  EXPECT_EQ(title(), L"um den Tastaturfocus");
  app::SetCurrentLanguage(language);
}

}  // namespace

namespace {

// Run at 96, 144 and 192 DPI: the loupe's sizes count at 96 DPI.
class MagnifierDpi : public MagnifierTest {
 protected:
  // The window's outer size in physical pixels.
  static LupeSize ShownSize(const CWinLupe& lupe) {
    const LupeRect rect = WindowRectOf(lupe.hwnd());
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  // Pumps messages until the window reaches the size, because resizes happen in later updates.
  static bool WaitForSize(const CWinLupe& lupe, LupeSize size) {
    return guitest::PumpUntil([&] { return ShownSize(lupe) == size; });
  }
};

// Stored sizes and arrow steps stay in 96-DPI units; the window shows them scaled, and the maximum
// is the screen's real size.
TEST_F(MagnifierDpi, SizesStepsAndLimitsScaleButAreStoredAt96Dpi) {
  const platform::DpiScale scale = testdpi::DisplayScale();
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  ASSERT_TRUE(lupe->IsShown());
  EXPECT_EQ(lupe->Scale(), scale);
  // The shown size is the stored 600 x 150 scaled for this display.
  EXPECT_TRUE(WaitForSize(*lupe, viewing::ScaledLupeSize({600, 150}, scale)))
      << ShownSize(*lupe).width << " x " << ShownSize(*lupe).height;
  EXPECT_EQ(Stored(L"cx"), 600);
  EXPECT_EQ(Stored(L"cy"), 150);

  Key(*lupe, VK_RIGHT);
  // One step stores 20 more at any DPI.
  EXPECT_EQ(Stored(L"cx"), 620);
  EXPECT_TRUE(WaitForSize(*lupe, viewing::ScaledLupeSize({620, 150}, scale)));

  // Forty steps of 20 from 620 stop at the minimum width of 100.
  for (int i = 0; i < 40; ++i) Key(*lupe, VK_LEFT);
  for (int i = 0; i < 5; ++i) Key(*lupe, VK_DOWN);
  EXPECT_EQ(lupe->NormalSize(), (LupeSize{100, 150}));
  EXPECT_EQ(Stored(L"cx"), 100);
  EXPECT_EQ(Stored(L"cy"), 150);
  // The smallest shown size is scaled and then rounded down to even; if Scale gives 225, & ~1
  // makes 224.
  const LupeSize smallest{scale.Scale(100) & ~1, scale.Scale(150) & ~1};
  EXPECT_TRUE(WaitForSize(*lupe, smallest))
      << ShownSize(*lupe).width << " x " << ShownSize(*lupe).height;

  // The largest size is the screen's, in the screen's own pixels.
  Key(*lupe, VK_ESCAPE);
  // 9000 is more than any screen, so the clamp applies.
  Store(L"cx", 9000);
  Store(L"cy", 9000);
  lupe->RunCommand(nullptr);
  const LupeSize shown = ShownSize(*lupe);
  // The clamped width lands within 2 pixels of the primary screen, which leaves room for rounding
  // to even.
  EXPECT_LE(shown.width, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(shown.width, ::GetSystemMetrics(SM_CXSCREEN) - 2);
  EXPECT_LE(shown.height, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GE(shown.height, ::GetSystemMetrics(SM_CYSCREEN) - 2);
  // The clamped size is written back in 96-DPI units, so it is less than 9000.
  EXPECT_LT(Stored(L"cx"), 9000);
}

// On a DPI change the loupe scales its own stored size and ignores the suggested rectangle; stored
// values and steps do not change.
TEST_F(MagnifierDpi, MovingToAMonitorOfAnotherDpiResizesTheWindowNotTheSettings) {
  const int dpi = testdpi::DisplayDpi();
  // The other DPI is always different from the display's.
  const int other = dpi == 96 ? 144 : 96;
  auto lupe = NewLupe();
  lupe->RunCommand(nullptr);
  // The suggestion is far from any loupe size, so a window that matches the scaled size shows that
  // the loupe sized itself.
  RECT suggested{0, 0, 10, 10};
  ::SendMessageW(lupe->hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(lupe->Scale().Dpi(), other);
  EXPECT_TRUE(WaitForSize(*lupe, viewing::ScaledLupeSize({600, 150}, platform::DpiScale(other))));
  // Steps count at 96 DPI on the new monitor too, and the stored size keeps its meaning.
  Key(*lupe, VK_UP);
  // An up step still adds 20 in 96-DPI units.
  EXPECT_EQ(lupe->NormalSize(), (LupeSize{600, 170}));
  EXPECT_EQ(Stored(L"cx"), 600);
  EXPECT_EQ(Stored(L"cy"), 170);
  EXPECT_TRUE(WaitForSize(*lupe, viewing::ScaledLupeSize({600, 170}, platform::DpiScale(other))));

  ::SendMessageW(lupe->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  // Back at the display's DPI, the stored 600 x 170 is scaled for it.
  EXPECT_TRUE(WaitForSize(*lupe, viewing::ScaledLupeSize({600, 170}, platform::DpiScale(dpi))));
}

}  // namespace
