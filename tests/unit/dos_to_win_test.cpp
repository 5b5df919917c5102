// Tests of the DOS-to-Windows-1251 byte conversion, on every code path the machine can run.
#include "text/dos_to_win.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The conversion as the two code pages' documentation describes it, written independently of the
// program's own table: a rule per range, and the single bytes that have their own counterpart.
unsigned char Expected(unsigned char b) {
  switch (b) {
    case 0xB3:
    case 0xB4:
    case 0xC3:
      return 0x7C;  // │ ┤ ├
    case 0xBF:
    case 0xC0:
    case 0xD9:
    case 0xDA:
      return 0x2D;  // ┐ └ ┘ ┌
    case 0xC1:
    case 0xC2:
    case 0xC4:
      return 0x97;  // ┴ ┬ ─
    case 0xC5:
      return 0x2B;  // ┼
    case 0xF4:
      return 0xAA;  // Є
    case 0xF5:
      return 0xBA;  // є
    case 0xF6:
      return 0xB2;  // І
    case 0xF7:
      return 0xB3;  // і
    case 0xF8:
      return 0xAF;  // Ї
    case 0xF9:
      return 0xBF;  // ї
    default:
      break;
  }
  if (b >= 0x80 && b <= 0xAF) return static_cast<unsigned char>(b + 0x40);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<unsigned char>(b + 0x10);
  return b;
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

using Kernel = void (*)(std::span<char>);

struct Path {
  const char* name;
  Kernel convert;
};

void Dispatched(std::span<char> bytes) { DosToWinStr(bytes); }

std::vector<Path> PathsToTest() {
  std::vector<Path> paths = {{"dispatched", Dispatched}, {"scalar", lib1_detail::DosToWinScalar}};
  if (lib1_detail::HaveAvx2()) paths.push_back({"avx2", lib1_detail::DosToWinAvx2});
  return paths;
}

TEST(DosToWinChar, MatchesTheCodePageTableForEveryHighByte) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    char c = static_cast<char>(b);
    DosToWinChar(c);
    EXPECT_EQ(static_cast<unsigned char>(c), Expected(static_cast<unsigned char>(b)))
        << "byte 0x" << std::hex << b;
  }
}

TEST(DosToWinStr, ConvertsTheDocumentedExamples) {
  struct Case {
    std::string dos, win;
  };
  const Case cases[] = {
      {Bytes({0x80, 0xAF, 0xE0, 0xEF}), Bytes({0xC0, 0xEF, 0xF0, 0xFF})},  // letters
      {Bytes({0xB3, 0xC4, 0xC5, 0xDA}), Bytes({0x7C, 0x97, 0x2B, 0x2D})},  // single-line frames
      {Bytes({0xF4, 0xF9}), Bytes({0xAA, 0xBF})},                          // Ukrainian letters
      {Bytes({0xB0, 0xCD, 0xF0, 0xFF}), Bytes({0xB0, 0xCD, 0xF0, 0xFF})},  // passed through
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.dos;
    DosToWinStr(s);
    EXPECT_EQ(s, c.win);
  }
}

TEST(DosToWinStr, EveryPathAgreesWithTheTableAtEveryOffsetAndLength) {
  // All 256 byte values in a scrambled order, several times over, so that every value meets every
  // position of a vector block and every kind of tail.
  std::string dos(4 * 256 + 200, '\0');
  std::uint32_t state = 1;
  for (char& c : dos) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  for (std::size_t i = 0; i < 256; ++i) dos[i * 3] = static_cast<char>(i);

  constexpr std::size_t kGuard = 8;
  for (const Path& path : PathsToTest()) {
    for (std::size_t offset = 0; offset < 64; ++offset) {
      for (std::size_t length = 0; offset + length + kGuard <= dos.size();
           length += length < 160 ? 1 : 97) {
        std::string s = dos;
        path.convert(std::span<char>(s.data() + offset, length));
        std::string expected = dos;
        for (std::size_t i = offset; i < offset + length; ++i)
          expected[i] = static_cast<char>(Expected(static_cast<unsigned char>(dos[i])));
        ASSERT_EQ(s, expected) << path.name << ": offset " << offset << ", length " << length;
      }
    }
  }
}

TEST(DosToWinStr, NeverWritesToTextWithoutHighBytes) {
  // In read-only memory any store, even of an unchanged byte, would fault.
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* page =
      ::mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* text = static_cast<char*>(page);
  for (std::size_t i = 0; i < pageSize; ++i) text[i] = static_cast<char>(i % 0x80);
  ASSERT_EQ(::mprotect(page, pageSize, PROT_READ), 0);
  for (const Path& path : PathsToTest()) {
    for (std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{31}, std::size_t{100},
                               pageSize - 3, pageSize}) {
      path.convert(std::span<char>(text + pageSize - length, length));
    }
  }
  ::munmap(page, pageSize);
}

}  // namespace
