// DOS drives and paths as host folders and paths: the drive table, the case-insensitive and
// NAME~N lookup, and the refusals of a path that leaves the table.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/request.h"

namespace bridge {

// Drive letter ('A' to 'Z') -> the host folder that DOS sees as that drive's root.
using DriveTable = std::map<char, std::string>;

// "C=/home/user/dos" (any letter case, the folder absolute) into the table; raises Refused with
// the reason when the word is no drive.
void AddDrive(DriveTable& table, std::string_view word);

// What the mapping needs from the host, given by the caller.
struct HostFolders {
  // The names in a folder ("." and ".." left out), or nothing when it cannot be read.
  std::function<std::optional<std::vector<std::string>>(const std::string&)> list;
  // The path with every symbolic link resolved, or nothing when it does not lead to an entry.
  std::function<std::optional<std::string>(const std::string&)> resolve;
};

// The host name that a DOS name stands for among a folder's names: the name in upper case, as DOS
// takes it, else one that differs only in letter case, else, for a NAME~N, the one long host
// name whose DOSBox short name can be it. Nothing when none fits; raises Refused when a NAME~N
// fits more than one.
std::optional<std::string> MatchHostName(const std::vector<std::string>& names,
                                         std::string_view dosName);

// The host path of a DOS path, relative to the DOS current folder ("C:\REPORTS") or absolute
// ("D:\DATA\R.TXT", "\R.TXT"); a path on another drive without a backslash after the colon
// starts at that drive's root. Each existing part takes the host name that fits; parts that do
// not exist are kept as DOS gave them. Raises Refused for an unknown drive, a ".." above a
// drive's root and a path that a symbolic link takes out of its drive.
std::string HostPathOf(const DriveTable& drives, std::string_view currentFolder,
                       std::string_view dosPath, const HostFolders& host);

// What kestor runs with: its current folder and its words, the first (the report) as a host path.
struct KestorCall {
  std::string folder;
  std::vector<std::string> words;
};
KestorCall KestorCallOf(const DriveTable& drives, const Request& request, const HostFolders& host);

}  // namespace bridge
