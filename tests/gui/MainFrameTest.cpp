// The main frame driven with messages: placement, closing, languages,
// commands, hand-over and the routing of keys into the hosted view.

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/CommandLine.h"
#include "app/ImgCompareMain_win.h"
#include "app/InstanceProbe_win.h"
#include "app/KeptFingerprints.h"
#include "app/LangText.h"
#include "app/MessageLoop_win.h"
#include "engine/FingerprintStore.h"
#include "platform/Dpi_win.h"
#include "resources/resource.h"
#include "tests/gui/DisplayDpi.h"
#include "tests/gui/MessagePump.h"
#include "tests/gui/ShellFixtures.h"

namespace {

using guitest::OpenFrame;
using guitest::StartValue;

// The restored rectangle plus whether the window is maximised.
struct Placed {
  RECT normal;
  bool zoomed;
};

// rcNormalPosition is the restored rectangle even while the window is maximised.
Placed PlacementOf(HWND window) {
  WINDOWPLACEMENT placement{sizeof placement};
  ::GetWindowPlacement(window, &placement);
  return {placement.rcNormalPosition, ::IsZoomed(window) != FALSE};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Start mode (Max) 3 follows how the frame was closed, 2 never maximises, 1 always maximises and 0
// lets the system place it; an unusable rectangle falls back to 800 x 600.
TEST(MainFramePlacement, StartModesAndTheSavedRectangle) {
  struct Case {
    const char* what;
    const wchar_t* mode;  // "Max", null: not stored
    const wchar_t* showCmd;
    const wchar_t* rect;
    RECT expectedNormal;  // ignored when the system places the window
    bool systemPlace;
    bool zoomed;
  };
  const RECT saved{40, 30, 640, 430};
  // The "unusable rectangle" case is 10;10;10;10, which has no width or height.
  for (const Case& c : {
           Case{"first start: nothing stored",
                nullptr,
                nullptr,
                nullptr,
                {0, 0, 800, 600},
                false,
                false},
           Case{"mode 3, closed normal", L"3", L"1", L"40;30;640;430", saved, false, false},
           Case{"mode 3, closed maximised", L"3", L"3", L"40;30;640;430", saved, false, true},
           Case{"mode 2, closed maximised", L"2", L"3", L"40;30;640;430", saved, false, false},
           Case{"mode 1, closed normal", L"1", L"1", L"40;30;640;430", saved, false, true},
           Case{"unusable rectangle", L"2", L"1", L"10;10;10;10", {0, 0, 800, 600}, false, false},
           Case{"mode 0 ignores the rectangle", L"0", L"3", L"40;30;640;430", {}, true, false},
       }) {
    SCOPED_TRACE(c.what);
    // Each case gets its own empty settings.
    guitest::TempSettings settings;
    // A value missing from a case is not written, so the frame's defaults are used.
    if (c.mode) app::Settings().WriteString(L"Start", L"Max", c.mode);
    if (c.showCmd) app::Settings().WriteString(L"Start", L"showCmd", c.showCmd);
    if (c.rect) app::Settings().WriteString(L"Start", L"WinRC_MP", c.rect);
    app::CImgCompareMain frame;
    ASSERT_TRUE(OpenFrame(frame));
    const Placed placed = PlacementOf(frame.hwnd());
    EXPECT_EQ(placed.zoomed, c.zoomed);
    // With system placement, the only check is that the saved rectangle was not used.
    if (c.systemPlace)
      EXPECT_FALSE(SameRect(placed.normal, saved));
    else
      EXPECT_TRUE(SameRect(placed.normal, c.expectedNormal))
          << placed.normal.left << ";" << placed.normal.top << ";" << placed.normal.right << ";"
          << placed.normal.bottom;
  }
}

// Closing stores the restored rectangle and show command 3 for maximised; the next start, in mode
// 3, opens maximised over the same rectangle.
TEST(MainFramePlacement, SavedAtCloseAndRestoredMaximised) {
  guitest::TempSettings settings;
  {
    app::CImgCompareMain frame;
    ASSERT_TRUE(OpenFrame(frame));
    WINDOWPLACEMENT placement{sizeof placement};
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = {50, 60, 650, 560};
    ::SetWindowPlacement(frame.hwnd(), &placement);
    ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0);
    // WM_CLOSE destroys the frame before SendMessage returns.
    EXPECT_FALSE(::IsWindow(frame.hwnd()));
  }
  EXPECT_EQ(StartValue(L"WinRC_MP"), L"50;60;650;560");
  EXPECT_EQ(StartValue(L"showCmd"), L"3");

  // No Max value is stored, so mode 3 applies.
  app::CImgCompareMain again;  // start mode 3 when nothing is stored
  ASSERT_TRUE(OpenFrame(again));
  const Placed placed = PlacementOf(again.hwnd());
  EXPECT_TRUE(placed.zoomed);
  EXPECT_TRUE(SameRect(placed.normal, RECT{50, 60, 650, 560}));
}

// What the frame's bars show for a DPI: image size, the cache part's width, font height.
struct BarSizes {
  // Each field stays 0 when its query fails.
  int imageSize = 0;
  int cachePartWidth = 0;
  LONG fontHeight = 0;
  int captionIconSize = 0;
};

// Reads the tool bar's image size, the last status part's width, the status font's height and the
// small caption icon's width.
BarSizes BarsOf(const app::CImgCompareMain& frame) {
  BarSizes sizes;
  const auto images =
      reinterpret_cast<HIMAGELIST>(::SendMessageW(frame.ToolBar(), TB_GETIMAGELIST, 0, 0));
  int cx = 0, cy = 0;
  if (images && ::ImageList_GetIconSize(images, &cx, &cy)) sizes.imageSize = cx;
  RECT client{};
  ::GetClientRect(frame.hwnd(), &client);
  int parts[8] = {};
  const int count = static_cast<int>(::SendMessageW(
      frame.StatusBar(), SB_GETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts)));
  // Only with exactly kCacheStatusPart + 1 parts is the cache part the last one; its width runs
  // from the previous part's right edge to the client's right edge.
  if (count == app::kCacheStatusPart + 1) sizes.cachePartWidth = client.right - parts[count - 2];
  LOGFONTW font{};
  const auto hfont = reinterpret_cast<HFONT>(::SendMessageW(frame.StatusBar(), WM_GETFONT, 0, 0));
  if (hfont && ::GetObjectW(hfont, sizeof font, &font)) sizes.fontHeight = font.lfHeight;
  const auto icon =
      reinterpret_cast<HICON>(::SendMessageW(frame.hwnd(), WM_GETICON, ICON_SMALL, 0));
  ICONINFO info{};
  // GetIconInfo gives bitmaps that the caller must delete, which is done below.
  if (icon && ::GetIconInfo(icon, &info)) {
    BITMAP bitmap{};
    // An icon with no colour bitmap keeps its image in the mask, so the mask's width is used.
    if (::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap))
      sizes.captionIconSize = bitmap.bmWidth;
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
  }
  return sizes;
}

// Images are 24 pixels from 144 DPI and 16 below, the cache part is 260 scaled, and the font and
// icon sizes are the system's for that DPI.
void ExpectBarsFor(const app::CImgCompareMain& frame, int dpi) {
  const platform::DpiScale scale(dpi);
  const BarSizes bars = BarsOf(frame);
  EXPECT_EQ(frame.Scale(), scale);
  EXPECT_EQ(bars.imageSize, dpi >= 144 ? 24 : 16) << "tool bar images, not stretched";
  EXPECT_EQ(bars.cachePartWidth, scale.Scale(260));
  EXPECT_EQ(bars.fontHeight, platform::MessageLogFont(dpi).lfHeight);
  EXPECT_EQ(bars.captionIconSize, platform::MetricForDpi(SM_CXSMICON, dpi));
  EXPECT_EQ(::SendMessageW(frame.ToolBar(), TB_BUTTONCOUNT, 0, 0), 3);
}

// Run at 96, 144 and 192 DPI.
TEST(MainFrameDpi, FirstStartSizeAndBarsFollowTheDisplay) {
  const int dpi = testdpi::DisplayDpi();
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  // Within the work area where 800 x 600 scaled would not fit.
  RECT expected = testdpi::DisplayScale().Scaled(RECT{0, 0, 800, 600});
  RECT work{};
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // Only the right and bottom edges are clamped, because the window starts at 0, 0.
  expected.right = std::min(expected.right, work.right);
  expected.bottom = std::min(expected.bottom, work.bottom);
  const Placed placed = PlacementOf(frame.hwnd());
  EXPECT_TRUE(SameRect(placed.normal, expected))
      << placed.normal.right << " x " << placed.normal.bottom;
  ExpectBarsFor(frame, dpi);

  // The saved rectangle is the system's, in screen pixels, at any DPI.
  ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0);
  // The file stores the same screen pixels that were shown.
  EXPECT_EQ(StartValue(L"WinRC_MP"),
            L"0;0;" + std::to_wstring(expected.right) + L";" + std::to_wstring(expected.bottom));
}

// The frame takes the suggested rectangle exactly and rebuilds its bars for the new DPI.
TEST(MainFrameDpi, MovedToAMonitorOfAnotherDpiTakesTheSuggestedRectangleAndNewBars) {
  const int dpi = testdpi::DisplayDpi();
  const int other = dpi == 96 ? 192 : 96;
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame, {}));
  // Setting a handler enables the magnifier button, so the rebuilt bar can show that state.
  frame.SetCommandHandler(ID_TOOLS_MAGNIFIER, [] {});
  // The suggestion is 500 x 350 scaled to the other DPI, at 60, 40.
  RECT suggested{60, 40, 60 + platform::DpiScale(other).Scale(500),
                 40 + platform::DpiScale(other).Scale(350)};
  ::SendMessageW(frame.hwnd(), WM_DPICHANGED, MAKEWPARAM(other, other),
                 reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  ::GetWindowRect(frame.hwnd(), &now);
  EXPECT_TRUE(SameRect(now, suggested));
  ExpectBarsFor(frame, other);
  // The new tool bar has its labels and states.
  EXPECT_TRUE(::SendMessageW(frame.ToolBar(), TB_ISBUTTONENABLED, ID_TOOLS_MAGNIFIER, 0));
  wchar_t label[64] = {};
  ::SendMessageW(frame.ToolBar(), TB_GETBUTTONTEXTW, ID_HELP, reinterpret_cast<LPARAM>(label));
  // A non-empty label shows that the rebuilt button kept its text.
  EXPECT_NE(label[0], L'\0');
  // The client area below the bars is the MDI client's.
  RECT bar{}, client{};
  ::GetWindowRect(frame.ToolBar(), &bar);
  ::GetWindowRect(frame.MdiClient(), &client);
  // The MDI client starts below the tool bar.
  EXPECT_GE(client.top, bar.bottom);

  RECT back{60, 40, 60 + platform::DpiScale(dpi).Scale(500),
            40 + platform::DpiScale(dpi).Scale(350)};
  ::SendMessageW(frame.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&back));
  ExpectBarsFor(frame, dpi);
  ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0);
}

// With close_ask set, Cancel keeps the frame and saves nothing; OK closes it and saves the
// placement.
TEST(MainFrameClose, AskBeforeClosing) {
  guitest::TempSettings settings;
  app::Settings().WriteInt(L"Start", L"close_ask", 1);
  app::Settings().WriteString(L"Start", L"WinRC_MP", L"1;2;3;4");
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));

  // AnswerModal answers the question box that WM_CLOSE opens.
  ASSERT_TRUE(guitest::AnswerModal(frame.hwnd(), IDCANCEL,
                                   [&] { ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0); }));
  EXPECT_TRUE(::IsWindow(frame.hwnd())) << "cancelled: the frame stays";
  EXPECT_EQ(StartValue(L"WinRC_MP"), L"1;2;3;4") << "cancelled: nothing saved";
  // Nothing was saved, so no show command exists yet.
  EXPECT_EQ(StartValue(L"showCmd"), L"<missing>");

  ASSERT_TRUE(guitest::AnswerModal(frame.hwnd(), IDOK,
                                   [&] { ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0); }));
  EXPECT_FALSE(::IsWindow(frame.hwnd()));
  EXPECT_NE(StartValue(L"WinRC_MP"), L"1;2;3;4");
}

// Without close_ask no box opens, so AnswerModal finds none and the frame closes.
TEST(MainFrameClose, NoQuestionUnlessAsked) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  EXPECT_FALSE(guitest::AnswerModal(frame.hwnd(), IDCANCEL,
                                    [&] { ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0); }));
  EXPECT_FALSE(::IsWindow(frame.hwnd()));
}

// Looks the item up by command across the whole menu bar.
std::wstring MenuText(HWND frame, UINT command) {
  wchar_t text[128] = {};
  ::GetMenuStringW(::GetMenu(frame), command, text, 128, MF_BYCOMMAND);
  return text;
}

// TB_GETBUTTONINFOW writes the text into the buffer given in info.
std::wstring ButtonText(HWND toolBar, UINT command) {
  wchar_t text[128] = {};
  TBBUTTONINFOW info{sizeof info};
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  info.cchText = 128;
  ::SendMessageW(toolBar, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
  return text;
}

// A language command switches the menu and the tool bar at once and stores the language's number.
TEST(MainFrameLanguage, CommandSwitchesMenusAndToolBar) {
  guitest::TempSettings settings;
  guitest::EnglishAfterwards english;
  app::Settings().WriteInt(L"Start", L"m_lang_id", app::kLanguageEnglish);
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  EXPECT_EQ(MenuText(frame.hwnd(), ID_APP_EXIT), L"E&xit");
  EXPECT_EQ(MenuText(frame.hwnd(), ID_TOOLS_MAGNIFIER), L"&Magnifier\tAlt+L");
  EXPECT_EQ(ButtonText(frame.ToolBar(), ID_FILE_EXPORT), L"Export list");

  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_LANGUAGE_FIRST + app::kLanguageGerman, 0);
  EXPECT_EQ(MenuText(frame.hwnd(), ID_APP_EXIT), L"&Beenden");
  EXPECT_EQ(MenuText(frame.hwnd(), ID_TOOLS_MAGNIFIER), L"&Lupe\tAlt+L");
  EXPECT_EQ(ButtonText(frame.ToolBar(), ID_FILE_EXPORT), L"Liste exportieren");
  // The stored value is the language's number, here 0 for German.
  EXPECT_EQ(StartValue(L"m_lang_id"), L"0");

  // The last accepted language command: a language outside the table shows English.
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_LANGUAGE_LAST, 0);
  EXPECT_EQ(MenuText(frame.hwnd(), ID_APP_EXIT), L"E&xit");
  EXPECT_EQ(StartValue(L"m_lang_id"), L"44");
}

// The language sub-menu offers every language by its own name, checks the
// current one, and choosing one switches the running frame and is stored.
TEST(MainFrameLanguage, SubMenuOffersEveryLanguage) {
  guitest::TempSettings settings;
  guitest::EnglishAfterwards english;
  app::Settings().WriteInt(L"Start", L"m_lang_id", app::kLanguageEnglish);
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  const HMENU options = frame.Translator().SubMenu(50000);
  ASSERT_TRUE(options);
  // The language list is the first item of that submenu.
  const HMENU languages = ::GetSubMenu(options, 0);
  ASSERT_TRUE(languages);
  const auto itemText = [&](int position) {
    wchar_t text[128] = {};
    ::GetMenuStringW(languages, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return std::wstring(text);
  };
  // The frame sets the check marks when the popup opens, so the message is sent before the states
  // are read.
  const auto checkedItems = [&] {
    ::SendMessageW(frame.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(languages), 0);
    std::vector<int> checked;
    for (int i = 0; i < ::GetMenuItemCount(languages); ++i)
      if (::GetMenuState(languages, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
        checked.push_back(i);
    return checked;
  };

  // One item for each language, in order, with command ids starting at ID_LANGUAGE_FIRST.
  ASSERT_EQ(::GetMenuItemCount(languages), app::kLanguageCount);
  for (int i = 0; i < app::kLanguageCount; ++i) {
    EXPECT_EQ(::GetMenuItemID(languages, i), static_cast<UINT>(ID_LANGUAGE_FIRST + i));
    EXPECT_EQ(itemText(i), app::LanguageName(i));
  }
  // Items keep their own scripts and region names whatever language the menu shows.
  for (const auto& [position, name] : {std::pair{0, L"Deutsch"},
                                       {2, L"Français"},
                                       {6, L"日本語"},
                                       {9, L"简体中文"},
                                       {14, L"Español (Argentina)"},
                                       {25, L"العربية"},
                                       {28, L"English (United Kingdom)"},
                                       {32, L"Български"}})
    EXPECT_EQ(itemText(position), name);
  EXPECT_EQ(checkedItems(), std::vector<int>{app::kLanguageEnglish});

  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_LANGUAGE_FIRST + 2, 0);
  EXPECT_EQ(MenuText(frame.hwnd(), ID_APP_EXIT), L"&Quitter");
  EXPECT_EQ(ButtonText(frame.ToolBar(), ID_FILE_EXPORT), L"Exporter la liste");
  EXPECT_EQ(StartValue(L"m_lang_id"), L"2");
  EXPECT_EQ(checkedItems(), std::vector<int>{2});
  // Switching languages rebuilds the list without adding items.
  EXPECT_EQ(::GetMenuItemCount(languages), app::kLanguageCount) << "each language once";
}

bool Checked(HMENU menu, UINT command) {
  return (::GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool Grayed(HMENU menu, UINT command) {
  return (::GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The Options menu: start modes and ask-before-closing are stored and shown checked.
TEST(MainFrameCommands, OptionsAreStoredAndChecked) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  const HMENU menu = ::GetMenu(frame.hwnd());
  const auto openMenu = [&] {
    ::SendMessageW(frame.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  };
  openMenu();
  EXPECT_TRUE(Checked(menu, ID_START_MODE_AS_CLOSED)) << "mode 3 when nothing is stored";
  EXPECT_FALSE(Checked(menu, ID_CLOSE_ASK));

  // The start-mode command ids are consecutive from DEFAULT to AS_CLOSED.
  for (UINT command = ID_START_MODE_DEFAULT; command <= ID_START_MODE_AS_CLOSED; ++command) {
    ::SendMessageW(frame.hwnd(), WM_COMMAND, command, 0);
    EXPECT_EQ(StartValue(L"Max"), std::to_wstring(command - ID_START_MODE_DEFAULT));
    openMenu();
    for (UINT other = ID_START_MODE_DEFAULT; other <= ID_START_MODE_AS_CLOSED; ++other)
      EXPECT_EQ(Checked(menu, other), other == command);
  }

  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_CLOSE_ASK, 0);
  EXPECT_EQ(StartValue(L"close_ask"), L"1");
  openMenu();
  EXPECT_TRUE(Checked(menu, ID_CLOSE_ASK));
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_CLOSE_ASK, 0);
  EXPECT_EQ(StartValue(L"close_ask"), L"0");
}

// Keeping fingerprints between sessions is off until chosen, is stored in the
// main section and shown checked; the clear command empties the store.
TEST(MainFrameCommands, KeptFingerprintsItemAndClear) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  const HMENU menu = ::GetMenu(frame.hwnd());
  const auto openMenu = [&] {
    ::SendMessageW(frame.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  };
  openMenu();
  EXPECT_FALSE(Checked(menu, ID_KEEP_FINGERPRINTS));
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_KEEP_FINGERPRINTS, 0);
  // The value sits in the main settings section, not in Start.
  EXPECT_EQ(app::Settings().ReadString(app::Settings().SettingsName(), L"keep_fingerprints", L""),
            L"1");
  openMenu();
  EXPECT_TRUE(Checked(menu, ID_KEEP_FINGERPRINTS));
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_KEEP_FINGERPRINTS, 0);
  // A second command switches it off again.
  EXPECT_FALSE(app::KeepFingerprints());

  const std::wstring path = app::FingerprintStorePath();
  {
    // The block closes the store before it is opened again for counting.
    auto store = engine::FingerprintStore::Open(path, UINT64_MAX, nullptr);
    ASSERT_TRUE(store);
    engine::ImageEntry entry = engine::EmptyEntry();
    entry.SetPath(L"C:\\pictures\\one.jpg");
    entry.width = entry.height = 128;
    store->Add(entry, engine::SignatureRule::ShellFirst);
  }
  // The one added entry is there before the clear.
  EXPECT_EQ(engine::FingerprintStore::Open(path, UINT64_MAX, nullptr)->size(), 1u);
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_CLEAR_FINGERPRINTS, 0);
  EXPECT_EQ(engine::FingerprintStore::Open(path, UINT64_MAX, nullptr)->size(), 0u);
}

// Export, magnifier and translation editor are handlers of other parts;
// without one their items are disabled.
TEST(MainFrameCommands, HandlersOfOtherParts) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  int exports = 0;
  // The handler is set before the frame opens.
  frame.SetCommandHandler(ID_FILE_EXPORT, [&] { ++exports; });
  ASSERT_TRUE(OpenFrame(frame));
  const HMENU menu = ::GetMenu(frame.hwnd());
  ::SendMessageW(frame.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_FALSE(Grayed(menu, ID_FILE_EXPORT));
  EXPECT_TRUE(Grayed(menu, ID_TOOLS_MAGNIFIER));
  EXPECT_TRUE(Grayed(menu, ID_TRANSLATE_EDITOR));

  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_FILE_EXPORT, 0);
  EXPECT_EQ(exports, 1);

  int magnifier = 0;
  frame.SetCommandHandler(ID_TOOLS_MAGNIFIER, [&] { ++magnifier; });
  ::SendMessageW(frame.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // The item is enabled again at the next popup after the handler was added.
  EXPECT_FALSE(Grayed(menu, ID_TOOLS_MAGNIFIER));
  ::SendMessageW(frame.hwnd(), WM_COMMAND, ID_TOOLS_MAGNIFIER, 0);
  EXPECT_EQ(magnifier, 1);
}

// Instance 0 has no number in the title; a later instance shows it in brackets.
TEST(MainFrameTitle, InstanceNumberAndPortableMark) {
  guitest::TempSettings settings;  // a portable copy
  for (const int instance : {0, 2}) {
    app::CImgCompareMain frame;
    app::FrameStart start;
    start.instanceNumber = instance;
    ASSERT_TRUE(OpenFrame(frame, start));
    const std::wstring expected =
        instance == 0 ? L"Duplora 2.16 (Portable/Unicode)" : L"Duplora 2.16 [2] (Portable/Unicode)";
    EXPECT_EQ(frame.Title(), expected);
    wchar_t shown[256] = {};
    ::GetWindowTextW(frame.hwnd(), shown, 256);
    // rfind at position 0 is a prefix test, so the shown title may carry more text after the
    // expected one.
    EXPECT_EQ(std::wstring(shown).rfind(expected, 0), 0u) << "shown: " << shown;
  }
}

// The view sends the lines from its own window, and each lands in its status part.
TEST(MainFrameStatus, CacheAndHiddenPairsLinesFromInsideTheView) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  ASSERT_NE(frame.Child(), nullptr);
  app::ShowCacheStatusLine(frame.Child()->ViewWindow(), L"Cache: 12 1.5 KB");
  app::ShowHiddenPairsLine(frame.Child()->ViewWindow(), L"Hidden pairs: 4");
  auto partText = [&](int part) {
    wchar_t text[64] = {};
    ::SendMessageW(frame.StatusBar(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_EQ(partText(app::kCacheStatusPart), L"Cache: 12 1.5 KB");
  EXPECT_EQ(partText(app::kHiddenPairsPart), L"Hidden pairs: 4");
  // Each part is wide enough to be read.
  for (int part : {app::kHiddenPairsPart, app::kCacheStatusPart}) {
    RECT rect{};
    ::SendMessageW(frame.StatusBar(), SB_GETRECT, part, reinterpret_cast<LPARAM>(&rect));
    // Each of the two parts is at least 150 pixels wide.
    EXPECT_GE(rect.right - rect.left, 150) << part;
  }
}

// The probe and the hand-over a later start uses to find this window.
TEST(MainFrameHandOver, AnswersTheProbeAndTakesAFolder) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  EXPECT_EQ(::SendMessageW(frame.hwnd(), app::ProbeMessage(), 0, 0),
            static_cast<LRESULT>(app::ProbeMessage()));
  EXPECT_EQ(app::FindRunningWindow(), frame.hwnd());

  const std::wstring folder = settings.folder();
  // The "/e," form with a quoted folder hands the folder to the running frame.
  ASSERT_TRUE(app::HandOverCommandLine(frame.hwnd(), L"/e,\"" + folder + L"\""));
  EXPECT_EQ(frame.CommandLineFolder(), folder);
  wchar_t shown[MAX_PATH] = {};
  ::GetDlgItemTextW(frame.Child()->ViewWindow(), IDC_PLACEHOLDER_FOLDER, shown, MAX_PATH);
  // The hosted view's folder field shows the handed-over folder.
  EXPECT_EQ(shown, folder) << "the hosted view gets the folder";
}

// Each malformed WM_COPYDATA is answered with 0 and changes no folder.
TEST(MainFrameHandOver, RefusesMalformedPayloads) {
  guitest::TempSettings settings;
  app::CImgCompareMain frame;
  ASSERT_TRUE(OpenFrame(frame));
  std::string good = app::HandOverPayload(L"/e,C:\\");
  // Drops the last two bytes, one UTF-16 unit, so the text has no final NUL.
  std::string unterminated = good.substr(0, good.size() - 2);
  struct Case {
    const char* what;
    ULONG_PTR dwData;
    const std::string* bytes;
    DWORD size;
  };
  for (const Case& c : {
           // 10101 is not the frame's hand-over id, so the data is not read.
           Case{"another sender's data", 10101, &good, static_cast<DWORD>(good.size())},
           Case{"odd size", app::kHandOverData, &good, static_cast<DWORD>(good.size() - 1)},
           Case{"no terminating NUL", app::kHandOverData, &unterminated,
                static_cast<DWORD>(unterminated.size())},
           Case{"nothing", app::kHandOverData, nullptr, 0},
       }) {
    // COPYDATASTRUCT takes a non-const pointer, hence the const_cast; the data is only read.
    COPYDATASTRUCT data{c.dwData, c.size, c.bytes ? const_cast<char*>(c.bytes->data()) : nullptr};
    EXPECT_EQ(::SendMessageW(frame.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0)
        << c.what;
  }
  EXPECT_EQ(frame.CommandLineFolder(), L"");
}

// A view with two edit fields and its own look at the keys.
class TwoFieldView : public app::IHostedView {
 public:
  // The key-down messages that reached the view, in order.
  std::vector<MSG> seen;

  // Builds a dialog template in memory: a control-parent child with two edit fields, each 100 x 14
  // at x 5, y 5 and y 25, ids 1001 and 1002.
  HWND CreateView(HWND parent) override {
    std::vector<WORD> t;
    const auto dword = [&](DWORD v) {
      t.push_back(LOWORD(v));
      t.push_back(HIWORD(v));
    };
    // DS_SETFONT makes a point size and face name follow the title; DS_CONTROL with
    // WS_EX_CONTROLPARENT lets Tab move between the fields from the frame.
    dword(WS_CHILD | DS_CONTROL | DS_SETFONT);
    dword(WS_EX_CONTROLPARENT);
    // Two items at (0, 0), 200 x 60, with no menu, the default class, an empty title and 8 points.
    for (WORD w : {2, 0, 0, 200, 60, 0, 0, 0, 8})
      t.push_back(w);  // items, place, menu, class, title, size
    for (wchar_t c : std::wstring(L"MS Shell Dlg")) t.push_back(c);
    t.push_back(0);
    for (WORD item = 0; item < 2; ++item) {
      // The size counts WORDs, so an odd count means the next item would not start on a 4-byte
      // boundary.
      if (t.size() % 2) t.push_back(0);  // items start on a DWORD
      dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
      dword(0);
      for (WORD w : {WORD(5), WORD(5 + 20 * item), WORD(100), WORD(14), WORD(1001 + item)})
        t.push_back(w);
      // 0xFFFF followed by 0x0081 names the system edit class by its atom.
      for (WORD w : {0xFFFF, 0x0081, 0, 0}) t.push_back(w);  // edit class, no title, no data
    }
    window_ = ::CreateDialogIndirectParamW(platform::ProgramInstance(),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent,
                                           DialogProc, 0);
    return window_;
  }
  HWND ViewWindow() const override { return window_; }
  // Records key downs and returns false, so the loop goes on to dialog navigation.
  bool PreTranslateMessage(MSG& message) override {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) seen.push_back(message);
    return false;
  }
  void Resize(const RECT& client) override {
    ::MoveWindow(window_, 0, 0, client.right, client.bottom, TRUE);
  }

 private:
  // TRUE only for WM_INITDIALOG, which lets the system give the first field focus.
  static INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
  }
  HWND window_ = nullptr;
};

MSG KeyMessage(HWND window, UINT message, WPARAM key, LPARAM flags = 0) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = key;
  // A repeat count of 1 plus the given flags; 0x20000000 is the bit that marks Alt as held.
  m.lParam = 1 | flags;
  return m;
}

// Keys reach the frame's accelerators first, then the view, then dialog navigation.
TEST(MainFrameRouting, AcceleratorsThenViewThenDialogNavigation) {
  guitest::TempSettings settings;
  app::CMessageLoop loop;
  // The registration lets the loop find the frame and its view.
  app::MessageLoopRegistration registered(loop);
  app::CImgCompareMain frame;
  int magnifier = 0;
  frame.SetCommandHandler(ID_TOOLS_MAGNIFIER, [&] { ++magnifier; });
  TwoFieldView* view = nullptr;
  app::FrameStart start;
  start.createView = [&] {
    auto made = std::make_unique<TwoFieldView>();
    view = made.get();
    return made;
  };
  ASSERT_TRUE(OpenFrame(frame, start));
  ASSERT_NE(view, nullptr);
  const HWND first = ::GetDlgItem(view->ViewWindow(), 1001);
  const HWND second = ::GetDlgItem(view->ViewWindow(), 1002);
  ::SetForegroundWindow(frame.hwnd());
  ::SetFocus(first);
  ASSERT_EQ(::GetFocus(), first);

  MSG tab = KeyMessage(first, WM_KEYDOWN, VK_TAB);
  // Tab is not an accelerator, so the view sees it and navigation moves the focus.
  loop.Process(tab);
  EXPECT_EQ(::GetFocus(), second) << "Tab moves inside the hosted dialog";
  ASSERT_EQ(view->seen.size(), 1u);
  EXPECT_EQ(view->seen[0].wParam, static_cast<WPARAM>(VK_TAB));

  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE withAlt[256];
  std::copy(keys, keys + 256, withAlt);
  // Alt is marked down in the thread's key state, so Alt+L matches the accelerator.
  withAlt[VK_MENU] = 0x80;
  ::SetKeyboardState(withAlt);
  MSG altL = KeyMessage(second, WM_SYSKEYDOWN, 'L', 0x20000000);
  loop.Process(altL);
  ::SetKeyboardState(keys);
  EXPECT_EQ(magnifier, 1) << "Alt+L is the frame's magnifier command";
  // The accelerator ends the routing, so the view's record still holds only Tab.
  EXPECT_EQ(view->seen.size(), 1u) << "an accelerator does not reach the view";
}

}  // namespace
