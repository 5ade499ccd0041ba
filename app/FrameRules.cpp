/*
 * Builds the frame's title text, turns the stored start settings into a placement plan, and strips
 * a menu text down to a plain label, all as string and number rules with no window involved. The
 * store overload of PlanPlacement reads [Start] and passes the values to the plain overload, which
 * makes every decision.
 */
#include "app/FrameRules.h"

namespace app {

std::wstring FrameTitle(std::wstring_view name, std::wstring_view version, int instanceNumber,
                        std::wstring_view nameSuffix, std::wstring_view portableWord) {
  std::wstring title(name);
  title += L' ';
  title += version;
  // An instance number of 0 adds nothing; 2 gives "Name 1.0 [2] (...".
  if (instanceNumber != 0) title += L" [" + std::to_wstring(instanceNumber) + L"]";
  title += L" (";
  title += nameSuffix;
  // The word and its "/" go in only when the word is longer than three characters, so empty texts
  // give "Name 1.0 (Unicode)".
  if (portableWord.size() > 3) {
    title += portableWord;
    title += L'/';
  }
  title += L"Unicode)";
  return title;
}

PlacementPlan PlanPlacement(int storedMode, int storedShowCmd, const ProfRect* saved,
                            int processShowCommand, platform::DpiScale scale) {
  int resolved = storedMode;
  // Mode 3 resolves to 1 when the window closed maximised and to 0 otherwise; the resolved value
  // only picks the show command. systemPlace tests the stored mode, so mode 3 never takes the
  // system's place.
  if (storedMode == 3) resolved = storedShowCmd == kShowMaximized ? 1 : 0;
  PlacementPlan plan;
  plan.showCommand = resolved == 1 ? kShowMaximized : processShowCommand;
  if (storedMode == 0) {
    plan.systemPlace = true;
    return plan;
  }
  // A rectangle needs a positive width and height; {10,10,10,500} counts as missing and the scaled
  // 800 x 600 is used.
  const bool usable = saved && saved->right > saved->left && saved->bottom > saved->top;
  plan.normal = usable ? *saved : scale.Scaled(ProfRect{0, 0, 800, 600});
  plan.fallback = !usable;
  return plan;
}

PlacementPlan PlanPlacement(const CMyProfStr& store, int processShowCommand,
                            platform::DpiScale scale) {
  ProfRect saved;
  // With no readable rectangle a null pointer is passed, which leads to the fallback; "Max"
  // defaults to 3 and "showCmd" to 0.
  const bool haveRect = store.ReadRect(L"Start", L"WinRC_MP", saved);
  return PlanPlacement(store.ReadInt(L"Start", L"Max", 3), store.ReadInt(L"Start", L"showCmd", 0),
                       haveRect ? &saved : nullptr, processShowCommand, scale);
}

std::wstring PlainMenuText(std::wstring_view menuText) {
  // The shortcut starts at the first TAB; with no TAB, find gives npos and substr keeps the whole
  // text.
  std::wstring_view text = menuText.substr(0, menuText.find(L'\t'));
  const auto trimBlanks = [&] {
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
  };
  trimBlanks();
  if (text.ends_with(L"...")) text.remove_suffix(3);
  trimBlanks();
  // East Asian menus name the accelerator in brackets after the text: "文件(&F)".
  const size_t n = text.size();
  // The last four characters must be "(&X)" with X not '&': "文件(&F)" loses them, and "A(&&)" is
  // kept because "&&" is a literal ampersand.
  if (n >= 4 && text.compare(n - 4, 2, L"(&") == 0 && text[n - 2] != L'&' && text[n - 1] == L')') {
    text.remove_suffix(4);
    trimBlanks();
  }
  std::wstring plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // An '&' is skipped and the next character kept; a lone '&' at the very end is dropped.
    if (text[i] == L'&' && ++i == text.size()) break;  // "&&" keeps one "&"
    plain += text[i];
  }
  return plain;
}

}  // namespace app
