/*
 * Wraps the result list view: it sets the list's styles, mark images and columns, stores a pointer
 * to each row's pair in the row's item data, and formats cell text only when the list asks for it.
 * A row's two marks live in the image indexes of columns 0 and 1, so reading, flipping and
 * bulk-changing marks all read and write those images. The header's check-box clicks are passed on
 * to the list's parent, and a column's header box sets every row's mark in that column. The
 * in-place editor is ended before anything that deletes rows.
 */
#include "comparewindow/CListCtrlHelp_win.h"

#include <algorithm>
#include <cwchar>

#include "comparecore/ResultColumns.h"
#include "platform/Dpi_win.h"
#include "platform/Window_win.h"
#include "resources/resource.h"

namespace comparewindow {
namespace {

// The mask colour given to ImageList_LoadImageW: pixels of this colour in the mark bitmaps are
// drawn transparent.
constexpr COLORREF kMarkTransparent = RGB(255, 0, 0);

// The mark images drawn at a size: 16, 24 or 32.
int MarkImagesAt(int size) {
  // The largest bitmap that fits is chosen: a size of 20 gets the 16-pixel images, 24 to 31 gets
  // the 24-pixel images, and 40 gets the 32-pixel images.
  return size >= 32 ? IDB_MARKS_32 : size >= 24 ? IDB_MARKS_24 : IDB_MARKS;
}

// Paths and file sizes fill what the list offers; the other cells are short.
bool IsLongCell(int column) { return column == 0 || column == 1 || column == 11 || column == 12; }

// How wide a header item must be for its title beside a sort arrow: the
// title and the header's margins on both sides, and about a line's height
// for the arrow with its margins.
int TitleRoom(HWND header, const std::wstring& title) {
  // The header's own font is selected into the DC so the title is measured as the header will draw
  // it; the old object is put back before the DC is released.
  const HDC dc = ::GetDC(header);
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(header, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(header, dc);
  const int margin = Header_GetBitmapMargin(header);
  // The text height stands in for the arrow's width. Example: a title 60 px wide and 16 px high
  // with a bitmap margin of 3 needs 60 + 12 + 16 = 88 px.
  return size.cx + 4 * margin + size.cy;
}

// The Part's widths are for English at best: a column grows to its title,
// so that no language cuts it (it never shrinks, the user may have widened it).
void FitColumnToTitle(HWND list, int column, const std::wstring& title) {
  const int room = TitleRoom(ListView_GetHeader(list), title);
  if (ListView_GetColumnWidth(list, column) < room) ListView_SetColumnWidth(list, column, room);
}

}  // namespace

LRESULT CListCtrlHelp::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled here alone: the list passes this one on to its parent on some
  // systems and not on others, and a box click must count once.
  if (message == WM_NOTIFY) {
    // Only this header notice is caught; every other message, including other WM_NOTIFY codes,
    // goes to the default handling. The parent's answer is returned as the list's own answer.
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice && notice->code == HDN_ITEMSTATEICONCLICK &&
        notice->hwndFrom == ListView_GetHeader(hwnd()))
      return ::SendMessageW(::GetParent(hwnd()), WM_NOTIFY, wParam, lParam);
  }
  return DefaultMessage(message, wParam, lParam);
}

// Must run before AddColumns, because AddColumns scales each column's starting width with scale_.
void CListCtrlHelp::SetUp(int dpi) {
  const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES;
  ListView_SetExtendedListViewStyleEx(hwnd(), extended, extended);
  scale_ = platform::DpiScale(dpi);
  SetMarkImages(dpi);
}

void CListCtrlHelp::SetMarkImages(int dpi) {
  const int size = platform::SmallImageSize(dpi);
  HIMAGELIST marks =
      ImageList_LoadImageW(platform::ProgramInstance(), MAKEINTRESOURCEW(MarkImagesAt(size)), size,
                           0, kMarkTransparent, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  // If the bitmap fails to load, the images already in the list stay in use.
  if (!marks) return;
  // Without LVS_SHAREIMAGELISTS the list destroys the image list with
  // itself, but not one it is given another in place of.
  if (HIMAGELIST before = ListView_SetImageList(hwnd(), marks, LVSIL_SMALL))
    ImageList_Destroy(before);
}

void CListCtrlHelp::AddColumns(const engine::TextLookup& texts) {
  for (int column = 0; column < kColumnCount; ++column) {
    const ColumnLayout layout = ColumnLayoutOf(column);
    // The title is held in a local string because LVCOLUMNW needs a writable pointer that stays
    // valid during the insert.
    std::wstring title = ColumnTitle(column, texts);
    LVCOLUMNW item{};
    item.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    item.fmt = layout.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    item.cx = scale_.Scale(layout.width);
    item.pszText = title.data();
    item.iSubItem = column;
    ListView_InsertColumn(hwnd(), column, &item);
    // A narrow starting width is corrected right away. With the example above, a column laid out
    // 70 px wide grows to 88 px.
    FitColumnToTitle(hwnd(), column, title);
  }

  // Check boxes in the headers of the two path columns.
  const HWND header = ListView_GetHeader(hwnd());
  ::SetWindowLongPtrW(header, GWL_STYLE, ::GetWindowLongPtrW(header, GWL_STYLE) | HDS_CHECKBOXES);
  // HDS_CHECKBOXES is added to the header before the items get HDF_CHECKBOX, which they need in
  // order to show a box.
  for (int column : {kMarkColumnLeft, kMarkColumnRight}) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, column, &item);
    item.fmt |= HDF_CHECKBOX;
    Header_SetItem(header, column, &item);
  }
}

void CListCtrlHelp::SetColumnTitles(int first, int last, const engine::TextLookup& texts) {
  // Indexes past the last column are skipped, so a large last only goes as far as kColumnCount -
  // 1.
  for (int column = first; column <= last && column < kColumnCount; ++column) {
    std::wstring title = ColumnTitle(column, texts);
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = title.data();
    ListView_SetColumn(hwnd(), column, &item);
    FitColumnToTitle(hwnd(), column, title);
  }
}

void CListCtrlHelp::AppendRow(const engine::MatchPair& pair) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  item.iItem = RowCount();
  // No text is stored: LPSTR_TEXTCALLBACKW makes the list ask through LVN_GETDISPINFO, which
  // FillDisplayInfo answers from the pair in lParam. iImage 0 leaves the left picture unmarked.
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.iImage = 0;
  item.lParam = reinterpret_cast<LPARAM>(&pair);
  const int row = ListView_InsertItem(hwnd(), &item);
  // The right column's mark is set separately because the insert only sets the item's own image. A
  // failed insert returns -1, and no mark is set then.
  if (row >= 0) SetMark(row, kMarkColumnRight, 0);
}

void CListCtrlHelp::AppendRows(std::span<const engine::MatchPair* const> pairs) {
  // Room for the batch at once, not row by row.
  if (pairs.size() > 1)
    ListView_SetItemCountEx(hwnd(), RowCount() + static_cast<int>(pairs.size()), 0);
  // Each pair is dereferenced, so no entry of pairs may be null.
  for (const engine::MatchPair* pair : pairs) AppendRow(*pair);
}

void CListCtrlHelp::DeleteAllRows() {
  // The editor's row is about to vanish. End(false) still reports a changed text before the rows
  // go.
  editor_.End(false);
  ListView_DeleteAllItems(hwnd());
}

int CListCtrlHelp::RowCount() const { return ListView_GetItemCount(hwnd()); }

const engine::MatchPair* CListCtrlHelp::PairOf(int row) const {
  if (row < 0) return nullptr;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A missing row gives null, and so does a row whose item data is 0.
  if (!ListView_GetItem(hwnd(), &item)) return nullptr;
  return reinterpret_cast<const engine::MatchPair*>(item.lParam);
}

int CListCtrlHelp::Mark(int row, int column) const {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iSubItem = column;
  // A failed read counts as unmarked.
  if (!ListView_GetItem(hwnd(), &item)) return 0;
  return item.iImage;
}

void CListCtrlHelp::SetMark(int row, int column, int mark) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iSubItem = column;
  item.iImage = mark;
  ListView_SetItem(hwnd(), &item);
}

std::wstring CListCtrlHelp::Text(int row, int column, size_t maxChars) const {
  // One extra slot is kept for the terminator. The returned length is clamped to the buffer's real
  // string length and to zero, so a negative or too large answer cannot over-size the result.
  std::wstring text(maxChars + 1, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  const LRESULT length =
      ::SendMessageW(hwnd(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  text.resize(std::min<size_t>(std::wcslen(text.c_str()),
                               static_cast<size_t>(std::max<LRESULT>(length, 0))));
  return text;
}

RowMarks CListCtrlHelp::Marks(int row) const {
  return {Mark(row, kMarkColumnLeft), Mark(row, kMarkColumnRight)};
}

void CListCtrlHelp::ChangeMarks(const std::function<RowMarks(int row, RowMarks marks)>& change) {
  // The row count is read once. change receives the current marks, and both marks are written back
  // for every row, even when they are unchanged.
  for (int row = 0, rows = RowCount(); row < rows; ++row) {
    const RowMarks marks = change(row, Marks(row));
    SetMark(row, kMarkColumnLeft, marks.left);
    SetMark(row, kMarkColumnRight, marks.right);
  }
}

bool CListCtrlHelp::FlipMarkAt(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = ListView_SubItemHitTest(hwnd(), &hit);
  // A point that lies on no row flips nothing.
  if (row < 0) return false;
  for (int column : {kMarkColumnLeft, kMarkColumnRight}) {
    RECT icon{};
    if (ListView_GetSubItemRect(hwnd(), row, column, LVIR_ICON, &icon) &&
        ::PtInRect(&icon, point)) {
      // Any mark other than 1 becomes 1, and 1 becomes 0. Only the first column whose check-box
      // rectangle holds the point is flipped.
      SetMark(row, column, Mark(row, column) == 1 ? 0 : 1);
      return true;
    }
  }
  return false;
}

void CListCtrlHelp::FlipSelectedMarks(int column) {
  for (int row : SelectedRows()) SetMark(row, column, Mark(row, column) == 1 ? 0 : 1);
}

bool CListCtrlHelp::ClickHeaderBox(int column) {
  const HWND header = ListView_GetHeader(hwnd());
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (!Header_GetItem(header, column, &item) || !(item.fmt & HDF_CHECKBOX)) return false;
  // Every row takes the opposite of the box. With the box checked, all rows become 0.
  const int mark = HeaderBoxChecked(column) ? 0 : 1;
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) SetMark(row, column, mark);
  bool all = true;
  // The box is checked again only if every row now reads 1. An empty list leaves all true, so the
  // box ends up checked.
  for (int row = 0; row < rows && all; ++row) all = Mark(row, column) == 1;
  SetHeaderBoxChecked(column, all);
  return true;
}

bool CListCtrlHelp::HeaderBoxChecked(int column) const {
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  Header_GetItem(ListView_GetHeader(hwnd()), column, &item);
  return (item.fmt & HDF_CHECKED) != 0;
}

void CListCtrlHelp::SetHeaderBoxChecked(int column, bool checked) {
  const HWND header = ListView_GetHeader(hwnd());
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  if (!Header_GetItem(header, column, &item)) return;
  item.fmt = checked ? (item.fmt | HDF_CHECKED) : (item.fmt & ~HDF_CHECKED);
  Header_SetItem(header, column, &item);
}

bool CListCtrlHelp::RemoveRows(RowRemoval removal) {
  editor_.End(false);  // its row may go
  // The selection state and marks of every row are recorded first, so RowsToRemove decides from
  // one consistent picture of the list.
  std::vector<RowState> rows(static_cast<size_t>(RowCount()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    rows[row] = {(ListView_GetItemState(hwnd(), row, LVIS_SELECTED) & LVIS_SELECTED) != 0,
                 Marks(row)};
  const std::vector<int> gone = RowsToRemove(removal, rows);
  // Rows are deleted in the order RowsToRemove returns them. Each deletion moves the rows after it
  // up by one.
  for (int row : gone) ListView_DeleteItem(hwnd(), row);
  return !gone.empty();
}

std::optional<EditCell> CListCtrlHelp::CellAt(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  // A point on the list but not on any item returns nothing.
  if (ListView_SubItemHitTest(hwnd(), &hit) < 0 || hit.iItem < 0) return std::nullopt;
  return EditCell{hit.iItem, hit.iSubItem};
}

bool CListCtrlHelp::StartEdit(int row, int column) {
  // An open edit is ended even when the requested cell turns out to be out of range and no new
  // edit starts.
  editor_.End(false);
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return false;
  return editor_.Open(row, column);
}

int CListCtrlHelp::SelectionMark() const { return ListView_GetSelectionMark(hwnd()); }

std::vector<int> CListCtrlHelp::SelectedRows() const {
  std::vector<int> rows;
  // The search starts at -1 so the first selected row is included. It stops when GetNextItem
  // returns -1.
  for (int row = ListView_GetNextItem(hwnd(), -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(hwnd(), row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

RECT CListCtrlHelp::CellLabelRect(int row, int column) const {
  RECT cell{};
  // An empty rectangle is returned both for a row out of range and when the list cannot give the
  // label rectangle.
  if (row < 0 || row >= RowCount() ||
      !ListView_GetSubItemRect(hwnd(), row, column, LVIR_LABEL, &cell))
    return {};
  return cell;
}

void CListCtrlHelp::FillDisplayInfo(NMLVDISPINFOW& info, const engine::TextLookup& texts) const {
  LVITEMW& item = info.item;
  if (item.mask & LVIF_IMAGE) {
    // Only the path columns carry marks.
    if (item.iSubItem > kMarkColumnRight) item.iImage = I_IMAGENONE;
  }
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  item.pszText[0] = L'\0';
  // The pair normally comes from the item data the list passes in the notice. When that is 0, it
  // is read from the row instead.
  const auto* pair =
      item.lParam ? reinterpret_cast<const engine::MatchPair*>(item.lParam) : PairOf(item.iItem);
  if (!pair) return;
  const std::wstring text = CellText(*pair, item.iSubItem, texts);
  size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
  // A text is cut to the buffer first, then short cells are cut further. Example: with cchTextMax
  // 260, a 100-character text in column 5 keeps 63 characters, while the same text in column 0
  // keeps all 100.
  if (!IsLongCell(item.iSubItem)) length = std::min(length, kShortCellChars);
  std::wmemcpy(item.pszText, text.data(), length);
  item.pszText[length] = L'\0';
}

}  // namespace comparewindow
