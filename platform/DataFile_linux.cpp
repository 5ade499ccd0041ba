/*
 * Implements the data-file calls with POSIX: paths are converted to UTF-8, each descriptor is kept
 * in the opaque handle, and flock on a side file serves as the lock between processes. Appends
 * rely on O_APPEND to reach the end of the file. A replacement is written to a mkostemp temporary,
 * fsynced, renamed over the path, and then the folder is fsynced so the rename itself is durable.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DataFile.h"
#include "platform/Text.h"

namespace platform {
namespace {

// The handle stores fd + 1, so descriptor 0 becomes 1 and a null handle never names a valid
// descriptor.
int FdOf(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1; }
void* HandleOf(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }

// Device and inode together tell files apart; a replacement renamed onto the path has a different
// inode, so the identity changes.
std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// write may take fewer bytes than asked, so it loops; EINTR retries, and a zero-byte write returns
// false instead of spinning.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// With no slash the bare name comes back, relative to the working folder; "/home/u/app.ini" with
// "x.db" gives "/home/u/x.db".
std::wstring DataFilePath(const std::wstring& settingsFile, const std::wstring& name) {
  const size_t slash = settingsFile.find_last_of(L'/');
  if (slash == std::wstring::npos) return name;
  return settingsFile.substr(0, slash + 1) + name;
}

std::optional<std::wstring> UserCacheFolder() {
  // The base directory rules: a relative XDG_CACHE_HOME is to be ignored.
  const char* cache = getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return FromUtf8(cache);
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') return std::nullopt;
  return FromUtf8(std::string(home) + "/.cache");
}

// mkdir is tried on each prefix that ends before a slash and on the whole path, with errors
// ignored, so existing folders do no harm; only the final stat decides. For "/a/b" it tries "/a",
// then "/a/b".
bool MakeFolders(const std::wstring& folder) {
  const std::string path = ToUtf8(folder);
  for (size_t at = 1; at <= path.size(); ++at)
    if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0700);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DataFileLock::DataFileLock(const std::wstring& path) {
  // Each lock opens its own description, so flock also excludes threads of one process.
  const int fd = open(ToUtf8(path + L".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  int r;
  // flock waits until the holder releases the lock; a signal that interrupts the wait restarts it.
  do r = flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    close(fd);
    return;
  }
  handle_ = HandleOf(fd);
}

DataFileLock::~DataFileLock() {
  if (handle_) close(FdOf(handle_));
}

std::unique_ptr<DataFile> DataFile::Open(const std::wstring& path, bool create) {
  const int fd =
      open(ToUtf8(path).c_str(), O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Only regular files are accepted, so a folder or device at the path gives nothing.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<DataFile>(new DataFile(HandleOf(fd)));
}

DataFile::~DataFile() { close(FdOf(handle_)); }

bool DataFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  auto* out = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = pread(FdOf(handle_), out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file ended before size bytes were read.
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

uint64_t DataFile::Size() const {
  struct stat st {};
  // A failing fstat gives 0, the same as an empty file.
  return fstat(FdOf(handle_), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool DataFile::Append(std::string_view bytes) { return WriteAll(FdOf(handle_), bytes); }

bool DataFile::Truncate(uint64_t size) {
  return ftruncate(FdOf(handle_), static_cast<off_t>(size)) == 0;
}

bool DataFile::Sync() { return fdatasync(FdOf(handle_)) == 0; }

std::string DataFile::Identity() const {
  struct stat st {};
  return fstat(FdOf(handle_), &st) == 0 ? IdentityOf(st) : std::string();
}

std::optional<std::string> FileIdentityAt(const std::wstring& path) {
  struct stat st {};
  if (stat(ToUtf8(path).c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

DataFileReplacement::DataFileReplacement(const std::wstring& path) : path_(path) {
  std::string temp = ToUtf8(path) + ".new-XXXXXX";
  // mkostemp replaces the six X's with a unique suffix and creates the file exclusively with mode
  // 0600; fchmod widens it to 0644 to match files made by Open.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  fchmod(fd, 0644);
  temp_ = FromUtf8(temp);
  handle_ = HandleOf(fd);
  ok_ = true;
}

// Commit clears handle_, so only an uncommitted replacement removes its temporary here.
DataFileReplacement::~DataFileReplacement() {
  if (handle_) {
    close(FdOf(handle_));
    unlink(ToUtf8(temp_).c_str());
  }
}

bool DataFileReplacement::Write(std::string_view bytes) {
  // After one failed write ok_ stays false and later writes are skipped, so Commit sees a failure
  // that happened anywhere.
  ok_ = ok_ && WriteAll(FdOf(handle_), bytes);
  return ok_;
}

bool DataFileReplacement::Commit() {
  if (!handle_) return false;
  const int fd = FdOf(handle_);
  // The content is fsynced before the rename, so the path never names a file whose content has not
  // reached the disk; a failing close also counts as a failure.
  bool ok = ok_ && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  handle_ = nullptr;
  const std::string temp = ToUtf8(temp_);
  if (ok) ok = rename(temp.c_str(), ToUtf8(path_).c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with its folder.
  const std::string folder = ToUtf8(DataFilePath(path_, L"."));
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
  return rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

bool RemoveFile(const std::wstring& path) {
  return unlink(ToUtf8(path).c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
