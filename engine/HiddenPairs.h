// Pairs the user judged not similar, kept between program starts so that
// later searches leave them out.
//
//   auto hidden = HiddenPairs::Open(path, notice);   // nothing: go on without
//   hidden->Hide(a, b);                              // either order
//   if (hidden->Contains(entry1, entry2)) ...        // during a search
//
// A pair is keyed by both files' paths, sizes and last-write times, so a
// pair whose file changed counts as new again. The file is UTF-8 text: a
// header line, then one line per change ("hide" or "show" a pair), each with
// a CRC-32 of the rest of its line, appended under a lock between processes
// and synced, so a process killed while it writes leaves at most a torn last
// line, which the next reader cuts off. A damaged, foreign or newer file is
// set aside (".damaged", ".newer") and rebuilt from its sound lines, said once.
//
// Safe to use from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/ImageEntry.h"
#include "platform/DataFile.h"

namespace engine {

inline constexpr wchar_t kHiddenPairsFileName[] = L"Duplora.hidden";

// One file of a pair as it was when the user judged it.
struct JudgedFile {
  std::wstring path;
  uint64_t fileSize = 0;
  uint64_t lastWrite = 0;

  static JudgedFile Of(const ImageEntry& entry) {
    return {entry.path, entry.fileSize, entry.lastWrite};
  }
  auto operator<=>(const JudgedFile&) const = default;
};

struct HiddenPair {
  JudgedFile first, second;  // in a fixed order, whatever order they were hidden in
  auto operator<=>(const HiddenPair&) const = default;
};

class HiddenPairs {
 public:
  using Notice = std::function<void(const std::wstring&)>;

  // Opens or makes the file; nothing (with a notice) when it cannot be used.
  static std::unique_ptr<HiddenPairs> Open(const std::wstring& path, Notice notice);

  // Each writes the change through to the file; false when it could not.
  bool Hide(const JudgedFile& a, const JudgedFile& b);
  bool Show(const JudgedFile& a, const JudgedFile& b);
  // A file the program renamed or moved: its hidden pairs follow it.
  bool Moved(const std::wstring& from, const std::wstring& to);

  bool Contains(const JudgedFile& a, const JudgedFile& b) const;
  bool Contains(const ImageEntry& a, const ImageEntry& b) const;
  std::vector<HiddenPair> List() const;
  size_t size() const;
  // Takes in what other processes wrote since.
  void Refresh();
  const std::wstring& path() const { return path_; }

 private:
  HiddenPairs(std::wstring path, Notice notice)
      : path_(std::move(path)), notice_(std::move(notice)) {}
  bool Load();
  bool Reopen();
  bool CatchUp();
  bool Rebuild(const wchar_t* setAsideSuffix);
  bool Change(const std::vector<std::pair<bool, HiddenPair>>& changes);
  void Say(const std::wstring& text);

  const std::wstring path_;
  Notice notice_;
  mutable std::mutex mutex_;
  std::unique_ptr<platform::DataFile> file_;
  uint64_t readUpTo_ = 0;       // lines up to here are taken in
  std::set<HiddenPair> pairs_;  // every pair hidden now
  size_t lines_ = 0;
  bool said_ = false;
};

// The pair in the order the file keeps it.
HiddenPair MakeHiddenPair(const JudgedFile& a, const JudgedFile& b);

}  // namespace engine
