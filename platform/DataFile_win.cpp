// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/DataFile.h"

namespace platform {
namespace {

// handle_ holds the HANDLE itself; INVALID_HANDLE_VALUE is never stored, so null means there is no
// handle.
HANDLE Native(void* handle) { return static_cast<HANDLE>(handle); }

// Readers and writers of other processes may hold the file open while we
// append, and a replacement may take its name meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The volume serial number and the 64-bit file index identify a file; when the query fails the
// result is the empty string.
std::string IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return {};
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

// WriteFile takes a DWORD length, so bytes go in chunks of at most 16 MiB (1 << 24); a write of
// zero bytes counts as a failure.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 24));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::wstring DataFilePath(const std::wstring& settingsFile, const std::wstring& name) {
  // Both separators count: "C:\cfg\app.ini" with "x.db" gives "C:\cfg\x.db"; with no separator the
  // bare name comes back.
  const size_t slash = settingsFile.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return name;
  return settingsFile.substr(0, slash + 1) + name;
}

std::optional<std::wstring> UserCacheFolder() {
  wchar_t folder[MAX_PATH];
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::nullopt;
  return std::wstring(folder);
}

bool MakeFolders(const std::wstring& folder) {
  // The at > 2 test skips the separator in "C:\", whose prefix "C:" is a drive and not a folder to
  // create; creation errors are ignored, and only the final attribute check decides.
  for (size_t at = 0; at <= folder.size(); ++at) {
    if (at == folder.size() || ((folder[at] == L'\\' || folder[at] == L'/') && at > 2))
      ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DataFileLock::DataFileLock(const std::wstring& path) {
  // OPEN_ALWAYS makes the lock file when it is missing, and the open sharing lets every process
  // open it; exclusion comes only from LockFileEx.
  HANDLE file = ::CreateFileW((path + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  // The range of MAXDWORD low and high words from offset 0 covers the whole file; without
  // LOCKFILE_FAIL_IMMEDIATELY the call waits for the holder.
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    ::CloseHandle(file);
    return;
  }
  handle_ = file;
}

DataFileLock::~DataFileLock() {
  if (!handle_) return;
  OVERLAPPED whole{};
  ::UnlockFileEx(Native(handle_), 0, MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(Native(handle_));
}

std::unique_ptr<DataFile> DataFile::Open(const std::wstring& path, bool create) {
  // kShareAll lets other processes read and write the file and rename it while this handle stays
  // open.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // Only disk files are accepted, so a pipe or device at the path gives nothing.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<DataFile>(new DataFile(file));
}

DataFile::~DataFile() { ::CloseHandle(Native(handle_)); }

bool DataFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  auto* out = static_cast<char*>(data);
  while (size > 0) {
    // Each read carries its own offset in the OVERLAPPED structure, so it does not rely on the
    // file pointer; reads go in chunks of at most 16 MiB, and a read of zero bytes means the file
    // ended early.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
    DWORD read = 0;
    if (!::ReadFile(Native(handle_), out, chunk, &read, &at) || read == 0) return false;
    out += read;
    offset += read;
    size -= read;
  }
  return true;
}

uint64_t DataFile::Size() const {
  LARGE_INTEGER size{};
  return ::GetFileSizeEx(Native(handle_), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

bool DataFile::Append(std::string_view bytes) {
  LARGE_INTEGER zero{};
  // The handle is not opened for appending, so the pointer moves to the end first; with the lock
  // held, no other process appends between the seek and the write.
  if (!::SetFilePointerEx(Native(handle_), zero, nullptr, FILE_END)) return false;
  return WriteAll(Native(handle_), bytes);
}

bool DataFile::Truncate(uint64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts the file at the file pointer, so the pointer is placed at size first.
  return ::SetFilePointerEx(Native(handle_), at, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(Native(handle_));
}

bool DataFile::Sync() { return ::FlushFileBuffers(Native(handle_)) != FALSE; }

std::string DataFile::Identity() const { return IdentityOf(Native(handle_)); }

std::optional<std::string> FileIdentityAt(const std::wstring& path) {
  // Access 0 is enough to read file information, and FILE_FLAG_BACKUP_SEMANTICS lets a folder be
  // opened as well.
  HANDLE file = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string identity = IdentityOf(file);
  ::CloseHandle(file);
  return identity;
}

DataFileReplacement::DataFileReplacement(const std::wstring& path) : path_(path) {
  // The process id plus a counter within the process keeps temporary names apart across processes
  // and threads; CREATE_ALWAYS overwrites a leftover file of the same name.
  static std::atomic<unsigned> counter{0};
  temp_ = path + L".new-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
          std::to_wstring(counter.fetch_add(1));
  HANDLE file = ::CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = file;
  ok_ = true;
}

DataFileReplacement::~DataFileReplacement() {
  if (!handle_) return;
  ::CloseHandle(Native(handle_));
  ::DeleteFileW(temp_.c_str());
}

bool DataFileReplacement::Write(std::string_view bytes) {
  ok_ = ok_ && WriteAll(Native(handle_), bytes);
  return ok_;
}

bool DataFileReplacement::Commit() {
  if (!handle_) return false;
  // The content is flushed before any move, so the path never names a file whose content has not
  // reached the disk; a failing close also counts as a failure.
  bool ok = ok_ && ::FlushFileBuffers(Native(handle_));
  ok = ::CloseHandle(Native(handle_)) && ok;
  handle_ = nullptr;
  if (!ok) {
    ::DeleteFileW(temp_.c_str());
    return false;
  }
  constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  // MOVEFILE_WRITE_THROUGH makes the move return only once it is on the disk.
  if (::MoveFileExW(temp_.c_str(), path_.c_str(), kMove)) return true;
  // A file that another process holds open cannot be replaced, but it can be
  // renamed: the old content moves aside (its readers keep it) and goes once
  // they close it.
  const std::wstring old = temp_ + L".old";
  if (!::MoveFileExW(path_.c_str(), old.c_str(), kMove)) {
    ::DeleteFileW(temp_.c_str());
    return false;
  }
  // If the new file cannot take the name, the old content is moved back and the temporary is
  // dropped.
  if (!::MoveFileExW(temp_.c_str(), path_.c_str(), kMove)) {
    ::MoveFileExW(old.c_str(), path_.c_str(), kMove);
    ::DeleteFileW(temp_.c_str());
    return false;
  }
  ::DeleteFileW(old.c_str());
  return true;
}

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool RemoveFile(const std::wstring& path) {
  // A file that is already missing counts as removed.
  return ::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform
