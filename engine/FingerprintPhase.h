// The fingerprint phase of a search: the entry of every collected file, taken
// from the cache when the file is unchanged and built otherwise, on all
// cores. Entries come out in the order of the files; a file that yields no
// fingerprint is left out, so the next file takes its index.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Fingerprint.h"
#include "engine/ImageEntry.h"
#include "engine/PictureServices.h"
#include "platform/FileSystem.h"

namespace engine {

struct FileToFingerprint {
  const std::wstring* path;
  const platform::DirEntry* found;
};

// The decoder and shell of one thread.
using PictureServicesFactory = std::function<std::unique_ptr<PictureServices>()>;
std::unique_ptr<PictureServices> MakeSystemPictureServices();

// Where the phase stands. index is the first file, in the set's order, that is
// not finished yet (fileCount - 1 once all are), path that file's path.
// decoded of toDecode counts only the files that needed decoding: cached ones
// cost nothing and would make the remaining time look short.
struct FingerprintStep {
  size_t index = 0;
  size_t fileCount = 0;
  const std::wstring* path = nullptr;
  size_t decoded = 0;
  size_t toDecode = 0;
  uint32_t decodeStartMs = 0;  // the millisecond clock when the decoding began
};

class FingerprintProgress {
 public:
  virtual ~FingerprintProgress() = default;
  // Called on the phase's thread whenever files have been finished.
  virtual void Progress(const FingerprintStep& step) = 0;
};

// Appends the entries to table. The cache is used by the calling thread only:
// the workers hand each entry they make to it, and it enters the cache at once,
// between progress reports. False when a stop request ended the phase early
// (every entry made so far is in the cache nonetheless).
bool FingerprintFiles(std::span<const FileToFingerprint> files, FingerprintCache& cache,
                      SignatureRule rule, const PictureServicesFactory& services,
                      const std::atomic<int>& stopRequested, FingerprintProgress& progress,
                      std::vector<EntryRef>& table, int threads = 0);

}  // namespace engine
