// Fuzz target: the printer text device on a printer whose page and font metrics come from the
// input.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "output/text_device.h"

namespace {

bool IsControl(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Checks every drawing where it happens, and stops the run once the device has asked for more
// than the bytes written could need, so a device that never ends is a finding, not a hang.
class CheckingPrinter final : public TPrinter {
 public:
  CheckingPrinter(int width, int height, TTextMetric metric, const std::array<int, 256>& advances)
      : width_(width), height_(height), metric_(metric), advances_(advances) {}

  void SetWorkLimit(std::size_t calls) { workLeft_ = calls; }
  const std::string& Drawn() const { return drawn_; }
  int Begun() const { return begun_; }
  int Ended() const { return ended_; }

  void SetTitle(std::string_view title) override { title_ = title; }
  const std::string& Title() const override { return title_; }
  void SetFont(const TextFont& font) override { font_ = font; }
  const TextFont& Font() const override { return font_; }
  void SetOrientation(TPrinterOrientation) override {}
  TPrinterOrientation Orientation() const override { return TPrinterOrientation::poPortrait; }
  bool Printing() const override { return begun_ > ended_; }
  void BeginDoc() override { ++begun_; }
  void NewPage() override {
    FUZZ_CHECK(Printing());
    Work();
  }
  void EndDoc() override { ++ended_; }
  void Abort() noexcept override {}
  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  TTextMetric TextMetrics() const override { return metric_; }
  const std::array<int, 256>& Advances() const override { return advances_; }

  void TextOut(int x, int y, std::string_view text) override {
    FUZZ_CHECK(Printing());
    Work();
    FUZZ_CHECK(!text.empty());
    int cx = 0;
    for (const char c : text) {
      FUZZ_CHECK(!IsControl(c));
      cx += advances_[static_cast<unsigned char>(c)];
    }
    // Inside the page: only a single character wider than the whole line may pass its right
    // edge, and only a font taller than the whole page its bottom.
    FUZZ_CHECK(x >= 0 && y >= 0);
    FUZZ_CHECK(x + cx <= width_ || (x == 0 && text.size() == 1));
    FUZZ_CHECK(y + metric_.tmHeight <= height_ || (y == 0 && metric_.tmHeight > height_));
    drawn_ += text;
  }

 private:
  void Work() {
    FUZZ_CHECK(workLeft_ > 0);
    --workLeft_;
  }

  int width_;
  int height_;
  TTextMetric metric_;
  std::array<int, 256> advances_;
  std::string title_;
  TextFont font_;
  std::string drawn_;
  int begun_ = 0;
  int ended_ = 0;
  std::size_t workLeft_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  // Page and font in device units, from a few units up to a large page at a high resolution.
  const int width = 1 + input.Word() % 20000;
  const int height = 1 + input.Word() % 20000;
  TTextMetric metric;
  metric.tmHeight = input.Word() % 2048;
  metric.tmAveCharWidth = input.Byte();
  // Eight advances; each byte takes one of them by its low bits.
  std::array<int, 8> palette{};
  for (int& advance : palette) advance = input.Word() % 4096;
  std::array<int, 256> advances{};
  for (std::size_t b = 0; b < advances.size(); ++b) advances[b] = palette[b % palette.size()];
  // How the bytes are handed over: in writes of up to `chunk` bytes, each a Write or, by the bits
  // of `lineEnds`, a WriteLn.
  const std::size_t chunk = 1 + input.Byte();
  const std::uint8_t lineEnds = input.Byte();
  const std::string_view text = input.Rest();

  CheckingPrinter printer(width, height, metric, advances);
  // Every drawing draws a byte at least; every new page follows a control byte or a drawing.
  const std::size_t written = text.size() + 2 * (text.size() / chunk + 1);
  printer.SetWorkLimit(3 * written + 3);

  std::string expected;
  PrinterTextDevice device(printer);
  device.Rewrite();
  FUZZ_CHECK(printer.Begun() == 1);
  std::string_view rest = text;
  for (std::size_t write = 0; !rest.empty(); ++write) {
    const std::string_view piece = rest.substr(0, chunk);
    rest.remove_prefix(piece.size());
    if ((lineEnds >> (write % 8)) & 1)
      device.WriteLn(piece);
    else
      device.Write(piece);
    for (const char c : piece)
      if (!IsControl(c)) expected += c;
  }
  device.Close();
  FUZZ_CHECK(printer.Begun() == 1 && printer.Ended() == 1);
  // Every text byte is drawn, once, in the order written.
  FUZZ_CHECK(printer.Drawn() == expected);
  return 0;
}
