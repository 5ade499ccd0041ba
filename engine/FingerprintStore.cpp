/*
 * Keeps image fingerprints in an append-only file of checksummed records that several processes
 * share, with an index in memory from path hash and rule to each record's offset. Open takes the
 * file lock and runs Load, which checks the header, indexes records through ScanFrom, and repairs,
 * sets aside or compacts the file through Rewrite. Lookup rereads and verifies the indexed record
 * before it builds an entry. Add and QueueRecord append records to buffer_, and Flush writes
 * buffer_ under the lock after taking in what other processes appended. Only after that write does
 * Flush move the pending slots into the index.
 */
#include "engine/FingerprintStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/Crc32.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace engine {
namespace {

// The header: magic, version, header size, zeros, CRC-32 of the bytes before it.
constexpr char kMagic[8] = {'D', 'u', 'p', 'l', 'F', 'P', 'S', '\x1A'};
// Load treats a header version above this as written by a newer program and sets that file aside
// instead of reading its records.
constexpr uint32_t kVersion = 1;
// The 8 magic bytes, the version, this size and 12 zero bytes make 28, and the CRC-32 over them
// brings the header to 32; Load checks the CRC at offset 28.
constexpr uint32_t kHeaderSize = 32;

// A record: tag, type and three zeros, payload length, payload, CRC-32 of all before it.
constexpr uint32_t kTag = 0x52504644;  // "DFPR"
// Tag (4), type with three zero bytes (4) and payload length (4); a whole record therefore takes
// kRecordHead + length + 4 bytes with its trailing CRC.
constexpr uint32_t kRecordHead = 12;
// SoundRecord rejects any length above this, which also bounds how many bytes ScanFrom asks Reader
// for at one offset.
constexpr uint32_t kMaxPayload = 8192;
// Entry adds or replaces the fingerprint of a path and rule, Drop removes it, and Used raises its
// day of last use.
enum RecordType : uint8_t { kEntry = 1, kDrop = 2, kUsed = 3 };

// Entry payload: rule, day, file size, last write, brightness, source, thumbnail
// size, aspect (float bits), alpha, width, height, path length, path (UTF-16LE), signature.
constexpr uint32_t kEntryFixed = 4 + 4 + 8 + 8 + 7 * 4 + 2;

// Add flushes once buffer_ reaches 256 KiB or 250 ms have passed since the last flush, and Flush
// syncs to disk at most once a second unless asked to.
constexpr uint32_t kFlushBytes = 256 * 1024;
constexpr uint32_t kFlushMs = 250;
constexpr uint32_t kSyncMs = 1000;

// Bit flags, so Say can remember in said_ which kinds were already reported.
enum NoticeKind { kUnwritable = 1, kDamaged = 2, kNewer = 4 };

// Integers are stored little-endian: Put16(out, 0x1234) appends 0x34 then 0x12, and the Get
// functions read the same order back.
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>(v >> s));
}
void Put64(std::string& out, uint64_t v) {
  for (int s = 0; s < 64; s += 8) out.push_back(static_cast<char>(v >> s));
}
uint16_t Get16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}
// Builds the value from the highest byte down, so the bytes 78 56 34 12 give 0x12345678.
uint32_t Get32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(p[i]);
  return v;
}
// Low word first, matching Put64.
uint64_t Get64(const char* p) { return uint64_t{Get32(p + 4)} << 32 | Get32(p); }

// A 16-bit unit count precedes the units; ScanFrom and Lookup use it to find where the path ends.
void PutUnits(std::string& out, const std::u16string& units) {
  Put16(out, static_cast<uint16_t>(units.size()));
  for (char16_t u : units) Put16(out, static_cast<uint16_t>(u));
}

// FNV-1a over the UTF-16 units of a path; the folder hash stops at the last separator.
struct PathHashes {
  uint64_t path = 0, folder = 0;
};
// Each unit is fed to 64-bit FNV-1a low byte first, then high byte. Before a separator is mixed
// in, the state is saved as folder, so for "C:\a\b.jpg" the folder hash equals the hash of "C:\a".
// A path without any separator keeps the offset basis as its folder hash.
PathHashes HashUnits(const char* bytes, size_t count) {
  uint64_t h = 1469598103934665603ull, folder = h;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t u = Get16(bytes + 2 * i);
    if (u == u'/' || u == u'\\') folder = h;
    h = (h ^ (u & 0xFF)) * 1099511628211ull;
    h = (h ^ (u >> 8)) * 1099511628211ull;
  }
  return {h, folder};
}
// The units are encoded as little-endian bytes first, so a path from memory hashes exactly like
// the same path read from a record.
PathHashes HashPath(const std::u16string& units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) Put16(bytes, static_cast<uint16_t>(u));
  return HashUnits(bytes.data(), units.size());
}

// Rules 1 and 3 keep their value and every other value is stored as 2, so rule 0 and rule 2, for
// instance, share index keys and records.
int32_t RuleKey(SignatureRule rule) {
  const auto value = static_cast<int32_t>(rule);
  return value == 1 || value == 3 ? value : 2;
}
// Mixes the rule into the path hash with a multiplier. Keys of different paths can still collide,
// which is why Lookup compares the stored path unit by unit.
uint64_t Key(uint64_t pathHash, int32_t rule) {
  return pathHash ^ (static_cast<uint64_t>(rule) * 0x9E3779B97F4A7C15ull);
}

// Whole days since the system clock's epoch, from hours divided by 24; used as the day of last
// use.
uint32_t Today() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<hours>(system_clock::now().time_since_epoch()).count() / 24);
}

// The same header is written by Clear and at the start of every Rewrite.
std::string Header() {
  std::string out(kMagic, sizeof kMagic);
  Put32(out, kVersion);
  Put32(out, kHeaderSize);
  out.append(12, '\0');
  Put32(out, Crc32(out.data(), out.size()));
  return out;
}

// Wraps a payload as a record.
void PutRecord(std::string& out, uint8_t type, const std::string& payload) {
  // The CRC covers tag, type, zeros, length and payload, counted from start, so a record appended
  // to a nonempty buffer is checksummed alone. A 100-byte payload makes a record of 12 + 100 + 4 =
  // 116 bytes.
  const size_t start = out.size();
  Put32(out, kTag);
  out.push_back(static_cast<char>(type));
  out.append(3, '\0');
  Put32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// Whether a whole record lies at p with its checksum right.
bool SoundRecord(const char* p, size_t available) {
  // A head and a CRC (16 bytes) must be available, and the tag must match, before anything else is
  // read.
  if (available < kRecordHead + 4 || Get32(p) != kTag) return false;
  const uint8_t type = static_cast<uint8_t>(p[4]);
  const uint32_t length = Get32(p + 8);
  // Types outside 1..3 and lengths over kMaxPayload fail here, before the length is trusted to
  // place the CRC.
  if (type < kEntry || type > kUsed || length > kMaxPayload) return false;
  if (available < kRecordHead + length + 4) return false;
  // The CRC sits right after the payload; a record cut short by the end of the file has already
  // failed the available check above.
  return Crc32(p, kRecordHead + length) == Get32(p + kRecordHead + length);
}

// Reads a file sequentially through a window of a megabyte.
class Reader {
 public:
  // A pointer from At stays valid only until the next call, since a refill resizes and overwrites
  // buffer_.
  Reader(const platform::DataFile& file, uint64_t size) : file_(file), size_(size) {}
  // The bytes [offset, offset + count), or nothing past the end.
  const char* At(uint64_t offset, size_t count) {
    // A range reaching past size_ yields nullptr, which ScanFrom treats as the end of the readable
    // file.
    if (offset + count > size_) return nullptr;
    // A refill happens only when the requested range is not wholly inside the current window.
    if (offset < start_ || offset + count > start_ + buffer_.size()) {
      // At least 1 MiB is read, or count when that is larger, cut at the file end: at offset 3 MiB
      // of a 3.5 MiB file, 0.5 MiB is read.
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(count, 1 << 20), size_ - offset));
      buffer_.resize(want);
      // On a failed read the window is emptied, so a later call refills instead of returning stale
      // bytes.
      if (!file_.ReadAt(offset, buffer_.data(), want)) {
        buffer_.clear();
        return nullptr;
      }
      start_ = offset;
    }
    return buffer_.data() + (offset - start_);
  }
  uint64_t size() const { return size_; }

 private:
  const platform::DataFile& file_;
  uint64_t size_;
  uint64_t start_ = 0;
  std::string buffer_;
};

}  // namespace

// today_ comes from the clock; Open may replace it.
FingerprintStore::FingerprintStore(std::wstring path, uint64_t capBytes, Notice notice)
    : path_(std::move(path)), capBytes_(capBytes), notice_(std::move(notice)), today_(Today()) {}

// Buffered records reach the file and the disk on destruction; exceptions are swallowed because
// one leaving a destructor would end the program.
FingerprintStore::~FingerprintStore() {
  try {
    Flush(true);
  } catch (...) {
  }
}

std::unique_ptr<FingerprintStore> FingerprintStore::Open(const std::wstring& path,
                                                         uint64_t capBytes, Notice notice,
                                                         uint32_t today) {
  // The constructor is private, so new is used rather than make_unique.
  std::unique_ptr<FingerprintStore> store(new FingerprintStore(path, capBytes, std::move(notice)));
  if (today) store->today_ = today;
  bool loaded = false;
  {
    // The lock is held only while Load runs and is released at the end of this block, before the
    // store is returned.
    platform::DataFileLock lock(path);
    loaded = lock.locked() && store->Load();
  }
  // A lock that cannot be taken and a failed Load are reported alike, and the caller gets nullptr.
  if (!loaded) {
    store->Say(kUnwritable,
               L"the fingerprint store " + path + L" cannot be written; going on without it");
    return nullptr;
  }
  return store;
}

// Puts a header-only file in place of the store under the lock. A store that has the old file open
// reloads at its next Flush, when the file identity differs.
bool FingerprintStore::Clear(const std::wstring& path) {
  platform::DataFileLock lock(path);
  if (!lock.locked()) return false;
  platform::DataFileReplacement next(path);
  return next.Write(Header()) && next.Commit();
}

// Each kind is reported at most once per store, even when the same failure happens again.
void FingerprintStore::Say(int kind, const std::wstring& text) {
  if (said_ & static_cast<unsigned>(kind)) return;
  said_ |= static_cast<unsigned>(kind);
  if (notice_) notice_(text);
}

// Returns 0 when no file is open, for example after a Rewrite that could not reopen the file.
uint64_t FingerprintStore::fileBytes() const { return file_ ? file_->Size() : 0; }

// Called under the file lock, by Open and by Flush when the file was replaced; it starts from an
// empty index and no scanned bytes.
bool FingerprintStore::Load() {
  index_.clear();
  scannedEnd_ = 0;
  file_ = platform::DataFile::Open(path_, true);
  if (!file_) return false;
  const uint64_t size = file_->Size();
  // An empty file gets a header and counts as scanned up to byte 32.
  if (size == 0) {
    if (!file_->Append(Header())) return false;
    scannedEnd_ = kHeaderSize;
    return true;
  }

  char head[kHeaderSize] = {};
  // A file shorter than the header is read as far as it goes, and the rest of head stays zero.
  const size_t headBytes = static_cast<size_t>(std::min<uint64_t>(size, kHeaderSize));
  if (!file_->ReadAt(0, head, headBytes)) return false;
  // The checks run in order: the magic (only as many bytes as were read) decides Foreign, a short
  // header or wrong CRC Damaged, a higher version Newer, and a header size other than 32 Foreign.
  Scan state = Scan::Sound;
  if (std::memcmp(head, kMagic, std::min(headBytes, sizeof kMagic)) != 0)
    state = Scan::Foreign;
  else if (headBytes < kHeaderSize || Crc32(head, 28) != Get32(head + 28))
    state = Scan::Damaged;
  else if (Get32(head + 8) > kVersion)
    state = Scan::Newer;
  else if (Get32(head + 12) != kHeaderSize)
    state = Scan::Foreign;

  // Foreign and Newer files are not scanned, so their index stays empty.
  if (state == Scan::Sound || state == Scan::Damaged) {
    // A damaged header spoils nothing after it: the records are sound on their own.
    const Scan records = ScanFrom(kHeaderSize);
    // With a sound header the scan result decides the state; with a damaged one the state stays
    // Damaged, but the index holds the sound records.
    if (state == Scan::Sound) state = records;
  }
  switch (state) {
    case Scan::Sound:
      break;
    case Scan::TornTail:
      // A writer was stopped in the middle of its last record: cut it off.
      if (!file_->Truncate(scannedEnd_)) return false;
      break;
    case Scan::Damaged:
    case Scan::Foreign: {
      // The rewrite keeps every indexed record (keepBytes UINT64_MAX) and moves the old file aside
      // first; for a Foreign file the index is empty, so the new file holds only the header.
      const std::wstring aside = path_ + L".damaged";
      if (!Rewrite(aside, UINT64_MAX)) return false;
      Say(kDamaged, L"the fingerprint store " + path_ + L" was damaged; kept as " + aside +
                        L" and rebuilt from its sound records");
      return true;
    }
    case Scan::Newer: {
      const std::wstring aside = path_ + L".newer";
      index_.clear();
      // Nothing is indexed, so the new file holds only the header while the newer file stays under
      // the aside name.
      if (!Rewrite(aside, UINT64_MAX)) return false;
      Say(kNewer, L"the fingerprint store " + path_ + L" was written by a newer version; kept as " +
                      aside + L" and started anew");
      return true;
    }
  }

  // Over the cap the entries used longest ago go; a file mostly of replaced
  // records is written anew.
  uint64_t live = kHeaderSize;
  // live counts the header and every indexed record; replaced, dropped and Used records make up
  // the rest of the file size.
  for (const auto& [key, slot] : index_) live += slot.recordSize;
  // The size is read again because a torn tail may just have been cut.
  const uint64_t size2 = file_->Size();
  // Over the cap the file is cut to 90 percent of it, leaving room before the cap is reached
  // again: with the default cap of 2 GiB, about 1.8 GiB are kept.
  if (live > capBytes_) return Rewrite({}, capBytes_ / 10 * 9);
  // Compaction needs the dead bytes to exceed both the live bytes and 64 MiB. A 200 MiB file with
  // 80 MiB live has 120 MiB dead and is rewritten; a 100 MiB file with 60 MiB live is not.
  if (size2 - live > live && size2 - live > (64u << 20)) return Rewrite({}, UINT64_MAX);
  return true;
}

// Replays records from offset in file order into index_, so a later Entry for a key replaces an
// earlier one and a Drop removes it. Returns TornTail when the file ends inside a record and
// Damaged when bad bytes were skipped.
FingerprintStore::Scan FingerprintStore::ScanFrom(uint64_t offset) {
  Reader reader(*file_, file_->Size());
  Scan result = Scan::Sound;
  uint64_t p = offset;
  while (p < reader.size()) {
    // A record is at most head, 8192 payload bytes and CRC long, so that is the most requested at
    // p.
    const size_t available =
        static_cast<size_t>(std::min<uint64_t>(reader.size() - p, kRecordHead + kMaxPayload + 4));
    const char* record = reader.At(p, available);
    if (record && SoundRecord(record, available)) {
      const uint8_t type = static_cast<uint8_t>(record[4]);
      const uint32_t length = Get32(record + 8);
      const char* payload = record + kRecordHead;
      const uint32_t recordSize = kRecordHead + length + 4;
      // unitsAt is where the path units start, with their count in the two bytes before. That
      // count is at offset 52 of an entry, at 4 of a Drop (after the rule) and at 8 of a Used
      // record (after rule and day).
      const uint32_t unitsAt = type == kEntry ? kEntryFixed : type == kDrop ? 6 : 10;
      if (length >= unitsAt) {
        const uint16_t units = Get16(payload + unitsAt - 2);
        // Only an exact length is accepted: an entry with a 10-unit path needs 54 + 20 +
        // kSignatureBytes bytes. A record of another length leaves the index unchanged, but its
        // bytes are still passed over.
        const uint32_t need = unitsAt + 2u * units + (type == kEntry ? kSignatureBytes : 0);
        if (need == length) {
          const PathHashes hashes = HashUnits(payload + unitsAt, units);
          // The rule is the first payload field of every record type.
          const auto rule = static_cast<int32_t>(Get32(payload));
          const uint64_t key = Key(hashes.path, rule);
          if (type == kEntry) {
            // Slot fields in declaration order: offset, size, last write, both hashes, record
            // size, the entry's stored day and the rule.
            index_[key] = Slot{p,
                               Get64(payload + 8),
                               Get64(payload + 16),
                               hashes.path,
                               hashes.folder,
                               recordSize,
                               Get32(payload + 4),
                               rule};
          } else if (type == kDrop) {
            index_.erase(key);
          } else if (auto it = index_.find(key); it != index_.end()) {
            // A Used record only raises the day, so an older one read later never lowers it; one
            // for a key that is not indexed is ignored.
            it->second.day = std::max(it->second.day, Get32(payload + 4));
          }
        }
      }
      p += recordSize;
      continue;
    }
    // Not a sound record. A tagged record that runs to the end of the file, or
    // past it, is the last one, torn by a writer that was stopped.
    if (record && available >= kRecordHead && Get32(record) == kTag &&
        p + kRecordHead + Get32(record + 8) + 4 >= reader.size() && result == Scan::Sound) {
      // A declared end at or past the file end counts as torn only while no damage was found
      // before. The >= also treats a bad record that ends exactly at the file end as torn.
      result = Scan::TornTail;
      break;
    }
    // A failed read, or too few bytes left for a head, also ends the scan; after earlier damage
    // the result stays Damaged.
    if (!record || available < kRecordHead) {
      if (result == Scan::Sound) result = Scan::TornTail;
      break;
    }
    // firstDamage_ keeps the offset of the first damage found in this scan.
    if (result != Scan::Damaged) firstDamage_ = p;
    result = Scan::Damaged;
    // Look for the next sound record.
    uint64_t q = p + 1;
    // Resync tries every following byte offset where a head and a CRC still fit, and stops at the
    // first sound record.
    for (; q + kRecordHead + 4 <= reader.size(); ++q) {
      const size_t left =
          static_cast<size_t>(std::min<uint64_t>(reader.size() - q, kRecordHead + kMaxPayload + 4));
      const char* at = reader.At(q, left);
      if (at && Get32(at) == kTag && SoundRecord(at, left)) break;
    }
    // With no sound record left, p jumps to the end and the loop stops.
    p = q + kRecordHead + 4 <= reader.size() ? q : reader.size();
  }
  // After a torn tail the end is where the torn record began, so Truncate there drops it;
  // otherwise the whole file counts as taken in, skipped damage included.
  scannedEnd_ = result == Scan::TornTail ? p : reader.size();
  return result;
}

// Copies indexed records into a replacement file, commits it and rescans; true only when the new
// file scans Sound.
bool FingerprintStore::Rewrite(const std::wstring& setAside, uint64_t keepBytes) {
  // Most recently used first, up to the bytes to keep; written in file order.
  std::vector<const Slot*> slots;
  slots.reserve(index_.size());
  for (const auto& [key, slot] : index_) slots.push_back(&slot);
  std::sort(slots.begin(), slots.end(),
            [](const Slot* a, const Slot* b) { return a->day > b->day; });
  uint64_t total = kHeaderSize;
  size_t keep = 0;
  // The cut is greedy and stops at the first record that would overflow keepBytes, so a smaller
  // record used longer ago is not tried.
  while (keep < slots.size() && total + slots[keep]->recordSize <= keepBytes)
    total += slots[keep++]->recordSize;
  slots.resize(keep);
  // Back to file order, so the kept records stay in their relative order.
  std::sort(slots.begin(), slots.end(),
            [](const Slot* a, const Slot* b) { return a->offset < b->offset; });

  platform::DataFileReplacement next(path_);
  std::string out = Header();
  std::string record;
  // slot points into index_, which is cleared only after this loop.
  for (const Slot* slot : slots) {
    record.resize(slot->recordSize);
    // Records that no longer read back sound are left out.
    if (!file_->ReadAt(slot->offset, record.data(), record.size()) ||
        !SoundRecord(record.data(), record.size()))
      continue;
    // The day of last use goes into the entry itself.
    std::string day;
    Put32(day, slot->day);
    // Payload offset 4 is the entry's day; the old CRC is removed and recomputed over the changed
    // bytes.
    record.replace(kRecordHead + 4, 4, day);
    record.resize(record.size() - 4);
    Put32(record, Crc32(record.data(), record.size()));
    out += record;
    // Written in pieces of about 1 MiB, so out stays bounded.
    if (out.size() >= (1u << 20)) {
      if (!next.Write(out)) return false;
      out.clear();
    }
  }
  if (!next.Write(out)) return false;
  // The old file is closed before it is moved aside and the replacement committed; if a later step
  // fails, file_ stays empty and the other methods return early.
  file_.reset();
  if (!setAside.empty()) platform::MoveFileReplacing(path_, setAside);
  if (!next.Commit()) return false;
  file_ = platform::DataFile::Open(path_, false);
  if (!file_) return false;
  // The index is rebuilt from the new file, so offsets point into it.
  index_.clear();
  return ScanFrom(kHeaderSize) == Scan::Sound;
}

EntryRef FingerprintStore::Lookup(const std::wstring& path, const platform::DirEntry& found,
                                  SignatureRule rule) {
  // A hit needs the key of the path and normalized rule, and a size and last write matching the
  // directory entry.
  if (!file_) return nullptr;
  const std::u16string units = platform::ToUtf16(path);
  const int32_t ruleKey = RuleKey(rule);
  const auto it = index_.find(Key(HashPath(units).path, ruleKey));
  if (it == index_.end()) return nullptr;
  Slot& slot = it->second;
  // A cheap check against the index before any read.
  if (slot.fileSize != found.fileSize || slot.lastWrite != found.lastWriteTime) return nullptr;

  // The record is read again and checked whole: a hit is never a wrong entry.
  std::string record(slot.recordSize, '\0');
  if (!file_->ReadAt(slot.offset, record.data(), record.size()) ||
      !SoundRecord(record.data(), record.size()) || record[4] != kEntry)
    return nullptr;
  const char* p = record.data() + kRecordHead;
  const uint32_t length = Get32(record.data() + 8);
  // Every identifying field is compared with the record itself: exact length, rule, size, time,
  // unit count and then each unit, so a key collision or a reused offset gives nullptr.
  if (length != kEntryFixed + 2 * units.size() + kSignatureBytes ||
      static_cast<int32_t>(Get32(p)) != ruleKey || Get64(p + 8) != found.fileSize ||
      Get64(p + 16) != found.lastWriteTime || Get16(p + kEntryFixed - 2) != units.size())
    return nullptr;
  for (size_t i = 0; i < units.size(); ++i)
    if (Get16(p + kEntryFixed + 2 * i) != static_cast<uint16_t>(units[i])) return nullptr;

  // Payload offsets: 24 brightness, 28 source, 32 thumbnail size, 36 aspect bits, 40 alpha, 44
  // width, 48 height; the signature follows the path.
  auto entry = std::make_shared<ImageEntry>(EmptyEntry());
  if (!entry->SetPath(path)) return nullptr;
  entry->brightness = static_cast<int32_t>(Get32(p + 24));
  entry->source = static_cast<int32_t>(Get32(p + 28));
  entry->thumbDataSize = static_cast<int32_t>(Get32(p + 32));
  const uint32_t aspectBits = Get32(p + 36);
  // The aspect is stored as the bit pattern of a 32-bit float and copied back unchanged.
  std::memcpy(&entry->aspect, &aspectBits, sizeof aspectBits);
  entry->hasAlpha = static_cast<int32_t>(Get32(p + 40));
  entry->width = static_cast<int32_t>(Get32(p + 44));
  entry->height = static_cast<int32_t>(Get32(p + 48));
  std::memcpy(entry->signature.data(), p + kEntryFixed + 2 * units.size(), kSignatureBytes);
  FillTurnedSignatures(*entry);
  entry->fileSize = found.fileSize;
  entry->lastWrite = found.lastWriteTime;

  // The day of use is written at most once per entry and day: the slot's day is raised in memory
  // at once, and the Used record goes out with the next Flush.
  if (slot.day < today_) {
    slot.day = today_;
    QueueRecord(kUsed, ruleKey, path, today_);
  }
  return entry;
}

// Appends a Drop or Used record to buffer_ without a pending slot, since the caller changes index_
// itself; nothing is queued once writing has failed.
void FingerprintStore::QueueRecord(int type, int32_t rule, const std::wstring& path, uint32_t day) {
  if (!file_ || !writable_) return;
  std::string payload;
  Put32(payload, static_cast<uint32_t>(rule));
  // Only a Used record carries a day; a Drop payload is rule and path, matching unitsAt in
  // ScanFrom.
  if (type == kUsed) Put32(payload, day);
  PutUnits(payload, platform::ToUtf16(path));
  PutRecord(buffer_, static_cast<uint8_t>(type), payload);
}

void FingerprintStore::Add(const ImageEntry& entry, SignatureRule rule) {
  if (!file_ || !writable_) return;
  const std::u16string units = platform::ToUtf16(entry.Path());
  // Empty paths and paths of kPathCapacity units or more are not stored.
  if (units.empty() || units.size() >= kPathCapacity) return;
  const int32_t ruleKey = RuleKey(rule);
  std::string payload;
  payload.reserve(kEntryFixed + 2 * units.size() + kSignatureBytes);
  // The field order matches the offsets Lookup reads.
  Put32(payload, static_cast<uint32_t>(ruleKey));
  Put32(payload, today_);
  Put64(payload, entry.fileSize);
  Put64(payload, entry.lastWrite);
  Put32(payload, static_cast<uint32_t>(entry.brightness));
  Put32(payload, static_cast<uint32_t>(entry.source));
  Put32(payload, static_cast<uint32_t>(entry.thumbDataSize));
  uint32_t aspectBits;
  std::memcpy(&aspectBits, &entry.aspect, sizeof aspectBits);
  Put32(payload, aspectBits);
  Put32(payload, static_cast<uint32_t>(entry.hasAlpha));
  Put32(payload, static_cast<uint32_t>(entry.width));
  Put32(payload, static_cast<uint32_t>(entry.height));
  PutUnits(payload, units);
  payload.append(reinterpret_cast<const char*>(entry.signature.data()), kSignatureBytes);

  const PathHashes hashes = HashPath(units);
  // at is the record's offset inside buffer_; Flush adds the file offset where buffer_ lands.
  const uint64_t at = buffer_.size();
  PutRecord(buffer_, kEntry, payload);
  // The index gets this slot only after a successful Flush, so Lookup misses the entry until then.
  pending_.push_back({Key(hashes.path, ruleKey),
                      Slot{at, entry.fileSize, entry.lastWrite, hashes.path, hashes.folder,
                           static_cast<uint32_t>(buffer_.size() - at), today_, ruleKey},
                      false});
  const uint32_t now = platform::MilliClock();
  // The difference of two 32-bit millisecond counts stays right across a wrap of the counter.
  if (buffer_.size() >= kFlushBytes || now - lastFlushMs_ >= kFlushMs) Flush(false);
}

void FingerprintStore::Flush(bool sync) {
  if (!file_) return;
  // lastFlushMs_ restarts even when nothing is written.
  const uint32_t now = platform::MilliClock();
  lastFlushMs_ = now;
  // Once writing has failed, buffered records are discarded for good.
  if (buffer_.empty() || !writable_) {
    buffer_.clear();
    pending_.clear();
    return;
  }
  // Other processes append under the same lock, so appends never interleave.
  platform::DataFileLock lock(path_);
  bool ok = lock.locked();
  if (ok) {
    const auto identity = platform::FileIdentityAt(path_);
    if (!identity || *identity != file_->Identity()) {
      // Another process put a new file in place (cleared or compacted it): read that one.
      ok = Load();
    } else if (file_->Size() != scannedEnd_) {
      // Others appended meanwhile: take their records in, and cut off a torn one.
      if (ScanFrom(scannedEnd_) == Scan::TornTail) ok = file_->Truncate(scannedEnd_);
    }
  }
  // base is where buffer_ will start in the file, after any records others appended.
  const uint64_t base = ok ? file_->Size() : 0;
  if (ok && !file_->Append(buffer_)) {
    // What went in of a partial append is cut off again.
    file_->Truncate(base);
    ok = false;
  }
  // A failure makes the store read-only for the rest of its life: Add and QueueRecord then do
  // nothing.
  if (!ok) {
    writable_ = false;
    Say(kUnwritable,
        L"the fingerprint store " + path_ + L" cannot be written; going on without it");
  } else {
    // Pending offsets were relative to buffer_, and adding base makes them file offsets: a record
    // at 300 in buffer_ appended at file size 10,000 is indexed at 10,300.
    for (Pending& pending : pending_) {
      pending.slot.offset += base;
      index_[pending.key] = pending.slot;
    }
    // Our own records count as scanned, so the next Flush only scans what others add after them.
    scannedEnd_ = base + buffer_.size();
    if (sync || now - lastSyncMs_ >= kSyncMs) {
      file_->Sync();
      lastSyncMs_ = now;
    }
  }
  buffer_.clear();
  pending_.clear();
}

// Only entries in a searched folder (by folder hash) whose path is not among the searched ones are
// checked on disk; those whose file no longer exists are dropped.
void FingerprintStore::DropVanished(std::span<const std::wstring* const> searched) {
  if (!file_ || searched.empty()) return;
  std::unordered_set<uint64_t> folders, present;
  for (const std::wstring* path : searched) {
    const PathHashes hashes = HashPath(platform::ToUtf16(*path));
    folders.insert(hashes.folder);
    present.insert(hashes.path);
  }
  std::vector<uint64_t> gone;
  std::string record;
  for (const auto& [key, slot] : index_) {
    if (!folders.count(slot.folderHash) || present.count(slot.pathHash)) continue;
    record.resize(slot.recordSize);
    if (!file_->ReadAt(slot.offset, record.data(), record.size()) ||
        !SoundRecord(record.data(), record.size()))
      continue;
    const char* p = record.data() + kRecordHead;
    // Length and units are read at the entry offsets, since the index holds only Entry records.
    std::u16string units(Get16(p + kEntryFixed - 2), u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(Get16(p + kEntryFixed + 2 * i));
    const std::wstring path = platform::FromUtf16(units);
    // A file that still exists keeps its entry.
    if (platform::FileAttributes(path)) continue;
    // The Drop record reaches the file at the next Flush.
    QueueRecord(kDrop, slot.rule, path, 0);
    gone.push_back(key);
  }
  // Keys are erased after the loop, since erasing while iterating index_ would invalidate the
  // loop's iterator.
  for (uint64_t key : gone) index_.erase(key);
}

}  // namespace engine
