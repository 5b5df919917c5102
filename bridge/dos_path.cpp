// DOS paths mapped to host paths through the drive table.
#include "bridge/dos_path.h"

#include <algorithm>
#include <cstddef>

namespace bridge {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name DOSBox shows as it is (upper-cased): at most 8 characters, one dot and at most 3 after
// it, no blank.
bool FitsEightDotThree(std::string_view name) {
  if (name.empty() || name.find(' ') != std::string_view::npos) return false;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= 8;
  if (dot == 0 || dot > 8) return false;
  const std::string_view extension = name.substr(dot + 1);
  return extension.size() <= 3 && extension.find('.') == std::string_view::npos;
}

// Whether DOSBox can show the long host name `name` as `prefix`~`number``extension` (prefix and
// extension upper case, the extension with its dot or empty): it drops blanks, upper-cases,
// keeps as many characters before the first dot as leave room for "~N" in 8, and the first three
// after the last dot.
bool ShortNameFits(std::string_view name, std::string_view prefix, std::string_view number,
                   std::string_view extension) {
  if (FitsEightDotThree(name)) return false;
  std::string squeezed;
  for (const char c : name) {
    if (c != ' ') squeezed += Upper(c);
  }
  const std::size_t lastDot = squeezed.rfind('.');
  // A long extension makes DOSBox drop leading dots before it measures the name.
  std::string_view base = squeezed;
  if (lastDot != std::string::npos && squeezed.size() - lastDot > 4) {
    base.remove_prefix(std::min(base.find_first_not_of('.'), base.size()));
  }
  base = base.substr(0, base.find('.'));
  const std::size_t room = 8 - number.size() - 1;
  const std::string_view shortBase = base.substr(0, std::min(base.size(), room));
  std::string shortExtension;
  if (lastDot != std::string::npos) shortExtension = squeezed.substr(lastDot, 4);
  return shortBase == prefix && shortExtension == extension;
}

struct DosPath {
  char drive = 0;
  std::vector<std::string> parts;  // below the drive's root, no "." or ".."
};

// Adds the parts of `path` to `into`, resolving "." and "..".
void AddParts(DosPath& into, std::string_view path) {
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (into.parts.empty()) {
        throw Refused(std::string("the path goes above the root of drive ") + into.drive + ":");
      }
      into.parts.pop_back();
      continue;
    }
    into.parts.emplace_back(part);
  }
}

bool IsLetter(char c) { return Upper(c) >= 'A' && Upper(c) <= 'Z'; }

const std::string& DriveRoot(const DriveTable& drives, char drive) {
  const auto found = drives.find(drive);
  if (found == drives.end()) {
    throw Refused(std::string("drive ") + drive + ": is not one of the drives kestor-watch maps");
  }
  return found->second;
}

bool IsInside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The host path of a resolved DOS path.
std::string HostPath(const DriveTable& drives, const DosPath& path, const HostFolders& host) {
  const std::string& root = DriveRoot(drives, path.drive);
  const std::optional<std::string> realRoot = host.resolve(root);
  if (!realRoot) {
    throw Refused(std::string("the folder of drive ") + path.drive + ": is missing: " + root);
  }
  std::string hostPath = root;
  bool existing = true;
  for (const std::string& part : path.parts) {
    std::optional<std::string> name;
    if (existing) {
      if (const auto names = host.list(hostPath)) name = MatchHostName(*names, part);
    }
    if (!name) existing = false;
    if (hostPath.empty() || hostPath.back() != '/') hostPath += '/';
    hostPath += name ? *name : part;
    if (name) {
      // Every existing step must stay on the drive, whatever links it passes.
      const std::optional<std::string> real = host.resolve(hostPath);
      if (!real || !IsInside(*real, *realRoot)) {
        throw Refused(std::string("a symbolic link leads out of drive ") + path.drive + ": at " +
                      hostPath);
      }
    }
  }
  return hostPath;
}

DosPath FolderOf(std::string_view currentFolder) {
  DosPath folder;
  folder.drive = Upper(currentFolder[0]);
  AddParts(folder, currentFolder.substr(2));
  return folder;
}

}  // namespace

void AddDrive(DriveTable& table, std::string_view word) {
  if (word.size() < 3 || !IsLetter(word[0]) || word[1] != '=' || word[2] != '/') {
    throw Refused("not a drive (LETTER=/host/folder): " + std::string(word));
  }
  table[Upper(word[0])] = std::string(word.substr(2));
}

std::optional<std::string> MatchHostName(const std::vector<std::string>& names,
                                         std::string_view dosName) {
  // DOS names are upper case whatever the program wrote.
  const std::string upper = UpperCase(dosName);
  std::vector<std::string> sameLetters;
  for (const std::string& name : names) {
    if (UpperCase(name) == upper) sameLetters.push_back(name);
  }
  if (!sameLetters.empty()) {
    const auto upperOne = std::find(sameLetters.begin(), sameLetters.end(), upper);
    return upperOne != sameLetters.end()
               ? *upperOne
               : *std::min_element(sameLetters.begin(), sameLetters.end());
  }
  // NAME~N[.EXT]
  const std::size_t dot = upper.find('.');
  const std::string_view base = std::string_view(upper).substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : upper.substr(dot);
  const std::size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos || tilde == 0 || !IsDigits(base.substr(tilde + 1))) {
    return std::nullopt;
  }
  std::vector<std::string> fits;
  for (const std::string& name : names) {
    if (ShortNameFits(name, base.substr(0, tilde), base.substr(tilde + 1), extension)) {
      fits.push_back(name);
    }
  }
  if (fits.size() > 1) {
    throw Refused(std::string(dosName) + " may stand for " + std::to_string(fits.size()) +
                  " host names; name the file in 8.3 letters");
  }
  if (fits.empty()) return std::nullopt;
  return fits.front();
}

std::string HostPathOf(const DriveTable& drives, std::string_view currentFolder,
                       std::string_view dosPath, const HostFolders& host) {
  DosPath path;
  const DosPath current = FolderOf(currentFolder);
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!IsLetter(rest[0])) throw Refused("not a drive: " + std::string(rest.substr(0, 2)));
    path.drive = Upper(rest[0]);
    rest.remove_prefix(2);
    // DOS keeps a current folder for each drive; only the current drive's is known here.
    if (path.drive == current.drive) path.parts = current.parts;
  } else {
    path = current;
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) path.parts.clear();
  AddParts(path, rest);
  return HostPath(drives, path, host);
}

KestorCall KestorCallOf(const DriveTable& drives, const Request& request, const HostFolders& host) {
  KestorCall call;
  call.folder = HostPath(drives, FolderOf(request.currentFolder), host);
  call.words = request.words;
  if (!call.words.empty()) {
    call.words[0] = HostPathOf(drives, request.currentFolder, call.words[0], host);
  }
  return call;
}

}  // namespace bridge
