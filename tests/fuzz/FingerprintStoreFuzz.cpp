// Arbitrary bytes as a fingerprint store: the store opens (set aside and
// rebuilt where it must be), a hit is only ever a whole sound record, and
// the rebuilt file takes an entry and gives it back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/FingerprintStore.h"
#include "platform/DataFile.h"
#include "platform/FileSystem.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

std::wstring g_file;

engine::ImageEntry Probe(int number) {
  engine::ImageEntry entry = engine::EmptyEntry();
  entry.SetPath(L"/pictures/" + std::to_wstring(number) + L".jpg");
  for (int i = 0; i < engine::kSignatureBytes; ++i)
    entry.signature[i] = static_cast<uint8_t>(i * number);
  engine::FillTurnedSignatures(entry);
  entry.width = entry.height = 128;
  entry.aspect = 1;
  entry.fileSize = 1000 + number;
  entry.lastWrite = 5000 + number;
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = fuzzsupport::ScratchFile(".dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzsupport::WriteInput(g_file, data, size)) return 0;
  auto store = engine::FingerprintStore::Open(g_file, UINT64_MAX, nullptr);
  if (!store) __builtin_trap();
  for (int number = 0; number < 4; ++number) {
    const engine::ImageEntry probe = Probe(number);
    platform::DirEntry found;
    found.fileSize = probe.fileSize;
    found.lastWriteTime = probe.lastWrite;
    // Whatever a record says, a hit carries the asked path, size and time.
    if (auto hit = store->Lookup(probe.Path(), found, engine::SignatureRule::FullImage)) {
      if (hit->Path() != probe.Path() || hit->fileSize != probe.fileSize) __builtin_trap();
    }
  }
  const engine::ImageEntry added = Probe(7);
  store->Add(added, engine::SignatureRule::FullImage);
  store.reset();
  store = engine::FingerprintStore::Open(g_file, UINT64_MAX, nullptr);
  platform::DirEntry found;
  found.fileSize = added.fileSize;
  found.lastWriteTime = added.lastWrite;
  auto hit = store ? store->Lookup(added.Path(), found, engine::SignatureRule::FullImage) : nullptr;
  if (!hit || std::memcmp(hit.get(), &added, sizeof added) != 0) __builtin_trap();
  return 0;
}
