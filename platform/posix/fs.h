// Thin POSIX file layer: an owned descriptor, the existence test and errno-to-error mapping.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// The Windows-style code (2 to 5) that a POSIX errno stands for, or 0 when it has none.
int WindowsCodeFromErrno(int err);

// The message of an input/output error code ("File not found", "I/O error 28", ...).
std::string InOutErrorMessage(int code);

// Raises EInOutError for the given errno value.
[[noreturn]] void RaiseInOutError(int err);

// True when the name finds an existing entry that is not a directory.
bool FileExists(const std::string& name);

// An open file descriptor, closed when the object goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; returns 0 or the errno of a failed close.
  int Close();

 private:
  int fd_ = -1;
};

// Opens for reading; on failure the handle is closed and errno tells why.
FileHandle OpenForReading(const std::string& name);

// Opens a file to be read from start to end; raises EInOutError when it cannot be opened or is a
// directory (which open() accepts, only the first read failing).
FileHandle OpenForSequentialReading(const std::string& name);

// Opens for reading without waiting: a FIFO of that name does not hang the caller. On failure
// the handle is closed and errno tells why.
FileHandle OpenForReadingNoWait(const std::string& name);

// Opens an existing file for writing in place (its tail beyond what is written survives), without
// waiting on a FIFO that has no reader. On failure the handle is closed and errno tells why.
FileHandle OpenExistingForWriting(const std::string& name);

// Creates the file, or empties an existing one, for writing. On failure errno tells why.
FileHandle CreateForWriting(const std::string& name);

// Deletes the file; raises EInOutError when it cannot.
void RemoveFile(const std::string& name);

// Reads until `buffer` is full or the file ends; returns the count, or -1 with errno set.
std::ptrdiff_t ReadFully(int fd, std::span<std::byte> buffer);

// Writes all of `data`; returns false with errno set when a write fails.
bool WriteFully(int fd, std::span<const std::byte> data);

}  // namespace platform
