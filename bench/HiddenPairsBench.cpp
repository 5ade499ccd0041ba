// What leaving hidden pairs out costs a search: a look-up for every pair the
// comparison accepts, in a list of 10,000 hidden pairs, and what the list
// takes on disk per pair.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/HiddenPairs.h"
#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

namespace {

engine::JudgedFile Photo(int k) {
  return {L"/home/someone/Pictures/2026/holiday/IMG_" + std::to_wstring(10000 + k) + L".jpg",
          3000000u + static_cast<uint64_t>(k), 134000000000000000ull + static_cast<uint64_t>(k)};
}

void BM_HiddenPairsLookup(benchmark::State& state) {
  const testsupport::TempFolder folder;
  const std::wstring path = folder / engine::kHiddenPairsFileName;
  {
    auto pairs = engine::HiddenPairs::Open(path, nullptr);
    for (int k = 0; k < 10000; ++k) pairs->Hide(Photo(2 * k), Photo(2 * k + 1));
  }
  auto pairs = engine::HiddenPairs::Open(path, nullptr);
  // The pairs a search accepts: most are not hidden, some are.
  std::vector<std::pair<engine::JudgedFile, engine::JudgedFile>> accepted;
  for (int k = 0; k < 2000; ++k)
    accepted.push_back({Photo(2 * k + 1), Photo(k % 7 ? 30000 + k : 2 * k)});
  int64_t hidden = 0;
  for (auto _ : state)
    for (const auto& [a, b] : accepted) hidden += pairs->Contains(a, b);
  benchmark::DoNotOptimize(hidden);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(accepted.size()));
  state.counters["hidden_pairs"] = static_cast<double>(pairs->size());
  state.counters["file_bytes_per_pair"] =
      static_cast<double>(platform::FileEntry(path)->fileSize) / static_cast<double>(pairs->size());
}
BENCHMARK(BM_HiddenPairsLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
