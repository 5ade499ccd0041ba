// The commands of duplora-cli. Each takes its arguments (without the command
// word) and returns the process exit status: 0 done, 1 a file is no picture
// or cannot be written, 2 bad arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CompareSettings.h"
#include "engine/TextLookup.h"

namespace engine {
class FingerprintStore;
class HiddenPairs;
}  // namespace engine

namespace cli {

// What a path box's edit field holds at most.
inline constexpr size_t kPathBoxChars = 254;

// The interface texts in the language of the command (the user's, or --lang).
engine::TextLookup InterfaceTexts();
// Makes the language of this code ("EN", "DE", ...) the one of the texts; false for an unknown
// code.
bool SelectLanguage(const std::wstring& code);

using Arguments = std::vector<std::wstring>;

int InfoCommand(const Arguments& args);
int CollectCommand(const Arguments& args);
int FindCommand(const Arguments& args);
int RateCommand(const Arguments& args);
int StoreCommand(const Arguments& args);
int IgnoreCommand(const Arguments& args);

// Prints the usage line of a command on standard error and returns 2.
int UsageError(const std::wstring& message);
// One line on standard error, after the program's name.
void SayOnStderr(const std::wstring& text);

// Parses a whole decimal number; false for anything else.
bool ParseNumber(const std::wstring& text, int& value);

// The pair test's options, the same for find and rate: --similarity N, --rule N,
// --rotated, --flipped, --negative. Steps i over a value it takes. Nothing when
// args[i] is none of them; otherwise 0, or UsageError's status for a bad value.
std::optional<int> TakePairTestOption(const Arguments& args, size_t& i,
                                      engine::CompareSettings& settings);

// The fingerprint store of find and store: on unless --no-store; --store FILE
// names another file than the user's; --store-cap MB caps its size.
struct StoreChoice {
  bool use = true;
  std::wstring path;
  uint64_t capBytes = 2ull << 30;
};
std::optional<int> TakeStoreOption(const Arguments& args, size_t& i, StoreChoice& choice);
// The store, or nothing (said on standard error) when it cannot be used.
std::unique_ptr<engine::FingerprintStore> OpenStore(const StoreChoice& choice);

// The list of pairs judged not similar: --hidden FILE names another than the
// one beside the user's settings.
std::optional<int> TakeHiddenPairsOption(const Arguments& args, size_t& i, std::wstring& path);
// The list (path empty: the user's), or nothing (said on standard error) when it cannot be used.
std::unique_ptr<engine::HiddenPairs> OpenHiddenPairs(std::wstring path);

}  // namespace cli
