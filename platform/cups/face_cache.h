// Results of finding, measuring and cutting down a face, kept between prints in the user's cache
// folder and taken again only while every file they came from is as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file or folder as it was seen: missing, or its identity, size and times. A file written
// again, replaced, removed or created since differs from what was seen.
struct FileState {
  std::string path;
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0, changedNs = 0;
  std::uint32_t mode = 0;
};
FileState Observe(const std::string& path);
bool StillAsSeen(const FileState& seen);

// A result's fields written one after the other, numbers as 8 bytes, texts with their length.
struct CacheWriter {
  std::string out;
  void Number(std::uint64_t value);
  void Text(std::string_view text);
};
// Reads them back in the same order; any shortfall or oversized text marks the result damaged.
struct CacheReader {
  std::string_view rest;
  bool damaged = false;
  std::uint64_t Number();
  std::string_view Text();
};

// Entries in $XDG_CACHE_HOME/kestor (else ~/.cache/kestor), each named by its key's hash and
// holding the whole key, the states of the files its result came from, the result, and a
// checksum. An entry whose key differs, whose files changed or that is damaged is not taken; a
// folder that cannot be made or written leaves every print to do the work itself. Entries are
// written to a temporary file and renamed into place, so a print running at the same time reads
// either the old entry or the new one whole.
class FaceCache {
 public:
  // The user's cache folder; nothing without a home folder to put it in.
  static std::optional<std::string> Folder();

  // The result kept for `key`, when its files are as they were.
  static std::optional<std::string> Take(const std::string& kind, const std::string& key);
  // Keeps `result` for `key`; silently does nothing when the folder cannot be written.
  static void Keep(const std::string& kind, const std::string& key,
                   const std::vector<FileState>& sources, const std::string& result);
};

}  // namespace platform
