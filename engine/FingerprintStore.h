// Fingerprints kept on disk between program starts, shared by every process
// of the user (the program and the command line).
//
//   auto store = FingerprintStore::Open(path, capBytes, notice);  // nothing: go on without
//   EntryRef hit = store->Lookup(path, directoryEntry, rule);
//   store->Add(*entry, rule);       // reaches the file within a quarter second
//   store->Flush(true);             // and the disk
//
// An entry is found by full path, file size, last-write time and signature
// rule, and a hit is byte for byte the entry a fresh build gives. The file
// holds a header with a version and appended records, each with a CRC-32;
// only the upright signature is kept, the turned ones are rebuilt on load.
// Records are appended under a lock between processes, so a process that is
// killed while it writes leaves at most a torn last record, which the next
// reader cuts off; whole rewrites (compaction, the size cap, a damaged file)
// are put in place by one rename. A damaged or foreign file is rebuilt from
// its sound records and kept as ".damaged", one of a newer version as ".newer".
// The index in memory holds offsets, not signatures, so a store of 100,000
// entries costs a few megabytes of memory, even in the 32-bit program.
//
// Used by one thread at a time; notices come on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/Fingerprint.h"
#include "engine/ImageEntry.h"
#include "platform/DataFile.h"
#include "platform/FileSystem.h"

namespace engine {

inline constexpr uint64_t kDefaultStoreCapBytes = 2ull << 30;

class FingerprintStore {
 public:
  // One line for the user (what happened to the store), said once per kind.
  using Notice = std::function<void(const std::wstring&)>;

  // Opens or makes the store file; nothing (with a notice) when it cannot be
  // used. A file over capBytes loses the entries used longest ago first.
  // today (days since 1970) stands in for the clock where it is not 0.
  static std::unique_ptr<FingerprintStore> Open(const std::wstring& path, uint64_t capBytes,
                                                Notice notice, uint32_t today = 0);
  // Empties the store file (made when missing); false when it cannot be written.
  static bool Clear(const std::wstring& path);

  ~FingerprintStore();
  FingerprintStore(const FingerprintStore&) = delete;
  FingerprintStore& operator=(const FingerprintStore&) = delete;

  EntryRef Lookup(const std::wstring& path, const platform::DirEntry& found, SignatureRule rule);
  void Add(const ImageEntry& entry, SignatureRule rule);
  // Writes what was added; sync waits until it is on the disk.
  void Flush(bool sync);
  // The files of a searched folder that are gone: entries in the folders of
  // these paths that name none of them and no existing file are dropped.
  void DropVanished(std::span<const std::wstring* const> searched);

  size_t size() const { return index_.size(); }
  uint64_t fileBytes() const;
  const std::wstring& path() const { return path_; }

  struct Slot {
    uint64_t offset;
    uint64_t fileSize;
    uint64_t lastWrite;
    uint64_t pathHash;
    uint64_t folderHash;
    uint32_t recordSize;
    uint32_t day;  // of last use, days since 1970
    int32_t rule;
  };

 private:
  FingerprintStore(std::wstring path, uint64_t capBytes, Notice notice);
  enum class Scan { Sound, TornTail, Damaged, Foreign, Newer };
  bool Load();                     // under the lock: opens, checks, repairs, indexes
  Scan ScanFrom(uint64_t offset);  // indexes the records from offset to the end
  bool Rewrite(const std::wstring& setAside, uint64_t keepBytes);
  void Say(int kind, const std::wstring& text);
  void QueueRecord(int type, int32_t rule, const std::wstring& path, uint32_t day);

  std::wstring path_;
  uint64_t capBytes_;
  Notice notice_;
  std::unique_ptr<platform::DataFile> file_;
  std::unordered_map<uint64_t, Slot> index_;  // by path and rule
  uint64_t scannedEnd_ = 0;                   // records up to here are indexed
  uint64_t firstDamage_ = 0;                  // where the scan found damage
  bool writable_ = true;
  unsigned said_ = 0;
  uint32_t today_ = 0;

  struct Pending {
    uint64_t key;
    Slot slot;  // offset relative to the start of buffer_
    bool drop;
  };
  std::string buffer_;
  std::vector<Pending> pending_;
  uint32_t lastFlushMs_ = 0;
  uint32_t lastSyncMs_ = 0;
};

}  // namespace engine
