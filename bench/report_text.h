// A generator of realistic DOS accounting report text in code page 866, for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Deterministic, so that runs and machines compare the same bytes.
class ReportText {
 public:
  // Appends report lines (tables with single-line frames, Cyrillic names, amounts, CR LF line
  // ends, a form feed between pages) to `out` until it holds at least `size` bytes.
  void AppendUntil(std::string& out, std::size_t size) {
    while (out.size() < size) AppendPage(out);
  }

 private:
  static constexpr int kColumns[] = {6, 30, 14, 14, 18};

  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

  void AppendWord(std::string& out, std::size_t length) {
    out += static_cast<char>(0x80 + Below(32));  // capital А-Я
    for (std::size_t i = 1; i < length; ++i) {
      const std::uint32_t r = Below(64);
      if (r < 2) {
        out += static_cast<char>(0xF4 + Below(6));  // Ukrainian letters
      } else {
        out += static_cast<char>(r < 33 ? 0xA0 + (r % 16) : 0xE0 + (r % 16));  // а-п, р-я
      }
    }
  }

  void AppendRule(std::string& out, char left, char middle, char right) {
    out += left;
    for (std::size_t c = 0; c < std::size(kColumns); ++c) {
      out.append(static_cast<std::size_t>(kColumns[c]), '\xC4');  // ─
      out += c + 1 < std::size(kColumns) ? middle : right;
    }
    out += "\r\n";
  }

  void AppendCell(std::string& out, const std::string& text, int width, bool right) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t len = text.size() < w ? text.size() : w;
    if (right) out.append(w - len, ' ');
    out.append(text, 0, len);
    if (!right) out.append(w - len, ' ');
    out += '\xB3';  // │
  }

  void AppendRow(std::string& out, int number) {
    out += '\xB3';
    AppendCell(out, std::to_string(number), kColumns[0], true);
    std::string name;
    AppendWord(name, 4 + Below(8));
    name += ' ';
    AppendWord(name, 1);
    name += ". ";
    AppendWord(name, 1);
    name += '.';
    AppendCell(out, " " + name, kColumns[1], false);
    for (int c = 2; c < 4; ++c) {
      const std::uint32_t amount = Below(10000000);
      AppendCell(out,
                 std::to_string(amount / 100) + "." + std::to_string(100 + amount % 100).substr(1),
                 kColumns[c], true);
    }
    std::string note;
    AppendWord(note, 3 + Below(10));
    AppendCell(out, " " + note, kColumns[4], false);
    out += "\r\n";
  }

  void AppendPage(std::string& out) {
    out.append(20, ' ');
    AppendWord(out, 9);  // report title
    out += ' ';
    AppendWord(out, 7);
    out += " \xFC ";  // №
    out += std::to_string(++page_);
    out += "\r\n";
    out.append(20, ' ');
    out.append(30, '\xCD');  // ═ underline, printed as em dashes
    out += "\r\n\r\n";
    AppendRule(out, '\xDA', '\xC2', '\xBF');  // ┌ ┬ ┐
    AppendRow(out, 0);
    AppendRule(out, '\xC3', '\xC5', '\xB4');  // ├ ┼ ┤
    for (int row = 1; row <= 50; ++row) AppendRow(out, ++row_);
    AppendRule(out, '\xC0', '\xC1', '\xD9');  // └ ┴ ┘
    out += "\r\n\f";
  }

  std::uint32_t state_ = 866;
  int page_ = 0;
  int row_ = 0;
};

}  // namespace bench
