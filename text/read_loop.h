// The read loop that every output operation runs over a DOS text file, with its own steps around
// it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The caller's steps between the loop's own: after the file is open, for each converted line,
// and after the last line before the file is closed. Any of them may be empty. With
// `handLinePart`, a line longer than kLinePartSize comes in parts of that size, each but the
// last through it and the last through `handLine`, so no line is ever held whole.
struct ReadLoopSteps {
  std::function<void()> afterOpen;
  std::function<void(std::string& line)> handLine;
  std::function<void()> beforeClose;
  std::function<void(std::string& part)> handLinePart = {};
};

inline constexpr std::size_t kLinePartSize = 64 * 1024;

// Opens `name`, hands on every converted line (at least one), closes the file and, when
// `eraseAfterwards` is set, deletes it. Stops at the first failure and deletes nothing then.
void RunReadLoop(const std::string& name, bool eraseAfterwards, const ReadLoopSteps& steps);
