// The search on this machine: the comparison phase over 20,000 and 100,000
// generated entries (brightness normal around 45 with spread 15, smooth
// signatures, planted near-duplicates), the plain loops against the phase on
// all cores; the fingerprint phase over 100 large JPEGs against the decoder's
// bare thumbnails on all cores, and a second run from the cache; and the
// memory an entry takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vips/vips.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "engine/ComparisonPhase.h"
#include "engine/FingerprintPhase.h"
#include "engine/SignatureBound.h"
#include "platform/Text.h"
#include "tests/support/SyntheticEntries.h"

namespace {

// Entries as a run holds them: each its own record, the table a list of pointers.
struct EntrySet {
  std::vector<std::shared_ptr<engine::ImageEntry>> records;
  std::vector<const engine::ImageEntry*> table;
};

const EntrySet& Entries(int count) {
  static std::map<int, EntrySet> sets;
  auto [it, fresh] = sets.try_emplace(count);
  if (fresh) {
    testsupport::SyntheticOptions options;
    options.count = count;
    options.duplicateShare = 0.01;
    auto made = testsupport::MakeSyntheticEntries(options);
    for (engine::ImageEntry& e : made.entries) {
      it->second.records.push_back(std::make_shared<engine::ImageEntry>(e));
      it->second.table.push_back(it->second.records.back().get());
    }
  }
  return it->second;
}

class CountingSink : public engine::ComparisonSink {
 public:
  int64_t accepted = 0;
  void Accepted(std::span<const engine::MatchPair> pairs) override { accepted += pairs.size(); }
  void Progress(int64_t) override {}
};

// How many passes of rated pairs the bounds ruled out, and how the work was dealt.
void ReportStats(const engine::ComparisonStats& stats, int64_t pairs, benchmark::State& state) {
  const double passes =
      static_cast<double>(stats.passesSkippedByBucket + stats.passesSkippedForEveryPass +
                          stats.passesSkippedByBlocks + stats.passesSummed);
  auto share = [&](int64_t part) { return passes > 0 ? part / passes : 0.0; };
  state.counters["skip_bucket"] = share(stats.passesSkippedByBucket);
  state.counters["skip_every_pass"] = share(stats.passesSkippedForEveryPass);
  state.counters["skip_blocks"] = share(stats.passesSkippedByBlocks);
  state.counters["summed"] = share(stats.passesSummed);
  state.counters["pieces"] = static_cast<double>(stats.pieces);
  state.counters["largest_piece_share"] =
      static_cast<double>(stats.largestPiece) / std::max<int64_t>(1, pairs);
  state.counters["longest_delivery_ms"] = stats.longestDelivery * 1000;
}

engine::CompareSettings SettingsOf(int optionBits) {
  engine::CompareSettings settings;
  settings.m_search_rotated = optionBits & 1;
  settings.m_search_flipped = (optionBits >> 1) & 1;
  settings.m_search_negative = (optionBits >> 2) & 1;
  return settings;
}

// range(0): entries; range(1): options (1 rotated, 2 flipped, 4 negative);
// range(2), for the phase: threads, 0 for one per processor.
template <bool kReference>
void CompareBenchmark(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const engine::CompareSettings settings = SettingsOf(static_cast<int>(state.range(1)));
  const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2)) : 0;
  const EntrySet& set = Entries(count);
  const engine::PairSpace space{set.table, false, 0};
  const std::atomic<int> noStop{0};
  CountingSink sink;
  for (auto _ : state) {
    engine::ComparisonCounters counters;
    engine::ComparisonStats stats;
    sink.accepted = 0;
    if (kReference)
      engine::ComparePairsReference(space, settings, noStop, sink, counters);
    else
      engine::ComparePairs(space, settings, noStop, sink, counters, threads, &stats);
    state.counters["pairs_found"] = static_cast<double>(sink.accepted);
    if (!kReference) ReportStats(stats, space.PairCount(), state);
  }
  state.SetItemsProcessed(state.iterations() * space.PairCount());
}

void BM_CompareReference(benchmark::State& state) { CompareBenchmark<true>(state); }
void BM_CompareAllCores(benchmark::State& state) { CompareBenchmark<false>(state); }
void BM_CompareReferenceAllOptions(benchmark::State& state) { CompareBenchmark<true>(state); }
void BM_CompareAllCoresAllOptions(benchmark::State& state) { CompareBenchmark<false>(state); }
void BM_CompareAllCores100k(benchmark::State& state) { CompareBenchmark<false>(state); }
void BM_CompareAllCoresAllOptions100k(benchmark::State& state) { CompareBenchmark<false>(state); }
void BM_CompareOneThread(benchmark::State& state) { CompareBenchmark<false>(state); }
void BM_CompareTwoThreads(benchmark::State& state) { CompareBenchmark<false>(state); }
// The passes the bounds rule out, for each option set.
void BM_CompareOptions(benchmark::State& state) { CompareBenchmark<false>(state); }
// How the work is dealt with many threads: the largest piece's share.
void BM_ComparePieces(benchmark::State& state) { CompareBenchmark<false>(state); }

// Whole runs, timed by the wall clock.
void Once(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}
void ThreeTimes(benchmark::internal::Benchmark* b) {
  b->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_CompareReference)->Args({20000, 0, 0})->Apply(Once);
BENCHMARK(BM_CompareAllCores)->Args({20000, 0, 0})->Apply(ThreeTimes);
BENCHMARK(BM_CompareReferenceAllOptions)->Args({4000, 7, 0})->Apply(Once);
BENCHMARK(BM_CompareAllCoresAllOptions)->Args({4000, 7, 0})->Apply(ThreeTimes);
BENCHMARK(BM_CompareAllCores100k)->Args({100000, 0, 0})->Apply(Once);
BENCHMARK(BM_CompareAllCoresAllOptions100k)->Args({100000, 7, 0})->Apply(Once);
BENCHMARK(BM_CompareOneThread)->Args({20000, 7, 1})->Apply(Once);
BENCHMARK(BM_CompareTwoThreads)->Args({20000, 7, 2})->Apply(Once);
BENCHMARK(BM_CompareOptions)->ArgsProduct({{20000}, {0, 1, 2, 3, 4, 5, 6, 7}, {0}})->Apply(Once);
BENCHMARK(BM_ComparePieces)->ArgsProduct({{20000}, {0}, {2, 16, 64}})->Apply(Once);

BENCH_RATIO(CompareSpeedup, "BM_CompareReference", "BM_CompareAllCores",
            "comparisons, 20,000 entries, no options: plain loops / all cores (goal >= 100)");
BENCH_RATIO(CompareSpeedupAllOptions, "BM_CompareReferenceAllOptions",
            "BM_CompareAllCoresAllOptions",
            "comparisons, 4,000 entries, all options: plain loops / all cores");
BENCH_RATIO(
    CompareThreadSpeedup, "BM_CompareOneThread", "BM_CompareTwoThreads",
    "comparisons, 20,000 entries, all options: one thread / two threads (goal near 2 on 2 cores)");

// How long the phase takes to end after a stop request, in the middle of a
// 100,000-entry run with all options.
void BM_CompareStop(benchmark::State& state) {
  const EntrySet& set = Entries(100000);
  const engine::PairSpace space{set.table, false, 0};
  double longest = 0;
  for (auto _ : state) {
    std::atomic<int> stop{0};
    CountingSink sink;
    engine::ComparisonCounters counters;
    std::chrono::steady_clock::time_point ended;
    std::thread run([&] {
      engine::ComparePairs(space, SettingsOf(7), stop, sink, counters);
      ended = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto asked = std::chrono::steady_clock::now();
    stop.store(1);
    run.join();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(ended - asked).count());
  }
  state.counters["stop_ms"] = longest;
}
BENCHMARK(BM_CompareStop)->Apply(ThreeTimes);

// The fingerprint phase.
const std::vector<std::wstring>& Jpegs() {
  static const std::vector<std::wstring> files = [] {
    auto made = bench::LargeJpegs(100);
    bench::WarmUp(made);
    return made;
  }();
  return files;
}

class NoProgress : public engine::FingerprintProgress {
 public:
  void Progress(const engine::FingerprintStep&) override {}
};

void BM_DecodeFloorAllCores(benchmark::State& state) {
  const auto& files = Jpegs();
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i; (i = next.fetch_add(1)) < files.size();) {
        VipsImage* thumb = nullptr;
        if (vips_thumbnail(platform::ToUtf8(files[i]).c_str(), &thumb, 64, "height", 64, "size",
                           VIPS_SIZE_FORCE, "no_rotate", TRUE, nullptr) == 0) {
          size_t length = 0;
          g_free(vips_image_write_to_memory(thumb, &length));
          g_object_unref(thumb);
        }
      }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
      threads.emplace_back(work);
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_DecodeFloorAllCores)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

std::vector<engine::FileToFingerprint> FileList(std::vector<platform::DirEntry>& found) {
  const auto& files = Jpegs();
  found.resize(files.size());
  std::vector<engine::FileToFingerprint> list;
  for (size_t i = 0; i < files.size(); ++i) {
    found[i] = platform::FileEntry(files[i]).value_or(platform::DirEntry{});
    list.push_back({&files[i], &found[i]});
  }
  return list;
}

void BM_FingerprintPhase(benchmark::State& state) {
  std::vector<platform::DirEntry> found;
  const auto list = FileList(found);
  const std::atomic<int> noStop{0};
  NoProgress progress;
  for (auto _ : state) {
    engine::FingerprintCache cache;
    std::vector<engine::EntryRef> table;
    engine::FingerprintFiles(list, cache, engine::SignatureRule::ShellFirst,
                             engine::MakeSystemPictureServices, noStop, progress, table);
    if (table.size() != list.size()) state.SkipWithError("not every file got an entry");
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_FingerprintPhase)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// The fingerprint phase over the JPEGs once, into the cache.
std::vector<engine::EntryRef> FingerprintJpegs(const std::vector<engine::FileToFingerprint>& list,
                                               engine::FingerprintCache& cache) {
  const std::atomic<int> noStop{0};
  NoProgress progress;
  std::vector<engine::EntryRef> table;
  engine::FingerprintFiles(list, cache, engine::SignatureRule::ShellFirst,
                           engine::MakeSystemPictureServices, noStop, progress, table);
  return table;
}

void BM_FingerprintPhaseFromCache(benchmark::State& state) {
  std::vector<platform::DirEntry> found;
  const auto list = FileList(found);
  const std::atomic<int> noStop{0};
  NoProgress progress;
  engine::FingerprintCache cache;
  std::vector<engine::EntryRef> table = FingerprintJpegs(list, cache);
  for (auto _ : state) {
    table.clear();
    engine::FingerprintFiles(list, cache, engine::SignatureRule::ShellFirst,
                             engine::MakeSystemPictureServices, noStop, progress, table);
  }
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_FingerprintPhaseFromCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bounds on fingerprints of photos rather than generated signatures.
void BM_CompareBoundOnPhotos(benchmark::State& state) {
  std::vector<platform::DirEntry> found;
  engine::FingerprintCache cache;
  const std::vector<engine::EntryRef> table = FingerprintJpegs(FileList(found), cache);
  const std::atomic<int> noStop{0};
  std::vector<const engine::ImageEntry*> entries;
  for (const engine::EntryRef& entry : table) entries.push_back(entry.get());
  const engine::PairSpace space{entries, false, 0};
  CountingSink sink;
  for (auto _ : state) {
    engine::ComparisonCounters counters;
    engine::ComparisonStats stats;
    engine::ComparePairs(space, SettingsOf(static_cast<int>(state.range(0))), noStop, sink,
                         counters, 0, &stats);
    ReportStats(stats, space.PairCount(), state);
  }
}
BENCHMARK(BM_CompareBoundOnPhotos)
    ->Arg(0)
    ->Arg(7)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCH_RATIO(FingerprintPhaseVsFloor, "BM_FingerprintPhase", "BM_DecodeFloorAllCores",
            "fingerprint phase, 100 JPEGs of 12 MP, all cores / decode floor (goal <= 1.10)");
BENCH_RATIO(CacheSpeedup, "BM_FingerprintPhase", "BM_FingerprintPhaseFromCache",
            "fingerprint phase: first run / second run from the cache (goal >= 50)");

// Memory: what an entry of a run costs, and the process's peak with 100,000 of them.
void BM_EntryMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Entries(100000).table.size());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The record, the allocation it shares with its reference count, and the table's pointer.
  state.counters["bytes_per_entry"] = static_cast<double>(
      sizeof(engine::ImageEntry) + 2 * sizeof(void*) + sizeof(const engine::ImageEntry*));
  // What the comparison phase holds for each entry while it runs: the block
  // sums by index and again beside their brightness bucket, and the bucket's index.
  state.counters["comparison_bytes_per_entry"] =
      static_cast<double>(2 * sizeof(engine::BlockSums) + sizeof(size_t));
  // The peak also counts the generator's staging vector, which a run never has; what
  // stays resident once that is gone is what a run's 100,000 records cost.
  state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  state.counters["resident_MB"] = resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}
BENCHMARK(BM_EntryMemory)->Iterations(1);

}  // namespace
