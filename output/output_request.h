// What an output operation is asked to do: which file, with which indent, and whether to erase it.
#pragma once

#include <cstdint>
#include <string>

struct OutputRequest {
  std::string fileName;
  // The left indent setting; the clipboard copy writes none.
  std::int32_t leftIndent = 0;
  // Deletes the file once it was read through (and, for a print, once the job was accepted).
  bool eraseAfterwards = false;
};
