// The fingerprint store of duplora-cli: where it is, the options that name
// another or none, and the store command.
#include "app/KeptFingerprints.h"
#include "app/MyProfStr.h"
#include "cli/Commands.h"
#include "engine/FingerprintStore.h"
#include "engine/NumberTexts.h"
#include "platform/Console.h"
#include "platform/DataFile.h"

namespace cli {

// On Windows the program's own store path, after the settings are set up; elsewhere "duplora" in
// the user's cache folder, made if needed. Nothing only when no cache folder is known.
std::optional<std::wstring> DefaultStorePath() {
#ifdef _WIN32
  // Beside the settings file, as the program keeps it.
  app::Settings().Init();
  return app::FingerprintStorePath();
#else
  const auto cache = platform::UserCacheFolder();
  if (!cache) return std::nullopt;
  const std::wstring folder = *cache + L"/duplora";
  // Made before the path is returned so the store can create its file there; the result is not
  // checked.
  platform::MakeFolders(folder);
  return folder + L"/" + app::kFingerprintStoreFile;
#endif
}

std::optional<int> TakeStoreOption(const Arguments& args, size_t& i, StoreChoice& choice) {
  const std::wstring& arg = args[i];
  if (arg == L"--no-store") {
    choice.use = false;
    return 0;
  }
  if (arg == L"--store") {
    if (i + 1 >= args.size() || args[i + 1].empty())
      return UsageError(L"--store takes a file name");
    choice.path = args[++i];
    return 0;
  }
  if (arg == L"--store-cap") {
    int megabytes = 0;
    // The value's ++i happens inside the test, and a missing value stops it first; "--store-cap 0"
    // fails the megabytes < 1 test.
    if (i + 1 >= args.size() || !ParseNumber(args[++i], megabytes) || megabytes < 1)
      return UsageError(L"--store-cap takes a size in megabytes");
    // Megabytes to bytes by a shift of 20: 512 gives 536,870,912; nine digits at most cannot
    // overflow 64 bits.
    choice.capBytes = static_cast<uint64_t>(megabytes) << 20;
    return 0;
  }
  return std::nullopt;
}

std::unique_ptr<engine::FingerprintStore> OpenStore(const StoreChoice& choice) {
  // --no-store gives null without a message.
  if (!choice.use) return nullptr;
  std::wstring path = choice.path;
  if (path.empty()) {
    const auto found = DefaultStorePath();
    if (!found) {
      SayOnStderr(L"no folder for the fingerprint store; going on without it");
      return nullptr;
    }
    path = *found;
  }
  // Open reports its own failures through SayOnStderr.
  return engine::FingerprintStore::Open(path, choice.capBytes, SayOnStderr);
}

int StoreCommand(const Arguments& args) {
  StoreChoice choice;
  bool clear = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--clear") {
      clear = true;
    } else if (const std::optional<int> status = TakeStoreOption(args, i, choice)) {
      if (*status) return *status;
    } else {
      return UsageError(L"unknown option: " + args[i]);
    }
  }
  // --no-store with the store command is a usage error.
  if (!choice.use) return UsageError(L"store needs a store");
  // The path is settled here so Clear has a file; clearing never opens the store.
  if (choice.path.empty()) {
    const auto found = DefaultStorePath();
    if (!found) {
      SayOnStderr(L"no folder for the fingerprint store");
      return 1;
    }
    choice.path = *found;
  }
  if (clear) {
    if (engine::FingerprintStore::Clear(choice.path)) return 0;
    SayOnStderr(L"cannot clear the fingerprint store " + choice.path);
    return 1;
  }
  std::unique_ptr<engine::FingerprintStore> store = OpenStore(choice);
  if (!store) return 1;
  // Prints path, entry count, and file size in bytes and as text.
  platform::WriteOut(store->path() + L"\n" + std::to_wstring(store->size()) + L" entries\n" +
                     std::to_wstring(store->fileBytes()) + L" bytes (" +
                     engine::SizeText(store->fileBytes()) + L")\n");
  return 0;
}

}  // namespace cli
