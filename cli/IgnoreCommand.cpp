// The pairs judged not similar on the command line: the list find leaves
// out, and the ignore command that changes it.
#include "app/MyProfStr.h"
#include "cli/Commands.h"
#include "engine/HiddenPairs.h"
#include "platform/Console.h"
#include "platform/DataFile.h"
#include "platform/FileSystem.h"

namespace cli {
namespace {

// The file as a search would key it now; nothing (said) when it cannot be read.
std::optional<engine::JudgedFile> FileNow(const std::wstring& path) {
  const std::optional<platform::DirEntry> found = platform::FileEntry(path);
  if (!found) {
    SayOnStderr(L"cannot read " + path);
    return std::nullopt;
  }
  return engine::JudgedFile{path, found->fileSize, found->lastWriteTime};
}

}  // namespace

std::optional<int> TakeHiddenPairsOption(const Arguments& args, size_t& i, std::wstring& path) {
  if (args[i] != L"--hidden") return std::nullopt;
  if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(L"--hidden takes a file name");
  path = args[++i];
  return 0;
}

std::unique_ptr<engine::HiddenPairs> OpenHiddenPairs(std::wstring path) {
  if (path.empty()) {
    // Beside the settings file, where the program keeps it too.
    app::Settings().Init();
    path = platform::DataFilePath(app::Settings().SettingsPath(), engine::kHiddenPairsFileName);
  }
  return engine::HiddenPairs::Open(path, SayOnStderr);
}

int IgnoreCommand(const Arguments& args) {
  std::wstring listPath;
  bool list = false, remove = false;
  Arguments files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--list") {
      list = true;
    } else if (args[i] == L"--remove") {
      remove = true;
    } else if (const std::optional<int> status = TakeHiddenPairsOption(args, i, listPath)) {
      if (*status) return *status;
    } else if (args[i].starts_with(L"--")) {
      return UsageError(L"unknown option: " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (list ? !files.empty() || remove : files.size() != 2)
    return UsageError(L"ignore takes two files, --remove and two files, or --list");
  const std::unique_ptr<engine::HiddenPairs> hidden = OpenHiddenPairs(listPath);
  if (!hidden) return 1;
  if (list) {
    for (const engine::HiddenPair& pair : hidden->List())
      platform::WriteOut(pair.first.path + L"\t" + pair.second.path + L"\n");
    return 0;
  }
  if (remove) {
    // By the paths alone: the files may have changed or gone since.
    bool removed = true;
    for (const engine::HiddenPair& pair : hidden->List()) {
      const bool same = (pair.first.path == files[0] && pair.second.path == files[1]) ||
                        (pair.first.path == files[1] && pair.second.path == files[0]);
      if (same) removed = hidden->Show(pair.first, pair.second) && removed;
    }
    return removed ? 0 : 1;
  }
  const auto first = FileNow(files[0]), second = FileNow(files[1]);
  if (!first || !second) return 1;
  return hidden->Hide(*first, *second) ? 0 : 1;
}

}  // namespace cli
