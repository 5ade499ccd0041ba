// clang-format off
#include <windows.h>
// clang-format on

#include <shlobj.h>

#include "platform/FileSystem.h"
#include "platform/Handles_win.h"

namespace platform {
namespace {

// FILETIME's two halves joined into one count of 100-nanosecond intervals since 1601. This is the
// same scale the Linux Ticks builds from a timespec.
uint64_t Ticks(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// WIN32_FIND_DATAW and WIN32_FILE_ATTRIBUTE_DATA share these fields.
template <typename Data>
DirEntry EntryWithoutName(const Data& data) {
  DirEntry entry;
  entry.attributes = data.dwFileAttributes;
  entry.creationTime = Ticks(data.ftCreationTime);
  entry.lastAccessTime = Ticks(data.ftLastAccessTime);
  entry.lastWriteTime = Ticks(data.ftLastWriteTime);
  // The size from two 32-bit halves: high 1 and low 0 give 4294967296.
  entry.fileSize = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return entry;
}

DirEntry FromFindData(const WIN32_FIND_DATAW& data) {
  DirEntry entry = EntryWithoutName(data);
  // cFileName is the bare entry name, without its folder.
  entry.name = data.cFileName;
  return entry;
}

}  // namespace

std::optional<uint32_t> FileAttributes(const std::wstring& path) {
  // A missing or inaccessible path gives INVALID_FILE_ATTRIBUTES, which becomes nothing.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

std::optional<DirEntry> FileEntry(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  DirEntry entry = EntryWithoutName(data);
  // The name is whatever follows the last backslash or slash. For "C:\dir\" that is an empty name,
  // since no trailing separator is stripped here.
  const size_t cut = path.find_last_of(L"\\/");
  entry.name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  return entry;
}

// Holds one entry read ahead. FindFirstFileW fills data in the constructor, and each Next hands
// that out before fetching the following one.
struct DirectoryEnumerator::Impl {
  UniqueFindHandle find;
  WIN32_FIND_DATAW data{};
  bool pending = false;
};

DirectoryEnumerator::DirectoryEnumerator(const std::wstring& folderPrefix)
    : impl_(std::make_unique<Impl>()) {
  // The prefix is used as given, so it must end with a separator: "C:\dir\" becomes "C:\dir\*.*".
  // The listing includes whatever FindFirstFileW reports, such as "." and "..".
  const std::wstring pattern = folderPrefix + L"*.*";
  impl_->find.reset(::FindFirstFileW(pattern.c_str(), &impl_->data));
  // An invalid find handle (no match, or a missing folder) leaves nothing pending, so the first
  // Next returns false.
  impl_->pending = static_cast<bool>(impl_->find);
}

DirectoryEnumerator::~DirectoryEnumerator() = default;

bool DirectoryEnumerator::Next(DirEntry& entry) {
  if (!impl_->pending) return false;
  entry = FromFindData(impl_->data);
  // A failing FindNextFileW ends the listing after the entry just handed out.
  impl_->pending = ::FindNextFileW(impl_->find.get(), &impl_->data) != 0;
  return true;
}

std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) {
  wchar_t buffer[520];
  // Success gives the length without the NUL, while a buffer too small gives the size needed. So n
  // >= 520 means the value did not fit, and 0 covers both unset and empty.
  const DWORD n = ::GetEnvironmentVariableW(name.c_str(), buffer, 520);
  if (n == 0 || n >= 520) return std::nullopt;
  return std::wstring(buffer, n);
}

std::wstring ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // When the path is cut short the result equals the buffer size, so only n < size proves a
    // whole path. The buffer grows 260, 520, 1040, and so on. A failure returns 0 and yields an
    // empty path.
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::wstring> UserAppDataFolder() {
  wchar_t folder[MAX_PATH];
  // The per-user application data folder, written into a MAX_PATH buffer as this call requires.
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::nullopt;
  return std::wstring(folder);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  // Sizes above 0x7FFFFFFF are refused, so the whole file fits one DWORD-sized ReadFile.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips the read and returns an empty string. A short read counts as failure.
  if (!bytes.empty() &&
      (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size()))
    return std::nullopt;
  return bytes;
}

bool MoveFileNoReplace(const std::wstring& from, const std::wstring& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
  return ::MoveFileW(from.c_str(), to.c_str()) != FALSE;
}

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  // CREATE_ALWAYS creates or truncates the file, and share mode 0 keeps others out while it is
  // open.
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  // One WriteFile call. Writing fewer bytes than asked counts as failure.
  return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

}  // namespace platform
