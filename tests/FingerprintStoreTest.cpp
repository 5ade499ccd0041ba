#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/Crc32.h"
#include "engine/Fingerprint.h"
#include "engine/FingerprintPhase.h"
#include "engine/FingerprintStore.h"
#include "platform/ComThread.h"
#include "platform/DataFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::EntryRef;
using engine::FingerprintStore;
using engine::ImageEntry;
using engine::SignatureRule;

constexpr uint64_t kNoCap = UINT64_MAX;

// An entry whose every field follows from its path's number and the seed.
ImageEntry MadeEntry(const std::wstring& folder, int number, uint32_t seed = 1) {
  ImageEntry entry = engine::EmptyEntry();
  entry.SetPath(folder + L"/picture " + std::to_wstring(number) + L" \u00e9\u65e5.jpg");
  std::mt19937 random(seed * 100003u + static_cast<uint32_t>(number));
  for (uint8_t& value : entry.signature) value = static_cast<uint8_t>(random());
  engine::FillTurnedSignatures(entry);
  entry.brightness = number % 100;
  entry.source = number % 4;
  entry.thumbDataSize = number * 7;
  entry.width = 640 + number;
  entry.height = 480;
  entry.aspect = static_cast<float>(entry.width) / entry.height;
  entry.hasAlpha = number % 2;
  entry.fileSize = 100000u + static_cast<uint64_t>(number);
  entry.lastWrite = 133000000000000000ull + static_cast<uint64_t>(number) * seed;
  return entry;
}

platform::DirEntry FoundOf(const ImageEntry& entry) {
  platform::DirEntry found;
  found.fileSize = entry.fileSize;
  found.lastWriteTime = entry.lastWrite;
  return found;
}

// The samples folder as the system writes paths (wine's shell wants drive paths).
std::filesystem::path Samples() {
#ifdef _WIN32
  std::wstring folder = L"Z:" + platform::FromUtf8(DUPLORA_SAMPLES);
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  return folder;
#else
  return DUPLORA_SAMPLES;
#endif
}

bool SameBytes(const ImageEntry& a, const ImageEntry& b) {
  return std::memcmp(&a, &b, sizeof(ImageEntry)) == 0;
}

class StoreTest : public testing::Test {
 protected:
  std::unique_ptr<FingerprintStore> Open(uint64_t cap = kNoCap, uint32_t today = 0) {
    return FingerprintStore::Open(
        path_, cap, [this](const std::wstring& text) { notices_.push_back(text); }, today);
  }
  // Writes entries 0 .. count-1 of the seed and closes the store.
  void Fill(int count, uint32_t seed = 1) {
    auto store = Open();
    ASSERT_TRUE(store);
    for (int i = 0; i < count; ++i)
      store->Add(MadeEntry(folder_, i, seed), SignatureRule::FullImage);
  }
  // Counts the entries 0 .. count-1 that hit; fails on any hit that is not the entry.
  int Hits(FingerprintStore& store, int count, uint32_t seed = 1) {
    int hits = 0;
    for (int i = 0; i < count; ++i) {
      const ImageEntry expected = MadeEntry(folder_, i, seed);
      if (EntryRef hit =
              store.Lookup(expected.Path(), FoundOf(expected), SignatureRule::FullImage)) {
        EXPECT_TRUE(SameBytes(*hit, expected)) << i;
        ++hits;
      }
    }
    return hits;
  }
  uint64_t FileSize() { return std::filesystem::file_size(std::filesystem::path(path_)); }

  testsupport::TempFolder temp_;
  std::wstring folder_ = temp_.path() + L"/pictures";
  std::wstring path_ = temp_ / L"store.dat";
  std::vector<std::wstring> notices_;
};

// A hit is exactly what a fresh build gives: all three signatures and every
// field, byte for byte, for every sample and every rule.
TEST_F(StoreTest, HitIsTheFreshEntryByteForByte) {
  platform::ComThread com;
  engine::SystemPictureServices services;
  std::vector<std::pair<EntryRef, SignatureRule>> built;
  {
    auto store = Open();
    ASSERT_TRUE(store);
    for (const auto& file : std::filesystem::directory_iterator(Samples())) {
      const std::wstring path = file.path().wstring();
      const auto found = platform::FileEntry(path);
      ASSERT_TRUE(found);
      for (SignatureRule rule :
           {SignatureRule::ShellFirst, SignatureRule::DecoderThumbnail, SignatureRule::FullImage}) {
        if (EntryRef entry = engine::BuildEntry(services, rule, path, *found)) {
          store->Add(*entry, rule);
          built.emplace_back(entry, rule);
        }
      }
    }
  }
  ASSERT_GE(built.size(), 40u);
  auto store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->size(), built.size());
  for (const auto& [entry, rule] : built) {
    platform::DirEntry found = FoundOf(*entry);
    EntryRef hit = store->Lookup(entry->Path(), found, rule);
    ASSERT_TRUE(hit) << platform::ToUtf8(entry->Path());
    EXPECT_TRUE(SameBytes(*hit, *entry)) << platform::ToUtf8(entry->Path());
    // Another size, time or rule is another picture.
    found.fileSize += 1;
    EXPECT_FALSE(store->Lookup(entry->Path(), found, rule));
    found = FoundOf(*entry);
    found.lastWriteTime += 1;
    EXPECT_FALSE(store->Lookup(entry->Path(), found, rule));
  }
  EXPECT_TRUE(notices_.empty());
}

// A record cut anywhere (a writer killed in the middle of it) costs that record
// only: the store opens silently, and every other entry is still there.
TEST_F(StoreTest, TornLastRecordIsCutOff) {
  Fill(5);
  const uint64_t whole = FileSize();
  const std::string bytes = *platform::ReadFileBytes(path_);
  const uint64_t recordSize = (whole - 32) / 5;
  for (uint64_t cut = whole - recordSize + 1; cut < whole; cut += 211) {
    ASSERT_TRUE(platform::WriteFileBytes(path_, std::string_view(bytes).substr(0, cut)));
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(Hits(*store, 5), 4) << cut;
    EXPECT_EQ(FileSize(), whole - recordSize);
  }
  EXPECT_TRUE(notices_.empty());
}

struct DamageCase {
  const char* name;
  const char* notice;   // a word the one line holds
  const wchar_t* kept;  // where the old file went
  int hitsAfter;        // of 6 entries
};

class StoreDamage : public StoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamage, FileIsSetAsideAndRebuilt) {
  const DamageCase& c = GetParam();
  Fill(6);
  std::string bytes = *platform::ReadFileBytes(path_);
  const size_t recordSize = (bytes.size() - 32) / 6;
  const std::string name = c.name;
  if (name == "corrupt record") bytes[32 + 2 * recordSize + 300] ^= 0x40;
  if (name == "corrupt header") bytes[20] ^= 0x01;
  if (name == "foreign") bytes = "[Duplora]\r\nm_similarity=90\r\n" + bytes;
  if (name == "newer") {
    bytes[8] = 2;  // the version, with the header's checksum made right for it
    const uint32_t crc = engine::Crc32(bytes.data(), 28);
    for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<char>(crc >> (8 * i));
  }
  if (name == "garbage in the middle") bytes.insert(32 + 3 * recordSize, std::string(77, 'x'));
  ASSERT_TRUE(platform::WriteFileBytes(path_, bytes));

  auto store = Open();
  ASSERT_TRUE(store);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find(platform::FromUtf8(c.notice)), std::wstring::npos);
  EXPECT_EQ(*platform::ReadFileBytes(path_ + c.kept), bytes);
  EXPECT_EQ(Hits(*store, 6), c.hitsAfter);
  // The rebuilt file is sound: it opens without a word, and takes new entries.
  store->Add(MadeEntry(folder_, 10), SignatureRule::FullImage);
  store.reset();
  notices_.clear();
  store = Open();
  ASSERT_TRUE(store);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(Hits(*store, 6), c.hitsAfter);
  EXPECT_EQ(store->size(), static_cast<size_t>(c.hitsAfter) + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDamage,
                         testing::Values(DamageCase{"corrupt record", "damaged", L".damaged", 5},
                                         DamageCase{"corrupt header", "damaged", L".damaged", 6},
                                         DamageCase{"garbage in the middle", "damaged", L".damaged",
                                                    6},
                                         DamageCase{"foreign", "damaged", L".damaged", 0},
                                         DamageCase{"newer", "newer version", L".newer", 0}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// Arbitrary bytes never crash the reader nor give a wrong entry.
TEST_F(StoreTest, RandomBytesOpenSafely) {
  Fill(4);
  const std::string sound = *platform::ReadFileBytes(path_);
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    std::string bytes = sound;
    for (int k = 0; k < 1 + round % 5; ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random());
    if (round % 3 == 0) bytes.resize(random() % bytes.size());
    ASSERT_TRUE(platform::WriteFileBytes(path_, bytes));
    auto store = Open();
    ASSERT_TRUE(store);
    Hits(*store, 4);
  }
}

TEST_F(StoreTest, UnwritablePlaceIsSaidOnceAndTheRunGoesOn) {
  ASSERT_TRUE(platform::WriteFileBytes(temp_ / L"a file", "x"));
  path_ = temp_ / L"a file" + L"/store.dat";
  EXPECT_FALSE(Open());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find(L"going on without it"), std::wstring::npos);

  // The phase runs as without a store.
  engine::FingerprintCache cache;
  cache.AttachStore(nullptr);
  EXPECT_EQ(cache.store(), nullptr);
}

TEST_F(StoreTest, ClearEmptiesTheStore) {
  Fill(3);
  ASSERT_TRUE(FingerprintStore::Clear(path_));
  auto store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_EQ(Hits(*store, 3), 0);
}

// Over the cap the entries used longest ago go first; a hit counts as a use.
TEST_F(StoreTest, CapDropsTheLeastRecentlyUsed) {
  {
    auto store = Open(kNoCap, 100);
    for (int i = 0; i < 4; ++i) store->Add(MadeEntry(folder_, i), SignatureRule::FullImage);
  }
  const uint64_t recordSize = (FileSize() - 32) / 4;
  {
    auto store = Open(kNoCap, 200);
    const ImageEntry two = MadeEntry(folder_, 2);
    ASSERT_TRUE(store->Lookup(two.Path(), FoundOf(two), SignatureRule::FullImage));
    store->Add(MadeEntry(folder_, 4), SignatureRule::FullImage);
  }
  // Three entries fit in nine tenths of the cap.
  auto store = Open(32 + recordSize * 3 + recordSize / 2, 300);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->size(), 3u);
  EXPECT_EQ(Hits(*store, 5), 3);
  for (int kept : {2, 4}) {
    const ImageEntry entry = MadeEntry(folder_, kept);
    EXPECT_TRUE(store->Lookup(entry.Path(), FoundOf(entry), SignatureRule::FullImage)) << kept;
  }
}

// Searching a folder again drops the entries of its files that are gone, and
// only those.
TEST_F(StoreTest, VanishedFilesAreDroppedWhenTheirFolderIsSearched) {
  const std::wstring here = temp_.MakeFolder(L"here"), there = temp_.MakeFolder(L"there");
  std::vector<std::wstring> paths;
  for (const std::wstring& folder : {here, there})
    for (int i = 0; i < 3; ++i) {
      paths.push_back(folder + L"/" + std::to_wstring(i) + L".jpg");
      ASSERT_TRUE(platform::WriteFileBytes(paths.back(), "x"));
    }
  {
    auto store = Open();
    for (const std::wstring& path : paths) {
      ImageEntry entry = MadeEntry(folder_, 1);
      entry.SetPath(path);
      store->Add(entry, SignatureRule::FullImage);
    }
    store->Flush(true);
    std::filesystem::remove(std::filesystem::path(paths[1]));
    std::filesystem::remove(std::filesystem::path(paths[4]));
    // A search of "here" that found 0.jpg: 2.jpg is not in the set but exists.
    const std::vector<const std::wstring*> searched{&paths[0]};
    store->DropVanished(searched);
  }
  auto store = Open();
  EXPECT_EQ(store->size(), 5u);
  for (size_t i = 0; i < paths.size(); ++i) {
    ImageEntry entry = MadeEntry(folder_, 1);
    entry.SetPath(paths[i]);
    EXPECT_EQ(!!store->Lookup(paths[i], FoundOf(entry), SignatureRule::FullImage), i != 1) << i;
  }
}

// Two stores on one file (as two processes): each sees the other's entries
// once it writes, and a clear by one makes the other start on the new file.
TEST_F(StoreTest, TwoWritersShareOneFile) {
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first && second);
  for (int i = 0; i < 20; ++i) {
    (i % 2 ? first : second)->Add(MadeEntry(folder_, i), SignatureRule::FullImage);
    (i % 2 ? first : second)->Flush(false);
  }
  first.reset();
  second.reset();
  auto store = Open();
  EXPECT_EQ(Hits(*store, 20), 20);
}

// A clear while another store has the file open: that store goes on with the
// emptied file, and what it wrote before the clear is gone.
TEST_F(StoreTest, ClearWhileAnotherStoreIsOpen) {
  auto open = Open();
  ASSERT_TRUE(open);
  for (int i = 0; i < 3; ++i) open->Add(MadeEntry(folder_, i), SignatureRule::FullImage);
  open->Flush(true);
  ASSERT_TRUE(FingerprintStore::Clear(path_));
  open->Add(MadeEntry(folder_, 5), SignatureRule::FullImage);
  open->Flush(true);
  EXPECT_EQ(open->size(), 1u);
  open.reset();
  auto store = Open();
  EXPECT_EQ(Hits(*store, 3), 0);
  EXPECT_EQ(store->size(), 1u);
  EXPECT_TRUE(notices_.empty());
}

// The fingerprint phase puts each new entry in the store; a second cache
// (a second program start) finds them there without decoding.
TEST_F(StoreTest, SecondStartTakesEntriesFromTheStore) {
  platform::ComThread com;
  std::vector<std::wstring> paths;
  std::vector<platform::DirEntry> found;
  for (const auto& file : std::filesystem::directory_iterator(Samples())) {
    paths.push_back(file.path().wstring());
    found.push_back(*platform::FileEntry(paths.back()));
  }
  std::vector<engine::FileToFingerprint> files;
  for (size_t i = 0; i < paths.size(); ++i) files.push_back({&paths[i], &found[i]});
  struct Quiet : engine::FingerprintProgress {
    void Progress(const engine::FingerprintStep& step) override { last = step; }
    engine::FingerprintStep last;
  };
  const std::atomic<int> noStop{0};
  std::vector<EntryRef> firstTable, secondTable;
  {
    auto store = Open();
    engine::FingerprintCache cache;
    cache.AttachStore(store.get());
    Quiet progress;
    ASSERT_TRUE(engine::FingerprintFiles(files, cache, SignatureRule::DecoderThumbnail,
                                         engine::MakeSystemPictureServices, noStop, progress,
                                         firstTable));
  }
  auto store = Open();
  engine::FingerprintCache cache;
  cache.AttachStore(store.get());
  Quiet progress;
  ASSERT_TRUE(engine::FingerprintFiles(files, cache, SignatureRule::DecoderThumbnail,
                                       engine::MakeSystemPictureServices, noStop, progress,
                                       secondTable));
  EXPECT_EQ(progress.last.toDecode, paths.size() - firstTable.size());  // only the non-pictures
  ASSERT_EQ(secondTable.size(), firstTable.size());
  for (size_t i = 0; i < firstTable.size(); ++i)
    EXPECT_TRUE(SameBytes(*firstTable[i], *secondTable[i]));
}

#ifndef _WIN32
// Writes entries of the seed without end, telling the parent after every
// write; never returns.
[[noreturn]] void WriteForever(const std::wstring& path, const std::wstring& folder, uint32_t seed,
                               int tellFd, int count, int first = 1000) {
  auto store = FingerprintStore::Open(path, kNoCap, nullptr);
  for (int i = 0; i < count; ++i) {
    store->Add(MadeEntry(folder, first + i, seed), SignatureRule::FullImage);
    if (i % 7 == 6) {
      store->Flush(false);
      if (tellFd >= 0 && write(tellFd, "x", 1) != 1) _exit(3);
    }
  }
  store->Flush(true);
  _exit(0);
}

// A child killed at seeded moments while it writes: the entries that were in
// the store before stay, and nothing read afterwards is wrong.
TEST_F(StoreTest, KillWhileWritingLosesNothingStoredBefore) {
  Fill(50);
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // The moment: after a seeded number of the child's writes.
    std::mt19937 random(seed);
    const int writes = 1 + static_cast<int>(random() % 40);
    const int status = testsupport::KillAfterSteps(
        writes, [&](int tellFd) { WriteForever(path_, folder_, seed, tellFd, 1 << 20); });
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status));

    auto store = Open();
    ASSERT_TRUE(store) << seed;
    EXPECT_EQ(Hits(*store, 50), 50) << seed;
    // The child's entries that made it are its own, byte for byte.
    int childHits = 0;
    for (int i = 0; i < 7 * writes; ++i) {
      const ImageEntry expected = MadeEntry(folder_, 1000 + i, seed);
      if (EntryRef hit =
              store->Lookup(expected.Path(), FoundOf(expected), SignatureRule::FullImage)) {
        EXPECT_TRUE(SameBytes(*hit, expected));
        ++childHits;
      }
    }
    EXPECT_GE(childHits, 7 * writes - 7) << seed;
  }
  EXPECT_TRUE(notices_.empty());
}

// Two processes filling one store at once lose nothing.
TEST_F(StoreTest, TwoProcessesAtOnceLoseNothing) {
  Fill(30);
  pid_t children[2];
  for (uint32_t k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) WriteForever(path_, folder_, 100 + k, -1, 400, 1000 + 1000 * k);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto store = Open();
  ASSERT_TRUE(store);
  EXPECT_EQ(Hits(*store, 30), 30);
  for (uint32_t k = 0; k < 2; ++k) {
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
      const ImageEntry expected = MadeEntry(folder_, 1000 + 1000 * k + i, 100 + k);
      if (EntryRef hit =
              store->Lookup(expected.Path(), FoundOf(expected), SignatureRule::FullImage)) {
        EXPECT_TRUE(SameBytes(*hit, expected));
        ++hits;
      }
    }
    EXPECT_EQ(hits, 400);
  }
  EXPECT_TRUE(notices_.empty());
}
#endif

}  // namespace
