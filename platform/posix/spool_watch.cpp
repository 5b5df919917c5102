// The watcher's system calls: readdir, realpath, rename, inotify, fork and exec, waitpid.
#include "platform/posix/spool_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/posix/program_handover.h"

namespace platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsEntry(const char* name) {
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

}  // namespace

std::optional<std::vector<std::string>> ListFolder(const std::string& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (IsEntry(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

std::vector<std::string> ListFolderByAge(const std::string& folder) {
  const std::optional<std::vector<std::string>> names = ListFolder(folder);
  if (!names) return {};
  std::vector<std::tuple<long long, long long, std::string>> aged;
  for (const std::string& name : *names) {
    struct stat info {};
    if (::lstat((folder + "/" + name).c_str(), &info) != 0) continue;
    aged.emplace_back(info.st_mtim.tv_sec, info.st_mtim.tv_nsec, name);
  }
  std::sort(aged.begin(), aged.end());
  std::vector<std::string> sorted;
  for (auto& entry : aged) sorted.push_back(std::move(std::get<2>(entry)));
  return sorted;
}

std::optional<std::string> ResolvePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

bool RenameEntry(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveEntry(const std::string& path) { return ::unlink(path.c_str()) == 0; }

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
  SmallFile file;
  FileHandle fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) {
    // O_NOFOLLOW refuses a symbolic link with ELOOP.
    file.kind = errno == ELOOP ? SmallFile::Kind::kNotRegular : SmallFile::Kind::kUnreadable;
    file.reason = std::strerror(errno);
    return file;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.kind = SmallFile::Kind::kNotRegular;
    return file;
  }
  std::string bytes(limit + 1, '\0');
  const std::ptrdiff_t count =
      ReadFully(fd.Get(), std::as_writable_bytes(std::span<char>(bytes.data(), bytes.size())));
  if (count < 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  if (static_cast<std::size_t>(count) > limit) {
    file.kind = SmallFile::Kind::kTooLong;
    return file;
  }
  bytes.resize(static_cast<std::size_t>(count));
  file.kind = SmallFile::Kind::kRead;
  file.bytes = std::move(bytes);
  return file;
}

bool WriteThenRename(const std::string& draft, const std::string& path, std::string_view bytes) {
  FileHandle fd(::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.IsOpen()) return false;
  if (!WriteFully(fd.Get(), std::as_bytes(std::span<const char>(bytes.data(), bytes.size())))) {
    const int reason = errno;
    ::unlink(draft.c_str());
    errno = reason;
    return false;
  }
  if (const int reason = fd.Close(); reason != 0) {
    ::unlink(draft.c_str());
    errno = reason;
    return false;
  }
  return ::rename(draft.c_str(), path.c_str()) == 0;
}

FolderWatch::FolderWatch(std::string folder) : folder_(std::move(folder)) {
  const std::filesystem::path path = std::filesystem::path(folder_).lexically_normal();
  const std::filesystem::path leaf = path.has_filename() ? path : path.parent_path();
  leaf_ = leaf.filename().string();
  parent_ = leaf.parent_path().string();
  if (parent_.empty()) parent_ = ".";
  inotify_ = FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify_.IsOpen()) RaiseInOutError(errno);
  parentWatch_ =
      ::inotify_add_watch(inotify_.Get(), parent_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
  WatchFolder();
}

void FolderWatch::WatchFolder() {
  folderWatch_ = ::inotify_add_watch(inotify_.Get(), folder_.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
}

FolderWatch::Events FolderWatch::Wait(std::chrono::milliseconds timeout) {
  Events events;
  pollfd ready{inotify_.Get(), POLLIN, 0};
  const int count = ::poll(&ready, 1, static_cast<int>(timeout.count()));
  if (count < 0) {
    if (errno == EINTR) return events;
    RaiseInOutError(errno);
  }
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = ::read(inotify_.Get(), buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EAGAIN || errno == EINTR) break;
      RaiseInOutError(errno);
    }
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string name = event->len > 0 ? std::string(event->name) : std::string();
      if (event->wd == folderWatch_ && folderWatch_ >= 0) {
        // A removed folder ends its watch silently.
        if ((event->mask & IN_IGNORED) != 0) folderWatch_ = -1;
        if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) events.names.push_back(name);
      } else if (event->wd == parentWatch_ && name == leaf_ &&
                 (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        WatchFolder();
        events.remade = true;
      }
      if ((event->mask & IN_Q_OVERFLOW) != 0) events.remade = true;
    }
  }
  if (folderWatch_ < 0) {
    // The folder may be back before its creation was seen: take it up again when it is.
    WatchFolder();
    if (folderWatch_ >= 0) events.remade = true;
  }
  return events;
}

DoneResult RunUntilDone(const std::string& program, const std::vector<std::string>& words,
                        const std::string& folder) {
  DoneResult result;
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) {
    result.reason = std::string("no pipe: ") + std::strerror(errno);
    return result;
  }
  FileHandle reading(done[0]);
  FileHandle writing(done[1]);
  // An error pipe: exec closes it; a failed chdir or exec writes its errno into it.
  int failure[2];
  if (::pipe2(failure, O_CLOEXEC) != 0) {
    result.reason = std::string("no pipe: ") + std::strerror(errno);
    return result;
  }
  FileHandle failureReading(failure[0]);
  FileHandle failureWriting(failure[1]);

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvText) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string variable(kDoneDescriptorVariable);

  const pid_t pid = ::fork();
  if (pid < 0) {
    result.reason = std::string("fork failed: ") + std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec, but setenv: this process has one thread.
    const int fd = ::fcntl(writing.Get(), F_DUPFD, 3);
    const std::string number = std::to_string(fd);
    int error = 0;
    if (fd < 0 || ::setenv(variable.c_str(), number.c_str(), 1) != 0 ||
        ::chdir(folder.c_str()) != 0) {
      error = errno;
    } else {
      ::execv(program.c_str(), argv.data());
      error = errno;
    }
    [[maybe_unused]] const ssize_t written = ::write(failure[1], &error, sizeof error);
    ::_exit(127);
  }
  writing.Close();
  failureWriting.Close();
  int error = 0;
  ssize_t got;
  do {
    got = ::read(failureReading.Get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof error) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.reason = (error == ENOENT && ::access(program.c_str(), X_OK) == 0
                         ? folder + ": " + std::strerror(error)
                         : program + " in " + folder + ": " + std::strerror(error));
    return result;
  }
  result.started = true;
  // The end of the descriptor: the program exited, or handed over to its dialog program.
  char byte = 0;
  ssize_t read;
  do {
    read = ::read(reading.Get(), &byte, 1);
  } while (read > 0 || (read < 0 && errno == EINTR));
  int status = 0;
  // A program that exits closes the descriptor just before; give it a moment to be collected.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      result.exited = true;
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return result;
    }
    if (ended < 0) break;
    ::usleep(500);
  }
  return result;
}

void CollectEndedPrograms() {
  int status = 0;
  while (::waitpid(-1, &status, WNOHANG) > 0) {
  }
}

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return self.parent_path().string();
}

}  // namespace platform
