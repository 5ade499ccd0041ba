/*
 * Builds the entries of a file list, taking unchanged files from the cache and spreading the rest
 * over worker threads. Workers draw the next index from a shared atomic counter, each with its own
 * picture services, and push what they build onto a list under a mutex. The calling thread alone
 * drains that list, enters entries into the cache and reports progress, so the cache is never
 * touched by two threads. After the workers end, the store is flushed; only an unstopped run drops
 * vanished files from the store and appends the entries in file order.
 */
#include "engine/FingerprintPhase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/FingerprintStore.h"
#include "platform/Clock.h"
#include "platform/ComThread.h"

namespace engine {

std::unique_ptr<PictureServices> MakeSystemPictureServices() {
  return std::make_unique<SystemPictureServices>();
}

bool FingerprintFiles(std::span<const FileToFingerprint> files, FingerprintCache& cache,
                      SignatureRule rule, const PictureServicesFactory& services,
                      const std::atomic<int>& stopRequested, FingerprintProgress& progress,
                      std::vector<EntryRef>& table, int threads) {
  // Unchanged files come from the cache here; only the others go to the workers.
  std::vector<EntryRef> slots(files.size());
  // Marked by file index, so the report can step over the leading files that are done.
  std::vector<char> finished(files.size(), 0);
  std::vector<size_t> toBuild;
  for (size_t i = 0; i < files.size(); ++i) {
    slots[i] = cache.Obtain(*files[i].path, *files[i].found, rule);
    if (slots[i])
      finished[i] = 1;
    else
      toBuild.push_back(i);
  }

  // Made entries wait here until the calling thread takes them into the cache.
  struct Made {
    size_t index;
    EntryRef entry;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Made> ready;  // guarded by mutex
  // fetch_add hands each position of toBuild to exactly one worker.
  std::atomic<size_t> next{0};
  int running = 0;  // workers still at it, guarded by mutex

  auto work = [&] {
    try {
      platform::ComThread com;
      std::unique_ptr<PictureServices> own = services();
      for (;;) {
        if (stopRequested.load(std::memory_order_relaxed)) break;
        const size_t k = next.fetch_add(1);
        if (k >= toBuild.size()) break;
        const size_t i = toBuild[k];
        EntryRef entry = BuildEntry(*own, rule, *files[i].path, *files[i].found);
        std::lock_guard lock(mutex);
        // A failed build is pushed as an empty entry too, so it still counts as decoded and
        // finished.
        ready.push_back({i, std::move(entry)});
        changed.notify_all();
      }
    } catch (...) {
      // A worker that fails leaves its files without entries; the others go on.
    }
    // Reached after the loop or an exception alike, so the calling thread's loop can end.
    std::lock_guard lock(mutex);
    --running;
    changed.notify_all();
  };

  const uint32_t decodeStart = platform::MilliClock();
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // With nothing to build no worker starts, running is 0, and the loop below ends on its first
  // pass.
  threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), toBuild.size()));
  std::vector<std::thread> workers;
  running = threads;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);

  FingerprintStep step;
  step.fileCount = files.size();
  step.toDecode = toBuild.size();
  step.decodeStartMs = decodeStart;
  auto report = [&] {
    while (step.index < files.size() && finished[step.index]) ++step.index;
    if (files.empty()) return;
    step.path = files[std::min(step.index, files.size() - 1)].path;
    FingerprintStep shown = step;
    // With 10 files all finished, step.index is 10 and the reported index 9.
    shown.index = std::min(step.index, files.size() - 1);
    progress.Progress(shown);
  };

  std::vector<Made> taken;
  std::unique_lock lock(mutex);
  for (;;) {
    // The timed wait bounds how long the loop sleeps; the lock is released while entries go into
    // the cache.
    if (ready.empty() && running > 0) changed.wait_for(lock, std::chrono::milliseconds(50));
    taken.swap(ready);
    // Done only when no worker runs and nothing was taken, so entries pushed just before the last
    // worker ended are still handled.
    const bool done = running == 0 && taken.empty();
    lock.unlock();
    for (Made& made : taken) {
      finished[made.index] = 1;
      ++step.decoded;
      if (made.entry) cache.Keep(*files[made.index].path, made.entry, rule);
      slots[made.index] = std::move(made.entry);
    }
    if (!taken.empty() || done) report();
    taken.clear();
    if (done) break;
    lock.lock();
  }
  for (std::thread& worker : workers) worker.join();
  cache.FlushStore();

  // After a stop the built entries are in the cache, but nothing is appended to the table and the
  // store keeps its vanished files.
  if (stopRequested.load(std::memory_order_relaxed)) return false;
  // The whole set was seen: the store forgets its files that are gone.
  if (FingerprintStore* store = cache.store()) {
    std::vector<const std::wstring*> paths;
    paths.reserve(files.size());
    for (const FileToFingerprint& file : files) paths.push_back(file.path);
    store->DropVanished(paths);
    store->Flush(true);
  }
  // Empty slots are skipped, so each later file moves up one index.
  for (EntryRef& entry : slots)
    if (entry) table.push_back(std::move(entry));
  return true;
}

}  // namespace engine
