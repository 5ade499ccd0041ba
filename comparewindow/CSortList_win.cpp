/*
 * Sorts the result list's rows in place with ListView_SortItems, which calls Compare for each pair
 * of item lParams as MatchPair pointers and passes this object as context. It then clears the
 * arrow from the previous column's header and sets it on the new one.
 */
#include "comparewindow/CSortList_win.h"

#include <commctrl.h>

#include "app/MyProfStr.h"
#include "comparecore/ResultColumns.h"

namespace comparewindow {

void CSortList::SortBy(int column, bool descending) {
  previous_ = column_;
  column_ = column;
  descending_ = descending;
  ListView_SortItems(list_.hwnd(), Compare, reinterpret_cast<LPARAM>(this));
  if (previous_ >= 0) SetArrow(previous_, 0);
  SetArrow(column_, descending_ ? HDF_SORTDOWN : HDF_SORTUP);
}

void CSortList::OnColumnClick(int column) {
  // The new order is the opposite of the current flag: two clicks in a row give descending, then
  // ascending, even if the second click is on another column.
  SortBy(column, !descending_);
  // Only written: the list does not read them back.
  app::Settings().WriteInt(L"Program", L"sort_col", column_);
  app::Settings().WriteInt(L"Program", L"SortDescending", descending_ ? 1 : 0);
}

int CALLBACK CSortList::Compare(LPARAM first, LPARAM second, LPARAM self) {
  const auto* sort = reinterpret_cast<const CSortList*>(self);
  const auto* a = reinterpret_cast<const engine::MatchPair*>(first);
  const auto* b = reinterpret_cast<const engine::MatchPair*>(second);
  // A row with a null lParam compares equal to any other row.
  if (!a || !b) return 0;
  return CompareRows(*a, *b, sort->column_, sort->descending_);
}

void CSortList::SetArrow(int column, int arrow) {
  const HWND header = ListView_GetHeader(list_.hwnd());
  if (column < 0 || column >= Header_GetItemCount(header)) return;
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (!Header_GetItem(header, column, &item)) return;
  // Only the two sort bits are replaced; the header item's other format bits, such as alignment,
  // are kept.
  item.fmt = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | arrow;
  Header_SetItem(header, column, &item);
}

}  // namespace comparewindow
