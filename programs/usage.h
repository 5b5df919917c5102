// The two words a Linux user tries first, --help and --version, answered before anything else.
#pragma once

#include <ostream>
#include <string_view>

// Writes the usage or the version to `out` when word 1 is exactly "--help" or "--version" and
// says whether it was one of them. No DOS program passes these, so every other word, these two
// in other letter cases among them, keeps its meaning as a report file name.
bool AnswerInformationWord(std::string_view word1, std::ostream& out);
