// The result list of the compare window under wine, driven with messages:
// sorting by column clicks, marks by clicks, header boxes, arrow keys and
// the mark and removal commands, and renaming a file in place. The rows are
// pairs made here, so no search has to run.

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ImgCompareMain_win.h"
#include "app/LangText.h"
#include "comparecore/RowMarks.h"
#include "comparewindow/CImgCmp2017_win.h"
#include "engine/ImageEntry.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "resources/resource.h"
#include "tests/gui/CompareFixtures.h"
#include "tests/gui/MessagePump.h"
#include "tests/gui/ShellFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using comparewindow::CImgCmp2017;
using comparewindow::RowMarks;
using comparewindow::Side;

// One side of a pair as the tests describe it: 100 by 100 pixels and 1000 bytes unless a test sets
// them, so only MarkCommands has to give sizes.
struct Picture {
  std::wstring path;
  int width = 100;
  int height = 100;
  uint64_t bytes = 1000;
};

// Each test opens a new CImgCmp2017 in its own host window, with the English texts loaded, so cell
// texts such as "97 %" and "No-Edit" can be compared as written.
class ResultList : public testing::Test {
 protected:
  // The language is set and the texts reloaded before the view opens, so the view's first texts
  // are already English.
  void SetUp() override {
    app::SetCurrentLanguage(app::kLanguageEnglish);
    app::ReloadTexts();
    host_ = guitest::MakeHostWindow();
    ASSERT_NE(host_, nullptr);
    view_ = std::make_unique<CImgCmp2017>();
    ASSERT_TRUE(guitest::OpenView(*view_, host_));
  }
  // The view goes before its host window, so it is destroyed while its parent still exists. It
  // also goes before pairs_ and entries_, so the list never holds rows whose pairs are gone.
  void TearDown() override {
    view_.reset();
    ::DestroyWindow(host_);
  }

  HWND Dialog() const { return view_->hwnd(); }
  HWND List() const { return view_->ResultList(); }
  int Rows() const { return ListView_GetItemCount(List()); }

  // The entry is built in place in entries_, a deque, whose earlier elements keep their addresses
  // when more are appended. The returned reference can therefore be stored in pairs, and one entry
  // can stand in two rows.
  const engine::ImageEntry& Entry(const Picture& picture) {
    engine::ImageEntry& entry = entries_.emplace_back(engine::EmptyEntry());
    entry.SetPath(picture.path);
    entry.width = picture.width;
    entry.height = picture.height;
    entry.fileSize = picture.bytes;
    return entry;
  }
  void AddRow(const engine::ImageEntry& left, const engine::ImageEntry& right, int similarity = 95,
              int rotation = 0) {
    // The pair is stored in pairs_ before the list sees it, and pairs_.back() keeps its address as
    // further pairs are added.
    pairs_.push_back({&left, &right, similarity, 0, 0, rotation, 100});
    view_->Results().List().AppendRow(pairs_.back());
  }
  void AddRow(const Picture& left, const Picture& right, int similarity = 95, int rotation = 0) {
    AddRow(Entry(left), Entry(right), similarity, rotation);
  }
  // Rows named by number ("C:\\r<n>a.png" and "...b.png"), similarity 90 + n.
  void AddRows(int count) {
    // For example, n = 2 gives "C:\\r2a.png" and "C:\\r2b.png" with similarity 92.
    for (int n = 0; n < count; ++n) {
      const std::wstring stem = L"C:\\r" + std::to_wstring(n);
      AddRow(Picture{stem + L"a.png"}, Picture{stem + L"b.png"}, 90 + n);
    }
  }

  // The marks come from the list's own rows, not from the box images. As the tests use them, the
  // first value belongs to column 0's box and the second to column 1's.
  RowMarks Marks(int row) { return view_->Results().List().Marks(row); }
  std::vector<RowMarks> AllMarks() {
    std::vector<RowMarks> marks;
    for (int row = 0; row < Rows(); ++row) marks.push_back(Marks(row));
    return marks;
  }
  void SetMarks(const std::vector<RowMarks>& marks) {
    // Each row's current marks are ignored and marks[row] is used, so the vector needs at least
    // Rows() entries.
    view_->Results().List().ChangeMarks([&](int row, RowMarks) { return marks[row]; });
  }
  // SendMessageW is synchronous, so the command has run when Command returns; notify code 0 is
  // what a menu sends.
  void Command(int id) { ::SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // Mouse clicks on a point of the list or its header.
  static void MouseClick(HWND window, POINT at) {
    // Posting the release before sending the press puts it in the queue, where it is waiting when
    // the press is handled.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // The list waits for the button's release before it reports the click.
    ::PostMessageW(window, WM_LBUTTONUP, 0, where);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    // Handles whatever the click left queued, such as the release when the press did not take it.
    guitest::PumpPending();
  }
  // Integer midpoint; for example, {10, 20, 30, 40} gives {20, 30}.
  static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  POINT CellPoint(int row, int column, bool onIcon) {
    RECT cell{};
    // LVIR_ICON aims at the box part of the cell and LVIR_LABEL at its text. Only the box part
    // changes a mark, as the first marks test shows.
    ListView_GetSubItemRect(List(), row, column, onIcon ? LVIR_ICON : LVIR_LABEL, &cell);
    return Centre(cell);
  }
  void ClickCell(int row, int column, bool onIcon) {
    MouseClick(List(), CellPoint(row, column, onIcon));
  }
  void DoubleClickCell(int row, int column) {
    // No button-down comes first: the list gets the double-click and then the release, both sent
    // directly at the label's centre.
    const LPARAM where =
        MAKELPARAM(CellPoint(row, column, false).x, CellPoint(row, column, false).y);
    ::SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    ::SendMessageW(List(), WM_LBUTTONUP, 0, where);
    guitest::PumpPending();
  }
  void ColumnClick(int column) {
    const HWND header = ListView_GetHeader(List());
    RECT item{};
    Header_GetItemRect(header, column, &item);
    // Scrolled into view, as a user would; the header follows the list.
    ListView_Scroll(List(), item.left - ::GetScrollPos(List(), SB_HORZ), 0);
    // The scroll is handled before the header is clicked.
    guitest::PumpPending();
    MouseClick(header, Centre(item));
  }
  // The header tells the list, which passes it on to the window.
  void HeaderBoxClick(int column) {
    const HWND header = ListView_GetHeader(List());
    NMHEADERW click{};
    // The notification names the header as its sender, with its control id. The struct lives on
    // the stack, which is enough because SendMessageW returns only after the list has handled it.
    click.hdr = {header, static_cast<UINT_PTR>(::GetDlgCtrlID(header)),
                 static_cast<UINT>(HDN_ITEMSTATEICONCLICK)};
    click.iItem = column;
    ::SendMessageW(List(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  }
  int HeaderFormat(int column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(ListView_GetHeader(List()), column, &item);
    // The tests test these flags for HDF_SORTUP, HDF_SORTDOWN, HDF_CHECKBOX and HDF_CHECKED.
    return item.fmt;
  }
  bool ArrowKey(WPARAM key, bool repeat) {
    // lParam holds a repeat count of 1. Bit 30 is the previous key state, which Windows sets for
    // auto-repeat.
    MSG message{List(), WM_KEYDOWN, key, repeat ? (1 << 30) | 1 : 1};
    // This calls the view's PreTranslateMessage without a message loop; true means the view took
    // the key, and false means the key goes on to the list.
    return view_->PreTranslateMessage(message);
  }
  // Reads the text the list model holds, whatever is drawn on screen.
  std::wstring Cell(int row, int column) { return view_->Results().List().Text(row, column); }

  // app::Settings() is read back in the tests, under the settings this member provides for the
  // test.
  guitest::TempSettings settings_;
  HWND host_ = nullptr;
  std::unique_ptr<CImgCmp2017> view_;
  std::deque<engine::ImageEntry> entries_;  // stable addresses for the pairs
  std::deque<engine::MatchPair> pairs_;
};

// ---------------------------------------------------------------------------
// Sorting

TEST_F(ResultList, ColumnClicksFlipTheOrderOnEveryClick) {
  // The similarities are 90, 97 and 93, and the rotations 90, 0 and 180, so each column sorts into
  // a different row order.
  AddRow(Picture{L"C:\\b.png"}, Picture{L"C:\\x.png"}, 90, 90);
  AddRow(Picture{L"C:\\A.png"}, Picture{L"C:\\y.png"}, 97, 0);
  AddRow(Picture{L"C:\\c.png"}, Picture{L"C:\\z.png"}, 93, 180);
  const auto column = [&](int c) {
    std::vector<std::wstring> texts;
    for (int row = 0; row < Rows(); ++row) texts.push_back(Cell(row, c));
    return texts;
  };

  // The first click on similarity gives 97, 93, 90, the down arrow, sort_col 2 and SortDescending
  // 1. The default -5 makes a missing key fail the check.
  ColumnClick(2);  // the flag starts clear and flips first
  EXPECT_EQ(column(2), (std::vector<std::wstring>{L"97 %", L"93 %", L"90 %"}));
  EXPECT_TRUE(HeaderFormat(2) & HDF_SORTDOWN);
  EXPECT_EQ(app::Settings().ReadInt(L"Program", L"sort_col", -5), 2);
  EXPECT_EQ(app::Settings().ReadInt(L"Program", L"SortDescending", -5), 1);

  // Another column: the flag flips again, and rotation sorts the other way round.
  ColumnClick(8);
  EXPECT_EQ(column(8), (std::vector<std::wstring>{L"180 \u00b0", L"90 \u00b0", L"0 \u00b0"}));
  EXPECT_TRUE(HeaderFormat(8) & HDF_SORTUP);
  // Only the clicked column keeps a sort arrow.
  EXPECT_FALSE(HeaderFormat(2) & (HDF_SORTUP | HDF_SORTDOWN));
  EXPECT_EQ(app::Settings().ReadInt(L"Program", L"SortDescending", -5), 0);

  // The same column clicked again flips the flag back: 0, 90, 180 under the down arrow.
  ColumnClick(8);
  EXPECT_EQ(column(8), (std::vector<std::wstring>{L"0 \u00b0", L"90 \u00b0", L"180 \u00b0"}));
  EXPECT_TRUE(HeaderFormat(8) & HDF_SORTDOWN);

  // The flag has flipped four times in all, so it is back where it started.
  ColumnClick(0);  // ascending, letter case folded
  EXPECT_EQ(column(0), (std::vector<std::wstring>{L"C:\\A.png", L"C:\\b.png", L"C:\\c.png"}));
}

// ---------------------------------------------------------------------------
// Marks

TEST_F(ResultList, ClickOnACheckBoxFlipsItsMarkAndTheCaptionFollows) {
  AddRows(2);
  // A selected row gives the caption something to show for its pair.
  guitest::SelectRow(List(), 0);
  guitest::PumpPending();
  ClickCell(0, 1, true);
  EXPECT_EQ(Marks(0), (RowMarks{0, 1}));
  // The caption changes after the mark does, so the test pumps until it starts with the check
  // sign.
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return guitest::ItemText(Dialog(), IDC_INFO_RIGHT).starts_with(L"\u2714 "); }));
  // The sign stands at both ends of the caption.
  EXPECT_TRUE(guitest::ItemText(Dialog(), IDC_INFO_RIGHT).ends_with(L" \u2714 "));

  ClickCell(0, 0, false);  // the path text, beside the box
  // Column 2 has no box, so a click on its label changes no mark.
  ClickCell(1, 2, false);
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{0, 1}, {0, 0}}));
  // A second click on the same box clears the mark again.
  ClickCell(0, 1, true);
  EXPECT_EQ(Marks(0), (RowMarks{0, 0}));
}

TEST_F(ResultList, HeaderBoxSetsTheWholeColumnToTheOppositeOfItself) {
  AddRows(3);
  EXPECT_TRUE(HeaderFormat(0) & HDF_CHECKBOX);
  // Column 0 is mixed, so its header box is unchecked.
  SetMarks({{0, 0}, {1, 1}, {0, 0}});
  HeaderBoxClick(0);  // partly marked, box unchecked: all marked
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{1, 0}, {1, 1}, {1, 0}}));
  EXPECT_TRUE(HeaderFormat(0) & HDF_CHECKED);
  EXPECT_FALSE(HeaderFormat(1) & HDF_CHECKED);

  // Now all of column 0 is marked and its box checked, so the click clears every row. Column 1's
  // marks stay as they were.
  HeaderBoxClick(0);
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{0, 0}, {0, 1}, {0, 0}}));
  EXPECT_FALSE(HeaderFormat(0) & HDF_CHECKED);

  HeaderBoxClick(2);  // no box there
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{0, 0}, {0, 1}, {0, 0}}));

  // Every row of an empty list counts as marked: the box stays checked.
  view_->Results().List().DeleteAllRows();
  // Two clicks show that the box does not flip on an empty list.
  for (int click = 0; click < 2; ++click) {
    HeaderBoxClick(1);
    EXPECT_TRUE(HeaderFormat(1) & HDF_CHECKED);
  }
}

TEST_F(ResultList, ArrowKeysFlipMarksOfTheSelectedRowsOncePerPress) {
  // This setting is what lets arrow keys mark rows; it starts on.
  EXPECT_TRUE(view_->Results().LeftRightSel());
  ::SetFocus(List());
  ASSERT_EQ(::GetFocus(), List());
  EXPECT_TRUE(ArrowKey(VK_RIGHT, false)) << "an empty list swallows the key";

  AddRows(4);
  ::SetFocus(List());
  // Rows 0, 1 and 3 are selected through item state, and row 2 is left out.
  for (int row : {0, 1, 3}) ListView_SetItemState(List(), row, LVIS_SELECTED, LVIS_SELECTED);
  // Right flips the second mark of each selected row from 0 to 1; row 2 stays {0, 0}.
  EXPECT_TRUE(ArrowKey(VK_RIGHT, false));
  // A repeat is not taken and flips nothing, so one press flips each mark once.
  EXPECT_FALSE(ArrowKey(VK_RIGHT, true)) << "auto-repeat goes to the list";
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{0, 1}, {0, 1}, {0, 0}, {0, 1}}));
  // Left flips the first mark of the same rows to 1.
  EXPECT_TRUE(ArrowKey(VK_LEFT, false));
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{1, 1}, {1, 1}, {0, 0}, {1, 1}}));

  view_->Results().SetLeftRightSel(false);
  // With the setting off, the key is left to the list.
  EXPECT_FALSE(ArrowKey(VK_LEFT, false));
  view_->Results().SetLeftRightSel(true);
  ::SetFocus(view_->Folder(engine::PathBox::Right).Combo().hwnd());
  EXPECT_FALSE(ArrowKey(VK_LEFT, false)) << "only while the list has the focus";
  // Neither refused key changed a mark.
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{1, 1}, {1, 1}, {0, 0}, {1, 1}}));
}

TEST_F(ResultList, MarkCommands) {
  // Row 0: 640×480 = 307200 pixels against 76800, so the left side has more pixels.
  AddRow(Picture{L"C:\\a1.png", 640, 480, 10}, Picture{L"C:\\b1.png", 320, 240, 900});
  // Row 1: both have 307200 pixels, and the right file is larger (20 against 10 bytes).
  AddRow(Picture{L"C:\\a2.png", 480, 640, 10}, Picture{L"C:\\b2.png", 640, 480, 20});
  // Row 2: equal pixels and equal sizes.
  AddRow(Picture{L"C:\\a3.png", 640, 480, 20}, Picture{L"C:\\b3.png", 640, 480, 20});
  SetMarks({{0, 1}, {1, 1}, {1, 1}});
  // The automatic marks replace the earlier ones: row 2 was {1, 1} and ends {0, 0}.
  Command(comparewindow::kCmdMarkAutomatically);
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{1, 0}, {0, 1}, {0, 0}}))
      << "pixels first, then file size, then neither";
  // Each value flips: {1, 0} becomes {0, 1}, and {0, 0} becomes {1, 1}.
  Command(comparewindow::kCmdInvertMarks);
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{0, 1}, {1, 0}, {1, 1}}));
  // The two sides swap within each row, so {1, 1} stays as it is.
  Command(comparewindow::kCmdSwapMarks);
  EXPECT_EQ(AllMarks(), (std::vector<RowMarks>{{1, 0}, {0, 1}, {1, 1}}));
}

TEST_F(ResultList, RemovalCommandsTakeSelectedMarkedOrUnmarkedRows) {
  // On an empty list the command does nothing and must not fail.
  Command(comparewindow::kCmdRemoveUnmarkedRows);  // nothing on an empty list
  AddRows(5);
  // Row 1 is marked on the left and row 3 on the right; rows 0 and 3 are selected.
  SetMarks({{0, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}});
  for (int row : {0, 3}) ListView_SetItemState(List(), row, LVIS_SELECTED, LVIS_SELECTED);
  // Removing the selection leaves r1, r2 and r4. Row 3's mark goes with it.
  Command(comparewindow::kCmdRemoveSelectedRows);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(0, 0), L"C:\\r1a.png");
  EXPECT_EQ(Cell(2, 0), L"C:\\r4a.png");
  // Only r1 still carries a mark, so r2 and r4 remain.
  Command(comparewindow::kCmdRemoveMarkedRows);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, 0), L"C:\\r2a.png");
  // Both remaining rows are unmarked, so the list ends empty.
  Command(comparewindow::kCmdRemoveUnmarkedRows);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(ResultList, RowToolbarsFollowTheirSetting) {
  AddRows(2);
  // A selected row gives the row toolbars something to act on.
  guitest::SelectRow(List(), 1);
  guitest::PumpPending();
  EXPECT_TRUE(view_->Results().ShowListToolbar());
  EXPECT_TRUE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Right)));
  // Turning the setting off hides both bars and writes 0 under the settings' own section name.
  view_->Results().SetShowListToolbar(false);
  EXPECT_FALSE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Right)));
  EXPECT_FALSE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Left)));
  EXPECT_EQ(app::Settings().ReadInt(app::Settings().SettingsName(), L"m_ShowListToolbar", -5), 0);
  view_->Results().SetShowListToolbar(true);
  EXPECT_TRUE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Left)));
  EXPECT_EQ(app::Settings().ReadInt(app::Settings().SettingsName(), L"m_ShowListToolbar", -5), 1);
}

// ---------------------------------------------------------------------------
// Renaming in place

class Renaming : public ResultList {
 protected:
  // A full path inside this test's temporary folder.
  std::wstring File(const wchar_t* name) { return temp_ / name; }
  void Write(const wchar_t* name, const char* bytes) {
    ASSERT_TRUE(platform::WriteFileBytes(File(name), bytes));
  }
  std::string Read(const wchar_t* name) {
    return platform::ReadFileBytes(File(name)).value_or("<none>");
  }
  // Null while no edit is open, as the tests check after Escape.
  HWND Editor() { return view_->Results().List().Editor().hwnd(); }
  std::wstring EditorText() { return guitest::TextOf(Editor()); }
  std::pair<DWORD, DWORD> EditorSelection() {
    DWORD start = 0, end = 0;
    ::SendMessageW(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // The key goes straight to the editor window, with a repeat count of 1.
  void Key(WPARAM key) { ::SendMessageW(Editor(), WM_KEYDOWN, key, 1); }
  // Double-clicks a cell, types a new name over the editor's text and presses a key.
  void Rename(int row, int column, const wchar_t* name, WPARAM key = VK_RETURN) {
    DoubleClickCell(row, column);
    // On failure, ASSERT_NE ends only this helper; the calling test goes on.
    ASSERT_NE(Editor(), nullptr);
    ::SetWindowTextW(Editor(), name);
    Key(key);
  }

  testsupport::TempFolder temp_;
};

TEST_F(Renaming, EditorOpensOnTheNameWithItsStemSelected) {
  AddRows(3);
  guitest::SelectRow(List(), 0);
  guitest::PumpPending();
  ASSERT_TRUE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Left)));

  // Column 1 is the right path. The editor is a child of the list and shows only the file name.
  DoubleClickCell(0, 1);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(::GetParent(Editor()), List());
  EXPECT_EQ(EditorText(), L"r0b.png");
  // The stem "r0b" is characters 0 to 3.
  EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{0, 3}));
  EXPECT_FALSE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Left))) << "hidden while editing";

  // F2 cycles the selection: extension (4 to 7, after the dot), whole name (0 to 7), then the stem
  // again.
  Key(VK_F2);
  EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{4, 7}));
  Key(VK_F2);
  EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{0, 7}));
  Key(VK_F2);
  EXPECT_EQ(EditorSelection(), (std::pair<DWORD, DWORD>{0, 3}));

  // Typing widens the editor, at most to the list's width.
  RECT before{}, client{};
  ::GetWindowRect(Editor(), &before);
  // 200 typed characters make the name wider than the list.
  for (int i = 0; i < 200; ++i) ::SendMessageW(Editor(), WM_CHAR, L'w', 1);
  RECT after{};
  ::GetWindowRect(Editor(), &after);
  ::GetClientRect(List(), &client);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_LE(after.right - after.left, client.right);

  // Escape closes the editor and puts the focus back on the list. The name and the row bar are as
  // before.
  Key(VK_ESCAPE);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(::GetFocus(), List());
  EXPECT_EQ(Cell(0, 1), L"C:\\r0b.png");
  EXPECT_TRUE(::IsWindowVisible(view_->Toolbars().RowBar(Side::Left)));

  // Tab goes to the next cell; other columns cannot be renamed.
  DoubleClickCell(1, 1);
  // Tab moves to column 2, which cannot be renamed and shows "No-Edit".
  Key(VK_TAB);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(view_->Results().List().Editor().Cell(), (comparewindow::EditCell{1, 2}));
  EXPECT_EQ(EditorText(), L"No-Edit");
  // Down keeps the column and moves to the next row.
  Key(VK_DOWN);
  EXPECT_EQ(view_->Results().List().Editor().Cell(), (comparewindow::EditCell{2, 2}));
  Key(VK_RETURN);  // past the last row: the edit just ends
  EXPECT_EQ(Editor(), nullptr);
}

TEST_F(Renaming, CollisionNamesOneTwoThenNothing) {
  for (const wchar_t* name : {L"a.png", L"b.png", L"c.png", L"d.png", L"e.png", L"taken.png"})
    Write(name, "x");
  // a.png gets its own bytes, so they can be traced after the rename.
  Write(L"a.png", "A");
  const engine::ImageEntry& a = Entry({File(L"a.png")});
  const engine::ImageEntry& b = Entry({File(L"b.png")});
  AddRow(a, b);
  // Entry a stands in row 0 on the left and in row 1 on the right.
  AddRow(Entry({File(L"c.png")}), a);  // the same picture in a second row
  AddRow(Entry({File(L"d.png")}), Entry({File(L"e.png")}));

  // taken.png exists, so the file gets the first numbered name instead.
  Rename(0, 0, L"taken.png");
  EXPECT_EQ(Read(L"taken.png"), "x") << "never overwritten";
  EXPECT_EQ(Read(L"taken_(1).png"), "A");
  EXPECT_EQ(Read(L"a.png"), "<none>");
  EXPECT_EQ(Cell(0, 0), File(L"taken_(1).png"));
  EXPECT_EQ(Cell(1, 1), File(L"taken_(1).png")) << "every row showing the picture";
  // Enter commits and moves the editor to the next row, same column.
  ASSERT_NE(Editor(), nullptr) << "Enter went on to the next row";
  EXPECT_EQ(view_->Results().List().Editor().Cell(), (comparewindow::EditCell{1, 0}));
  EXPECT_EQ(EditorText(), L"c.png");

  ::SetWindowTextW(Editor(), L"taken.png");
  // taken.png and taken_(1).png both exist now, so the second number is used.
  Key(VK_RETURN);
  EXPECT_EQ(Cell(1, 0), File(L"taken_(2).png"));
  EXPECT_EQ(Read(L"c.png"), "<none>");

  ::SetWindowTextW(Editor(), L"taken.png");
  Key(VK_ESCAPE);
  EXPECT_EQ(Read(L"d.png"), "x") << "Escape leaves the file alone";
  EXPECT_EQ(Cell(2, 0), File(L"d.png"));

  // After _(2), no further number is tried: the rename is refused.
  Rename(2, 0, L"taken.png");
  EXPECT_EQ(Read(L"d.png"), "x") << "the third failure changes nothing";
  EXPECT_EQ(Cell(2, 0), File(L"d.png"));
  for (const wchar_t* name : {L"taken.png", L"taken_(1).png", L"taken_(2).png"})
    EXPECT_NE(Read(name), "<none>") << name;
}

TEST_F(Renaming, NamesWithoutADotAndNamesThatLeaveTheFolder) {
  Write(L"a.png", "A");
  Write(L"b.png", "B");
  Write(L"plain", "P");
  AddRow(Entry({File(L"a.png")}), Entry({File(L"b.png")}));

  // A name without a dot gets the number at its end; Tab commits the same as Enter.
  Rename(0, 1, L"plain", VK_TAB);
  EXPECT_EQ(Cell(0, 1), File(L"plain_(1)"));
  EXPECT_EQ(Read(L"plain_(1)"), "B");
  EXPECT_EQ(Read(L"plain"), "P");

  const std::wstring sub = temp_.MakeFolder(L"sub");
  // The names are a path into a subfolder that exists, a parent folder, a stream name and an empty
  // name. Each is refused, so the file and row stay.
  for (const wchar_t* name : {L"sub\\a.png", L"..\\a.png", L"a.png:stream", L""}) {
    Rename(0, 0, name);
    EXPECT_EQ(Cell(0, 0), File(L"a.png")) << name;
    EXPECT_EQ(Read(L"a.png"), "A") << name;
  }
}

// The data-safety cases of a rename: whatever the file's state, its bytes are
// somewhere the list names, or where they were.
TEST_F(Renaming, ReadOnlyVanishedAndLetterCaseOnlyNamesLoseNothing) {
  Write(L"ro.png", "R");
  Write(L"gone.png", "G");
  Write(L"case.png", "C");
  Write(L"b.png", "B");
  ::SetFileAttributesW(File(L"ro.png").c_str(), FILE_ATTRIBUTE_READONLY);
  // b.png stands in all three rows and must stay untouched throughout.
  AddRow(Entry({File(L"ro.png")}), Entry({File(L"b.png")}));
  AddRow(Entry({File(L"gone.png")}), Entry({File(L"b.png")}));
  AddRow(Entry({File(L"case.png")}), Entry({File(L"b.png")}));

  // Escape after typing leaves the read-only file as it was.
  Rename(0, 0, L"ro-renamed.png", VK_ESCAPE);  // typed, then cancelled
  EXPECT_EQ(Read(L"ro.png"), "R");
  Rename(0, 0, L"ro-renamed.png", VK_TAB);
  EXPECT_EQ(Read(L"ro-renamed.png"), "R") << "a read-only file is renamed like any other";
  EXPECT_EQ(Cell(0, 0), File(L"ro-renamed.png"));
  ::SetFileAttributesW(File(L"ro-renamed.png").c_str(), FILE_ATTRIBUTE_NORMAL);

  // The file disappears without the list knowing.
  ASSERT_TRUE(::DeleteFileW(File(L"gone.png").c_str()));
  Rename(1, 0, L"back.png", VK_TAB);
  // No file appears under either the typed or the numbered name.
  EXPECT_EQ(Read(L"back.png"), "<none>");
  EXPECT_EQ(Read(L"back_(1).png"), "<none>");
  EXPECT_EQ(Cell(1, 0), File(L"gone.png")) << "a failed rename changes nothing";

  // Only the letter case changes. The test accepts whatever name the row then shows, as long as it
  // reads the file's bytes.
  Rename(2, 0, L"CASE.png", VK_TAB);
  const std::wstring shown = Cell(2, 0);
  EXPECT_EQ(platform::ReadFileBytes(shown).value_or("<none>"), "C")
      << "the row names the file's place: " << platform::ToUtf8(shown);
  EXPECT_EQ(Read(L"b.png"), "B");
}

}  // namespace
