/*
 * Reads and writes the keep-fingerprints switch in a CMyProfStr store, and derives the fingerprint
 * store's byte cap and file path from the same store.
 */
#include "app/KeptFingerprints.h"

#include "platform/DataFile.h"

namespace app {

bool KeepFingerprints(const CMyProfStr& store) {
  CNamedInt keep(kKeepFingerprintsKey, 0);
  keep.Load(store);
  // Any nonzero stored value counts as on.
  return keep.value != 0;
}

bool SetKeepFingerprints(bool keep, CMyProfStr& store) {
  return CNamedInt(kKeepFingerprintsKey, keep ? 1 : 0).Save(store);
}

uint64_t FingerprintStoreCapBytes(const CMyProfStr& store) {
  // At least a megabyte; at most what a 32-bit count of megabytes gives.
  const int megabytes = store.ReadInt(store.SettingsName(), kFingerprintStoreCapKey,
                                      kDefaultFingerprintStoreCapMb, 1, 0x7FFFFFFF);
  // Widening before the shift keeps it from overflowing int: the default 2048 gives 2048 << 20 =
  // 2,147,483,648 bytes.
  return static_cast<uint64_t>(megabytes) << 20;
}

std::wstring FingerprintStorePath(const CMyProfStr& store) {
  return platform::DataFilePath(store.SettingsPath(), kFingerprintStoreFile);
}

}  // namespace app
