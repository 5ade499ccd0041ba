// The fingerprint store on this machine: a second process over 20,000
// unchanged pictures with the store present, per picture against the first
// run's fingerprint phase over 12-megapixel JPEGs; loading a store of 100,000
// entries and its size per entry; and what writing the store adds to a first run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "engine/FingerprintPhase.h"
#include "engine/FingerprintStore.h"
#include "tests/support/NoShellServices.h"
#include "tests/support/SyntheticEntries.h"

namespace {

class NoProgress : public engine::FingerprintProgress {
 public:
  void Progress(const engine::FingerprintStep&) override {}
};

std::wstring BenchFile(const std::string& name) {
  const auto folder = std::filesystem::path(DUPLORA_BENCH_DATA) / "store";
  std::filesystem::create_directories(folder);
  return (folder / name).wstring();
}

// A store of count pictures spread over folders of 500, made once per run.
struct StoredSet {
  std::wstring storePath;
  std::vector<std::wstring> paths;
  std::vector<platform::DirEntry> found;
  std::vector<engine::FileToFingerprint> files;
};

const StoredSet& Stored(int count) {
  static std::map<int, StoredSet> sets;
  auto [it, fresh] = sets.try_emplace(count);
  StoredSet& set = it->second;
  if (!fresh) return set;
  set.storePath = BenchFile("stored-" + std::to_string(count) + ".dat");
  std::filesystem::remove(std::filesystem::path(set.storePath));
  testsupport::SyntheticOptions options;
  options.count = count;
  options.duplicateShare = 0;
  auto made = testsupport::MakeSyntheticEntries(options);
  set.paths.reserve(count);
  set.found.reserve(count);
  auto store = engine::FingerprintStore::Open(set.storePath, UINT64_MAX, nullptr);
  for (int i = 0; i < count; ++i) {
    engine::ImageEntry& entry = made.entries[i];
    set.paths.push_back(L"/home/user/Pictures/Holiday " + std::to_wstring(i / 500) + L"/IMG_" +
                        std::to_wstring(100000 + i) + L".JPG");
    entry.SetPath(set.paths.back());
    entry.fileSize = 3000000u + static_cast<uint64_t>(i) * 37;
    entry.lastWrite = 133500000000000000ull + static_cast<uint64_t>(i) * 10000000;
    platform::DirEntry found;
    found.fileSize = entry.fileSize;
    found.lastWriteTime = entry.lastWrite;
    set.found.push_back(found);
    store->Add(entry, engine::SignatureRule::ShellFirst);
  }
  store->Flush(true);
  for (int i = 0; i < count; ++i) set.files.push_back({&set.paths[i], &set.found[i]});
  return set;
}

// Nothing may be decoded: every picture is in the store.
class NoDecoding : public testsupport::NoShellServices {
 public:
  std::unique_ptr<engine::PictureFile> Open(const std::wstring&) override {
    ++opened;
    return nullptr;
  }
  static inline std::atomic<int> opened{0};
};

// A second process: the store opened anew (its load counted), an empty cache,
// the phase over 20,000 unchanged pictures.
void BM_SecondProcessFromStore(benchmark::State& state) {
  const StoredSet& set = Stored(static_cast<int>(state.range(0)));
  const std::atomic<int> noStop{0};
  NoProgress progress;
  for (auto _ : state) {
    auto store = engine::FingerprintStore::Open(set.storePath, UINT64_MAX, nullptr);
    engine::FingerprintCache cache;
    cache.AttachStore(store.get());
    std::vector<engine::EntryRef> table;
    engine::FingerprintFiles(
        set.files, cache, engine::SignatureRule::ShellFirst,
        [] { return std::make_unique<NoDecoding>(); }, noStop, progress, table);
    if (table.size() != set.files.size() || NoDecoding::opened)
      state.SkipWithError("a picture was not found in the store");
  }
  state.SetItemsProcessed(state.iterations() * set.files.size());
}
BENCHMARK(BM_SecondProcessFromStore)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StoreLoad(benchmark::State& state) {
  const StoredSet& set = Stored(static_cast<int>(state.range(0)));
  size_t entries = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    auto store = engine::FingerprintStore::Open(set.storePath, UINT64_MAX, nullptr);
    entries = store->size();
    bytes = store->fileBytes();
  }
  if (entries != set.files.size()) state.SkipWithError("entries missing after the load");
  state.counters["bytes_per_entry"] = static_cast<double>(bytes) / static_cast<double>(entries);
  state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_StoreLoad)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first run over the 12-megapixel JPEGs of the fingerprint benchmarks,
// without and with a store that takes every new entry.
const std::vector<std::wstring>& Jpegs() {
  static const std::vector<std::wstring> files = [] {
    auto made = bench::LargeJpegs(100);
    bench::WarmUp(made);
    return made;
  }();
  return files;
}

// One first run over the files, with or without a store; its seconds.
double FirstRun(const std::vector<engine::FileToFingerprint>& files, bool withStore) {
  const std::wstring storePath = BenchFile("first-run.dat");
  std::filesystem::remove(std::filesystem::path(storePath));
  const std::atomic<int> noStop{0};
  NoProgress progress;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<engine::FingerprintStore> store;
  if (withStore) store = engine::FingerprintStore::Open(storePath, UINT64_MAX, nullptr);
  engine::FingerprintCache cache;
  cache.AttachStore(store.get());
  std::vector<engine::EntryRef> table;
  engine::FingerprintFiles(files, cache, engine::SignatureRule::ShellFirst,
                           engine::MakeSystemPictureServices, noStop, progress, table);
  store.reset();  // the last records reach the disk
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (table.size() != files.size()) return -1;
  return seconds;
}

// The runs with and without the store take turns, so that the other work of
// a shared machine falls on both alike; the best of each is compared.
void BM_StoreWriteCost(benchmark::State& state) {
  const auto& paths = Jpegs();
  std::vector<platform::DirEntry> found(paths.size());
  std::vector<engine::FileToFingerprint> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    found[i] = platform::FileEntry(paths[i]).value_or(platform::DirEntry{});
    files.push_back({&paths[i], &found[i]});
  }
  double without = 1e9, with = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 4; ++round) {
      const double plain = FirstRun(files, false);
      const double stored = FirstRun(files, true);
      if (plain < 0 || stored < 0) state.SkipWithError("not every file got an entry");
      without = std::min(without, plain);
      with = std::min(with, stored);
    }
  }
  state.counters["without_s"] = without;
  state.counters["with_store_s"] = with;
  state.counters["with_per_without"] = with / without;
}
BENCHMARK(BM_StoreWriteCost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCH_RATIO(StoreSecondProcess, "BM_FingerprintPhase", "BM_SecondProcessFromStore",
            "fingerprint phase per picture: first run (12 MP JPEGs) / second process from the "
            "store (goal >= 50)");

}  // namespace
