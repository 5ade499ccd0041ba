/*
 * Keeps a set of hidden file pairs in a text file shared between processes: a header line with a
 * version, then one line per change. Each line hides (H) or shows again (S) one pair and carries a
 * CRC-32. Every method that touches the file holds mutex_ and the file lock, and CatchUp first
 * replays the lines appended since readUpTo_, so pairs_ follows the whole file. Change appends and
 * syncs its lines before it updates pairs_. Rebuild writes the current pairs as a fresh file when
 * the old one is damaged, newer, or full of lines that no longer change anything.
 */
#include "engine/HiddenPairs.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/Crc32.h"
#include "platform/Text.h"

namespace engine {
namespace {

// Load compares the start of the first line with this and reads the version right after it.
constexpr std::string_view kMagic = "Duplora hidden pairs\t";
constexpr int kVersion = 1;
// A longer line is no line of ours: the paths it could hold are shorter.
constexpr size_t kMaxLine = 8192;

// Tabs, line ends and the escape itself would break the line apart.
std::string Escape(const std::wstring& path) {
  // Each such byte of the UTF-8 text becomes % and two uppercase hex digits: a tab becomes %09 and
  // a percent sign %25.
  std::string out;
  for (char c : platform::ToUtf8(path)) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::wstring> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A % needs two more characters after it.
    if (i + 2 >= text.size()) return std::nullopt;
    unsigned value = 0;
    if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &value) != 1)
      return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  // An empty path is refused.
  if (out.empty()) return std::nullopt;
  return platform::FromUtf8(out);
}

std::optional<uint64_t> Number(std::string_view text) {
  // Only plain decimal digits, 1 to 20 of them.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::string Header() { return std::string(kMagic) + std::to_string(kVersion) + "\n"; }

// The body is H or S followed, for each file of the pair, by size, last write and escaped path,
// all tab-separated: seven fields.
std::string Line(bool hide, const HiddenPair& pair) {
  std::string body = hide ? "H" : "S";
  for (const JudgedFile* file : {&pair.first, &pair.second})
    body += "\t" + std::to_string(file->fileSize) + "\t" + std::to_string(file->lastWrite) + "\t" +
            Escape(file->path);
  char crc[10];
  // Eight hex digits and a tab fill 9 of the 10 bytes, and the last takes snprintf's terminating
  // zero; the CRC covers only the body.
  std::snprintf(crc, sizeof crc, "%08X\t", static_cast<unsigned>(Crc32(body.data(), body.size())));
  return crc + body + "\n";
}

struct ParsedLine {
  bool hide;
  HiddenPair pair;
};

// A line without its end; nothing when it is not a sound line of ours.
std::optional<ParsedLine> ParseLine(std::string_view line) {
  // The CRC takes the first 8 characters and a tab follows at index 8, so a line needs at least 10
  // characters.
  if (line.size() < 10 || line[8] != '\t') return std::nullopt;
  unsigned crc = 0;
  if (std::sscanf(std::string(line.substr(0, 8)).c_str(), "%8X", &crc) != 1) return std::nullopt;
  const std::string_view body = line.substr(9);
  if (Crc32(body.data(), body.size()) != crc) return std::nullopt;
  std::vector<std::string_view> fields;
  // Splits at every tab; escaped paths hold no tabs, so a sound line gives exactly seven fields.
  for (size_t start = 0;;) {
    const size_t tab = body.find('\t', start);
    fields.push_back(
        body.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 7 || (fields[0] != "H" && fields[0] != "S")) return std::nullopt;
  JudgedFile files[2];
  for (int k = 0; k < 2; ++k) {
    const auto size = Number(fields[1 + 3 * k]), time = Number(fields[2 + 3 * k]);
    const auto path = Unescape(fields[3 + 3 * k]);
    if (!size || !time || !path) return std::nullopt;
    files[k] = {*path, *size, *time};
  }
  // The order is normalized again, so the parsed pair compares equal to the one made by Hide or
  // Show.
  return ParsedLine{fields[0] == "H", MakeHiddenPair(files[0], files[1])};
}

}  // namespace

// Puts the smaller file first, so Hide(a, b) and Hide(b, a) store the same pair.
HiddenPair MakeHiddenPair(const JudgedFile& a, const JudgedFile& b) {
  return b < a ? HiddenPair{b, a} : HiddenPair{a, b};
}

std::unique_ptr<HiddenPairs> HiddenPairs::Open(const std::wstring& path, Notice notice) {
  std::unique_ptr<HiddenPairs> pairs(new HiddenPairs(path, std::move(notice)));
  // mutex_ and the file lock are held while Load runs.
  std::lock_guard guard(pairs->mutex_);
  platform::DataFileLock lock(path);
  if (!lock.locked() || !pairs->Load()) {
    pairs->Say(L"the list of hidden pairs cannot be used: " + path);
    return nullptr;
  }
  return pairs;
}

void HiddenPairs::Say(const std::wstring& text) {
  // Only the first notice of this object is said, whatever its text; without a callback nothing is
  // remembered.
  if (said_ || !notice_) return;
  said_ = true;
  notice_(text);
}

// Resets the read position, the line count and all pairs, so the file must be read again
// afterwards.
bool HiddenPairs::Reopen() {
  file_ = platform::DataFile::Open(path_, true);
  readUpTo_ = 0;
  lines_ = 0;
  pairs_.clear();
  return file_ != nullptr;
}

// Under the lock: opens the file, checks its header and takes in its lines.
bool HiddenPairs::Load() {
  if (!Reopen()) return false;
  const uint64_t size = file_->Size();
  // An empty file gets the header, synced before anything else happens.
  if (size == 0) {
    const std::string header = Header();
    if (!file_->Append(header) || !file_->Sync()) return false;
    readUpTo_ = header.size();
    return true;
  }
  // Up to 64 bytes are read; a first line with no newline within them counts as damaged.
  std::string head(static_cast<size_t>(std::min<uint64_t>(size, 64)), '\0');
  if (!file_->ReadAt(0, head.data(), head.size())) return false;
  const size_t end = head.find('\n');
  if (end == std::string::npos || !head.starts_with(kMagic)) return Rebuild(L".damaged");
  const auto version = Number(std::string_view(head).substr(kMagic.size(), end - kMagic.size()));
  if (!version) return Rebuild(L".damaged");
  if (*version > kVersion) return Rebuild(L".newer");
  readUpTo_ = end + 1;
  if (!CatchUp()) return false;
  // Lines that no longer change anything are dropped now and then.
  if (lines_ > 2 * pairs_.size() + 256) return Rebuild(nullptr);
  return true;
}

// Under the lock: takes in the lines written since, cutting off a torn last
// line; a damaged line has the file rebuilt from the sound ones.
bool HiddenPairs::CatchUp() {
  const std::optional<std::string> now = platform::FileIdentityAt(path_);
  if (!now || *now != file_->Identity()) {
    // Another process put a new file in place.
    if (!Reopen()) return false;
    // Load reopens the file and replays the new one from its header.
    return Load();
  }
  const uint64_t size = file_->Size();
  if (size <= readUpTo_) return true;
  std::string bytes(static_cast<size_t>(size - readUpTo_), '\0');
  if (!file_->ReadAt(readUpTo_, bytes.data(), bytes.size())) return false;
  bool damaged = false;
  size_t start = 0;
  for (;;) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string::npos) break;
    const std::string_view line = std::string_view(bytes).substr(start, end - start);
    if (const std::optional<ParsedLine> parsed =
            line.size() <= kMaxLine ? ParseLine(line) : std::nullopt) {
      if (parsed->hide)
        pairs_.insert(parsed->pair);
      else
        pairs_.erase(parsed->pair);
      // lines_ counts applied lines, which measures how far the file exceeds the pairs it holds.
      ++lines_;
    } else {
      damaged = true;
    }
    start = end + 1;
  }
  // readUpTo_ advances only over complete lines.
  readUpTo_ += start;
  // What is left had no line end: a writer was stopped in the middle.
  if (start < bytes.size() && !file_->Truncate(readUpTo_)) return false;
  // The rebuild keeps the pairs of every sound line, including lines after a damaged one; the
  // damaged lines are lost.
  return damaged ? Rebuild(L".damaged") : true;
}

// Under the lock: writes the pairs hidden now as a new file and puts it in
// place, keeping the old one beside it when it is set aside.
bool HiddenPairs::Rebuild(const wchar_t* setAsideSuffix) {
  if (setAsideSuffix) {
    Say(L"the list of hidden pairs was damaged or is of a newer version; it was set aside as " +
        path_ + setAsideSuffix + L" and rebuilt");
  }
  // Only hide lines are written, one per pair hidden now.
  std::string content = Header();
  for (const HiddenPair& pair : pairs_) content += Line(true, pair);
  platform::DataFileReplacement next(path_);
  if (setAsideSuffix) {
    file_.reset();
    // The old file is closed and moved aside before the new content is committed under the
    // original name.
    if (!platform::MoveFileReplacing(path_, path_ + setAsideSuffix)) return false;
  }
  if (!next.Write(content) || !next.Commit()) return false;
  file_ = platform::DataFile::Open(path_, false);
  if (!file_) return false;
  // The new file holds only this content, so reading resumes right after it.
  readUpTo_ = content.size();
  lines_ = pairs_.size();
  return true;
}

bool HiddenPairs::Change(const std::vector<std::pair<bool, HiddenPair>>& changes) {
  std::lock_guard guard(mutex_);
  platform::DataFileLock lock(path_);
  // CatchUp runs first, so pairs_ includes what others appended and our lines follow theirs.
  if (!lock.locked() || !file_ || !CatchUp()) return false;
  std::string lines;
  for (const auto& [hide, pair] : changes) lines += Line(hide, pair);
  // The lines are synced to disk before pairs_ changes, so the set in memory never holds a change
  // the file lacks.
  if (!file_->Append(lines) || !file_->Sync()) {
    Say(L"the list of hidden pairs cannot be written: " + path_);
    return false;
  }
  for (const auto& [hide, pair] : changes) {
    if (hide)
      pairs_.insert(pair);
    else
      pairs_.erase(pair);
  }
  lines_ += changes.size();
  // readUpTo_ covers our own lines, so CatchUp does not replay them.
  readUpTo_ = file_->Size();
  return true;
}

bool HiddenPairs::Hide(const JudgedFile& a, const JudgedFile& b) {
  return Change({{true, MakeHiddenPair(a, b)}});
}

bool HiddenPairs::Show(const JudgedFile& a, const JudgedFile& b) {
  return Change({{false, MakeHiddenPair(a, b)}});
}

bool HiddenPairs::Moved(const std::wstring& from, const std::wstring& to) {
  std::vector<std::pair<bool, HiddenPair>> changes;
  {
    std::lock_guard guard(mutex_);
    // Each pair naming from is shown under its old paths and hidden under the new ones, normalized
    // again since the new path may sort differently.
    for (const HiddenPair& pair : pairs_) {
      if (pair.first.path != from && pair.second.path != from) continue;
      JudgedFile first = pair.first, second = pair.second;
      if (first.path == from) first.path = to;
      if (second.path == from) second.path = to;
      changes.push_back({false, pair});
      changes.push_back({true, MakeHiddenPair(first, second)});
    }
  }
  // The guard was released before Change, which takes mutex_ itself; with no pair naming from, the
  // result is true without any write.
  return changes.empty() || Change(changes);
}

bool HiddenPairs::Contains(const JudgedFile& a, const JudgedFile& b) const {
  std::lock_guard guard(mutex_);
  return pairs_.count(MakeHiddenPair(a, b)) != 0;
}

bool HiddenPairs::Contains(const ImageEntry& a, const ImageEntry& b) const {
  return Contains(JudgedFile::Of(a), JudgedFile::Of(b));
}

std::vector<HiddenPair> HiddenPairs::List() const {
  std::lock_guard guard(mutex_);
  // A copy taken under mutex_.
  return {pairs_.begin(), pairs_.end()};
}

size_t HiddenPairs::size() const {
  std::lock_guard guard(mutex_);
  return pairs_.size();
}

void HiddenPairs::Refresh() {
  std::lock_guard guard(mutex_);
  platform::DataFileLock lock(path_);
  // A failed catch-up is ignored, and pairs_ keeps what was read before.
  if (lock.locked() && file_) CatchUp();
}

}  // namespace engine
