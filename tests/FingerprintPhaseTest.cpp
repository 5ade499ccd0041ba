#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/FingerprintPhase.h"
#include "tests/support/NoShellServices.h"

namespace {

using platform::Bitmap32;

// The phase's view of progress, as the calling thread sees it.
struct Seen {
  size_t index;
  std::wstring path;
  size_t cacheSize;
  size_t decoded;
  size_t toDecode;
};

// Decodes every file to a grey picture, but holds file i back until the
// calling thread has reported a cache of at least waitForCache[i] entries.
class GatedPictures {
 public:
  std::vector<size_t> waitForCache;
  std::mutex mutex;
  std::condition_variable seen;
  size_t cacheSeen = 0;
  bool timedOut = false;

  void Reported(size_t cacheSize) {
    std::lock_guard lock(mutex);
    cacheSeen = std::max(cacheSeen, cacheSize);
    seen.notify_all();
  }
  void Wait(size_t file) {
    if (file >= waitForCache.size()) return;
    std::unique_lock lock(mutex);
    // A phase that keeps its entries to the end never lets the wait succeed.
    if (!seen.wait_for(lock, std::chrono::seconds(5),
                       [&] { return cacheSeen >= waitForCache[file]; }))
      timedOut = true;
  }
};

class GatedServices : public testsupport::NoShellServices {
 public:
  explicit GatedServices(GatedPictures& gate) : gate_(gate) {}
  class File : public engine::PictureFile {
   public:
    platform::ImageType Type() const override { return platform::ImageType::Bitmap; }
    int Width() const override { return 128; }
    int Height() const override { return 128; }
    bool HasAlpha() const override { return false; }
    uint32_t ThumbnailDataSize() const override { return 0; }
    bool ReadThumbnail(platform::PixelSink&) override { return false; }
    bool ReadScaled(int, int, platform::PixelSink& sink) override {
      Bitmap32 bitmap{64, 64, std::vector<uint8_t>(64 * 64 * 4, 90)};
      platform::SendBitmap(bitmap, sink);
      return true;
    }
  };
  std::unique_ptr<engine::PictureFile> Open(const std::wstring& path) override {
    gate_.Wait(static_cast<size_t>(std::stoul(path.substr(path.rfind(L'/') + 1))));
    return std::make_unique<File>();
  }

 private:
  GatedPictures& gate_;
};

class Recorder : public engine::FingerprintProgress {
 public:
  Recorder(engine::FingerprintCache& cache, GatedPictures& gate) : cache_(cache), gate_(gate) {}
  std::vector<Seen> seen;
  size_t stopAfterCache = SIZE_MAX;
  std::atomic<int>* stop = nullptr;
  void Progress(const engine::FingerprintStep& step) override {
    seen.push_back({step.index, *step.path, cache_.size(), step.decoded, step.toDecode});
    if (stop && cache_.size() >= stopAfterCache) stop->store(1);
    gate_.Reported(cache_.size());
  }

 private:
  engine::FingerprintCache& cache_;
  GatedPictures& gate_;
};

class FingerprintPhaseTest : public testing::Test {
 protected:
  void MakeFiles(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      paths_.push_back(L"/pictures/" + std::to_wstring(i));
      platform::DirEntry found;
      found.fileSize = 1000 + i;
      found.lastWriteTime = 5000 + i;
      entries_.push_back(found);
    }
    for (size_t i = 0; i < count; ++i) files_.push_back({&paths_[i], &entries_[i]});
  }
  bool Run(int threads, std::atomic<int>& stop) {
    std::vector<engine::EntryRef> table;
    return engine::FingerprintFiles(
        files_, cache_, engine::SignatureRule::FullImage,
        [&] { return std::make_unique<GatedServices>(gate_); }, stop, recorder_, table, threads);
  }

  std::vector<std::wstring> paths_;
  std::vector<platform::DirEntry> entries_;
  std::vector<engine::FileToFingerprint> files_;
  engine::FingerprintCache cache_;
  GatedPictures gate_;
  Recorder recorder_{cache_, gate_};
};

// Each file waits until the one before it is in the cache: only a phase that
// stores entries as they come gets through without the gates timing out.
TEST_F(FingerprintPhaseTest, EntriesEnterTheCacheAsTheyAreMade) {
  MakeFiles(4);
  gate_.waitForCache = {0, 1, 2, 3};
  std::atomic<int> stop{0};
  ASSERT_TRUE(Run(1, stop));
  EXPECT_FALSE(gate_.timedOut);
  EXPECT_EQ(cache_.size(), 4u);
  ASSERT_FALSE(recorder_.seen.empty());
  EXPECT_EQ(recorder_.seen.front().cacheSize, 1u);
}

// File 0 is held until files 1 and 2 are cached; meanwhile the detail line
// stays on file 0, the first one not finished, not on the last one finished.
TEST_F(FingerprintPhaseTest, ProgressNamesTheFirstUnfinishedFile) {
  MakeFiles(3);
  gate_.waitForCache = {2, 0, 0};
  std::atomic<int> stop{0};
  ASSERT_TRUE(Run(2, stop));
  EXPECT_FALSE(gate_.timedOut);
  ASSERT_FALSE(recorder_.seen.empty());
  for (const Seen& seen : recorder_.seen) {
    if (seen.cacheSize < 3) {
      EXPECT_EQ(seen.index, 0u);
      EXPECT_EQ(seen.path, paths_[0]);
    }
  }
  EXPECT_EQ(recorder_.seen.back().index, 2u);
  EXPECT_EQ(recorder_.seen.back().path, paths_[2]);
}

// Cached files count in the index but not in the decoding share.
TEST_F(FingerprintPhaseTest, CacheHitsDoNotCountAsDecoded) {
  MakeFiles(10);
  std::atomic<int> stop{0};
  ASSERT_TRUE(Run(2, stop));
  ASSERT_EQ(cache_.size(), 10u);
  // Two files changed since: only they are decoded again.
  entries_[3].lastWriteTime += 1;
  entries_[8].lastWriteTime += 1;
  recorder_.seen.clear();
  ASSERT_TRUE(Run(2, stop));
  ASSERT_FALSE(recorder_.seen.empty());
  for (const Seen& seen : recorder_.seen) {
    EXPECT_EQ(seen.toDecode, 2u);
    // Files 3 and 8 hold the index back while they are not finished.
    EXPECT_GE(seen.index, 3u);
    if (seen.decoded < 2) {
      EXPECT_LE(seen.index, 8u);
    }
  }
  EXPECT_EQ(recorder_.seen.back().decoded, 2u);
}

// A stop keeps what was made up to it.
TEST_F(FingerprintPhaseTest, StopKeepsTheEntriesMade) {
  MakeFiles(50);
  std::atomic<int> stop{0};
  recorder_.stop = &stop;
  recorder_.stopAfterCache = 3;
  EXPECT_FALSE(Run(1, stop));
  EXPECT_GE(cache_.size(), 3u);
  EXPECT_LT(cache_.size(), 50u);
}

}  // namespace
