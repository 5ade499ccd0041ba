// duplora-cli find: the whole search on the command line.
#include <atomic>

#include "app/TextIds.h"
#include "cli/Commands.h"
#include "cli/ConsoleSearchWindow.h"
#include "comparecore/ExportDocument.h"
#include "comparecore/ResultColumns.h"
#include "engine/FingerprintStore.h"
#include "engine/HiddenPairs.h"
#include "engine/SearchRun.h"
#include "platform/ComThread.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Text.h"

namespace cli {
namespace {

// Holds the search run only while RunSearch is going, so an interrupt before or after it finds
// nullptr and does nothing; atomic because the interrupt handler reads it apart from the main
// flow.
std::atomic<engine::SearchRun*> g_activeRun{nullptr};

// Only asks the run to stop; the run ends itself, so the rows found so far are still printed and
// exported.
void StopActiveRun() {
  if (engine::SearchRun* run = g_activeRun.load()) run->RequestStop();
}

// The result list as the window shows it: the thirteen columns, the rows in the run's order.
comparewindow::ExportTable ResultTable(const ConsoleSearchWindow& window,
                                       const engine::TextLookup& texts) {
  // Titles come from the interface texts, so their language follows --lang.
  comparewindow::ExportTable table;
  for (int column = 0; column < comparewindow::kColumnCount; ++column)
    table.titles.push_back(comparewindow::ColumnTitle(column, texts));
  // Rows follow window.rows(), the order the run left them in.
  for (const engine::MatchPair* pair : window.rows()) {
    std::vector<std::wstring>& row = table.rows.emplace_back();
    for (int column = 0; column < comparewindow::kColumnCount; ++column)
      row.push_back(comparewindow::CellText(*pair, column, texts));
  }
  return table;
}

// Hidden pairs (listed with --show-hidden) end with one more field, "hidden".
void PrintRows(const comparewindow::ExportTable& table, const ConsoleSearchWindow& window,
               const engine::HiddenPairs* hidden) {
  // r indexes both table.rows and window.rows(), which ResultTable built in the same order.
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::wstring>& row = table.rows[r];
    std::wstring line;
    for (size_t column = 0; column < row.size(); ++column) {
      if (column) line += L'\t';
      line += row[column];
    }
    const engine::MatchPair& pair = *window.rows()[r];
    if (hidden && hidden->Contains(*pair.first, *pair.second)) line += L"\thidden";
    platform::WriteOut(line + L"\n");
  }
}

// The index of the file type a --format word names; 0 for none.
int ExportTypeIndex(const std::wstring& word) {
  // Only indices 1 to 3 are searched, leaving 0 free to mean no match; a missing word also gives
  // 0.
  for (int index = 1; index <= 3; ++index)
    if (word == comparewindow::ExportFileTypeAt(index)->extension) return index;
  return 0;
}

// Writes the export file under the name the extension rule gives; false
// (with the reason on standard error) when the file cannot be written.
bool WriteExport(const comparewindow::ExportTable& table, const std::wstring& file, int typeIndex) {
  const comparewindow::ExportFileType& type = *comparewindow::ExportFileTypeAt(typeIndex);
  const std::wstring path = comparewindow::WithExportExtension(file, type);
  if (platform::WriteFileBytes(path, comparewindow::ExportDocument(table, type.format)))
    return true;
  platform::WriteErr(L"duplora-cli: cannot write the export file " + path + L"\n");
  return false;
}

}  // namespace

int FindCommand(const Arguments& args) {
  engine::CompareSettings settings;
  std::wstring left;
  Arguments texts;
  std::wstring exportFile;
  int exportType = 0;  // 0: not given, text
  StoreChoice storeChoice;
  std::wstring hiddenPath;
  bool showHidden = false;
  // The shared option helpers are tried first, so their words never reach the unknown-option test.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    // The option's value, or nothing when the arguments end here.
    auto value = [&]() -> const std::wstring* {
      // Steps i onto the value, so the loop's ++i then passes over it.
      return i + 1 < args.size() ? &args[++i] : nullptr;
    };
    // Each helper returns nothing when the word is not its own, 0 when it took it, or a nonzero
    // status that ends the command.
    if (const std::optional<int> status = TakePairTestOption(args, i, settings)) {
      if (*status) return *status;
    } else if (const std::optional<int> status = TakeStoreOption(args, i, storeChoice)) {
      if (*status) return *status;
    } else if (const std::optional<int> status = TakeHiddenPairsOption(args, i, hiddenPath)) {
      if (*status) return *status;
    } else if (arg == L"--show-hidden") {
      showHidden = true;
    } else if (arg == L"--left") {
      const std::wstring* text = value();
      if (!text) return UsageError(L"--left takes a path text");
      left = *text;
      // Giving a left text switches the settings to compare mode 1.
      settings.m_compare_mode = 1;
    } else if (arg == L"--lang") {
      const std::wstring* code = value();
      if (!code || !SelectLanguage(*code))
        return UsageError(L"--lang takes a language code such as EN or DE");
    } else if (arg == L"--export") {
      const std::wstring* file = value();
      if (!file || file->empty()) return UsageError(L"--export takes a file name");
      exportFile = *file;
    } else if (arg == L"--format") {
      const std::wstring* word = value();
      exportType = word ? ExportTypeIndex(*word) : 0;
      if (!exportType) return UsageError(L"--format takes txt, csv or html");
    } else if (arg.starts_with(L"--")) {
      return UsageError(L"unknown option: " + arg);
    } else {
      texts.push_back(arg);
    }
  }
  if (texts.size() != 1) return UsageError(L"find takes one path text");
  // This check runs before the default below, so only a --format actually given needs --export.
  if (exportType && exportFile.empty()) return UsageError(L"--format goes with --export");
  if (!exportType) exportType = 1;
  // The same limit as kPathBoxChars.
  if (left.size() > kPathBoxChars || texts[0].size() > kPathBoxChars)
    return UsageError(L"a path text holds at most 254 characters");

  const engine::TextLookup lookup = InterfaceTexts();
  // Progress lines are drawn only when standard error is a terminal.
  ConsoleSearchWindow window(left, texts[0], platform::ErrIsTerminal());
  platform::ComThread com;
  engine::FingerprintCache cache;
  // The store is null with --no-store or when it cannot be opened; the cache then gets nullptr.
  const std::unique_ptr<engine::FingerprintStore> store = OpenStore(storeChoice);
  cache.AttachStore(store.get());
  engine::SearchRun run(window, cache, lookup);
  // Without the list the search goes on and lists every pair.
  const std::unique_ptr<engine::HiddenPairs> hidden = OpenHiddenPairs(hiddenPath);
  run.HidePairs(hidden.get(), showHidden);
  // Set before the handler is installed and cleared right after RunSearch, so the handler never
  // reaches the run once it is destroyed.
  g_activeRun.store(&run);
  platform::OnInterrupt(StopActiveRun);
  run.RunSearch(settings);
  g_activeRun.store(nullptr);
  // Clears the progress line before results go to standard output.
  window.EndProgress();

  // A run neither completed nor stopped failed: 2 when a path field warning was given, otherwise
  // 1.
  if (!run.StopRequested() && !run.completed()) return window.warned() ? 2 : 1;
  // A stopped run keeps and exports the rows found so far, as the window does.
  const comparewindow::ExportTable table = ResultTable(window, lookup);
  PrintRows(table, window, hidden.get());
  // The export is written even for a stopped run, and a failed write does not stop what follows.
  const bool exported = exportFile.empty() || WriteExport(table, exportFile, exportType);
  // A stopped run ends with 130 after its rows and export, without the summary lines.
  if (run.StopRequested()) return 130;
  for (engine::TextLine line :
       {engine::TextLine::Status, engine::TextLine::Statistics, engine::TextLine::Detail})
    platform::WriteOut(window.line(line) + L"\n");
  platform::WriteOut(lookup(app::kTextHiddenPairsCount) +
                     platform::FormatText(": %d\n", run.hiddenFound()));
  return exported ? 0 : 1;
}

}  // namespace cli
