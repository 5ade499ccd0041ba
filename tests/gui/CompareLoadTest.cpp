// The compare window under load: a search of generated pictures in the real
// window (2,000 by default; DUPLORA_LOAD_PICTURES=20000 for the full figures,
// which take a minute or two under wine, most of it making the empty files).
// While it runs, a probe posts a message to the window every 10 ms and notes
// how long each waits until the window's thread takes it; in a run of its own
// a hook counts the messages the worker sends across to that thread (under
// wine a hook makes every message of the thread slower, so it would spoil the
// waits). The figures are printed (and kept as test properties); what is
// asserted is that every row arrives, in order, and that the window stays
// reachable.

// clang-format off
#include <windows.h>
// clang-format on

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comparewindow/CImgCmp2017_win.h"
#include "engine/ImageEntry.h"
#include "engine/PictureServices.h"
#include "engine/Similarity.h"
#include "resources/resource.h"
#include "tests/gui/CompareFixtures.h"
#include "tests/gui/MessagePump.h"
#include "tests/gui/ShellFixtures.h"
#include "tests/support/NoShellServices.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

int PictureCount() {
  const char* text = std::getenv("DUPLORA_LOAD_PICTURES");
  const int count = text ? std::atoi(text) : 0;
  return count >= 2 ? count : 2000;
}
constexpr int kSide = 64;

// The number in a generated picture's name ("g12345.gen").
int PictureNumber(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  return name.size() > 1 && name[0] == L'g' ? _wtoi(name.c_str() + 1) : -1;
}

// Pictures 2k and 2k + 1 are near copies of each other; the brightness
// differs from one k to the next, so most pairs end at the brightness gate
// as they do among real photos.
class GeneratedPicture : public engine::PictureFile {
 public:
  explicit GeneratedPicture(int number) : number_(number) {}
  platform::ImageType Type() const override { return platform::ImageType::Bitmap; }
  int Width() const override { return 2 * kSide; }
  int Height() const override { return 2 * kSide; }
  bool HasAlpha() const override { return false; }
  uint32_t ThumbnailDataSize() const override { return 0; }
  bool ReadThumbnail(platform::PixelSink&) override { return false; }
  bool ReadScaled(int, int, platform::PixelSink& sink) override {
    const uint32_t k = static_cast<uint32_t>(number_ / 2);
    const uint32_t hash = k * 2654435761u;
    const double base = 40 + (k * 37) % 170;
    const double a = 0.05 + (hash >> 24) * 0.002, b = 0.04 + ((hash >> 16) & 255) * 0.002;
    const double phase = ((hash >> 8) & 255) * 0.05;
    std::vector<uint8_t> bits(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        double v = base + 35 * std::sin(a * x + b * y + phase);
        if (number_ % 2 == 1 && x < 4) v += 3;  // the copy differs a little
        const uint8_t g = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        uint8_t* p = &bits[(y * kSide + x) * 4];
        p[0] = p[1] = p[2] = g;
        p[3] = 255;
      }
    sink.Begin(kSide, kSide);
    sink.Rows({bits.data(), kSide * 4, kSide, kSide});
    return true;
  }

 private:
  int number_;
};

class GeneratedPictures : public testsupport::NoShellServices {
 public:
  std::unique_ptr<engine::PictureFile> Open(const std::wstring& path) override {
    const int number = PictureNumber(path);
    if (number < 0) return nullptr;
    return std::make_unique<GeneratedPicture>(number);
  }
};

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// Posts a message to the window every 10 ms from a thread of its own; the
// window's thread notes each one's wait as it takes it.
class AvailabilityProbe {
 public:
  static constexpr UINT kMsgProbe = WM_APP + 900;

  explicit AvailabilityProbe(HWND window) : window_(window) {
    ::SetWindowSubclass(window_, &AvailabilityProbe::Subclass, 1,
                        reinterpret_cast<DWORD_PTR>(this));
    poster_ = std::thread([this] {
      while (!stop_) {
        ::PostMessageW(window_, kMsgProbe, 0, static_cast<LPARAM>(NowUs() & 0x7fffffff));
        ::Sleep(10);  // the pace of the probe, not a synchronisation
      }
    });
  }
  ~AvailabilityProbe() {
    Stop();
    ::RemoveWindowSubclass(window_, &AvailabilityProbe::Subclass, 1);
  }
  void Stop() {
    stop_ = true;
    if (poster_.joinable()) poster_.join();
  }
  double LongestWaitMs() const { return longest_ / 1e3; }
  int Taken() const { return taken_; }

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
    if (message != kMsgProbe) return ::DefSubclassProc(window, message, wParam, lParam);
    auto* self = reinterpret_cast<AvailabilityProbe*>(data);
    int64_t waited = (NowUs() & 0x7fffffff) - lParam;
    if (waited < 0) waited += 0x80000000LL;
    self->longest_ = std::max<int64_t>(self->longest_, waited);
    ++self->taken_;
    return 0;
  }

  HWND window_;
  std::thread poster_;
  std::atomic<bool> stop_{false};
  int64_t longest_ = 0;
  int taken_ = 0;
};

// Counts the messages that other threads send to this thread's windows.
class CrossThreadSends {
 public:
  CrossThreadSends() {
    active_ = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, &CrossThreadSends::Hook, nullptr,
                                ::GetCurrentThreadId());
  }
  ~CrossThreadSends() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    active_ = nullptr;
  }
  bool Hooked() const { return hook_ != nullptr; }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM sameThread, LPARAM lParam) {
    if (code == HC_ACTION && sameThread == 0 && active_) ++active_->count_;
    return ::CallNextHookEx(nullptr, code, sameThread, lParam);
  }
  static inline CrossThreadSends* active_ = nullptr;
  HHOOK hook_ = nullptr;
  int count_ = 0;
};

void Report(const char* name, double value) {
  std::printf("[ figure   ] %s = %.1f\n", name, value);
  testing::Test::RecordProperty(name, std::to_string(value));
}

// The window, with the receiver of the run's requests in reach.
class LoadView : public comparewindow::CImgCmp2017 {
 public:
  using CImgCmp2017::CImgCmp2017;
  using CImgCmp2017::RunRequests;
};

class CompareLoad : public testing::Test {
 protected:
  void SetUp() override {
    host_ = guitest::MakeHostWindow();
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    view_.reset();
    ::DestroyWindow(host_);
  }

  guitest::TempSettings settings_;
  testsupport::TempFolder temp_;
  HWND host_ = nullptr;
  std::unique_ptr<LoadView> view_;
};

// Empty files for the generated pictures.
bool MakePictureFiles(const std::wstring& folder, int pictures) {
  for (int i = 0; i < pictures; ++i) {
    const std::wstring path = folder + L"\\g" + std::to_wstring(i) + L".gen";
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
  }
  return true;
}

// A search of the folder in the window: the number of rows found.
int RunSearch(LoadView& view, const std::wstring& folder) {
  view.Folder(engine::PathBox::Right).Combo().SetText(folder);
  guitest::ClickButton(view.hwnd(), IDC_START_STOP);
  if (!guitest::WaitForRunEnd(view, 600000)) return -1;
  guitest::PumpPending();
  EXPECT_EQ(guitest::ItemText(view.hwnd(), IDC_STATUS_LINE).rfind(L"Similarity: ", 0), 0u);
  return ListView_GetItemCount(view.ResultList());
}

TEST_F(CompareLoad, SearchOfTwentyThousandPicturesKeepsTheWindowAvailable) {
  const int pictures = PictureCount();
  const std::wstring folder = temp_.MakeFolder(L"many");
  ASSERT_TRUE(MakePictureFiles(folder, pictures));
  view_ = std::make_unique<LoadView>([] { return std::make_unique<GeneratedPictures>(); });
  ASSERT_TRUE(guitest::OpenView(*view_, host_));

  AvailabilityProbe probe(view_->hwnd());
  const auto start = Clock::now();
  const int rows = RunSearch(*view_, folder);
  const double runSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  probe.Stop();
  guitest::PumpPending();

  EXPECT_GE(rows, pictures / 2) << "every planted copy is found";
  EXPECT_GT(probe.Taken(), 10);
  Report("pictures", pictures);
  Report("run_seconds", runSeconds);
  Report("rows", rows);
  Report("longest_wait_ms", probe.LongestWaitMs());
}

TEST_F(CompareLoad, SearchSendsAlmostNothingAcrossThreads) {
  const int pictures = PictureCount();
  const std::wstring folder = temp_.MakeFolder(L"many");
  ASSERT_TRUE(MakePictureFiles(folder, pictures));
  view_ = std::make_unique<LoadView>([] { return std::make_unique<GeneratedPictures>(); });
  ASSERT_TRUE(guitest::OpenView(*view_, host_));

  CrossThreadSends sends;
  ASSERT_TRUE(sends.Hooked());
  const int rows = RunSearch(*view_, folder);
  EXPECT_GE(rows, pictures / 2);
  // Only requests that must be answered wait on the window; none come in this run.
  EXPECT_LT(sends.Count(), 10);
  Report("cross_thread_sends", sends.Count());
  Report("sends_per_1000_pairs", rows > 0 ? sends.Count() * 1000.0 / rows : 0);
}

// 10,000 rows handed to the window by the run's requests from another
// thread: how long until the list holds them all.
TEST_F(CompareLoad, TenThousandRowsAppendedFromAWorker) {
  constexpr int kRows = 10000;
  std::vector<engine::ImageEntry> entries(2 * kRows, engine::EmptyEntry());
  std::vector<engine::MatchPair> pairs(kRows);
  for (int i = 0; i < kRows; ++i) {
    entries[2 * i].SetPath(L"C:\\many\\a" + std::to_wstring(i) + L".jpg");
    entries[2 * i + 1].SetPath(L"C:\\many\\b" + std::to_wstring(i) + L".jpg");
    pairs[i] = {&entries[2 * i], &entries[2 * i + 1], 95, 0, 0, 0, 100};
  }
  view_ = std::make_unique<LoadView>();
  ASSERT_TRUE(guitest::OpenView(*view_, host_));
  const HWND list = view_->ResultList();
  engine::SearchWindow& requests = view_->RunRequests();

  const auto start = Clock::now();
  std::atomic<bool> handedOver{false};
  std::thread worker([&] {
    requests.SetListRedraw(false);
    for (const engine::MatchPair& pair : pairs) requests.AppendRow(pair);
    requests.SetListRedraw(true);
    handedOver = true;
  });
  double ms = 0;
  // The worker may wait for this thread: pumped until it is through.
  const bool all = guitest::PumpUntil(
      [&] {
        if (ms == 0 && ListView_GetItemCount(list) == kRows)
          ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return ms != 0 && handedOver;
      },
      120000);
  if (!all && view_->hwnd()) ::DestroyWindow(view_->hwnd());  // lets a waiting worker go
  worker.join();
  ASSERT_TRUE(all);
  guitest::PumpPending();

  for (int row : {0, 1, kRows / 2, kRows - 1}) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ASSERT_TRUE(ListView_GetItem(list, &item));
    EXPECT_EQ(reinterpret_cast<const engine::MatchPair*>(item.lParam), &pairs[row]) << "in order";
  }
  Report("append_10000_rows_ms", ms);

  // A new search clears the list first, on the window's thread.
  const auto clearing = Clock::now();
  view_->Results().ClearRows();
  Report("clear_10000_rows_ms",
         std::chrono::duration<double, std::milli>(Clock::now() - clearing).count());
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  view_.reset();  // the rows refer to the pairs
}

}  // namespace
