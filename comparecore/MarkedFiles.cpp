/*
 * Turns the result list's marked rows into line-fed path lists for the shell's file actions, and
 * turns such a list into the NUL-separated form. Paths are cut to kMarkedPathChars and compared in
 * lower case, both to drop paths listed twice and to spot two cells that name one file.
 * MoveIntoFolder also keeps track of the targets it has chosen, so no two sources share one
 * target.
 */
#include "comparecore/MarkedFiles.h"

#include <unordered_set>

#include "comparecore/CellEditRules.h"
#include "comparecore/FileRename.h"
#include "platform/Text.h"

namespace comparewindow {
namespace {

constexpr int kMaxCollisionNumber = 99;

std::wstring CellPath(const std::wstring& text) { return text.substr(0, kMarkedPathChars); }

bool SameFile(const std::wstring& a, const std::wstring& b) {
  return platform::ToLower(a) == platform::ToLower(b);
}

}  // namespace

std::wstring MarkedFileList(const std::vector<MarkedRow>& rows) {
  std::wstring list;
  std::unordered_set<std::wstring> taken;
  for (const MarkedRow& row : rows)
    for (int side = 0; side < 2; ++side) {
      if (!row.marked[side]) continue;
      const std::wstring path = CellPath(row.paths[side]);
      if (path.empty() || !taken.insert(platform::ToLower(path)).second) continue;
      list += path;
      list += L'\n';
    }
  return list;
}

PartnerCopy PartnerCopyLists(const std::vector<MarkedRow>& rows) {
  PartnerCopy copy;
  for (const MarkedRow& row : rows) {
    // A row with both marks, or with none, has no single source.
    if (row.marked[0] == row.marked[1]) continue;
    const int source = row.marked[0] ? 0 : 1;
    const std::wstring from = CellPath(row.paths[source]);
    const std::wstring to = CellPath(row.paths[1 - source]);
    if (from.empty() || to.empty() || SameFile(from, to)) continue;
    copy.sources += from + L'\n';
    copy.targets += to + L'\n';
  }
  return copy;
}

MoveLists MoveIntoFolder(const std::wstring& lines, const std::wstring& folder,
                         const std::function<bool(const std::wstring& path)>& exists) {
  std::wstring prefix = folder;
  if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/') prefix += L'\\';
  MoveLists lists;
  std::unordered_set<std::wstring> taken;
  const auto free = [&](const std::wstring& path) {
    return !taken.contains(platform::ToLower(path)) && !exists(path);
  };
  // Only lines ended by a line feed are read; any text after the last one is ignored.
  for (size_t start = 0, end; (end = lines.find(L'\n', start)) != std::wstring::npos;
       start = end + 1) {
    const std::wstring source = lines.substr(start, end - start);
    const std::wstring place = prefix + FileNamePart(source);
    // Already in the folder: nothing to move (and no renaming it in place).
    if (platform::ToLower(place) == platform::ToLower(source)) continue;
    std::wstring target = place;
    // Numbering always starts from the plain place, so suffixes do not stack: C:\d\a.jpg, then
    // C:\d\a_(1).jpg, then C:\d\a_(2).jpg.
    for (int n = 1; n <= kMaxCollisionNumber && !free(target); ++n)
      target = CollisionName(place, n);
    if (!free(target)) continue;
    // Recording the target makes a later source with the same name take the next number.
    taken.insert(platform::ToLower(target));
    lists.sources += source + L'\n';
    lists.targets += target + L'\n';
  }
  return lists;
}

std::wstring ShellPathList(const std::wstring& lines) {
  std::wstring list = lines;
  // "a\nb\n" becomes a, NUL, b, NUL and one more NUL; an empty list becomes two NULs.
  for (wchar_t& c : list)
    if (c == L'\n') c = L'\0';
  // The last path's line feed gave the first NUL of the end.
  if (list.empty() || list.back() != L'\0') list += L'\0';
  list += L'\0';
  return list;
}

}  // namespace comparewindow
