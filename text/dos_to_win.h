// Conversion of DOS Cyrillic text (code page 866, Ukrainian letters as in 1125) to Windows-1251.
#pragma once

#include <span>
#include <string>

// Replaces one byte 0x80-0xFF by its Windows-1251 counterpart, or by a plain stand-in where
// Windows-1251 has none (box pieces, shades, the square root); bytes below 0x80 are never passed.
void DosToWinChar(char& c);

// Converts in place every byte of the string above 0x7F; bytes 0x00-0x7F are left alone.
void DosToWinStr(std::string& s);
void DosToWinStr(std::span<char> bytes);

// The conversion's code paths, open to the tests so that each one is checked on every machine
// that can run it, not only the one the dispatcher picks.
namespace lib1_detail {
// Portable path: a word-at-a-time skip over ASCII and a table lookup for the rest.
void DosToWinScalar(std::span<char> bytes);
// True when the processor runs DosToWinAvx2.
bool HaveAvx2();
// 32 bytes at a time with AVX2; call only where HaveAvx2() is true.
void DosToWinAvx2(std::span<char> bytes);
}  // namespace lib1_detail
