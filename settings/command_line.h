// The command line's three words and the rules of the size and orientation words.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/settings.h"

struct CommandLine {
  std::string fileName;     // word 1
  std::string sizeWord;     // word 2
  std::string orientation;  // word 3
};

// Takes the words after the program's name; empty arguments do not count, words past the third
// are ignored, absent words are empty.
CommandLine ParseCommandLine(std::span<const char* const> args);

// Upper-cases the letters a to z only.
std::string UpperCaseAscii(std::string_view word);

// Applies the size word to `rec` and `batchMode`: "MENU" clears the batch flag, a number sets
// the size; raises EConvertError naming the upper-cased word when a number is not valid.
void ApplySizeWord(std::string_view word, TSettingsRec& rec, bool& batchMode);

// Applies the orientation word: "L" landscape, "P" portrait, anything else nothing.
void ApplyOrientationWord(std::string_view word, TSettingsRec& rec);
