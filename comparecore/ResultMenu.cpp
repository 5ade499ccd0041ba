/*
 * Builds the context menu as a fixed nested list. A default item serves as a separator, and a
 * sub-menu is an item with command 0 and sub-items. The state sets the check marks of three items
 * and decides whether an Unhide item follows Hide.
 */
#include "comparecore/ResultMenu.h"

#include <algorithm>

#include "app/TextIds.h"

namespace comparewindow {

std::vector<ResultMenuItem> ResultMenuItems(const ResultMenuState& state,
                                            const engine::TextLookup& texts) {
  // Left at its defaults, with command 0 and an empty text, this item reads as a separator.
  const ResultMenuItem separator;
  // Looked up once so the shortcut after the tab can be cut off below. A text without a tab stays
  // whole, because find then returns npos and substr keeps everything.
  const std::wstring invert = texts(app::kTextInvertMarks);
  std::vector<ResultMenuItem> items = {
      {0,
       texts(app::kTextListOptions),
       false,
       {{kCmdShowListToolbar, texts(app::kTextShowRowButtons), state.showListToolbar},
        {kCmdLeftRightSel,
         L"<-- --> " + texts(app::kTextArrowKeysMark) + L" (" + texts(app::kTextArrowKeysWhich) +
             L")",
         state.leftRightSel}}},
      separator,
      {kCmdCopyMarked, texts(app::kTextCopyMarked)},
      {kCmdMoveMarked, texts(app::kTextMoveMarked)},
      {kCmdDeleteMarked, texts(app::kTextDelete) + L" (" + texts(app::kTextRecycleBin) + L")"},
      separator,
      {0,
       texts(app::kTextRemoveRows),
       false,
       {{kCmdRemoveSelectedRows, texts(app::kTextRemoveSelected)},
        {kCmdRemoveMarkedRows, texts(app::kTextRemoveMarked)},
        {kCmdRemoveUnmarkedRows, texts(app::kTextRemoveUnmarked)}}},
      separator,
      {kCmdHidePair, texts(app::kTextHidePair)},
      {kCmdShowHiddenPairs, texts(app::kTextShowHiddenPairs), state.showHiddenPairs},
      separator,
      {kCmdCopyOverPartner, texts(app::kTextCopyOverPartner)},
      {kCmdMarkAutomatically, texts(app::kTextMarkAutomatically)},
      separator,
      // The main menu's text carries its shortcut after a tab.
      {kCmdInvertMarks, invert.substr(0, invert.find(L'\t'))},
      {kCmdSwapMarks, texts(app::kTextSwapMarks) + L"\t<--->"},
      separator,
  };
  if (state.selectionHidden) {
    // The Hide item is always in the list built above, so find_if finds it and Unhide goes right
    // after it.
    const auto hide = std::find_if(items.begin(), items.end(), [](const ResultMenuItem& item) {
      return item.command == kCmdHidePair;
    });
    items.insert(hide + 1, {kCmdUnhidePair, texts(app::kTextUnhidePair)});
  }
  return items;
}

}  // namespace comparewindow
