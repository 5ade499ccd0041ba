// The compare window as a real window under wine, driven with messages: its
// searches, its options, its folder fields and their warnings, the result
// list and the previews. Each test has a settings file of its own.

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/FramePlugins_win.h"
#include "app/ImgCompareMain_win.h"
#include "app/KeptFingerprints.h"
#include "app/LangText.h"
#include "app/TextIds.h"
#include "comparecore/PreviewCaptions.h"
#include "comparecore/ResultMenu.h"
#include "comparewindow/CImgCmp2017_win.h"
#include "engine/FingerprintStore.h"
#include "engine/NumberTexts.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "resources/resource.h"
#include "tests/gui/CompareFixtures.h"
#include "tests/gui/MessagePump.h"
#include "tests/gui/ShellFixtures.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TempFolder.h"
#include "viewing/PreviewGeometry.h"

namespace {

using comparewindow::C2017ComboBoxEx;
using comparewindow::CImgCmp2017;
using comparewindow::Side;
using engine::PathBox;
using guitest::ClickButton;
using guitest::ItemText;

// The run's requests on their way to the window, with a few hooks: the first
// row appended and the running states, as the run sets them.
class RequestTap : public engine::SearchWindow {
 public:
  // Keeps a reference to the window's own request target and forwards everything to it, so that
  // target must outlive the tap.
  explicit RequestTap(engine::SearchWindow& to) : to_(to) {}

  std::function<void()> onFirstRow;  // runs on the worker, after the row was handed on

  // Returns a copy taken under the lock, because SetRunning may be called from the worker while
  // the test reads the states.
  std::vector<bool> States() {
    std::lock_guard lock(mutex_);
    return states_;
  }

  // The row is handed on before the hook runs, so the hook sees it already in the window.
  // std::exchange clears the hook before calling it, so the hook runs for the first row only, even
  // if it causes further rows.
  void AppendRow(const engine::MatchPair& pair) override {
    to_.AppendRow(pair);
    if (onFirstRow) std::exchange(onFirstRow, nullptr)();
  }
  // The state is recorded under the lock and forwarded outside it, so the window's handling of the
  // state can never wait on a reader holding the lock. For a run that starts and ends, the record
  // is {true, false}.
  void SetRunning(bool running) override {
    {
      std::lock_guard lock(mutex_);
      states_.push_back(running);
    }
    to_.SetRunning(running);
  }
  // These remaining requests pass straight through to the window's target unchanged.
  std::wstring PathBoxText(PathBox box) override { return to_.PathBoxText(box); }
  void FieldWarning(PathBox box, const std::wstring& message) override {
    to_.FieldWarning(box, message);
  }
  void AddToHistory(PathBox box, const std::wstring& text) override { to_.AddToHistory(box, text); }
  void ShowDuplicateMessage(const std::wstring& path) override { to_.ShowDuplicateMessage(path); }
  void SetLine(engine::TextLine line, const std::wstring& text) override {
    to_.SetLine(line, text);
  }
  void SetStartStopLabel(const std::wstring& text) override { to_.SetStartStopLabel(text); }
  void BusyProgress() override { to_.BusyProgress(); }
  void DeterminateProgress(int range) override { to_.DeterminateProgress(range); }
  void ProgressDone() override { to_.ProgressDone(); }
  void SetProgressPosition(int position) override { to_.SetProgressPosition(position); }
  void DeleteAllRows() override { to_.DeleteAllRows(); }
  void SetListRedraw(bool on) override { to_.SetListRedraw(on); }
  void SortBy(int column, bool descending) override { to_.SortBy(column, descending); }
  void ShowCacheStatus(const std::wstring& text) override { to_.ShowCacheStatus(text); }

 private:
  engine::SearchWindow& to_;
  // Guards states_ only, since it is written by the run's thread and read by the test's thread.
  std::mutex mutex_;
  std::vector<bool> states_;
};

// A compare window whose run sends its requests through a RequestTap, so tests can watch the
// running states and act on the first row.
class TestView : public CImgCmp2017 {
 public:
  using CImgCmp2017::CImgCmp2017;
  // The tap goes before the window would: its worker may still use it.
  ~TestView() override {
    // The members of the derived class are destroyed before the base destructor runs, so tap_ is
    // gone by the time CImgCmp2017 would destroy its window. Destroying the window here first ends
    // the worker while the tap it may call still exists.
    if (hwnd()) ::DestroyWindow(hwnd());
  }

  RequestTap& Requests() { return tap_; }
  std::vector<bool> States() { return tap_.States(); }

 protected:
  // Each request of the run goes to the tap instead of the window's own target.
  engine::SearchWindow& RunRequests() override { return tap_; }

 private:
  // The qualified call is not virtual, so the tap wraps the base's real target. Through the
  // override it would forward to itself.
  RequestTap tap_{CImgCmp2017::RunRequests()};
};

// Reads at most 1023 characters of one cell through LVM_GETITEMTEXTW. The zeroed buffer gives an
// empty string when nothing is written.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The format flags of a header item, including HDF_SORTUP and HDF_SORTDOWN for the sort arrow.
int HeaderFormat(HWND list, int column) {
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(ListView_GetHeader(list), column, &item);
  return item.fmt;
}

// "<missing>" comes back only when the key is absent, which lets tests tell an unstored option
// from one stored as empty.
std::wstring MainValue(const wchar_t* key) {
  return app::Settings().ReadString(app::Settings().SettingsName(), key, L"<missing>");
}

// What a field's edit part is painted with: the background colour the field gives.
COLORREF FieldBackground(HWND field) {
  // A memory DC stands in for the edit part's paint DC. Its background is preset to RGB(1, 2, 3),
  // so if the field's WM_CTLCOLOREDIT handling sets no colour, the result is that preset colour
  // rather than red.
  platform::UniqueDc dc(::CreateCompatibleDC(nullptr));
  ::SetBkColor(dc.get(), RGB(1, 2, 3));
  // cbSize must be set before GetComboBoxInfo fills hwndItem, the edit part.
  COMBOBOXINFO info{sizeof info};
  ::GetComboBoxInfo(field, &info);
  ::SendMessageW(field, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.get()),
                 reinterpret_cast<LPARAM>(info.hwndItem));
  return ::GetBkColor(dc.get());
}

class CompareWindow : public testing::Test {
 protected:
  void SetUp() override {
    app::SetCurrentLanguage(app::kLanguageEnglish);
    app::ReloadTexts();
    // Each test gets its own host window, asserted before any view is opened in it.
    host_ = guitest::MakeHostWindow();
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // The view and its window go before the host they sit in.
    view_.reset();
    ::DestroyWindow(host_);
  }

  TestView& Open() {
    // make_unique builds the new view before the assignment destroys any old one, so for a moment
    // two views exist. Reopen avoids this by resetting first.
    view_ = std::make_unique<TestView>();
    EXPECT_TRUE(guitest::OpenView(*view_, host_));
    return *view_;
  }
  TestView& Reopen() {
    // The old view and its window end before the new one opens and reads the settings the old one
    // stored.
    view_.reset();
    return Open();
  }
  HWND Dialog() const { return view_->hwnd(); }
  HWND List() const { return view_->ResultList(); }

  // Six pictures: three pairs of near copies (the same pattern at two sizes).
  std::wstring WritePairs(const std::wstring& name = L"pairs") {
    const std::wstring folder = temp_.MakeFolder(name);
    for (int i = 0; i < 6; ++i) {
      const int seed = i / 2;
      const int w = 200 + 10 * i;
      testsupport::WritePng(folder + L"\\p" + std::to_wstring(i) + L".png", w, 150,
                            [&](int x, int y) { return testsupport::Pattern(x, y, w, 150, seed); });
    }
    return folder;
  }

  void Search(const std::wstring& right) {
    view_->Folder(PathBox::Right).Combo().SetText(right);
    ClickButton(Dialog(), IDC_START_STOP);
    // The list and the status are read only after the run has ended and the rows it posted have
    // been pumped.
    ASSERT_TRUE(guitest::WaitForRunEnd(*view_));
    guitest::PumpPending();
  }

  guitest::TempSettings settings_;
  testsupport::TempFolder temp_;
  HWND host_ = nullptr;
  std::unique_ptr<TestView> view_;
};

// ---------------------------------------------------------------------------
// Searches

TEST_F(CompareWindow, SearchFillsTheListSortedAndEndsIdle) {
  TestView& view = Open();
  const std::wstring folder = WritePairs();
  view.Folder(PathBox::Right).Combo().SetText(folder);
  ClickButton(Dialog(), IDC_START_STOP);
  // The button label turns to Stop during the click itself. The right field and the match bar are
  // disabled while the run lasts.
  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), L"Stop");
  EXPECT_FALSE(::IsWindowEnabled(view.Folder(PathBox::Right).Combo().hwnd()));
  EXPECT_FALSE(::IsWindowEnabled(view.Toolbars().MatchBar()));
  ASSERT_TRUE(guitest::WaitForRunEnd(view));
  guitest::PumpPending();

  ASSERT_EQ(ListView_GetItemCount(List()), 3);
  // Starts above any percentage, so the first row passes the descending check.
  int previous = 101;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const std::wstring left = CellText(List(), row, 0);
    const std::wstring right = CellText(List(), row, 1);
    ASSERT_EQ(left.rfind(folder + L"\\p", 0), 0u);
    // For "...\p2.png" the character five from the end is '2'. A path that does not end in 'g'
    // gives -1, which fails the even check below.
    const int first = left.back() == L'g' ? left[left.size() - 5] - L'0' : -1;
    EXPECT_EQ(first % 2, 0) << "pairs of near copies";
    // The right file is the partner of the left one: p2 goes with p3.
    EXPECT_EQ(right, folder + L"\\p" + std::to_wstring(first + 1) + L".png");
    const int similarity = std::stoi(CellText(List(), row, 2));
    EXPECT_GE(similarity, 90);
    EXPECT_LE(similarity, previous) << "most similar first";
    previous = similarity;
    EXPECT_EQ(CellText(List(), row, 2), std::to_wstring(similarity) + L" %");
    // Left width 200 + 10*first, right 10 more. For first = 2 these are "220 x 150" and "230 x
    // 150".
    EXPECT_EQ(CellText(List(), row, 4), std::to_wstring(200 + 10 * first) + L" x 150");
    EXPECT_EQ(CellText(List(), row, 5), std::to_wstring(210 + 10 * first) + L" x 150");
    EXPECT_EQ(CellText(List(), row, 8), L"0 \u00b0");
    EXPECT_EQ(CellText(List(), row, 9), L"no");
    EXPECT_EQ(CellText(List(), row, 10), L"no");
    EXPECT_EQ(CellText(List(), row, 11), engine::SizeText(platform::FileEntry(left)->fileSize));
    EXPECT_EQ(CellText(List(), row, 12), engine::SizeText(platform::FileEntry(right)->fileSize));
  }
  // The similarity column carries the descending sort arrow.
  EXPECT_TRUE(HeaderFormat(List(), 2) & HDF_SORTDOWN);

  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), L"Start search");
  EXPECT_FALSE(view.IsRunning());
  EXPECT_TRUE(::IsWindowEnabled(view.Folder(PathBox::Right).Combo().hwnd()));
  EXPECT_TRUE(::IsWindowEnabled(view.Toolbars().MatchBar()));
  // 3 pairs found out of 15 comparisons. Only the start of the status line is compared.
  EXPECT_EQ(ItemText(Dialog(), IDC_STATUS_LINE).rfind(L"Similarity: 3 / Comparisons: 15 / ", 0), 0u)
      << platform::ToUtf8(ItemText(Dialog(), IDC_STATUS_LINE));
  // Exactly one run: it reported running once and stopped once.
  EXPECT_EQ(view.States(), (std::vector<bool>{true, false}));
  // The checked folder went to the top of the field's history.
  EXPECT_EQ(view.Folder(PathBox::Right).Combo().Entries().front(), folder);
}

// The run finishes the comparisons in flight, so the press may come before
// or after its last ones: either way the rows it found stay and the window
// turns idle.
TEST_F(CompareWindow, StopDuringARunKeepsTheRows) {
  TestView& view = Open();
  bool runningBefore = false, runningAfter = true;
  // Runs on the worker after the first row. Sending the click across threads blocks the worker
  // until the window's thread handles it, so runningAfter shows the window's state once the press
  // is done.
  view.Requests().onFirstRow = [&] {
    runningBefore = view.IsRunning();
    ::SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDC_START_STOP, BN_CLICKED), 0);
    // IsRunning turns false at the press, before the worker has ended.
    runningAfter = view.IsRunning();
  };
  Search(WritePairs());
  EXPECT_TRUE(runningBefore);
  EXPECT_FALSE(runningAfter) << "the press stopped the run";
  const int rows = ListView_GetItemCount(List());
  // At least the first row, which was handed on before the press, remains.
  EXPECT_GE(rows, 1);
  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), L"Start search");
  EXPECT_EQ(view.States(), (std::vector<bool>{true, false}));
  // A further pump must not remove rows that arrived before or after the stop.
  guitest::PumpPending();
  EXPECT_EQ(ListView_GetItemCount(List()), rows) << "the rows stay";
  EXPECT_FALSE(CellText(List(), 0, 0).empty());
}

TEST_F(CompareWindow, StartPressedTwiceQuicklyStartsOneRunAndStopsIt) {
  TestView& view = Open();
  view.Folder(PathBox::Right).Combo().SetText(WritePairs());
  // The worker needs this thread for its first request, so both presses come first.
  ClickButton(Dialog(), IDC_START_STOP);
  // The run counts as started as soon as the click is handled, even though the worker has not sent
  // its first request yet.
  EXPECT_TRUE(view.IsRunning());
  ClickButton(Dialog(), IDC_START_STOP);
  // The second press stops the run at once, while the label stays Stop until the worker has ended.
  EXPECT_FALSE(view.IsRunning());
  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), L"Stop") << "until the worker has ended";
  ASSERT_TRUE(guitest::WaitForRunEnd(view));
  guitest::PumpPending();
  EXPECT_EQ(view.States(), (std::vector<bool>{true, false})) << "one run";
  // Both presses came before the worker could use this thread, so no row was added.
  EXPECT_EQ(ListView_GetItemCount(List()), 0);
  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), L"Start search");
}

TEST_F(CompareWindow, ClosingDuringARunEndsTheWorker) {
  {
    SCOPED_TRACE("the window, while the run fingerprints");
    const std::wstring folder = temp_.MakeFolder(L"many");
    // Sixty distinct patterns give the fingerprinting enough work to still be in progress when the
    // window is destroyed.
    for (int i = 0; i < 60; ++i)
      testsupport::WritePng(folder + L"\\m" + std::to_wstring(i) + L".png", 200, 150,
                            [&](int x, int y) { return testsupport::Pattern(x, y, 200, 150, i); });
    TestView& view = Open();
    view.Folder(PathBox::Right).Combo().SetText(folder);
    ClickButton(Dialog(), IDC_START_STOP);
    // The please-wait text in the status line shows that the run is fingerprinting.
    ASSERT_TRUE(guitest::PumpUntil([&] {
      return ItemText(Dialog(), IDC_STATUS_LINE).find(app::LangText(app::kTextPleaseWait)) !=
             std::wstring::npos;
    }));
    ::DestroyWindow(view.hwnd());
    // Destroying the window must end the worker before DestroyWindow returns.
    EXPECT_FALSE(view.WorkerActive());
    EXPECT_FALSE(view.IsRunning());
    // The view object outlives its window here. It is released at the end of this scope, and its
    // destructor sees no window left to destroy.
    view_.reset();
  }
  {
    SCOPED_TRACE("the program, while the worker waits for its first request");
    app::CImgCompareMain frame;
    app::FrameStart start;
    start.createView = app::CreateHostedView;
    ASSERT_TRUE(guitest::OpenFrame(frame, start));
    auto* view = dynamic_cast<CImgCmp2017*>(frame.HostedView());
    ASSERT_NE(view, nullptr);
    view->Folder(PathBox::Right).Combo().SetText(WritePairs());
    // The click is followed by WM_CLOSE with no pump between them, so the worker is still waiting
    // for its first request when the frame closes.
    ClickButton(view->hwnd(), IDC_START_STOP);
    ::SendMessageW(frame.hwnd(), WM_CLOSE, 0, 0);
    // SendMessageW returns after WM_CLOSE is handled, by which time the frame window must be gone.
    EXPECT_FALSE(::IsWindow(frame.hwnd()));
  }
}

// ---------------------------------------------------------------------------
// Options

TEST_F(CompareWindow, OptionsChosenFromTheMenusAreStoredAndComeBack) {
  using namespace comparewindow;
  TestView& view = Open();
  const HWND search = view.Toolbars().SearchBar();
  const HWND match = view.Toolbars().MatchBar();
  const HWND preview = view.Toolbars().PreviewBar(Side::Left);

  const std::vector<guitest::MenuEntry> similarity =
      guitest::ChooseFromOptionMenu(view, search, kSearchSimilarity, 85);
  // The similarity menu has 13 entries, the first of them for 100 %.
  ASSERT_EQ(similarity.size(), 13u);
  EXPECT_EQ(similarity[0].text, L"Similarity 100 %");
  const std::vector<guitest::MenuEntry> subfolders =
      guitest::ChooseFromOptionMenu(view, search, kSearchSubfolders, 1);
  ASSERT_EQ(subfolders.size(), 4u);
  // The first entry of the subfolders menu is a grayed title, not a choice.
  EXPECT_TRUE(subfolders[0].grayed) << "the title";
  guitest::ChooseFromOptionMenu(view, match, kMatchCompareMode, 2);
  // Every menu choice is stored as it is made. The expectations below show that choosing 2 for the
  // compare mode is stored as 1, and choosing 3 for the preview mode leaves the value 2.
  guitest::ChooseFromOptionMenu(view, match, kMatchRule, 3);
  for (int button : {kMatchRotated, kMatchFlipped, kMatchNegative})
    guitest::ChooseFromOptionMenu(view, match, button, 1);
  const std::vector<guitest::MenuEntry> previewModes =
      guitest::ChooseFromOptionMenu(view, preview, kPreviewMode, 3);
  ASSERT_EQ(previewModes.size(), 3u);
  // The second preview mode is offered grayed.
  EXPECT_TRUE(previewModes[1].grayed);
  // Cancelling a menu changes nothing.
  guitest::ChooseFromOptionMenu(view, search, kSearchSimilarity, 0);

  const CompareToolbars& bars = view.Toolbars();
  EXPECT_EQ(bars.Label(search, kSearchSimilarity), L"Similarity 85 %");
  EXPECT_EQ(bars.Label(search, kSearchSubfolders), L"Subfolders: no");
  EXPECT_EQ(bars.Label(match, kMatchCompareMode), L"Two folders: left against right");
  EXPECT_EQ(bars.Label(match, kMatchRule), L"Whole picture (exact)");
  EXPECT_EQ(bars.Label(match, kMatchNegative), L"Negative yes");
  EXPECT_EQ(bars.Label(preview, kPreviewMode), L"Files and preview");
  // The left bar's preview mode is in force for this view.
  EXPECT_EQ(view.Options().preview_mode.value, 2);

  // The first seven options are in the main settings section. preview_mode and m_LeftRightSel are
  // not stored under these keys.
  for (const auto& [key, value] : {std::pair{L"m_similarity", L"85"},
                                   {L"m_subfolder", L"0"},
                                   {L"m_compare_mode", L"1"},
                                   {L"m_signature_rule", L"3"},
                                   {L"m_search_rotated", L"1"},
                                   {L"m_search_flipped", L"1"},
                                   {L"m_search_negative", L"1"},
                                   {L"preview_mode", L"<missing>"},
                                   {L"m_LeftRightSel", L"<missing>"}}) {
    EXPECT_EQ(MainValue(key), value) << platform::ToUtf8(key);
  }

  // A new view reads what the old one stored: the similarity, the rotation choice and two-folder
  // mode come back. The preview mode starts again at 0 and m_LeftRightSel at 1.
  TestView& again = Reopen();
  EXPECT_EQ(again.Toolbars().Label(again.Toolbars().SearchBar(), kSearchSimilarity),
            L"Similarity 85 %");
  EXPECT_EQ(again.Toolbars().Label(again.Toolbars().MatchBar(), kMatchRotated), L"Rotated yes");
  EXPECT_EQ(again.Options().ToCompareSettings().m_compare_mode, 1);
  EXPECT_EQ(again.Options().preview_mode.value, 0);
  EXPECT_EQ(again.Options().m_LeftRightSel.value, 1);
  EXPECT_EQ(again.Toolbars().Label(again.Toolbars().PreviewBar(Side::Right), kPreviewMode),
            L"Picture preview");
  EXPECT_TRUE(::IsWindowVisible(again.Folder(PathBox::Left).Combo().hwnd())) << "two-folder mode";
}

TEST_F(CompareWindow, OneFolderModeShowsOnlyTheRightFieldAcrossTheWidth) {
  TestView& view = Open();
  RECT client{};
  ::GetClientRect(Dialog(), &client);
  // Opened with default settings, the view is in one-folder mode, so all three left controls are
  // hidden.
  for (int id : {IDC_FIELD_LEFT, IDC_CHOOSE_LEFT, IDC_ADD_LEFT})
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(Dialog(), id))) << id;
  // The right field then spans from the left margin to the right margin.
  EXPECT_EQ(guitest::RectIn(Dialog(), view.Folder(PathBox::Right).Combo().hwnd()).left,
            comparewindow::kMargin);
  EXPECT_EQ(guitest::RectIn(Dialog(), ::GetDlgItem(Dialog(), IDC_ADD_RIGHT)).right,
            client.right - comparewindow::kMargin);

  guitest::ChooseFromOptionMenu(view, view.Toolbars().MatchBar(), comparewindow::kMatchCompareMode,
                                2);
  EXPECT_TRUE(::IsWindowVisible(view.Folder(PathBox::Left).Combo().hwnd()));
  // In two-folder mode the halves leave 70 pixels on each side of the middle. With a client width
  // of 1000, the left group ends at 430 and the right field starts at 570.
  EXPECT_EQ(guitest::RectIn(Dialog(), ::GetDlgItem(Dialog(), IDC_ADD_LEFT)).right,
            client.right / 2 - 70);
  EXPECT_EQ(guitest::RectIn(Dialog(), view.Folder(PathBox::Right).Combo().hwnd()).left,
            client.right / 2 + 70);
}

TEST_F(CompareWindow, FilePanelsShowThePreviewedFolder) {
  using namespace comparewindow;
  TestView& view = Open();
  Search(WritePairs());
  guitest::SelectRow(List(), 0);
  const std::wstring left = view.PreviewedPath(Side::Left);
  ASSERT_FALSE(left.empty());
  // The file name after the last backslash, as the view panel lists it.
  const std::wstring leftName = left.substr(left.rfind(L'\\') + 1);

  // Choosing 3 on the left preview bar gives files and preview, which shows the previewed folder's
  // file panel on the right.
  guitest::ChooseFromOptionMenu(view, view.Toolbars().PreviewBar(Side::Left), kPreviewMode, 3);
  FolderFilesPanel& panel = view.PreviewPanel(Side::Right);
  ASSERT_TRUE(panel.exists());
  EXPECT_TRUE(::IsWindowVisible(panel.hwnd()));
  // All six pictures of the searched folder are listed.
  EXPECT_EQ(panel.Names().size(), 6u);
  RECT host{};
  ::GetClientRect(::GetDlgItem(Dialog(), IDC_PREVIEW_RIGHT), &host);
  // The picture moves to the right half of its pane, two pixels past the middle, leaving room for
  // the file panel.
  EXPECT_EQ(
      guitest::RectIn(::GetDlgItem(Dialog(), IDC_PREVIEW_RIGHT), view.Preview(Side::Right).hwnd())
          .left,
      host.right / 2 + 2);

  // Choosing 2 for the view mode shows the view panel in place of the result list.
  guitest::ChooseFromOptionMenu(view, view.Toolbars().SearchBar(), kSearchViewMode, 2);
  ASSERT_TRUE(view.ViewPanel().exists());
  EXPECT_TRUE(::IsWindowVisible(view.ViewPanel().hwnd()));
  EXPECT_FALSE(::IsWindowVisible(List()));
  const int selected =
      static_cast<int>(::SendMessageW(view.ViewPanel().hwnd(), LB_GETCURSEL, 0, 0));
  ASSERT_GE(selected, 0);
  // The view panel's selection is the file shown in the left preview.
  EXPECT_EQ(view.ViewPanel().Names()[selected], leftName);

  // A start shows the result list again.
  ClickButton(Dialog(), IDC_START_STOP);
  // The start turns the view mode back to the result list at once. The test then waits for the
  // run, so the run does not outlive the test.
  EXPECT_EQ(view.ViewMode(), kViewResultList);
  EXPECT_TRUE(::IsWindowVisible(List()));
  EXPECT_FALSE(::IsWindowVisible(view.ViewPanel().hwnd()));
  ASSERT_TRUE(guitest::WaitForRunEnd(view));
}

TEST_F(CompareWindow, LanguageChangeRetitlesColumnsButtonAndBars) {
  guitest::EnglishAfterwards english;
  TestView& view = Open();
  // The view picks up the change through messages, so the test pumps until the button label has
  // changed.
  app::SetCurrentLanguage(app::kLanguageGerman);
  ASSERT_TRUE(
      guitest::PumpUntil([&] { return ItemText(Dialog(), IDC_START_STOP) != L"Start search"; }));
  EXPECT_EQ(ItemText(Dialog(), IDC_START_STOP), app::LangText(app::kTextStartSearch));
  LVCOLUMNW column{};
  wchar_t title[64] = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = 64;
  ListView_GetColumn(List(), 0, &column);
  // The first column's title is the file column text followed by " (1)".
  EXPECT_EQ(std::wstring(title), app::LangText(app::kTextColumnFile) + L" (1)");
  EXPECT_EQ(view.Toolbars().Label(view.Toolbars().MatchBar(), comparewindow::kMatchCompareMode),
            app::LangText(app::kTextOneFolder));
}

// ---------------------------------------------------------------------------
// Folder check and field warnings

TEST_F(CompareWindow, BadFolderTextWarnsTheRightFieldAndStartsNothing) {
  const std::wstring good = WritePairs();
  struct Case {
    const char* what;
    bool twoFolders;
    std::wstring left, right;
    PathBox warned;
    std::wstring fault;  // the text after the message's line break
  };
  // A path inside the temporary folder that is never created.
  const std::wstring missing = temp_ / L"missing";
  for (const Case& c : {
           // The first empty field in two-folder mode is the left one, with an empty fault text. A
           // missing right folder names its path as the fault.
           Case{"one folder, missing", false, L"", missing, PathBox::Right, missing},
           Case{"two folders, both empty", true, L"", L"", PathBox::Left, L""},
           Case{"two folders, the right one missing", true, good, missing, PathBox::Right, missing},
       }) {
    SCOPED_TRACE(c.what);
    // Each case gets fresh settings, so the compare mode written for one case cannot reach the
    // next. The mode is written before Reopen, which reads it.
    guitest::TempSettings fresh;
    if (c.twoFolders)
      app::Settings().WriteInt(app::Settings().SettingsName(), L"m_compare_mode", 1);
    TestView& view = Reopen();
    view.Folder(PathBox::Left).Combo().SetText(c.left);
    view.Folder(PathBox::Right).Combo().SetText(c.right);
    ClickButton(Dialog(), IDC_START_STOP);
    // Even though no search starts, the test waits for the run's end and pumps, so the warning
    // requests have arrived.
    ASSERT_TRUE(guitest::WaitForRunEnd(view));
    guitest::PumpPending();
    EXPECT_EQ(view.WarningField(), &view.Folder(c.warned));
    // The warning has just started, so its counter stands at the full number of steps.
    EXPECT_EQ(view.Folder(c.warned).WarningCounter(), comparewindow::kWarningSteps);
    wchar_t text[1024] = {};
    // The balloon's tool is ID 1 on the dialog. TTM_GETTEXTW copies its text into the buffer, up
    // to 1024 characters.
    TOOLINFOW tool{sizeof tool};
    tool.hwnd = Dialog();
    tool.uId = 1;
    tool.lpszText = text;
    ::SendMessageW(comparewindow::FolderField::BalloonTip(), TTM_GETTEXTW, 1024,
                   reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), app::LangText(app::kTextBadPath) + L"\n" + c.fault);
    // No rows and a ready status show that nothing was searched.
    EXPECT_EQ(ListView_GetItemCount(List()), 0);
    EXPECT_EQ(ItemText(Dialog(), IDC_STATUS_LINE), app::LangText(app::kTextStatusReady));
    EXPECT_EQ(view.Folder(c.warned).Combo().Text(), c.warned == PathBox::Left ? c.left : c.right)
        << "the field keeps its text";
    // The window keeps files beside the settings open; it goes before they do.
    view_.reset();
  }
}

TEST_F(CompareWindow, WarningFlashEndsInNormalColours) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  app::Settings().WriteInt(app::Settings().SettingsName(), L"m_compare_mode", 1);
  TestView& view = Open();
  const HWND left = view.Folder(PathBox::Left).Combo().hwnd();
  const HWND right = view.Folder(PathBox::Right).Combo().hwnd();
  // Timer ticks are sent by hand, so each step of the flash happens exactly when the test asks for
  // it.
  const auto tick = [&] { ::SendMessageW(Dialog(), WM_TIMER, comparewindow::kWarningTimer, 0); };

  // The request goes through the tap, as a run would send it.
  view.Requests().FieldWarning(PathBox::Right, L"first");
  EXPECT_NE(FieldBackground(right), kRed) << "the first flash comes with the first tick";
  for (int step = 1; step <= 4; ++step) {
    tick();
    // Odd ticks paint the field red and even ones restore it: red at 1 and 3, normal at 2 and 4.
    EXPECT_EQ(FieldBackground(right) == kRed, step % 2 == 1) << step;
  }
  tick();  // red again
  ASSERT_EQ(FieldBackground(right), kRed);
  // A second warning before the first ended starts over; one on another field
  // leaves the first in its normal colours.
  view.Requests().FieldWarning(PathBox::Right, L"again");
  // A new warning on the same field resets its counter to the full number of steps.
  EXPECT_EQ(view.Folder(PathBox::Right).WarningCounter(), comparewindow::kWarningSteps);
  for (int step = 1; step <= comparewindow::kWarningSteps; ++step) tick();
  // After that many ticks the flash is over, the field is in its normal colour and the balloon is
  // hidden.
  EXPECT_NE(FieldBackground(right), kRed);
  EXPECT_FALSE(::IsWindowVisible(comparewindow::FolderField::BalloonTip()));

  view.Requests().FieldWarning(PathBox::Right, L"right");
  tick();
  ASSERT_EQ(FieldBackground(right), kRed);
  view.Requests().FieldWarning(PathBox::Left, L"left");
  // A warning on the left field takes the right field out of red at once.
  EXPECT_NE(FieldBackground(right), kRed);
  for (int step = 1; step <= comparewindow::kWarningSteps; ++step) tick();
  EXPECT_NE(FieldBackground(left), kRed);
  EXPECT_EQ(view.Folder(PathBox::Left).WarningCounter(), 0);
  // Once the left field's steps have run out, no field is warning.
  EXPECT_EQ(view.WarningField(), nullptr) << "no field flashes any more";
}

// ---------------------------------------------------------------------------
// Result list and previews

TEST_F(CompareWindow, SelectingARowLoadsBothPreviewsAndFillsTheTexts) {
  TestView& view = Open();
  // Before any pair is selected, the right pane shows its placeholder turned over.
  EXPECT_TRUE(view.Preview(Side::Right).turned) << "the placeholder upside down";
  EXPECT_FALSE(view.Preview(Side::Left).turned);

  // One pair, too large for the panes: both are stored fitted.
  const std::wstring folder = temp_.MakeFolder(L"wide");
  // Both pictures use seed 4 at the same 4:1 proportion, so they form one pair. Both are wider
  // than the panes.
  for (const auto& [name, w, h] : {std::tuple{L"\\a.png", 1600, 400}, {L"\\b.png", 800, 200}})
    testsupport::WritePng(folder + name, w, h,
                          [&](int x, int y) { return testsupport::Pattern(x, y, w, h, 4); });
  Search(folder);
  ASSERT_EQ(ListView_GetItemCount(List()), 1);
  guitest::SelectRow(List(), 0);
  ASSERT_TRUE(guitest::WaitForPreviews(view));

  const std::wstring leftPath = CellText(List(), 0, 0);
  EXPECT_EQ(view.PreviewedPath(Side::Left), leftPath);
  EXPECT_EQ(view.PreviewedRow(), 0);
  EXPECT_FALSE(view.Preview(Side::Right).turned);
  for (Side side : {Side::Left, Side::Right}) {
    SCOPED_TRACE(static_cast<int>(side));
    const bool isA = view.PreviewedPath(side).ends_with(L"a.png");
    RECT client{};
    ::GetClientRect(view.Preview(side).hwnd(), &client);
    // The expected stored size is the picture fitted into that side's client rectangle: 1600 x 400
    // for a.png, 800 x 200 for b.png.
    const viewing::PaneRect fitted =
        viewing::FitRect({0, 0, client.right, client.bottom}, isA ? 1600 : 800, isA ? 400 : 200);
    const viewing::PreviewState state = view.Preview(side).State();
    EXPECT_TRUE(state.hasPicture);
    EXPECT_EQ(state.width, fitted.Width());
    EXPECT_EQ(state.height, fitted.Height());
  }

  EXPECT_EQ(ItemText(Dialog(), IDC_CAPTION_LEFT), leftPath);
  const bool leftIsA = leftPath.ends_with(L"a.png");
  // Each info line is the dimensions and the file size, framed by spaces.
  const auto info = [&](bool a) {
    return std::wstring(a ? L" 1600 x 400 " : L" 800 x 200 ") +
           engine::SizeText(platform::FileEntry(folder + (a ? L"\\a.png" : L"\\b.png"))->fileSize) +
           L" ";
  };
  EXPECT_EQ(ItemText(Dialog(), IDC_INFO_LEFT), info(leftIsA));
  EXPECT_EQ(ItemText(Dialog(), IDC_INFO_RIGHT), info(!leftIsA));
  // The pair info is the similarity, the rotation of 0 degrees and "==", joined by CR LF.
  EXPECT_EQ(ItemText(Dialog(), IDC_PAIR_INFO),
            std::to_wstring(std::stoi(CellText(List(), 0, 2))) + L" %\r\n 0 \u00b0\r\n==");
  // The row toolbars float over the path cells of the selected row.
  EXPECT_TRUE(::IsWindowVisible(view.Toolbars().RowBar(Side::Left)));

  // A changed mark shows in the captions without loading the pictures again.
  const uint32_t loads = view.Preview(Side::Left).State().loads;
  // Setting mark 1 in the right mark column puts a check mark at both ends of the right info line.
  view.Results().List().SetMark(0, comparewindow::kMarkColumnRight, 1);
  view.ScheduleCaptionRefresh();
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return ItemText(Dialog(), IDC_INFO_RIGHT).starts_with(L"\u2714 "); }));
  EXPECT_EQ(ItemText(Dialog(), IDC_INFO_RIGHT), L"\u2714 " + info(!leftIsA) + L"\u2714 ");
  EXPECT_EQ(view.Preview(Side::Left).State().loads, loads);
}

// ---------------------------------------------------------------------------
// Folder fields

TEST_F(CompareWindow, FirstStartSeedsTheSecondFieldOnly) {
  TestView& view = Open();
  const std::vector<std::wstring> entries = view.Folder(PathBox::Right).Combo().Entries();
  // A first start seeds three entries into the right field's history, the first of them C:\, which
  // is also its text and its stored last entry.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], L"C:\\");
  EXPECT_EQ(view.Folder(PathBox::Right).Combo().Text(), L"C:\\");
  EXPECT_TRUE(view.Folder(PathBox::Left).Combo().Entries().empty());
  EXPECT_EQ(app::Settings().ReadString(L"Path2", L"last_entry", L""), L"C:\\");
  // Nothing is seeded or stored for the left field.
  EXPECT_EQ(app::Settings().ReadString(L"Path1", L"last_entry", L"<missing>"), L"<missing>");
}

TEST_F(CompareWindow, FolderButtonsChooseAndAdd) {
  TestView& view = Open();
  C2017ComboBoxEx& field = view.Folder(PathBox::Right).Combo();
  std::wstring offered;
  std::optional<std::wstring> answer = L"z:\\pics\\SUMMER";
  // The chooser is replaced, so the test records the folder offered and answers with whatever
  // answer holds at the time.
  view.SetFolderChooser([&](HWND, const std::wstring& start) {
    offered = start;
    return answer;
  });

  // Three pieces, of which "x" is short enough to be dropped.
  field.SetText(L"Z:\\pics\\summer;x;Z:\\pics\\winter");
  ClickButton(Dialog(), IDC_ADD_RIGHT);
  EXPECT_EQ(offered, L"Z:\\pics\\winter") << "opens on the last item";
  // The chosen folder differs from the first piece only in letter case, so it is not added again.
  EXPECT_EQ(field.Text(), L"Z:\\pics\\summer;Z:\\pics\\winter") << "one copy, short pieces gone";
  // The new text also goes to the top of the history.
  EXPECT_EQ(field.Entries().front(), field.Text());

  answer = std::nullopt;  // cancelled
  ClickButton(Dialog(), IDC_CHOOSE_RIGHT);
  EXPECT_EQ(field.Text(), L"Z:\\pics\\summer;Z:\\pics\\winter");

  answer = L"Y:\\other";
  ClickButton(Dialog(), IDC_CHOOSE_RIGHT);
  // A chosen folder replaces the field's text and is stored as the newest history entry and the
  // last entry.
  EXPECT_EQ(field.Text(), L"Y:\\other");
  EXPECT_EQ(app::Settings().ReadString(L"Path2", L"entry_000", L""), L"Y:\\other");
  EXPECT_EQ(app::Settings().ReadString(L"Path2", L"last_entry", L""), L"Y:\\other");
}

TEST_F(CompareWindow, DeleteInTheOpenDropDownRemovesTheEntry) {
  TestView& view = Open();
  C2017ComboBoxEx& field = view.Folder(PathBox::Right).Combo();
  // Each commit puts its text first, so the order becomes D:\a, D:\b, D:\c, followed by the three
  // seeded entries.
  for (const wchar_t* text : {L"D:\\c", L"D:\\b", L"D:\\a"}) field.Commit(text);
  ASSERT_EQ(field.Entries().size(), 6u);  // with the three of the first start

  const auto press = [&](LPARAM flags) {
    ::SendMessageW(field.EditPart(), WM_KEYDOWN, VK_DELETE, flags);
  };
  ::SendMessageW(field.hwnd(), CB_SHOWDROPDOWN, TRUE, 0);
  ::SendMessageW(field.hwnd(), CB_SETCURSEL, 1, 0);  // D:\b
  // lParam 1 is a repeat count of 1 with bit 30 clear: a fresh press.
  press(1);
  // The entry after the deleted one moves up to index 1 and is highlighted.
  EXPECT_EQ(::SendMessageW(field.hwnd(), CB_GETCURSEL, 0, 0), 1) << "its neighbour highlighted";
  // Bit 30 marks a key that was already down, that is an autorepeat, which deletes nothing.
  press(1 << 30);  // the key held down: no further entry goes
  ::SendMessageW(field.hwnd(), CB_SHOWDROPDOWN, FALSE, 0);
  const std::vector<std::wstring> entries = field.Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], L"D:\\a");
  EXPECT_EQ(entries[1], L"D:\\c");
  // The stored entries are renumbered, and with five entries left, entry_005 is emptied.
  EXPECT_EQ(app::Settings().ReadString(L"Path2", L"entry_001", L""), L"D:\\c");
  EXPECT_EQ(app::Settings().ReadString(L"Path2", L"entry_005", L"<missing>"), L"");

  // Closed, Delete is the edit part's own key.
  press(1);
  EXPECT_EQ(field.Entries().size(), 5u);
  // A new view reads back the same five entries.
  EXPECT_EQ(Reopen().Folder(PathBox::Right).Combo().Entries(), entries);
}

TEST_F(CompareWindow, OnlySixtyFourHistoryEntriesComeBack) {
  // Seventy stored entries, E:\f0 to E:\f69, of which a view loads at most 64.
  for (int i = 0; i < 70; ++i) {
    wchar_t key[16];
    swprintf(key, 16, L"entry_%03d", i);
    app::Settings().WriteString(L"Path1", key, L"E:\\f" + std::to_wstring(i));
  }
  // "e:\F1" matches E:\f1 at index 1 without regard to case. E:\f10 to E:\f19 also begin with it,
  // but index 1 comes first.
  app::Settings().WriteString(L"Path1", L"last_entry", L"e:\\F1");
  TestView& view = Open();
  EXPECT_EQ(view.Folder(PathBox::Left).Combo().Entries().size(), 64u);
  // The first entry that begins with the last text, letter case ignored.
  EXPECT_EQ(::SendMessageW(view.Folder(PathBox::Left).Combo().hwnd(), CB_GETCURSEL, 0, 0), 1);
}

// Dropped files from Explorer: appended, as the left button is up by now.
TEST_F(CompareWindow, DroppedFolderIsAppended) {
  TestView& view = Open();
  C2017ComboBoxEx& field = view.Folder(PathBox::Right).Combo();
  field.SetText(L"Z:\\first");
  const std::wstring dropped = L"Z:\\dropped";
  // The header, then the path, then two zero characters: one ends the name and one ends the list.
  // GHND zero-fills the block, so both are already in place.
  const size_t bytes = sizeof(DROPFILES) + (dropped.size() + 2) * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
  auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
  // pFiles is the offset from the start of the block to the first name, and fWide marks the names
  // as wide characters.
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::copy(dropped.begin(), dropped.end(),
            reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES)));
  ::GlobalUnlock(memory);
  ::SendMessageW(field.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);  // frees it
  // The dropped folder is appended to the field's text after a semicolon and goes to the top of
  // the history.
  EXPECT_EQ(field.Text(), L"Z:\\first;Z:\\dropped");
  EXPECT_EQ(field.Entries().front(), L"Z:\\first;Z:\\dropped");
}

// Fingerprints kept between sessions: off unless chosen, then a window opened
// later (a new session, with an empty cache) finds them in the store.
TEST_F(CompareWindow, KeptFingerprintsReachTheStoreWhenChosen) {
  const std::wstring folder = WritePairs();
  const std::wstring storePath = app::FingerprintStorePath();
  Open();
  Search(folder);
  // Without the choice, a search leaves no store file behind.
  EXPECT_FALSE(platform::FileEntry(storePath)) << "no store unless chosen";

  // Turned on before Reopen, so the next view keeps the fingerprints it computes.
  ASSERT_TRUE(app::SetKeepFingerprints(true));
  Reopen();
  Search(folder);
  ASSERT_EQ(ListView_GetItemCount(List()), 3);
  {
    // The inner scope closes the store before the next view opens it.
    auto store = engine::FingerprintStore::Open(storePath, UINT64_MAX, nullptr);
    ASSERT_TRUE(store);
    // One fingerprint for each of the six pictures.
    EXPECT_EQ(store->size(), 6u);
  }
  Reopen();
  Search(folder);
  // A view opened later, with an empty cache, still finds the three pairs from the store.
  EXPECT_EQ(ListView_GetItemCount(List()), 3);
  // Turned off again at the end of the test.
  ASSERT_TRUE(app::SetKeepFingerprints(false));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Pairs judged not similar

class HiddenPairsInTheWindow : public CompareWindow {
 protected:
  // The right-click menu on the list, choosing command; the commands it offered.
  std::vector<UINT> RightClick(int command) {
    std::vector<UINT> offered;
    // The chooser lists the IDs of the menu's items and returns the command to take, with 0 taking
    // none. It captures offered by reference, so it is removed again before this function returns.
    view_->SetMenuChooser([&](HMENU menu, POINT, HWND) {
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        offered.push_back(::GetMenuItemID(menu, i));
      return command;
    });
    // A point 5 pixels into the list, converted to screen coordinates as WM_CONTEXTMENU carries
    // them.
    POINT at{5, 5};
    ::ClientToScreen(List(), &at);
    ::SendMessageW(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()),
                   MAKELPARAM(at.x, at.y));
    view_->SetMenuChooser(nullptr);
    return offered;
  }
  std::pair<std::wstring, std::wstring> RowPaths(int row) {
    // Both paths of a row, read from the results model rather than from the list window.
    return {view_->Results().List().Text(row, 0), view_->Results().List().Text(row, 1)};
  }
  std::vector<std::pair<std::wstring, std::wstring>> AllRows() {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int row = 0; row < ListView_GetItemCount(List()); ++row) rows.push_back(RowPaths(row));
    return rows;
  }
  static bool Offers(const std::vector<UINT>& offered, UINT command) {
    return std::find(offered.begin(), offered.end(), command) != offered.end();
  }
};

TEST_F(HiddenPairsInTheWindow, AHiddenPairLeavesTheListAndLaterSearchesUntilShownAgain) {
  const std::wstring folder = WritePairs();
  Open();
  Search(folder);
  ASSERT_EQ(ListView_GetItemCount(List()), 3);
  // The middle row is selected and its pair hidden.
  guitest::SelectRow(List(), 1);
  const auto hidden = RowPaths(1);
  const std::vector<UINT> offered = RightClick(comparewindow::kCmdHidePair);
  EXPECT_TRUE(Offers(offered, comparewindow::kCmdShowHiddenPairs));
  // The menu on a visible row offers to list hidden pairs, but not to unhide one.
  EXPECT_FALSE(Offers(offered, comparewindow::kCmdUnhidePair)) << "nothing hidden is selected";
  // The row goes at once; the other two stay.
  ASSERT_EQ(ListView_GetItemCount(List()), 2);
  for (const auto& row : AllRows()) EXPECT_NE(row, hidden);

  // Kept between sessions: a new window searches without it.
  Reopen();
  Search(folder);
  ASSERT_EQ(ListView_GetItemCount(List()), 2);
  for (const auto& row : AllRows()) EXPECT_NE(row, hidden);
  // The figures stay those of the search: it still counts as found.
  EXPECT_EQ(ItemText(Dialog(), IDC_STATUS_LINE).rfind(L"Similarity: 3 / ", 0), 0u)
      << platform::ToUtf8(ItemText(Dialog(), IDC_STATUS_LINE));

  // Listed again on request, and the menu on it offers to show it in searches again.
  RightClick(comparewindow::kCmdShowHiddenPairs);
  // Listing hidden pairs is stored in the settings as 1.
  EXPECT_EQ(app::Settings().ReadInt(app::Settings().SettingsName(), L"m_show_hidden_pairs", -1), 1);
  Search(folder);
  const auto rows = AllRows();
  ASSERT_EQ(rows.size(), 3u);
  // The row of the hidden pair, found again by its paths. If it is absent the index is 3 and the
  // assertion stops the test.
  const int row = static_cast<int>(std::find(rows.begin(), rows.end(), hidden) - rows.begin());
  ASSERT_LT(row, 3);
  guitest::SelectRow(List(), row);
  // On a hidden row the menu offers to unhide it, and choosing that leaves all three rows listed.
  EXPECT_TRUE(Offers(RightClick(comparewindow::kCmdUnhidePair), comparewindow::kCmdUnhidePair));
  EXPECT_EQ(ListView_GetItemCount(List()), 3);

  RightClick(comparewindow::kCmdShowHiddenPairs);
  Search(folder);
  // With the pair unhidden, all three pairs are listed again.
  EXPECT_EQ(ListView_GetItemCount(List()), 3) << "shown again";
}

// A file the program renames keeps its pair hidden under the new name.
TEST_F(HiddenPairsInTheWindow, RenamedFilesKeepTheirPairsHidden) {
  const std::wstring folder = WritePairs();
  Open();
  Search(folder);
  guitest::SelectRow(List(), 0);
  const auto [left, right] = RowPaths(0);
  RightClick(comparewindow::kCmdHidePair);
  ASSERT_EQ(ListView_GetItemCount(List()), 2);

  // Renamed through the result list's edit, as the user does.
  RightClick(comparewindow::kCmdShowHiddenPairs);
  Search(folder);
  int row = -1;
  for (int r = 0; r < ListView_GetItemCount(List()); ++r)
    if (RowPaths(r) == std::make_pair(left, right)) row = r;
  ASSERT_GE(row, 0);
  // Editing the left path cell renames the file. Return commits the new name, and the cell then
  // shows the full renamed path.
  ASSERT_TRUE(view_->Results().List().StartEdit(row, 0));
  ::SetWindowTextW(view_->Results().List().Editor().hwnd(), L"renamed.png");
  ::SendMessageW(view_->Results().List().Editor().hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  guitest::PumpPending();
  ASSERT_EQ(RowPaths(row).first, folder + L"\\renamed.png");

  // Choosing the command a second time stops listing hidden pairs. Only two rows can remain if the
  // hidden pair followed the rename.
  RightClick(comparewindow::kCmdShowHiddenPairs);
  Search(folder);
  EXPECT_EQ(ListView_GetItemCount(List()), 2);
  // No row shows the renamed file on either side.
  for (const auto& r : AllRows()) {
    EXPECT_NE(r.first, folder + L"\\renamed.png");
    EXPECT_NE(r.second, folder + L"\\renamed.png");
  }
}

}  // namespace
