// Tests of the DOS-to-Windows-1251 byte conversion, on every code path the machine can run.
#include "text/dos_to_win.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win1251.h"

namespace {

// The conversion as the two code pages' documentation describes it, written independently of the
// program's own table: a rule per range, and the single bytes that have their own counterpart.
unsigned char Expected(unsigned char b) {
  switch (b) {
    case 0xB3:  // │
    case 0xBA:  // ║
    case 0xB4:  // ┤
    case 0xB5:  // ╡
    case 0xB6:  // ╢
    case 0xB9:  // ╣
    case 0xC3:  // ├
    case 0xC6:  // ╞
    case 0xC7:  // ╟
    case 0xCC:  // ╠
      return 0x7C;
    case 0xBF:  // ┐
    case 0xB7:  // ╖
    case 0xB8:  // ╕
    case 0xBB:  // ╗
    case 0xC0:  // └
    case 0xC8:  // ╚
    case 0xD3:  // ╙
    case 0xD4:  // ╘
    case 0xD9:  // ┘
    case 0xBC:  // ╝
    case 0xBD:  // ╜
    case 0xBE:  // ╛
    case 0xDA:  // ┌
    case 0xC9:  // ╔
    case 0xD5:  // ╒
    case 0xD6:  // ╓
      return 0x2D;
    case 0xC4:  // ─
    case 0xCD:  // ═
    case 0xC1:  // ┴
    case 0xCA:  // ╩
    case 0xCF:  // ╧
    case 0xD0:  // ╨
    case 0xC2:  // ┬
    case 0xCB:  // ╦
    case 0xD1:  // ╤
    case 0xD2:  // ╥
      return 0x97;
    case 0xC5:  // ┼
    case 0xCE:  // ╬
    case 0xD7:  // ╫
    case 0xD8:  // ╪
      return 0x2B;
    case 0xB0:  // ░
    case 0xB1:  // ▒
    case 0xB2:  // ▓
    case 0xDB:  // █
    case 0xDC:  // ▄
    case 0xDD:  // ▌
    case 0xDE:  // ▐
    case 0xDF:  // ▀
    case 0xFE:  // ■
      return 0x23;
    case 0xF0:
      return 0xA8;  // Ё
    case 0xF1:
      return 0xB8;  // ё
    case 0xF2:
      return 0xA5;  // Ґ
    case 0xF3:
      return 0xB4;  // ґ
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
    case 0xFA:
      return 0xB7;  // ·
    case 0xFB:
      return 0x2A;  // √ as `*`
    case 0xFC:
      return 0xB9;  // №
    case 0xFD:
      return 0xA4;  // ¤
    case 0xFF:
      return 0xA0;  // no-break space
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

// What each byte 0x80-0xFF of the DOS text is, as the published chart of code page 1125 gives it
// (866 with the Ukrainian letters at 0xF2-0xF9), in Unicode.
constexpr std::array<char16_t, 128> kDosChart = {
    // 0x80-0xAF: А-Я, а-п
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    // 0xB0-0xDF: shades, frames and blocks
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    // 0xE0-0xEF: р-я
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
    // 0xF0-0xFF
    u'Ё', u'ё', u'Ґ', u'ґ', u'Є', u'є', u'І', u'і', u'Ї', u'ї', u'·', u'√', u'№', u'¤', u'■',
    u'\u00A0'};

// Every DOS character prints as itself wherever Windows-1251 has it; otherwise as one of the plain
// stand-ins, never as another letter or sign.
TEST(DosToWinChar, EveryCharacterPrintsAsItselfOrAPlainStandIn) {
  std::array<bool, 0x10000> inWin1251{};
  for (int w = 0; w < 256; ++w)
    inWin1251[platform::Win1251ToUnicode(static_cast<unsigned char>(w))] = true;
  const std::u16string standIns = u"|-+#*\u2014";
  for (int b = 0x80; b <= 0xFF; ++b) {
    char c = static_cast<char>(b);
    DosToWinChar(c);
    const char16_t dos = kDosChart[b - 0x80];
    const char16_t printed = platform::Win1251ToUnicode(static_cast<unsigned char>(c));
    if (inWin1251[dos]) {
      EXPECT_EQ(printed, dos) << "byte 0x" << std::hex << b;
    } else {
      EXPECT_NE(standIns.find(printed), std::u16string::npos) << "byte 0x" << std::hex << b;
    }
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
      {Bytes({0xF0, 0xF1, 0xF2, 0xF3}), Bytes({0xA8, 0xB8, 0xA5, 0xB4})},  // Ё ё Ґ ґ
      {Bytes({0xFC, 0xFA, 0xFD, 0xFF}), Bytes({0xB9, 0xB7, 0xA4, 0xA0})},  // № · ¤ no-break space
      {Bytes({0xC9, 0xCD, 0xCB, 0xBB}), Bytes({0x2D, 0x97, 0x97, 0x2D})},  // ╔═╦╗
      {Bytes({0xCC, 0xCE, 0xB9, 0xBA}), Bytes({0x7C, 0x2B, 0x7C, 0x7C})},  // ╠╬╣║
      {Bytes({0xB0, 0xB2, 0xDB, 0xFE}), Bytes({0x23, 0x23, 0x23, 0x23})},  // ░▓█■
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
