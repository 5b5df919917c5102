// The face cache's files: file states, the entry format, and the cache folder.
#include "platform/cups/face_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/trace.h"

namespace platform {
namespace {

// Every entry starts with these bytes; Take refuses a file without them.
constexpr std::string_view kMagic = "kestor face cache 1\n";
// Far above any face's entry or subset; a larger length is taken for damage.
constexpr std::uint64_t kMaxField = 64u << 20;

// 64-bit FNV-1a: each byte is XORed in and the hash multiplied, wrapping modulo 2^64; it names
// entry files and checksums their contents.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::int64_t Nanoseconds(const timespec& t) {
  // Seconds and nanoseconds as one count: 1 s and 500000000 ns give 1500000000.
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool SameState(const FileState& a, const FileState& b) {
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs && a.mode == b.mode;
}

std::string EntryPath(const std::string& folder, const std::string& kind, const std::string& key) {
  char name[40];
  // Sixteen hex digits of the key's hash, then the kind, as folder/0123456789abcdef.face; Take
  // tells keys sharing a name apart by the stored key.
  std::snprintf(name, sizeof name, "/%016llx.", static_cast<unsigned long long>(Fnv1a(key)));
  return folder + name + kind;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  // Only a failed open gives nothing; O_NOFOLLOW makes a link there fail. A non-regular or
  // oversized file gives an empty string, too short for Take.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) <= 2 * kMaxField) {
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);
  return data;
}

bool WriteWhole(int fd, std::string_view data) {
  while (!data.empty()) {
    // Partial writes continue with the rest and EINTR retries; any other failure or a zero write
    // gives false.
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the folder and its missing parents, for this user only.
bool MakeFolders(const std::string& folder) {
  // Starts past the leading slash: "/a/b" makes "/a" then "/a/b". An existing folder is accepted
  // with whatever mode it has.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

void CacheWriter::Number(std::uint64_t value) {
  // Little-endian whatever the host: 258 is written 02 01 then six zero bytes.
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void CacheWriter::Text(std::string_view text) {
  Number(text.size());
  out += text;
}

std::uint64_t CacheReader::Number() {
  // A shortfall returns 0 without consuming, so callers check damaged after a run of reads.
  if (rest.size() < 8) {
    damaged = true;
    return 0;
  }
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i)
    value |= std::uint64_t{static_cast<unsigned char>(rest[i])} << (8 * i);
  rest.remove_prefix(8);
  return value;
}

std::string_view CacheReader::Text() {
  const std::uint64_t size = Number();
  if (damaged || size > rest.size() || size > kMaxField) {
    damaged = true;
    return {};
  }
  // The view points into the reader's buffer and lives only as long as it.
  const std::string_view text = rest.substr(0, size);
  rest.remove_prefix(size);
  return text;
}

FileState Observe(const std::string& path) {
  FileState state;
  state.path = path;
  struct stat st {};
  // A missing or unreadable path is recorded as not existing with zero fields, so its later
  // creation shows as a change.
  if (::stat(path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = static_cast<std::uint64_t>(st.st_size);
  state.modifiedNs = Nanoseconds(st.st_mtim);
  state.changedNs = Nanoseconds(st.st_ctim);
  state.mode = st.st_mode;
  return state;
}

// A file rewritten at the same size still differs by its times, and a replaced one by its inode.
bool StillAsSeen(const FileState& seen) { return SameState(seen, Observe(seen.path)); }

std::optional<std::string> FaceCache::Folder() {
  std::string base;
  // Only absolute values count; a relative XDG_CACHE_HOME falls back to HOME.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::nullopt;
  }
  return base + "/kestor";
}

std::optional<std::string> FaceCache::Take(const std::string& kind, const std::string& key) {
  const std::optional<std::string> folder = Folder();
  if (!folder) return std::nullopt;
  // Entries are taken only from a folder of this user's that nobody else may write to.
  struct stat st {};
  // lstat, so a link in place of the folder is refused; 022 catches group or other write
  // permission.
  if (::lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 022) != 0) {
    return std::nullopt;
  }
  const std::string path = EntryPath(*folder, kind, key);
  const std::optional<std::string> data = ReadWhole(path);
  if (!data) return std::nullopt;
  const std::string_view whole(*data);
  // The shortest acceptable file is the magic bytes plus the 8-byte checksum.
  if (whole.size() < kMagic.size() + 8 || whole.substr(0, kMagic.size()) != kMagic) {
    Trace("face cache: " + path + " is damaged");
    return std::nullopt;
  }
  // The checksum covers everything before it, magic included, as Keep computed it.
  const std::string_view body = whole.substr(0, whole.size() - 8);
  CacheReader check{whole.substr(whole.size() - 8)};
  if (check.Number() != Fnv1a(body)) {
    Trace("face cache: " + path + " is damaged");
    return std::nullopt;
  }
  CacheReader in{body.substr(kMagic.size())};
  if (in.Text() != key) return std::nullopt;  // another key with the same hash
  const std::uint64_t count = in.Number();
  // A huge count from a damaged file ends soon: reads fail once the data runs out, and damaged
  // stops the loop.
  for (std::uint64_t i = 0; i < count && !in.damaged; ++i) {
    FileState seen;
    seen.path = std::string(in.Text());
    seen.exists = in.Number() != 0;
    seen.device = in.Number();
    seen.inode = in.Number();
    seen.size = in.Number();
    seen.modifiedNs = static_cast<std::int64_t>(in.Number());
    seen.changedNs = static_cast<std::int64_t>(in.Number());
    seen.mode = static_cast<std::uint32_t>(in.Number());
    if (in.damaged) break;
    // One changed source refuses the whole entry; a later Keep replaces it.
    if (!StillAsSeen(seen)) {
      Trace("face cache: " + seen.path + " changed since " + path + " was written");
      return std::nullopt;
    }
  }
  const std::string_view result = in.Text();
  if (in.damaged || !in.rest.empty()) {
    Trace("face cache: " + path + " is damaged");
    return std::nullopt;
  }
  return std::string(result);
}

void FaceCache::Keep(const std::string& kind, const std::string& key,
                     const std::vector<FileState>& sources, const std::string& result) {
  const std::optional<std::string> folder = Folder();
  if (!folder || !MakeFolders(*folder)) return;
  CacheWriter data{std::string(kMagic)};
  data.Text(key);
  data.Number(sources.size());
  for (const FileState& s : sources) {
    data.Text(s.path);
    data.Number(s.exists ? 1 : 0);
    data.Number(s.device);
    data.Number(s.inode);
    data.Number(s.size);
    data.Number(static_cast<std::uint64_t>(s.modifiedNs));
    data.Number(static_cast<std::uint64_t>(s.changedNs));
    data.Number(s.mode);
  }
  data.Text(result);
  // The checksum is over everything written so far, magic included, and is appended last.
  data.Number(Fnv1a(data.out));

  const std::string path = EntryPath(*folder, kind, key);
  // Beside the entry, so rename stays on one file system and swaps the entry in one step.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    Trace("face cache: " + *folder + " cannot be written: " + std::strerror(errno));
    return;
  }
  const bool written = WriteWhole(fd, data.out);
  const bool closed = ::close(fd) == 0;
  // On any failure the temporary file is removed and an existing entry stays as it was.
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    Trace("face cache: " + path + " could not be written");
    ::unlink(temporary.c_str());
  }
}

}  // namespace platform
