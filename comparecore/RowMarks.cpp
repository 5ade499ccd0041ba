/*
 * Computes row marks as plain values, with no list state. AutoMarks works from the pair's
 * pictures, Inverted and Swapped from earlier marks, and RowsToRemove gives indexes over a
 * snapshot of the rows.
 */
#include "comparecore/RowMarks.h"

#include <cstdint>

namespace comparewindow {
namespace {

int64_t Pixels(const engine::ImageEntry& entry) {
  // Widened to 64 bits before the multiplication, so the product of two int sides fits.
  return static_cast<int64_t>(entry.width) * entry.height;
}

// Any mark other than 1 becomes 1, so a value outside 0 and 1 inverts to marked.
int Flipped(int mark) { return mark == 1 ? 0 : 1; }

bool Takes(RowRemoval removal, const RowState& row) {
  const bool marked = row.marks.left == 1 || row.marks.right == 1;
  switch (removal) {
    case RowRemoval::Selected:
      return row.selected;
    case RowRemoval::Marked:
      return marked;
    case RowRemoval::Unmarked:
      return !marked;
  }
  return false;
}

}  // namespace

RowMarks AutoMarks(const engine::MatchPair& pair) {
  const engine::ImageEntry& left = *pair.first;
  const engine::ImageEntry& right = *pair.second;
  // 640 x 480 (307200 pixels) against 800 x 600 (480000 pixels) marks the right picture: {0, 1}.
  if (Pixels(left) != Pixels(right))
    return Pixels(left) > Pixels(right) ? RowMarks{1, 0} : RowMarks{0, 1};
  if (left.fileSize != right.fileSize)
    return left.fileSize > right.fileSize ? RowMarks{1, 0} : RowMarks{0, 1};
  return {};
}

RowMarks Inverted(RowMarks marks) { return {Flipped(marks.left), Flipped(marks.right)}; }

RowMarks Swapped(RowMarks marks) { return {marks.right, marks.left}; }

std::vector<int> RowsToRemove(RowRemoval removal, const std::vector<RowState>& rows) {
  std::vector<int> taken;
  // Taking rows 1 and 3 out of four gives {3, 1}.
  for (int row = static_cast<int>(rows.size()) - 1; row >= 0; --row)
    if (Takes(removal, rows[row])) taken.push_back(row);
  return taken;
}

}  // namespace comparewindow
