// What the watcher of a spool folder needs from the system: folder listings, the files of a
// request, the inotify watch and kestor run until it is done with a report.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/fs.h"

namespace platform {

// The names in a folder ("." and ".." left out), or nothing when it cannot be read.
std::optional<std::vector<std::string>> ListFolder(const std::string& folder);
// The names in a folder, oldest change first (then by name); empty when it cannot be read.
std::vector<std::string> ListFolderByAge(const std::string& folder);
// The path with every symbolic link resolved, or nothing when it leads to no entry.
std::optional<std::string> ResolvePath(const std::string& path);

// Renames `from` to `to` in the same folder; false (errno set) when it fails, ENOENT when `from`
// is gone.
bool RenameEntry(const std::string& from, const std::string& to);
// Removes a file or a symbolic link itself; false when it fails.
bool RemoveEntry(const std::string& path);

struct SmallFile {
  enum class Kind { kRead, kNotRegular, kTooLong, kUnreadable } kind = Kind::kUnreadable;
  std::string bytes;
  std::string reason;  // for kUnreadable: strerror
};
// Reads a regular file of at most `limit` bytes without following a symbolic link and without
// waiting on a FIFO.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);

// Writes `bytes` to `draft`, closes it and renames it to `path`; false with errno set when a
// step fails.
bool WriteThenRename(const std::string& draft, const std::string& path, std::string_view bytes);

// An inotify watch on a folder that survives the folder's removal: it watches the parent too and
// takes the folder up again when a folder of that name is made.
class FolderWatch {
 public:
  explicit FolderWatch(std::string folder);
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  struct Events {
    std::vector<std::string> names;  // entries closed after writing or moved in, in order
    bool remade = false;             // the folder was made again (or watched anew): list it
  };
  // Waits up to `timeout` for events. Raises EInOutError when inotify fails.
  Events Wait(std::chrono::milliseconds timeout);

 private:
  void WatchFolder();

  std::string folder_;
  std::string parent_;
  std::string leaf_;
  FileHandle inotify_;
  int folderWatch_ = -1;
  int parentWatch_ = -1;
};

// How a kestor run ended for the DOS side.
struct DoneResult {
  bool started = false;
  bool exited = false;  // false: it handed over to its dialog program, which runs on
  int status = 0;       // the exit code when exited (128 + signal when killed)
  std::string reason;   // why it could not be started
};

// Runs `program` with `words` (no shell) in `folder`, with this process's environment and the
// variable of kDoneDescriptorVariable naming an inherited pipe's writing end, and returns when the
// program exits or closes that descriptor (when it hands over to its dialog program).
DoneResult RunUntilDone(const std::string& program, const std::vector<std::string>& words,
                        const std::string& folder);
// Collects the exit of programs that ran on after RunUntilDone returned.
void CollectEndedPrograms();

// The folder of the running program.
std::string OwnFolder();

}  // namespace platform
