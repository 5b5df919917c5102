// Conversion of DOS Cyrillic text (code page 866, Ukrainian letters as in 1125) to Windows-1251.
#pragma once

#include <span>
#include <string>

// Replaces one byte 0x80-0xFF by its Windows-1251 counterpart; bytes below 0x80 are never passed.
void DosToWinChar(char& c);

// Converts in place every byte of the string above 0x7F; bytes 0x00-0x7F are left alone.
void DosToWinStr(std::string& s);
void DosToWinStr(std::span<char> bytes);
