// Splitting argv into the program's three words and applying the size and orientation words.
#include "settings/command_line.h"

#include "settings/str_to_int.h"

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine words;
  std::string* const slots[] = {&words.fileName, &words.sizeWord, &words.orientation};
  std::size_t taken = 0;
  for (const char* arg : args) {
    if (taken == std::size(slots)) break;
    // An empty argument is what a quoted "" leaves behind; the DOS side never meant it as a word.
    if (arg == nullptr || *arg == '\0') continue;
    *slots[taken++] = arg;
  }
  return words;
}

std::string UpperCaseAscii(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void ApplySizeWord(std::string_view word, TSettingsRec& rec, bool& batchMode) {
  const std::string upper = UpperCaseAscii(word);
  if (upper == "MENU") {
    batchMode = false;
    return;
  }
  // The DOS side has always relied on this exact window: a size is taken when the word starts
  // with 1 to 8, is 0 followed by anything, or is 9 alone; "90" and "99" keep the saved size.
  // std::string compares as unsigned bytes, the shorter prefix first, and the empty word and
  // "." both sort below "0".
  if (upper <= "0" || upper > "9") return;

  rec.SetFontSize(StrToInt(upper));
}

void ApplyOrientationWord(std::string_view word, TSettingsRec& rec) {
  const std::string upper = UpperCaseAscii(word);
  if (upper == "L") {
    rec.SetLandscape(true);
  } else if (upper == "P") {
    rec.SetLandscape(false);
  }
}
