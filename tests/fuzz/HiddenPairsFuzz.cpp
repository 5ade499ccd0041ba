// Lists of hidden pairs as any bytes: opening one must never harm, whatever
// it held, and a pair hidden in it afterwards must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/HiddenPairs.h"
#include "platform/DataFile.h"
#include "platform/FileSystem.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

std::wstring g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = fuzzsupport::ScratchFile(".hidden");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzsupport::WriteInput(g_file, data, size)) return 0;
  const engine::JudgedFile a{L"/pictures/a\t%.jpg", 1, 2}, b{L"/pictures/b.jpg", 3, 4};
  {
    auto pairs = engine::HiddenPairs::Open(g_file, nullptr);
    if (!pairs) __builtin_trap();
    for (const engine::HiddenPair& pair : pairs->List())
      if (pair.first.path.empty() || pair.second.path.empty()) __builtin_trap();
    if (!pairs->Hide(b, a)) __builtin_trap();
  }
  auto again = engine::HiddenPairs::Open(g_file, nullptr);
  if (!again || !again->Contains(a, b)) __builtin_trap();
  return 0;
}
