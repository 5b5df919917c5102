// Lib1: in-place conversion of DOS Cyrillic bytes to Windows-1251, scalar and AVX2.
#include "text/dos_to_win.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTOR_X86 1
#endif

namespace {

using Table = std::array<unsigned char, 256>;

// Bytes 0x00-0x7F map to themselves so that a lookup never needs a test first.
constexpr Table MakeTable() {
  Table t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
  // Letters А-п, then р-я: the two pages keep the alphabet in order, only shifted.
  for (int b = 0x80; b <= 0xAF; ++b) t[b] = static_cast<unsigned char>(b + 0x40);
  for (int b = 0xE0; b <= 0xEF; ++b) t[b] = static_cast<unsigned char>(b + 0x10);
  // Windows-1251 has no box drawing: each piece, single, double or mixed, becomes the stand-in of
  // the single-line piece of its shape, so a report's table frames still line up: vertical and the
  // junctions that open left or right `|`, horizontal and the junctions that open up or down an
  // em dash, crossings `+`, corners `-`.
  for (int b : {0xB3, 0xB4, 0xB5, 0xB6, 0xB9, 0xBA, 0xC3, 0xC6, 0xC7, 0xCC}) t[b] = 0x7C;
  for (int b : {0xC1, 0xC2, 0xC4, 0xCA, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2}) t[b] = 0x97;
  for (int b : {0xC5, 0xCE, 0xD7, 0xD8}) t[b] = 0x2B;
  for (int b : {0xB7, 0xB8, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC8, 0xC9, 0xD3, 0xD4, 0xD5, 0xD6,
                0xD9, 0xDA})
    t[b] = 0x2D;
  // Shades, blocks and the black square have no counterpart either; `#` fills as they do.
  for (int b : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFE}) t[b] = 0x23;
  // The signs and letters of the last row that Windows-1251 has, each as itself.
  t[0xF0] = 0xA8;  // Ё
  t[0xF1] = 0xB8;  // ё
  t[0xFA] = 0xB7;  // middle dot
  t[0xFC] = 0xB9;  // №
  t[0xFD] = 0xA4;  // currency sign
  t[0xFF] = 0xA0;  // no-break space
  // The square root, in reports a tick: `*` marks an item without reading as a letter, a frame
  // piece or a sign of the number beside it.
  t[0xFB] = 0x2A;
  // Ukrainian letters, placed by the DOS program as in code page 1125 (where 866 has Є є Ї ї Ў ў °
  // ∙ at 0xF2-0xF9).
  t[0xF2] = 0xA5;  // Ґ
  t[0xF3] = 0xB4;  // ґ
  t[0xF4] = 0xAA;  // Є
  t[0xF5] = 0xBA;  // є
  t[0xF6] = 0xB2;  // І
  t[0xF7] = 0xB3;  // і
  t[0xF8] = 0xAF;  // Ї
  t[0xF9] = 0xBF;  // ї
  return t;
}

constexpr Table kTable = MakeTable();

inline unsigned char Convert(unsigned char b) { return kTable[b]; }

#ifdef KESTOR_X86

// The vector path adds a per-byte delta looked up by nibbles. In most rows of 16 bytes (same high
// nibble) every byte has the same delta. Four rows are mixed: B, C and D (box pieces, shades and
// blocks) and F (Ё ё, the Ukrainian letters and the signs); each gets a table looked up by low
// nibble. The tables are derived from kTable, so the two paths cannot drift apart.
using Lane = std::array<unsigned char, 16>;

constexpr unsigned char Delta(int b) { return static_cast<unsigned char>(kTable[b] - b); }

constexpr bool RowIsUniform(int row) {
  for (int lo = 1; lo < 16; ++lo)
    if (Delta(row * 16 + lo) != Delta(row * 16)) return false;
  return true;
}

constexpr bool MixedRowsAreBCDF() {
  for (int row = 0; row < 16; ++row) {
    const bool mixed = row == 0xB || row == 0xC || row == 0xD || row == 0xF;
    if (RowIsUniform(row) == mixed) return false;
    if (!mixed && (Delta(row * 16) & 0x80) != 0) return false;
  }
  return true;
}
// ConvertBlock picks among the mixed rows by the bits that tell 1011, 1100, 1101 and 1111 apart,
// and marks them in the row deltas with the top bit, which no uniform row's delta has.
static_assert(MixedRowsAreBCDF(), "the vector path's row selection no longer fits the table");

constexpr unsigned char kMixedMark = 0x80;

constexpr Lane MakeRowDelta() {
  Lane l{};
  for (int row = 0; row < 16; ++row) l[row] = RowIsUniform(row) ? Delta(row * 16) : kMixedMark;
  return l;
}

constexpr Lane MakeRow(int row) {
  Lane l{};
  for (int lo = 0; lo < 16; ++lo) l[lo] = Delta(row * 16 + lo);
  return l;
}

constexpr Lane kRowDelta = MakeRowDelta();
constexpr Lane kRowB = MakeRow(0xB);
constexpr Lane kRowC = MakeRow(0xC);
constexpr Lane kRowD = MakeRow(0xD);
constexpr Lane kRowF = MakeRow(0xF);

__attribute__((target("avx2"))) inline __m256i Broadcast(const Lane& l) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.data())));
}

// The lookup tables, few enough to stay in registers across an unrolled loop.
struct Avx2Tables {
  __m256i nibble, rowDelta, rowB, rowC, rowD, rowF;
};

__attribute__((target("avx2"))) inline Avx2Tables MakeAvx2Tables() {
  return {_mm256_set1_epi8(0x0F), Broadcast(kRowDelta), Broadcast(kRowB),
          Broadcast(kRowC),       Broadcast(kRowD),     Broadcast(kRowF)};
}

// Branch-free: in report text nearly every block holds a frame piece or a Ukrainian letter, so
// testing for the mixed rows first would only add mispredictions. On AMD Zen cores shifts and
// shuffles share two execution ports, so the mask bits are moved up by byte additions instead:
// vpblendvb looks only at each mask byte's top bit, and x + x moves every bit of a byte up by one.
__attribute__((target("avx2"))) inline __m256i ConvertBlock(__m256i v, const Avx2Tables& t) {
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), t.nibble);
  const __m256i lo = _mm256_and_si256(v, t.nibble);
  const __m256i rowDelta = _mm256_shuffle_epi8(t.rowDelta, hi);
  const __m256i bit6 = _mm256_add_epi8(v, v);
  const __m256i bit5 = _mm256_add_epi8(bit6, bit6);
  const __m256i bit4 = _mm256_add_epi8(bit5, bit5);
  // C = 1100 and D = 1101 differ in bit 4; B = 1011 and F = 1111 in bit 6; bit 5 tells the pairs.
  const __m256i cd =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(t.rowC, lo), _mm256_shuffle_epi8(t.rowD, lo), bit4);
  const __m256i bf =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(t.rowB, lo), _mm256_shuffle_epi8(t.rowF, lo), bit6);
  const __m256i mixed = _mm256_blendv_epi8(cd, bf, bit5);
  return _mm256_add_epi8(v, _mm256_blendv_epi8(rowDelta, mixed, rowDelta));
}

// The same for 16 bytes, for strings too short for a 32-byte block.
__attribute__((target("avx2"))) inline __m128i Half(__m256i x) { return _mm256_castsi256_si128(x); }

__attribute__((target("avx2"))) inline __m128i ConvertBlock(__m128i v, const Avx2Tables& t) {
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), Half(t.nibble));
  const __m128i lo = _mm_and_si128(v, Half(t.nibble));
  const __m128i rowDelta = _mm_shuffle_epi8(Half(t.rowDelta), hi);
  const __m128i bit6 = _mm_add_epi8(v, v);
  const __m128i bit5 = _mm_add_epi8(bit6, bit6);
  const __m128i bit4 = _mm_add_epi8(bit5, bit5);
  const __m128i cd =
      _mm_blendv_epi8(_mm_shuffle_epi8(Half(t.rowC), lo), _mm_shuffle_epi8(Half(t.rowD), lo), bit4);
  const __m128i bf =
      _mm_blendv_epi8(_mm_shuffle_epi8(Half(t.rowB), lo), _mm_shuffle_epi8(Half(t.rowF), lo), bit6);
  const __m128i mixed = _mm_blendv_epi8(cd, bf, bit5);
  return _mm_add_epi8(v, _mm_blendv_epi8(rowDelta, mixed, rowDelta));
}

#endif  // KESTOR_X86

}  // namespace

namespace lib1_detail {

void DosToWinScalar(std::span<char> bytes) {
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  // Report text is mostly spaces and digits around the letters: skip ASCII eight bytes at a time.
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kHighBits)
      for (int i = 0; i < 8; ++i) p[i] = Convert(p[i]);
    p += 8;
    n -= 8;
  }
  for (; n > 0; ++p, --n)
    if (*p & 0x80) *p = Convert(*p);
}

#ifdef KESTOR_X86

bool HaveAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The conversion is not idempotent, so a block may overlap converted bytes only if it was loaded
// before they were stored: the last, partial block is loaded first and stored last, and where it
// overlaps its predecessor both stores write the same converted bytes.
__attribute__((target("avx2"))) void DosToWinAvx2(std::span<char> bytes) {
  const Avx2Tables t = MakeAvx2Tables();
  char* p = bytes.data();
  std::size_t n = bytes.size();
  if (n < 16) {
    DosToWinScalar(bytes);
    return;
  }
  if (n < 32) {
    const auto first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    if (_mm_movemask_epi8(_mm_or_si128(first, last)) == 0) return;  // all ASCII: nothing to write
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), ConvertBlock(first, t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 16), ConvertBlock(last, t));
    return;
  }
  char* const lastAt = p + n - 32;
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lastAt));
  for (; n >= 64; p += 64, n -= 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) continue;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), ConvertBlock(a, t));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), ConvertBlock(b, t));
  }
  if (n >= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (_mm256_movemask_epi8(v) != 0)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), ConvertBlock(v, t));
    n -= 32;
  }
  if (n != 0 && _mm256_movemask_epi8(last) != 0)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lastAt), ConvertBlock(last, t));
}

#else

bool HaveAvx2() { return false; }
void DosToWinAvx2(std::span<char> bytes) { DosToWinScalar(bytes); }

#endif

}  // namespace lib1_detail

void DosToWinChar(char& c) { c = static_cast<char>(Convert(static_cast<unsigned char>(c))); }

void DosToWinStr(std::span<char> bytes) {
  using Kernel = void (*)(std::span<char>);
  static const Kernel kernel =
      lib1_detail::HaveAvx2() ? lib1_detail::DosToWinAvx2 : lib1_detail::DosToWinScalar;
  kernel(bytes);
}

void DosToWinStr(std::string& s) { DosToWinStr(std::span<char>(s.data(), s.size())); }
