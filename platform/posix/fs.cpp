// POSIX file helpers and the mapping of errno to the program's input/output error codes.
#include "platform/posix/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/exceptions.h"

namespace platform {

int WindowsCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return 5;
    default:
      return 0;
  }
}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void RaiseInOutError(int err) {
  // An errno without a counterpart keeps its own number and the general message, so EIO (5)
  // does not pass for "File access denied".
  const int code = WindowsCodeFromErrno(err);
  if (code == 0) throw EInOutError(err, "I/O error " + std::to_string(err));
  throw EInOutError(code, InOutErrorMessage(code));
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int FileHandle::Close() {
  if (fd_ < 0) return 0;
  const int fd = Release();
  return ::close(fd) == 0 ? 0 : errno;
}

FileHandle OpenForReading(const std::string& name) {
  return FileHandle(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
}

FileHandle OpenForSequentialReading(const std::string& name) {
  FileHandle file = OpenForReading(name);
  if (!file.IsOpen()) RaiseInOutError(errno);
  // Refused here, so that a caller's steps after a successful open never run for a directory.
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) RaiseInOutError(errno);
  if (S_ISDIR(st.st_mode)) RaiseInOutError(EISDIR);
  // Only advice for the kernel's read-ahead: a failure changes nothing the caller can see.
  (void)::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return file;
}

FileHandle OpenForReadingNoWait(const std::string& name) {
  return FileHandle(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

FileHandle OpenExistingForWriting(const std::string& name) {
  return FileHandle(::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
}

FileHandle CreateForWriting(const std::string& name) {
  return FileHandle(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

void RemoveFile(const std::string& name) {
  if (::unlink(name.c_str()) != 0) RaiseInOutError(errno);
}

std::ptrdiff_t ReadFully(int fd, std::span<std::byte> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool WriteFully(int fd, std::span<const std::byte> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
