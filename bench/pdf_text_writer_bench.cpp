// The text canvas's PDF writer alone: a 200-page ledger's lines written to a sink that discards
// them, to compare with PDF libraries writing the same pages.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/cups/font_face.h"
#include "platform/cups/pdf_text_writer.h"

namespace {

void BM_Ledger200Pages(benchmark::State& state) {
  const auto face = platform::FontFace::Open({.family = "Courier New", .points = 10, .dpi = 600});
  if (!face) {
    state.SkipWithError("Courier New is not a face the canvas can draw");
    return;
  }
  std::string line(92, '\0');
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>(0xC0 + i % 64);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    platform::PdfTextWriter pdf([&bytes](std::string_view piece) { bytes += piece.size(); }, {},
                                *face, "ledger");
    for (int page = 0; page < 200; ++page) {
      for (int row = 0; row < 54; ++row) pdf.Text(0, row * 96, line);
      if (page < 199) pdf.NewPage();
    }
    pdf.Finish();
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Ledger200Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
