// The portable rules of the compare window: option menus and labels, the
// settings, the folder histories, the layout and the texts around the previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/MyProfStr.h"
#include "comparecore/CompareLayout.h"
#include "comparecore/CompareWindowSettings.h"
#include "comparecore/OptionMenus.h"
#include "comparecore/PathHistory.h"
#include "comparecore/PreviewCaptions.h"
#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace comparewindow;

// Every text id becomes "<id>", so an expected label shows which texts were joined and in what
// order, e.g. 300102 gives "<300102>".
const engine::TextLookup kTexts = [](int id) { return L"<" + std::to_wstring(id) + L">"; };

// A settings file of the test's own (a portable copy's Duplora.ini).
struct TempStore {
  testsupport::TempFolder temp;
  app::CMyProfStr store;
  // The settings file is created empty before Init receives an executable path inside the temp
  // folder, so each TempStore starts with no keys.
  TempStore() {
    platform::WriteFileBytes(temp / L"Duplora.ini", "");
    store.Init(temp / L"Duplora.exe", temp.path());
  }
  // Reads a key of the store's main section; "<missing>" marks an absent key.
  std::wstring Main(const wchar_t* key) const {
    return store.ReadString(store.SettingsName(), key, L"<missing>");
  }
};

TEST(OptionMenus, ChoicesChangeTheirSettingAndLabel) {
  struct Case {
    const char* what;
    OptionBar bar;
    int button;
    int command;
    const wchar_t* key;  // the setting stored; null when none is
    int value;
    std::wstring label;
  };
  // Commands are not always the stored values: subfolders "no" is command 1 and stores 0, negative
  // "no" is command 2 and stores 0, two folders is command 2 and stores 1, while similarity stores
  // its command, 85.
  for (const Case& c : {
           Case{"similarity", OptionBar::Search, kSearchSimilarity, 85, L"m_similarity", 85,
                L"<300102> 85 %"},
           Case{"subfolders no", OptionBar::Search, kSearchSubfolders, 1, L"m_subfolder", 0,
                L"<300370> <300202>"},
           Case{"two folders", OptionBar::Match, kMatchCompareMode, 2, L"m_compare_mode", 1,
                L"<300312>"},
           Case{"whole picture", OptionBar::Match, kMatchRule, 3, L"m_signature_rule", 3,
                L"<300304>"},
           Case{"rotated yes", OptionBar::Match, kMatchRotated, 1, L"m_search_rotated", 1,
                L"<300108> <300201>"},
           Case{"mirrored yes", OptionBar::Match, kMatchFlipped, 1, L"m_search_flipped", 1,
                L"<300109> <300201>"},
           Case{"negative no", OptionBar::Match, kMatchNegative, 2, L"m_search_negative", 0,
                L"<300110> <300202>"},
           Case{"preview and panel", OptionBar::Preview, kPreviewMode, 3, nullptr, 2, L"<300323>"},
       }) {
    SCOPED_TRACE(c.what);
    CompareWindowSettings settings;
    settings.m_search_negative.value = 1;  // so that "no" is a change
    int viewMode = 0;
    const OptionChoice choice = ApplyOptionChoice(c.bar, c.button, c.command, settings, viewMode);
    ASSERT_TRUE(choice);
    // A null key marks the preview mode: command 3 sets preview_mode to 2 and is reported only as
    // a rebuild of the previews, never as a stored change.
    if (c.key) {
      ASSERT_NE(choice.changed, nullptr);
      EXPECT_EQ(choice.changed->key, c.key);
      EXPECT_EQ(choice.changed->value, c.value);
    } else {
      EXPECT_EQ(choice.changed, nullptr) << "never stored";
      EXPECT_EQ(settings.preview_mode.value, c.value);
      EXPECT_TRUE(choice.rebuildPreviews);
    }
    // The label is built from the settings after the change, so it shows the choice just made.
    EXPECT_EQ(OptionLabel(c.bar, c.button, settings, viewMode, kTexts), c.label);
  }
}

// A rejected command gives a false choice and leaves the defaults checked below: rule 1, preview
// mode 0, similarity 90; 87 is not one of the similarity menu's commands.
TEST(OptionMenus, OnlyOfferedItemsAreChoices) {
  CompareWindowSettings settings;
  int viewMode = 0;
  // Titles, the disabled middle preview entry and stray commands change nothing.
  EXPECT_FALSE(ApplyOptionChoice(OptionBar::Match, kMatchRule, 7, settings, viewMode));
  EXPECT_FALSE(ApplyOptionChoice(OptionBar::Preview, kPreviewMode, 2, settings, viewMode));
  EXPECT_FALSE(ApplyOptionChoice(OptionBar::Search, kSearchSimilarity, 87, settings, viewMode));
  EXPECT_FALSE(ApplyOptionChoice(OptionBar::Search, kSearchUnused, 1, settings, viewMode));
  EXPECT_EQ(settings.m_signature_rule.value, 1);
  EXPECT_EQ(settings.preview_mode.value, 0);
  EXPECT_EQ(settings.m_similarity.value, 90);

  // The view mode is kept outside the settings: command 2 sets the caller's viewMode to
  // kViewFilePanel and reports a view change with nothing to store.
  const OptionChoice view =
      ApplyOptionChoice(OptionBar::Search, kSearchViewMode, 2, settings, viewMode);
  EXPECT_TRUE(view.viewMode);
  EXPECT_EQ(view.changed, nullptr);
  EXPECT_EQ(viewMode, kViewFilePanel);
  EXPECT_EQ(OptionLabel(OptionBar::Search, kSearchViewMode, settings, viewMode, kTexts),
            L"<300322>");
}

TEST(OptionMenus, MenusInTheirOrder) {
  // The similarity menu runs from 100 at the top down to 40 at the bottom, 13 items in all.
  const std::vector<OptionMenuItem> similarity =
      OptionMenu(OptionBar::Search, kSearchSimilarity, kTexts);
  ASSERT_EQ(similarity.size(), 13u);
  EXPECT_EQ(similarity.front().command, 100);
  EXPECT_EQ(similarity.front().text, L"<300102> 100 %");
  EXPECT_EQ(similarity.back().command, 40);

  // Title (disabled), separator, then the choices, whose commands count from 1 after the title.
  const std::vector<OptionMenuItem> rotated = OptionMenu(OptionBar::Match, kMatchRotated, kTexts);
  ASSERT_EQ(rotated.size(), 4u);
  EXPECT_EQ(rotated[0].text, L"<300107> <300108>");
  EXPECT_FALSE(rotated[0].enabled);
  EXPECT_TRUE(rotated[1].separator);
  EXPECT_EQ(rotated[2].text, L"<300201>");  // item 1: yes
  EXPECT_EQ(rotated[3].text, L"<300202>");

  // The middle preview item is disabled, which is why command 2 was rejected above; the magnifier
  // button has no menu at all.
  const std::vector<OptionMenuItem> preview = OptionMenu(OptionBar::Preview, kPreviewMode, kTexts);
  ASSERT_EQ(preview.size(), 3u);
  EXPECT_FALSE(preview[1].enabled);
  EXPECT_TRUE(OptionMenu(OptionBar::Search, kSearchMagnifier, kTexts).empty());
}

TEST(CompareWindowSettings, ReadsEightAndNeverTheTwoOthers) {
  TempStore s;
  const std::wstring main = s.store.SettingsName();
  for (const auto& [key, value] : {std::pair{L"m_similarity", L"33"},
                                   {L"m_compare_mode", L"1"},
                                   {L"m_subfolder", L"0"},
                                   {L"m_signature_rule", L"3"},
                                   {L"m_search_rotated", L"1"},
                                   {L"m_search_flipped", L"1"},
                                   {L"m_search_negative", L"1"},
                                   {L"m_ShowListToolbar", L"0"},
                                   {L"m_LeftRightSel", L"0"},
                                   {L"preview_mode", L"2"}})
    s.store.WriteString(main, key, value);
  // Ten keys are written but m_LeftRightSel and preview_mode are never read, so they keep their
  // defaults 1 and 0 although 0 and 2 were stored; 33 is taken although the menu offers only 40 to
  // 100.
  CompareWindowSettings settings;
  settings.Load(s.store);
  const engine::CompareSettings run = settings.ToCompareSettings();
  EXPECT_EQ(run.m_similarity, 33) << "no range check";
  EXPECT_EQ(run.m_compare_mode, 1);
  EXPECT_EQ(run.m_subfolder, 0);
  EXPECT_EQ(run.m_signature_rule, 3);
  EXPECT_EQ(run.m_search_rotated + run.m_search_flipped + run.m_search_negative, 3);
  EXPECT_EQ(settings.m_ShowListToolbar.value, 0);
  EXPECT_EQ(settings.m_LeftRightSel.value, 1);
  EXPECT_EQ(settings.preview_mode.value, 0);
}

// Zero-padded three-digit keys, e.g. 7 gives "entry_007" and 64 gives "entry_064".
std::wstring EntryKey(int i) {
  wchar_t key[16];
  swprintf(key, 16, L"entry_%03d", i);
  return key;
}

// Commit puts a text first and drops an exact duplicate only: committing a, b, A, a yields a, A,
// b, because "c:\A" differs from "C:\a" by case.
TEST(PathHistory, CommitMovesToTheTopAndComparesExactly) {
  TempStore s;
  PathHistory history(L"Path2", s.store);
  EXPECT_FALSE(history.HasLastEntry());
  EXPECT_FALSE(history.Commit(L""));
  EXPECT_FALSE(history.HasLastEntry()) << "empty texts are never committed";
  for (const wchar_t* text : {L"C:\\a", L"C:\\b", L"c:\\A", L"C:\\a"}) history.Commit(text);
  EXPECT_EQ(history.entries(), (std::vector<std::wstring>{L"C:\\a", L"c:\\A", L"C:\\b"}));
  EXPECT_EQ(history.LastEntry(), L"C:\\a");

  // A second history of the same section reloads the same order; FindPrefix ignores case ("C:\B"
  // finds "C:\b" at 2), returns the first match ("C:\" gives 0) and -1 when none matches.
  PathHistory again(L"Path2", s.store);
  again.Load();
  EXPECT_EQ(again.entries(), history.entries());
  EXPECT_EQ(again.FindPrefix(L"C:\\B"), 2);
  EXPECT_EQ(again.FindPrefix(L"C:\\"), 0);
  EXPECT_EQ(again.FindPrefix(L"D:"), -1);
}

// Seventy keys are stored but loading stops after entry_063; a commit then writes all 65 entries,
// shifting "D:\f63" to entry_064.
TEST(PathHistory, OnlySixtyFourComeBack) {
  TempStore s;
  for (int i = 0; i < 70; ++i)
    s.store.WriteString(L"Path1", EntryKey(i), L"D:\\f" + std::to_wstring(i));
  PathHistory history(L"Path1", s.store);
  history.Load();
  ASSERT_EQ(history.entries().size(), 64u);
  EXPECT_EQ(history.entries().back(), L"D:\\f63");
  // Written without a limit: a commit rewrites all it holds.
  history.Commit(L"E:\\new");
  EXPECT_EQ(s.store.ReadString(L"Path1", EntryKey(64), L""), L"D:\\f63");
}

// Commits c, b, a leave a, b, c. Removing index 1 (b) returns 1, now c, and rewrites entry_001 to
// c with entry_002 emptied; removing index 1 (c) at the end returns 0; removing a empties the list
// and returns -1.
TEST(PathHistory, RemoveRewritesTheKeysAndHighlightsANeighbour) {
  TempStore s;
  PathHistory history(L"Path2", s.store);
  for (const wchar_t* text : {L"C:\\c", L"C:\\b", L"C:\\a"}) history.Commit(text);  // a, b, c
  EXPECT_EQ(history.Remove(1), 1) << "the next one";
  EXPECT_EQ(s.store.ReadString(L"Path2", EntryKey(1), L"<missing>"), L"C:\\c");
  EXPECT_EQ(s.store.ReadString(L"Path2", EntryKey(2), L"<missing>"), L"") << "emptied past the end";
  EXPECT_EQ(history.Remove(1), 0) << "the previous one at the end";
  EXPECT_EQ(history.Remove(0), -1);
  EXPECT_EQ(history.Remove(0), -1) << "nothing left to remove";

  // Emptied keys end the list on loading, while LastEntry is kept apart from the entry keys and
  // survives removing every entry.
  PathHistory again(L"Path2", s.store);
  again.Load();
  EXPECT_TRUE(again.entries().empty()) << "emptied keys are no entries";
  EXPECT_EQ(again.LastEntry(), L"C:\\a") << "the last committed text stays";
}

// One folder: the left row is hidden and the right field starts at the margin, its add button
// ending at the right margin. Two folders at width 1000: the left row ends 70 px before the middle
// (430) and the right row starts 70 px after it (570). Choose follows its field by 1 px and add
// follows choose by 2 px.
TEST(CompareLayout, FolderRowInBothModes) {
  const LayoutInput one{1000, 700, false, 13, 21, 24};
  const CompareLayout single = LayOutCompareWindow(one);
  EXPECT_FALSE(single.leftField.visible);
  EXPECT_FALSE(single.leftAdd.visible);
  EXPECT_EQ(single.rightField.left, kMargin);
  EXPECT_EQ(single.rightAdd.right, 1000 - kMargin) << "the field and its buttons span the width";

  LayoutInput twoInput = one;
  twoInput.twoFolders = true;
  const CompareLayout two = LayOutCompareWindow(twoInput);
  EXPECT_TRUE(two.leftField.visible);
  EXPECT_EQ(two.leftAdd.right, 500 - 70);
  EXPECT_EQ(two.rightField.left, 500 + 70);
  for (const CompareLayout& layout : {single, two}) {
    EXPECT_EQ(layout.rightChoose.left, layout.rightField.right + 1);
    EXPECT_EQ(layout.rightChoose.Width(), kFolderButtonWidth);
    EXPECT_EQ(layout.rightAdd.left, layout.rightChoose.right + 2);
    EXPECT_EQ(layout.rightAdd.Width(), kFolderButtonWidth);
  }
  EXPECT_EQ(two.leftChoose.left, two.leftField.right + 1);
}

// The previews leave exactly kInfoColumnWidth between them, centred on the middle, and the info
// box sits in that gap below Start/Stop. The list reaches height minus the margin but never ends
// above its top, so at 300 x 200 it can shrink to zero height rather than a negative one.
TEST(CompareLayout, ColumnPanesAndListShareTheHeight) {
  for (const auto& [width, height] : {std::pair{1016, 690}, {1912, 1000}, {300, 200}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const CompareLayout l = LayOutCompareWindow({width, height, true, 13, 21, 24});
    EXPECT_EQ(l.rightPreview.left - l.leftPreview.right, kInfoColumnWidth);
    EXPECT_EQ(l.leftPreview.right, width / 2 - kInfoColumnWidth / 2);
    EXPECT_GE(l.infoBox.left, l.leftPreview.right);
    EXPECT_LE(l.infoBox.right, l.rightPreview.left);
    EXPECT_GE(l.infoBox.top, l.startStop.bottom);
    // Top to bottom without overlaps.
    const Box* order[] = {&l.status,       &l.progress,  &l.rightField,      &l.rightCaption,
                          &l.rightPreview, &l.rightInfo, &l.rightPreviewBar, &l.searchBar,
                          &l.matchBar,     &l.list};
    for (size_t i = 1; i < std::size(order); ++i)
      EXPECT_LE(order[i - 1]->bottom, order[i]->top) << i;
    EXPECT_EQ(l.list.bottom, std::max(l.list.top, height - kMargin));
    EXPECT_EQ(l.searchBar.Width(), width - 2 * kMargin);
  }
}

// Every box of a layout, named for the messages.
constexpr std::pair<const char*, Box CompareLayout::*> kBoxes[] = {
    {"status", &CompareLayout::status},
    {"progress", &CompareLayout::progress},
    {"leftField", &CompareLayout::leftField},
    {"leftChoose", &CompareLayout::leftChoose},
    {"leftAdd", &CompareLayout::leftAdd},
    {"rightField", &CompareLayout::rightField},
    {"rightChoose", &CompareLayout::rightChoose},
    {"rightAdd", &CompareLayout::rightAdd},
    {"startStop", &CompareLayout::startStop},
    {"infoBox", &CompareLayout::infoBox},
    {"leftCaption", &CompareLayout::leftCaption},
    {"rightCaption", &CompareLayout::rightCaption},
    {"leftPreview", &CompareLayout::leftPreview},
    {"rightPreview", &CompareLayout::rightPreview},
    {"leftInfo", &CompareLayout::leftInfo},
    {"rightInfo", &CompareLayout::rightInfo},
    {"leftPreviewBar", &CompareLayout::leftPreviewBar},
    {"rightPreviewBar", &CompareLayout::rightPreviewBar},
    {"searchBar", &CompareLayout::searchBar},
    {"matchBar", &CompareLayout::matchBar},
    {"list", &CompareLayout::list},
};

// Boxes are half-open: sharing an edge (a.right == b.left) is no overlap.
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// At 150 % and 200 % the window is the 96-DPI one times the factor, when the
// font, fields and bars measured at that DPI are as much larger (at 120 DPI
// rounded): no fixed length is left unscaled, and the roundings of the fixed
// lengths do not add up down the window.
TEST(CompareLayout, ScalesWithTheDpi) {
  // Each edge of the scaled layout must lie within 2 px of the 96-DPI edge times the factor, and
  // at 96 DPI both layouts must be equal; every pair of visible boxes is also checked for overlap.
  for (const int dpi : {96, 120, 144, 192}) {
    const platform::DpiScale scale(dpi);
    for (const auto& [width, height] : {std::pair{800, 600}, {1016, 690}, {1913, 1001}}) {
      for (const bool two : {false, true}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI, " << width << " x " << height
                                        << (two ? ", two folders" : ", one folder"));
        const CompareLayout base = LayOutCompareWindow({width, height, two, 14, 22, 24});
        const CompareLayout scaled =
            LayOutCompareWindow({scale.Scale(width), scale.Scale(height), two, scale.Scale(14),
                                 scale.Scale(22), scale.Scale(24), scale});
        int deviation = 0;
        for (const auto& [name, member] : kBoxes) {
          const Box& want = base.*member;
          const Box& got = scaled.*member;
          EXPECT_EQ(got.visible, want.visible) << name;
          for (const auto& [edge, wanted] : {std::pair{got.left, want.left},
                                             {got.top, want.top},
                                             {got.right, want.right},
                                             {got.bottom, want.bottom}})
            deviation = std::max(deviation, std::abs(edge - scale.Scale(wanted)));
          EXPECT_LE(deviation, 2) << name;
          if (dpi == 96) {
            EXPECT_EQ(got, want) << name;
          }
        }
        for (size_t i = 0; i < std::size(kBoxes); ++i)
          for (size_t j = i + 1; j < std::size(kBoxes); ++j) {
            const Box& a = scaled.*kBoxes[i].second;
            const Box& b = scaled.*kBoxes[j].second;
            if (a.visible && b.visible) {
              EXPECT_FALSE(Overlap(a, b)) << kBoxes[i].first << " and " << kBoxes[j].first;
            }
          }
        // The folder buttons and the info column are exact scalings of their constants, not within
        // 2 px.
        EXPECT_EQ(scaled.rightAdd.Width(), scale.Scale(kFolderButtonWidth));
        EXPECT_EQ(scaled.rightPreview.left - scaled.leftPreview.right,
                  scale.Scale(kInfoColumnWidth));
      }
    }
  }
}

// Mode 0: the pane fills the host and the panel is hidden. Mode 2: the panel takes half the width
// rounded down (200 of 401) and the pane starts 2 px after it; at 144 DPI the gap scales to 3, so
// a 602 px host puts the pane at 301 + 3 = 304.
TEST(CompareLayout, PreviewHostInBothPreviewModes) {
  const PreviewHostLayout plain = LayOutPreviewHost(401, 300, 0);
  EXPECT_FALSE(plain.panel.visible);
  EXPECT_EQ(plain.pane, (Box{0, 0, 401, 300}));
  const PreviewHostLayout split = LayOutPreviewHost(401, 300, 2);
  EXPECT_EQ(split.panel, (Box{0, 0, 200, 300}));
  EXPECT_EQ(split.pane, (Box{202, 0, 401, 300}));
  EXPECT_EQ(LayOutPreviewHost(602, 450, 2, platform::DpiScale(144)).pane, (Box{304, 0, 602, 450}));
}

// With the mark, a check mark and space pad both sides of the size text; without, single spaces
// do. The pair box holds the similarity, the rotation in degrees and a two-letter flip code ("==",
// "HF" for flip 1, "VF" for flip 2) on lines joined by CR LF.
TEST(PreviewCaptions, MarksAroundTheSizesAndThePairBox) {
  engine::ImageEntry right{};
  right.width = 640;
  right.height = 480;
  right.fileSize = 999;
  EXPECT_EQ(InfoLine(right, true), L"\u2714  640 x 480 999 Byte \u2714 ");
  EXPECT_EQ(InfoLine(right, false), L" 640 x 480 999 Byte ");

  engine::MatchPair pair{&right, &right, 100, 0, 0, 180, 100};
  EXPECT_EQ(PairInfo(pair), L"100 %\r\n 180 \u00b0\r\n==");
  pair.flip = 1;
  EXPECT_EQ(PairInfo(pair).substr(PairInfo(pair).size() - 2), L"HF");
  pair.flip = 2;
  EXPECT_EQ(PairInfo(pair).substr(PairInfo(pair).size() - 2), L"VF");
}

}  // namespace
