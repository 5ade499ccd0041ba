/*
 * Builds the compare window's six toolbars for one DPI and maps a toolbar window back to its bar
 * and side. Create destroys any bars it made before, then makes two label-only option bars, one
 * preview bar per side and one icon-only row bar per side. The row bars are children of the list,
 * but their notifications go to the dialog. Icons come from the shell's stock icons or from icon
 * resources in system files; a blank image stands in for a missing icon so the image indexes stay
 * fixed. Place and PlaceRowBar size the bars; PlaceRowBar remembers the last cell so a repeat call
 * does nothing.
 */
#include "comparewindow/CompareToolbars_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/TextIds.h"
#include "platform/Dpi_win.h"
#include "platform/Window_win.h"

namespace comparewindow {
namespace {

// Control ids of the toolbar windows (the buttons carry the command ids).
constexpr int kSearchBarId = 2001;
constexpr int kMatchBarId = 2002;
constexpr int kPreviewBarIds[2] = {2003, 2004};
constexpr int kRowBarIds[2] = {2005, 2006};
constexpr int kImageExplorer = 0;
constexpr int kImageRecycleBin = 1;
// kRowAbove and kRowBelow are scaled by scale_ in PlaceRowBar, so the margins grow with the
// dialog's DPI.
constexpr int kRowAbove = 3;  // at 96 DPI
constexpr int kRowBelow = 2;
// Resource ids of the shell's own folder and recycle bin icons.
constexpr int kShellFolderIcon = 4;
constexpr int kShellRecycleBinIcons[] = {32, 33};

// The image of an icon resource made for `size` (or the nearest the file
// has, drawn at the size), not a small icon stretched.
HICON IconOf(const wchar_t* file, int index, int size) {
  HICON icon = nullptr;
  // The call asks for one icon; any return other than exactly 1, including a failure, gives null.
  const UINT found = ::PrivateExtractIconsW(file, index, size, size, &icon, nullptr, 1, 0);
  return found == 1 ? icon : nullptr;
}

// A stock icon of the shell at `size`: the system's own small or large one
// where that is the size, else the image of that size in the file holding it.
HICON StockIcon(SHSTOCKICONID id, int size) {
  SHSTOCKICONINFO info{sizeof info};
  // A size equal to SM_CXSMICON gets the shell's small icon and one equal to SM_CXICON gets its
  // large icon. Any other size, for example 24 when it matches neither metric, is taken from the
  // icon's file and index through IconOf.
  const bool small = size == ::GetSystemMetrics(SM_CXSMICON);
  if (small || size == ::GetSystemMetrics(SM_CXICON))
    return SUCCEEDED(::SHGetStockIconInfo(
               id, SHGSI_ICON | (small ? SHGSI_SMALLICON : SHGSI_LARGEICON), &info))
               ? info.hIcon
               : nullptr;
  return SUCCEEDED(::SHGetStockIconInfo(id, SHGSI_ICONLOCATION, &info))
             ? IconOf(info.szPath, info.iIcon, size)
             : nullptr;
}

// The icon of the system's explorer program; a folder of the shell where
// that program carries none.
HICON ExplorerIcon(int size) {
  // If the Windows directory can't be read, the explorer program is skipped and the open-folder
  // stock icon is tried next, then the shell32 resource.
  wchar_t windows[MAX_PATH] = {};
  if (::GetWindowsDirectoryW(windows, MAX_PATH))
    if (HICON icon = IconOf((std::wstring(windows) + L"\\explorer.exe").c_str(), 0, size))
      return icon;
  if (HICON icon = StockIcon(SIID_FOLDEROPEN, size)) return icon;
  return IconOf(L"shell32.dll", -kShellFolderIcon, size);
}

HICON RecycleBinIcon(int size) {
  if (HICON icon = StockIcon(SIID_RECYCLER, size)) return icon;
  // The resource ids are tried in order until one loads; null is returned if none does, and
  // AddIcon turns that into a blank image.
  for (int id : kShellRecycleBinIcons)
    if (HICON icon = IconOf(L"shell32.dll", -id, size)) return icon;
  return nullptr;
}

void AddIcon(HIMAGELIST images, HICON icon, int size) {
  // The handle is owned here and released when the function returns, whichever branch runs.
  const platform::UniqueIcon owned(icon);  // the list keeps a copy
  if (!icon) {
    // Keeps the image indexes: a see-through picture in place of the missing icon.
    const size_t bytes = static_cast<size_t>(size * size / 8);
    const std::vector<uint8_t> transparent(bytes, 0xFF);
    const std::vector<uint8_t> none(bytes, 0);
    platform::UniqueIcon blank(
        ::CreateIcon(nullptr, size, size, 1, 1, transparent.data(), none.data()));
    ImageList_AddIcon(images, blank.get());
    return;
  }
  ImageList_AddIcon(images, owned.get());
}

// One entry per toolbar button. enabled defaults to true, so only the search bar's kSearchUnused
// button starts disabled.
struct Button {
  int command;
  int image;  // I_IMAGENONE for a label only
  BYTE style;
  bool enabled = true;
};

// What a bar is made with at its DPI.
struct BarLook {
  platform::DpiScale scale;
  int imageSize = 16;
  HFONT font = nullptr;
};

// Creates a toolbar at zero size; Place or PlaceRowBar gives it its real size later. CCS_NORESIZE
// and CCS_NOPARENTALIGN stop it from sizing itself along the parent's top edge. With labels,
// TBSTYLE_LIST and BTNS_SHOWTEXT draw each label beside its image.
HWND MakeToolbar(HWND parent, int id, HIMAGELIST images, const std::vector<Button>& buttons,
                 bool labels, const BarLook& look) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                      (labels ? TBSTYLE_LIST : 0) | CCS_NORESIZE | CCS_NOPARENTALIGN |
                      CCS_NODIVIDER;
  const HWND bar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 0, 0, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     platform::ProgramInstance(), nullptr);
  // A failed creation returns null, which Create reports as false. After this, TB_BUTTONSTRUCTSIZE
  // is sent before any button is added, as toolbars require, and TBSTYLE_EX_DRAWDDARROWS draws the
  // arrow on drop-down buttons.
  if (!bar) return nullptr;
  ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  // The font stays owned by CompareToolbars (font_). FALSE means no redraw, because the bar has no
  // size yet.
  if (look.font) ::SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), FALSE);
  // The bar's own padding is in pixels whatever the DPI: it counts at 96.
  if (!look.scale.IsBase()) {
    // LOWORD is the horizontal padding and HIWORD the vertical; each is scaled separately, so at
    // 192 DPI both come out at twice their 96-DPI value.
    const DWORD padding = static_cast<DWORD>(::SendMessageW(bar, TB_GETPADDING, 0, 0));
    ::SendMessageW(
        bar, TB_SETPADDING, 0,
        MAKELPARAM(look.scale.Scale(LOWORD(padding)), look.scale.Scale(HIWORD(padding))));
  }
  // A bar without an image list gets a zero-width bitmap of imageSize height, so its label-only
  // buttons get their height from the same image size as the bars with icons.
  if (images)
    ::SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  else
    ::SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, look.imageSize));
  std::vector<TBBUTTON> items;
  for (const Button& button : buttons) {
    TBBUTTON item{};
    item.iBitmap = button.image;
    item.idCommand = button.command;
    item.fsState = button.enabled ? TBSTATE_ENABLED : 0;
    item.fsStyle = button.style | (labels ? BTNS_SHOWTEXT : 0);
    // No string at creation; the labels are set later by command id through SetLabels.
    item.iString = -1;
    items.push_back(item);
  }
  ::SendMessageW(bar, TB_ADDBUTTONSW, items.size(), reinterpret_cast<LPARAM>(items.data()));
  return bar;
}

// BTNS_WHOLEDROPDOWN makes the whole button open its drop-down (TBN_DROPDOWN) rather than send a
// plain command.
constexpr BYTE kOption = BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN;
constexpr BYTE kPlain = BTNS_BUTTON;
// Preview toolbar buttons are as wide as their labels.
constexpr BYTE kOptionFitted = kOption | BTNS_AUTOSIZE;
constexpr BYTE kPlainFitted = kPlain | BTNS_AUTOSIZE;

// button is a command id, because TBIF_BYINDEX is not set; Place, by contrast, addresses buttons
// by index.
void SetLabel(HWND bar, int button, const std::wstring& text) {
  TBBUTTONINFOW info{sizeof info};
  info.dwMask = TBIF_TEXT;
  info.pszText = const_cast<wchar_t*>(text.c_str());
  ::SendMessageW(bar, TB_SETBUTTONINFOW, button, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

// Destroy runs first so that no old bar still uses the font or the image lists that the resets
// below replace. This is also what makes a second call, for a new DPI, safe to make.
bool CompareToolbars::Create(HWND dialog, HWND list, int dpi) {
  Destroy();
  scale_ = platform::DpiScale(dpi);
  imageSize_ = platform::SmallImageSize(dpi);
  const LOGFONTW logFont = platform::IconTitleLogFont(dpi);
  font_.reset(::CreateFontIndirectW(&logFont));
  const BarLook look{scale_, imageSize_, font_.get()};
  // Label-only option bar; kSearchUnused is the one button added disabled.
  search_ = MakeToolbar(dialog, kSearchBarId, nullptr,
                        {{kSearchViewMode, I_IMAGENONE, kOption},
                         {kSearchSimilarity, I_IMAGENONE, kOption},
                         {kSearchSubfolders, I_IMAGENONE, kOption},
                         {kSearchUnused, I_IMAGENONE, kPlain, false},
                         {kSearchMagnifier, I_IMAGENONE, kPlain}},
                        true, look);
  match_ = MakeToolbar(dialog, kMatchBarId, nullptr,
                       {{kMatchCompareMode, I_IMAGENONE, kOption},
                        {kMatchRule, I_IMAGENONE, kOption},
                        {kMatchRotated, I_IMAGENONE, kOption},
                        {kMatchFlipped, I_IMAGENONE, kOption},
                        {kMatchNegative, I_IMAGENONE, kOption}},
                       true, look);

  // The image order must match kImageExplorer (0) and kImageRecycleBin (1): previewImages_ holds
  // only the explorer icon, and rowImages_ holds explorer then recycle bin. In the preview bar,
  // only the explorer button shows an icon.
  previewImages_.reset(ImageList_Create(imageSize_, imageSize_, ILC_COLOR32 | ILC_MASK, 1, 0));
  AddIcon(previewImages_.get(), ExplorerIcon(imageSize_), imageSize_);
  rowImages_.reset(ImageList_Create(imageSize_, imageSize_, ILC_COLOR32 | ILC_MASK, 2, 0));
  AddIcon(rowImages_.get(), ExplorerIcon(imageSize_), imageSize_);
  AddIcon(rowImages_.get(), RecycleBinIcon(imageSize_), imageSize_);
  for (int side = 0; side < 2; ++side) {
    preview_[side] = MakeToolbar(dialog, kPreviewBarIds[side], previewImages_.get(),
                                 {{kPreviewMode, I_IMAGENONE, kOptionFitted},
                                  {kShowInExplorer, kImageExplorer, kPlainFitted},
                                  {kDeleteToRecycleBin, I_IMAGENONE, kPlainFitted},
                                  {kOpenWithProgram, I_IMAGENONE, kPlainFitted}},
                                 true, look);
    // The row bars use the same command ids as the preview bars' buttons, so only the sender
    // window tells the two sides apart. They stay hidden until ShowRowBars.
    row_[side] = MakeToolbar(list, kRowBarIds[side], rowImages_.get(),
                             {{kShowInExplorer, kImageExplorer, kPlain},
                              {kDeleteToRecycleBin, kImageRecycleBin, kPlain}},
                             false, look);
    // Commands and tool tip requests go to the dialog, which tells the side by the sender.
    if (row_[side]) {
      ::SendMessageW(row_[side], TB_SETPARENT, reinterpret_cast<WPARAM>(dialog), 0);
      ::ShowWindow(row_[side], SW_HIDE);
    }
  }
  // The result is true only when all six windows exist; bars that were made stay in place even
  // when this returns false.
  return search_ && match_ && preview_[0] && preview_[1] && row_[0] && row_[1];
}

void CompareToolbars::Destroy() {
  // Each handle is set to null so that Identify and SideOf can't match a destroyed window.
  // rowCell_ is cleared so the next PlaceRowBar moves the bar whatever the cell.
  for (HWND* bar : {&search_, &match_, &preview_[0], &preview_[1], &row_[0], &row_[1]}) {
    if (*bar) ::DestroyWindow(*bar);
    *bar = nullptr;
  }
  rowCell_[0] = rowCell_[1] = RECT{};
}

// Search and Match ignore side; an enum value outside the cases gives null.
HWND CompareToolbars::Bar(OptionBar bar, Side side) const {
  switch (bar) {
    case OptionBar::Search:
      return search_;
    case OptionBar::Match:
      return match_;
    case OptionBar::Preview:
      return PreviewBar(side);
  }
  return nullptr;
}

std::optional<ToolbarId> CompareToolbars::Identify(HWND toolbar) const {
  // This early return keeps a null sender from matching a bar whose creation failed and left its
  // handle null; SideOf checks for the same case.
  if (!toolbar) return std::nullopt;
  if (toolbar == search_) return ToolbarId{OptionBar::Search};
  if (toolbar == match_) return ToolbarId{OptionBar::Match};
  for (Side side : {Side::Left, Side::Right})
    if (toolbar == PreviewBar(side)) return ToolbarId{OptionBar::Preview, side};
  return std::nullopt;
}

std::optional<Side> CompareToolbars::SideOf(HWND toolbar) const {
  for (Side side : {Side::Left, Side::Right})
    if (toolbar && (toolbar == PreviewBar(side) || toolbar == RowBar(side))) return side;
  return std::nullopt;
}

void CompareToolbars::SetLabels(const CompareWindowSettings& settings, int viewMode,
                                const engine::TextLookup& texts) {
  // Each label is set by command id, with the text produced by OptionLabel from the settings and
  // the view mode.
  for (int button = kSearchViewMode; button <= kSearchMagnifier; ++button) {
    SetLabel(search_, button, OptionLabel(OptionBar::Search, button, settings, viewMode, texts));
    SetLabel(match_, button, OptionLabel(OptionBar::Match, button, settings, viewMode, texts));
  }
  for (Side side : {Side::Left, Side::Right})
    for (int button = kPreviewMode; button <= kOpenWithProgram; ++button)
      SetLabel(PreviewBar(side), button,
               OptionLabel(OptionBar::Preview, button, settings, viewMode, texts));
}

std::wstring CompareToolbars::Label(HWND toolbar, int button) const {
  // Called with a null buffer, the message returns the length without the terminator. A result of
  // -1 or 0 gives an empty string. Otherwise a buffer one longer holds the null, and resize drops
  // it; for example, 7 characters use an 8-element buffer resized to 7.
  const LRESULT length = ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, button, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::SendMessageW(toolbar, TB_GETBUTTONTEXTW, button, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::wstring CompareToolbars::RowButtonTip(int button, const engine::TextLookup& texts) {
  // Any button other than kShowInExplorer gets the delete text.
  return texts(button == kShowInExplorer ? app::kTextShowInExplorer : app::kTextDelete);
}

// Only the search and match bars change; the preview and row bars keep their state.
void CompareToolbars::EnableOptionBars(bool enabled) {
  ::EnableWindow(search_, enabled);
  ::EnableWindow(match_, enabled);
}

int CompareToolbars::BarHeight() const {
  // HIWORD of TB_GETBUTTONSIZE is the button height, and the tallest of the four bars wins. The
  // row bars are left out, and a null bar contributes 0.
  int height = 0;
  for (HWND bar : {search_, match_, preview_[0], preview_[1]})
    height =
        std::max(height, static_cast<int>(HIWORD(::SendMessageW(bar, TB_GETBUTTONSIZE, 0, 0))));
  return height;
}

void CompareToolbars::Place(HWND toolbar, const Box& box) {
  ::MoveWindow(toolbar, box.left, box.top, box.Width(), box.Height(), TRUE);
  // Preview bars are only moved; their buttons keep their auto-sized widths.
  if (toolbar != search_ && toolbar != match_) return;
  const int count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  if (count <= 0) return;
  // The width is split evenly and the remainder stays unused: 503 pixels over 5 buttons gives 100
  // each, with 3 pixels left over. std::max keeps a negative box width from wrapping the WORD.
  const int width = box.Width() / count;
  for (int index = 0; index < count; ++index) {
    TBBUTTONINFOW info{sizeof info};
    info.dwMask = TBIF_SIZE | TBIF_BYINDEX;
    info.cx = static_cast<WORD>(std::max(0, width));
    ::SendMessageW(toolbar, TB_SETBUTTONINFOW, index, reinterpret_cast<LPARAM>(&info));
  }
}

POINT CompareToolbars::MenuPoint(HWND toolbar, int button) const {
  RECT rect{};
  ::SendMessageW(toolbar, TB_GETRECT, button, reinterpret_cast<LPARAM>(&rect));
  POINT point{rect.left, rect.bottom};
  ::ClientToScreen(toolbar, &point);
  return point;
}

void CompareToolbars::PlaceRowBar(Side side, const RECT& cell) {
  const int index = static_cast<int>(side);
  const HWND bar = row_[index];
  // Returning on the same cell spares a window move when the call repeats for an unchanged
  // selection.
  if (!bar || ::EqualRect(&cell, &rowCell_[index])) return;
  rowCell_[index] = cell;
  const int count = static_cast<int>(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  RECT last{};
  if (count > 0) ::SendMessageW(bar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
  // The right edge of the last button, in the bar's own co-ordinates, is used as the bar's width;
  // with no buttons the width is 0.
  const int width = last.right;
  // At 96 DPI, a cell from y 40 to 60 gives a bar top of 37 and a height of 20 + 3 + 2 = 25.
  // HWND_TOP keeps the bar above the list's other children.
  const int above = scale_.Scale(kRowAbove);
  ::SetWindowPos(bar, HWND_TOP, cell.right - width, cell.top - above, width,
                 cell.bottom - cell.top + above + scale_.Scale(kRowBelow), SWP_NOACTIVATE);
}

void CompareToolbars::ShowRowBars(bool show) {
  // SW_SHOWNA shows the bars without activating them, so keyboard focus stays where it was.
  for (HWND bar : row_) ::ShowWindow(bar, show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace comparewindow
