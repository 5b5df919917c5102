// Line and page layout of the printer text device, in the printer's device units.
#include "output/text_device.h"

#include <algorithm>
#include <array>

namespace {
constexpr char kTab = 0x09;
constexpr char kLf = 0x0A;
constexpr char kFf = 0x0C;
constexpr char kCr = 0x0D;

// A table rather than four comparisons: nearly every byte is text, and the scan for the few
// that are not is the device's busiest loop.
constexpr std::array<bool, 256> kControl = [] {
  std::array<bool, 256> control{};
  for (const char c : {kTab, kLf, kFf, kCr}) control[static_cast<unsigned char>(c)] = true;
  return control;
}();

bool IsControl(char c) { return kControl[static_cast<unsigned char>(c)]; }
}  // namespace

void PrinterTextDevice::Rewrite() {
  printer_.BeginDoc();
  x_ = 0;
  y_ = 0;
  width_ = printer_.PageWidth();
  height_ = printer_.PageHeight();
  lineHeight_ = 0;
  used_ = 0;
  metric_ = printer_.TextMetrics();
  advances_ = &printer_.Advances();
}

void PrinterTextDevice::Write(std::string_view bytes) {
  Put(bytes);
  Flush();
}

void PrinterTextDevice::WriteLn(std::string_view bytes) {
  Put(bytes);
  Put("\r\n");
  Flush();
}

void PrinterTextDevice::Close() {
  Flush();
  printer_.EndDoc();
}

void PrinterTextDevice::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::copy_n(bytes.data(), n, buffer_.data() + used_);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == kBufferSize) Flush();
  }
}

void PrinterTextDevice::Flush() {
  if (used_ == 0) return;
  const std::size_t n = used_;
  used_ = 0;
  LayOut(std::string_view(buffer_.data(), n));
}

void PrinterTextDevice::LayOut(std::string_view piece) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (!IsControl(c)) continue;
    DrawRun(piece.substr(runStart, i - runStart));
    runStart = i + 1;
    switch (c) {
      case kTab:
        Tab();
        break;
      case kLf:
        NewLine();
        break;
      case kFf:
        NewPage();
        break;
      default:  // CR only ends the run
        break;
    }
  }
  DrawRun(piece.substr(runStart));
}

void PrinterTextDevice::DrawRun(std::string_view run) {
  // A line with no text drawn keeps h at 0, so nothing is measured for an empty run.
  while (!run.empty()) {
    const auto& advances = *advances_;
    int cx = 0;
    for (const char c : run) cx += advances[static_cast<unsigned char>(c)];
    std::size_t fits = run.size();
    while (fits > 0 && x_ + cx > width_) {
      --fits;
      cx -= advances[static_cast<unsigned char>(run[fits])];
    }
    if (fits == 0 && x_ == 0) {
      // A character wider than the whole line gets a line of its own instead of none, so the
      // layout always moves on.
      fits = 1;
      cx = advances[static_cast<unsigned char>(run[0])];
    }
    const int cy = metric_.tmHeight;
    // Lines without text move Y on by the font's height and turn the page only once Y passes H,
    // so the first text of a line could start too low to fit and be cut off at the page's
    // bottom: that line moves to the top of the next page instead, keeping its X.
    if (fits > 0 && lineHeight_ == 0 && y_ > 0 && y_ + cy > height_) {
      printer_.NewPage();
      y_ = 0;
    }
    if (cy > lineHeight_) lineHeight_ = cy + 2;
    if (fits > 0) printer_.TextOut(x_, y_, run.substr(0, fits));
    if (fits == run.size()) {
      x_ += cx;
      return;
    }
    NewLine();
    run.remove_prefix(fits);
  }
}

void PrinterTextDevice::Tab() {
  // A font without width would make every stop zero; one unit keeps the arithmetic defined.
  const int stop = std::max(1, 8 * metric_.tmAveCharWidth);
  x_ = x_ + stop - ((x_ + stop + 1) % stop) + 1;
  if (x_ > width_) NewLine();
}

void PrinterTextDevice::NewLine() {
  x_ = 0;
  y_ += lineHeight_ > 0 ? lineHeight_ : metric_.tmHeight;
  if (y_ > height_ - 2 * lineHeight_) NewPage();
  lineHeight_ = 0;
}

void PrinterTextDevice::NewPage() {
  x_ = 0;
  y_ = 0;
  printer_.NewPage();
}
