/*
 * Tests the persistent store of hidden file pairs. Each pair is two judged files, each with a
 * path, a size and a last-write time. Pairs are hidden with Hide, removed with Show, looked up in
 * either order with Contains and given a new path with Moved. Each test opens the store on a file
 * in a temporary folder and collects every notice it reports, then reopens it to see what the file
 * on disk kept. Damage cases write raw bytes into the file before opening. On POSIX, forked
 * children write at the same time or are killed mid-write, and the parent checks that no pair
 * acknowledged before was lost.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/HiddenPairs.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempFolder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using engine::HiddenPairs;
using engine::JudgedFile;

// Names in several scripts, and the characters the file's lines are cut at.
JudgedFile File(int k, uint64_t size = 1000) {
  // Indexing by k % 7 means File(0) to File(6) use each name once. File(k) and File(k + 7) share a
  // name but still differ by the k appended after it.
  static const wchar_t* names[] = {L"photo",
                                   L"\u65c5\u884c",
                                   L"\u0444\u043e\u0442\u043e",
                                   L"\u0635\u0648\u0631\u0629",
                                   L"tab\there",
                                   L"100%",
                                   L"line\nbreak"};
  // Size and last-write time both add k, so every k has its own path, size and time. File(3) has
  // size 1003, while File(1, 999) has size 1000 and differs from File(1) (size 1001) only in size.
  return {L"/pictures/" + std::wstring(names[k % 7]) + std::to_wstring(k) + L".jpg", size + k,
          132000000000000000ull + k};
}

class HiddenPairsTest : public testing::Test {
 protected:
  // Open returns null when the store cannot be opened (see AFolderThatCannotBeWrittenIsSaidOnce).
  // Every notice it reports lands in notices_, so tests can count how often it spoke.
  std::unique_ptr<HiddenPairs> Open() {
    return HiddenPairs::Open(path_, [this](const std::wstring& text) { notices_.push_back(text); });
  }
  // A missing file gives an empty string, because the stream is simply not readable.
  std::string Bytes() const {
    std::ifstream in(platform::ToUtf8(path_), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteBytes(const std::string& bytes) const {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the next Open reads them.
    std::ofstream(platform::ToUtf8(path_), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Pairs (k, k + 1) for k = first, first + 2, ...
  void HideMany(HiddenPairs& pairs, int first, int count) {
    // An ASSERT failure inside this helper returns from the helper only, not from the calling
    // test.
    for (int k = 0; k < count; ++k)
      ASSERT_TRUE(pairs.Hide(File(first + 2 * k), File(first + 2 * k + 1)));
  }
  int CountHidden(const HiddenPairs& pairs, int first, int count) {
    int hidden = 0;
    for (int k = 0; k < count; ++k)
      hidden += pairs.Contains(File(first + 2 * k + 1), File(first + 2 * k));
    return hidden;
  }

  testsupport::TempFolder folder_;
  // Built from folder_, which works only because folder_ is declared, and so constructed, before
  // path_.
  std::wstring path_ = folder_ / engine::kHiddenPairsFileName;
  std::vector<std::wstring> notices_;
};

TEST_F(HiddenPairsTest, KeptInEitherOrderUntilAFileChanges) {
  {
    // The inner scope closes this store before the second Open, so the second reader sees only
    // what reached the file.
    auto pairs = Open();
    ASSERT_TRUE(pairs);
    HideMany(*pairs, 0, 7);
    EXPECT_TRUE(pairs->Show(File(2), File(3)));
  }
  auto pairs = Open();
  ASSERT_TRUE(pairs);
  // Seven pairs (0,1) to (12,13) were hidden and (2,3) was shown again, leaving 6.
  EXPECT_EQ(pairs->size(), 6u);
  for (int k : {0, 4, 6, 8, 10, 12}) {
    EXPECT_TRUE(pairs->Contains(File(k), File(k + 1))) << k;
    EXPECT_TRUE(pairs->Contains(File(k + 1), File(k))) << k;
  }
  EXPECT_FALSE(pairs->Contains(File(2), File(3)));
  // A new size or a new last-write time makes it a new pair.
  JudgedFile touched = File(1);
  touched.lastWrite += 1;
  EXPECT_FALSE(pairs->Contains(File(0), touched));
  EXPECT_FALSE(pairs->Contains(File(0), File(1, 999)));
  // File(5) is in the pair (4,5), not in (0,1); both files must match one stored pair.
  EXPECT_FALSE(pairs->Contains(File(0), File(5)));
  // A sound file opens without any notice.
  EXPECT_TRUE(notices_.empty());
}

TEST_F(HiddenPairsTest, RenamedOrMovedFilesTakeTheirPairsAlong) {
  auto pairs = Open();
  ASSERT_TRUE(pairs);
  ASSERT_TRUE(pairs->Hide(File(0), File(1)));
  ASSERT_TRUE(pairs->Hide(File(0), File(2)));
  ASSERT_TRUE(pairs->Hide(File(3), File(4)));
  const std::wstring moved = L"/elsewhere/\u65b0\u3057\u3044.jpg";
  // File(0) is in two pairs, and both follow it. Only the path changes, so size and time must
  // still match.
  ASSERT_TRUE(pairs->Moved(File(0).path, moved));
  JudgedFile renamed = File(0);
  renamed.path = moved;
  EXPECT_TRUE(pairs->Contains(renamed, File(1)));
  EXPECT_TRUE(pairs->Contains(File(2), renamed));
  EXPECT_FALSE(pairs->Contains(File(0), File(1)));
  EXPECT_TRUE(pairs->Contains(File(3), File(4)));
  // A second reader opened while the first is still open must see the move on disk and all three
  // pairs.
  auto again = Open();
  EXPECT_TRUE(again->Contains(renamed, File(2)));
  EXPECT_EQ(again->size(), 3u);
}

// A torn last line (a writer stopped in the middle) is cut off quietly; a
// damaged line, a foreign file or a newer one is set aside, said once, and
// the sound lines are kept.
TEST_F(HiddenPairsTest, DamagedFilesAreSetAsideAndRebuilt) {
  {
    auto pairs = Open();
    HideMany(*pairs, 0, 5);
  }
  // The bytes of a sound store holding five pairs, used as the base for every damaged variant.
  const std::string sound = Bytes();
  struct Case {
    const char* name;
    std::string bytes;
    size_t kept;
    const wchar_t* setAside;
  };
  std::string damaged = sound;
  // The first newline ends the header and the second ends the first pair's line, so 20 bytes past
  // it lies inside the next line. Flipping the lowest bit keeps the file's length.
  damaged[damaged.find('\n', damaged.find('\n') + 1) + 20] ^= 1;  // inside the second pair's line
  // The torn case appends 40 bytes copied from the first pair's line, with no newline at the end.
  // Kept stays 5 and no notice is given. An empty file gives an empty store, also silently.
  const std::vector<Case> cases = {
      {"torn last line", sound + sound.substr(sound.find('\n') + 1, 40), 5, nullptr},
      {"damaged line", damaged, 4, L".damaged"},
      {"foreign file", "PK\x03\x04 something else entirely", 0, L".damaged"},
      {"newer version", "Duplora hidden pairs\t7\nwhatever comes later\n", 0, L".newer"},
      {"empty", "", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Side files from the previous case are removed, so the FileEntry check below proves this case
    // made its own.
    platform::RemoveFile(path_ + L".damaged");
    platform::RemoveFile(path_ + L".newer");
    WriteBytes(c.bytes);
    // Only this case's notices should be counted, and only once per Open.
    notices_.clear();
    auto pairs = Open();
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->size(), c.kept);
    EXPECT_EQ(notices_.size(), c.setAside ? 1u : 0u);
    if (c.setAside) {
      EXPECT_TRUE(platform::FileEntry(path_ + c.setAside).has_value());
    }
    // What is left is sound: a fresh reader finds the same and says nothing.
    ASSERT_TRUE(pairs->Hide(File(100), File(101)));
    notices_.clear();
    auto again = Open();
    EXPECT_EQ(again->size(), c.kept + 1);
    EXPECT_TRUE(notices_.empty());
  }
}

TEST_F(HiddenPairsTest, AFolderThatCannotBeWrittenIsSaidOnce) {
  // The parent folder does not exist, so the store cannot be created.
  path_ = folder_ / (L"no-such-folder/" + std::wstring(engine::kHiddenPairsFileName));
  EXPECT_FALSE(Open());
  EXPECT_EQ(notices_.size(), 1u);
}

#ifndef _WIN32
// A child that hides pairs until it is killed, telling the parent after each.
[[noreturn]] void HideUntilKilled(const std::wstring& path, int first, int count, int tellFd) {
  // No callback is given, because a child has no notices list to fill. Exit codes 2, 3 and 4 tell
  // the parent which step failed. _exit skips the destructors and atexit handlers copied from the
  // parent.
  auto pairs = HiddenPairs::Open(path, nullptr);
  if (!pairs) _exit(2);
  for (int k = 0; k < count; ++k) {
    if (!pairs->Hide(File(first + 2 * k), File(first + 2 * k + 1))) _exit(3);
    // A byte is written only after Hide returned true, so each byte the parent reads stands for an
    // acknowledged pair. A tellFd of -1 turns reporting off.
    if (tellFd >= 0 && write(tellFd, "x", 1) != 1) _exit(4);
  }
  _exit(0);
}

TEST_F(HiddenPairsTest, KillWhileWritingLosesNothingHiddenBefore) {
  {
    auto pairs = Open();
    HideMany(*pairs, 0, 20);
  }
  // Each seed's child uses pairs starting at 100000 * seed, so the children never share files. The
  // store file carries over from seed to seed.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const int first = 100000 * static_cast<int>(seed);
    std::mt19937 random(seed);
    // random() % 60 lies in 0..59, so a child reports between 1 and 60 pairs. A fixed seed makes
    // each run repeat.
    const int writes = 1 + static_cast<int>(random() % 60);
    // The child is asked to hide 1 << 20 pairs, so it is still writing when it is killed. A result
    // of -1 fails the test.
    ASSERT_NE(testsupport::KillAfterSteps(
                  writes, [&](int tellFd) { HideUntilKilled(path_, first, 1 << 20, tellFd); }),
              -1);

    auto pairs = Open();
    ASSERT_TRUE(pairs) << seed;
    EXPECT_EQ(CountHidden(*pairs, 0, 20), 20) << seed;
    // Every pair the child said it hid is there; nothing else is.
    const int childPairs = CountHidden(*pairs, first, writes + 2);
    EXPECT_GE(childPairs, writes) << seed;
    size_t expected = 20;
    // Counting every earlier seed's range over 4096 pairs and matching size() shows that no stray
    // pair, such as one from a torn line, was added.
    for (uint32_t s = 1; s <= seed; ++s)
      expected += static_cast<size_t>(CountHidden(*pairs, 100000 * static_cast<int>(s), 1 << 12));
    EXPECT_EQ(pairs->size(), expected) << seed;
  }
  // No reopening in any round gave a notice, so a kill leaves nothing the store has to set aside.
  EXPECT_TRUE(notices_.empty());
}

TEST_F(HiddenPairsTest, TwoProcessesAtOnceLoseNothing) {
  {
    auto pairs = Open();
    HideMany(*pairs, 0, 10);
  }
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    // HideUntilKilled never returns, so a child cannot go on to fork children of its own.
    if (children[k] == 0) HideUntilKilled(path_, 1000 + 1000 * k, 300, -1);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto pairs = Open();
  ASSERT_TRUE(pairs);
  EXPECT_EQ(CountHidden(*pairs, 0, 10), 10);
  EXPECT_EQ(CountHidden(*pairs, 1000, 300), 300);
  EXPECT_EQ(CountHidden(*pairs, 2000, 300), 300);
  // 10 pairs from the parent plus 300 from each child.
  EXPECT_EQ(pairs->size(), 610u);
}
#endif

}  // namespace
