#pragma once
// The one file a fuzz target writes each input to: memory-backed where the
// system has it, named after the process, removed when the process ends.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/DataFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace fuzzsupport {

inline const std::wstring& ScratchFile(const char* suffix = "") {
  static const std::wstring file = [suffix] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return platform::FromUtf8(std::string(base) + "/duplora-fuzz-" + std::to_string(getpid()) +
                              suffix);
  }();
  static const bool removedAtExit = [] {
    return atexit([] { unlink(platform::ToUtf8(file).c_str()); }) == 0;
  }();
  (void)removedAtExit;
  return file;
}

// Puts an input in the scratch file, with nothing the previous input had
// set aside beside it; false when it cannot be written.
inline bool WriteInput(const std::wstring& file, const uint8_t* data, size_t size) {
  platform::RemoveFile(file + L".damaged");
  platform::RemoveFile(file + L".newer");
  return platform::WriteFileBytes(file,
                                  std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace fuzzsupport
