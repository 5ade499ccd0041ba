/*
 * Pure rules for editing cells in the result grid: the text a name cell opens with, which part of
 * it is selected, how F2 changes that selection, and which cell each key moves editing to. Nothing
 * is kept between calls, so callers pass the current cell, grid size and selection each time and
 * act on the returned EditStart, TextRange or EditMove.
 */
#include "comparecore/CellEditRules.h"

#include <algorithm>

namespace comparewindow {
namespace {

// Keeps value in 0 to count-1; a count of 0 or less gives 0, so an empty grid still yields row 0.
int Clamp(int value, int count) { return std::clamp(value, 0, std::max(count - 1, 0)); }

// Only the row is checked. A row past either end gives the second form, with its second flag set
// and no cell.
EditMove Within(const EditGrid& grid, int row, int column) {
  if (row < 0 || row >= grid.rows) return {true, true, {}};
  return {true, false, {row, column}};
}

}  // namespace

std::wstring FileNamePart(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The stem runs up to the last dot, so "photo.tar.gz" gives {0, 9}, ".hidden" gives {0, 0}, and a
// name with no dot gives the whole length.
TextRange StemRange(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return {0, static_cast<int>(dot == std::wstring::npos ? name.size() : dot)};
}

// Only columns 0 and 1 can be edited, and they start with the name after the last slash or
// backslash, stem selected.
EditStart EditStartFor(int column, const std::wstring& cellText) {
  if (column != 0 && column != 1) return {kNoEditText, {0, 0}, false};
  std::wstring name = FileNamePart(cellText);
  const TextRange stem = StemRange(name);
  return {std::move(name), stem, true};
}

// F2 cycles whole → stem → after the dot → whole; for "a.jpg" that is {0,5}, {0,1}, {2,5}. With no
// dot the stem equals the whole, so the selection stays whole.
TextRange NextF2Selection(const std::wstring& text, TextRange current) {
  const int length = static_cast<int>(text.size());
  const TextRange whole{0, length};
  const TextRange stem = StemRange(text);
  if (current == whole) return stem;
  // The min keeps the start within the text; "a." gives {2, 2}.
  if (current == stem) return {std::min(stem.end + 1, length), length};
  return whole;
}

EditMove EditMoveFor(EditKey key, bool shift, bool ctrl, EditCell from, const EditGrid& grid) {
  const int lastColumn = grid.columns - 1;
  switch (key) {
    case EditKey::Enter:
      // Enter goes down and Shift+Enter up, in the same column.
      return Within(grid, from.row + (shift ? -1 : 1), from.column);
    case EditKey::Tab:
      // Tab past the last column wraps to column 0 of the next row; Shift+Tab before column 0
      // wraps to the last column of the previous row.
      if (!shift)
        return from.column < lastColumn ? EditMove{true, false, {from.row, from.column + 1}}
                                        : Within(grid, from.row + 1, 0);
      return from.column > 0 ? EditMove{true, false, {from.row, from.column - 1}}
                             : Within(grid, from.row - 1, lastColumn);
    case EditKey::Up:
      return {true, false, {Clamp(from.row - 1, grid.rows), from.column}};
    case EditKey::Down:
      return {true, false, {Clamp(from.row + 1, grid.rows), from.column}};
    case EditKey::PageUp:
      // Page and arrow moves are clamped, so they stop on the first or last row instead of leaving
      // the grid.
      return {true, false, {Clamp(from.row - grid.pageRows, grid.rows), from.column}};
    case EditKey::PageDown:
      return {true, false, {Clamp(from.row + grid.pageRows, grid.rows), from.column}};
    case EditKey::Home:
      // Home, End, Left and Right move only with Ctrl; without it they return a default EditMove.
      if (!ctrl) return {};
      return {true, false, {0, from.column}};
    case EditKey::End:
      if (!ctrl) return {};
      return {true, false, {Clamp(grid.rows - 1, grid.rows), from.column}};
    case EditKey::Left:
      if (!ctrl) return {};
      return {true, false, {from.row, Clamp(from.column - 1, grid.columns)}};
    case EditKey::Right:
      if (!ctrl) return {};
      return {true, false, {from.row, Clamp(from.column + 1, grid.columns)}};
  }
  return {};
}

}  // namespace comparewindow
