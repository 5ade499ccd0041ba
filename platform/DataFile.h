// Data files kept beside the settings: a file that grows by appended records
// and is now and then replaced whole, shared by several processes.
//
//   DataFileLock lock(path);          // excludes other processes (and threads)
//   auto file = DataFile::Open(path); // reads at offsets, appends at the end
//   file->Append(bytes); file->Sync();
//   DataFileReplacement next(path);   // a whole new content, put in place at once
//   next.Write(...); next.Commit();
//
// Appends and replacements are made under the lock. A reader that opened the
// file before a replacement keeps reading the old content; Identity tells it
// that the path now names another file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file named `name` in the folder of settingsFile.
std::wstring DataFilePath(const std::wstring& settingsFile, const std::wstring& name);

// The user's folder for caches: on Linux $XDG_CACHE_HOME or ~/.cache; on
// Windows the local application-data folder. Not created here.
std::optional<std::wstring> UserCacheFolder();

// Creates a folder and its missing parents; false when it is not a folder afterwards.
bool MakeFolders(const std::wstring& folder);

// An exclusive lock between processes, held on "<path>.lock" until destruction.
// The lock file is made when missing and never removed, so every process locks the same file.
class DataFileLock {
 public:
  explicit DataFileLock(const std::wstring& path);
  ~DataFileLock();
  DataFileLock(const DataFileLock&) = delete;
  DataFileLock& operator=(const DataFileLock&) = delete;
  bool locked() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

class DataFile {
 public:
  // Opens for reading and appending; create makes a missing file (empty).
  // Nothing when the file cannot be opened so.
  static std::unique_ptr<DataFile> Open(const std::wstring& path, bool create);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Reads exactly size bytes at offset; false otherwise.
  bool ReadAt(uint64_t offset, void* data, size_t size) const;
  uint64_t Size() const;
  // Writes at the end of the file; false when not all of it was written.
  bool Append(std::string_view bytes);
  // Shortens the file (a torn last record).
  bool Truncate(uint64_t size);
  // Waits until what was appended is on the disk.
  bool Sync();
  // Tells files apart: equal only for the same file on the same volume.
  std::string Identity() const;

 private:
  explicit DataFile(void* handle) : handle_(handle) {}
  void* handle_;
};

// The identity of the file a path names now; nothing when there is none.
std::optional<std::string> FileIdentityAt(const std::wstring& path);

// A whole new content for path, written beside it and put in place by one
// rename after it reached the disk. Dropped unless committed.
class DataFileReplacement {
 public:
  explicit DataFileReplacement(const std::wstring& path);
  ~DataFileReplacement();
  DataFileReplacement(const DataFileReplacement&) = delete;
  DataFileReplacement& operator=(const DataFileReplacement&) = delete;

  bool Write(std::string_view bytes);
  bool Commit();

 private:
  std::wstring path_, temp_;
  void* handle_ = nullptr;
  bool ok_ = false;
};

// Moves a file aside, replacing an older one of that name; false when it failed.
bool MoveFileReplacing(const std::wstring& from, const std::wstring& to);
// Removes a file; true when it is gone.
bool RemoveFile(const std::wstring& path);

}  // namespace platform
