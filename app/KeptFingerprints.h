// The settings of the fingerprints kept between sessions: whether the
// program keeps them (off unless chosen in the Options menu), the size cap
// of their store, and where the store lies (beside the settings file).
#pragma once

#include <cstdint>
#include <string>

#include "app/MyProfStr.h"

namespace app {

inline constexpr wchar_t kKeepFingerprintsKey[] = L"keep_fingerprints";
inline constexpr wchar_t kFingerprintStoreCapKey[] = L"fingerprint_store_cap_mb";
inline constexpr int kDefaultFingerprintStoreCapMb = 2048;
inline constexpr wchar_t kFingerprintStoreFile[] = L"Duplora-fingerprints.dat";

bool KeepFingerprints(const CMyProfStr& store = Settings());
bool SetKeepFingerprints(bool keep, CMyProfStr& store = Settings());
uint64_t FingerprintStoreCapBytes(const CMyProfStr& store = Settings());
std::wstring FingerprintStorePath(const CMyProfStr& store = Settings());

}  // namespace app
