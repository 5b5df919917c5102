// The text canvas against Qt's PDF engine: the same measures, the same pages read back from the
// private scheduler, glyphs where the advance table puts them, and the faces left to Qt.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "output/print_file.h"
#include "platform/cups/font_face.h"
#include "platform/exceptions.h"
#include "platform/qt/qt_printer.h"
#include "sandbox_environment.h"
#include "support/row_name.h"

namespace {

namespace fs = std::filesystem;
using kestor::test::PdfInfo;
using kestor::test::PdfText;

struct Face {
  const char* name;
  int points;
  std::uint8_t style;
};

// Paper as the print-setup dialog hands it on; 35 points a side leaves 525 points to print on.
platform::DestinationPaper A4WithMargins(int dpi) {
  const double mm = 35 * 25.4 / 72;
  return {.widthMm = 210,
          .lengthMm = 297,
          .leftMm = mm,
          .topMm = 5,
          .rightMm = mm,
          .bottomMm = 7,
          .dpi = dpi};
}

class TextCanvasTest : public ::testing::Test {
 protected:
  void Use(const Face& face, bool landscape = false) {
    printer.SetFont({.face = face.name, .points = face.points, .style = face.style});
    printer.SetOrientation(landscape ? TPrinterOrientation::poLandscape
                                     : TPrinterOrientation::poPortrait);
  }
  // Prints `bytes` as a DOS report with PrintFile and returns the job the printer received.
  fs::path PrintReport(const std::string& bytes) {
    const fs::path report = Sandbox().WorkDir() / "REPORT.TXT";
    std::ofstream(report, std::ios::binary) << bytes;
    const std::size_t before = Sandbox().StoredJobs().size();
    PrintFile({.fileName = report.string()}, printer);
    const auto jobs = Sandbox().WaitForJobs(before + 1);
    return jobs.empty() ? fs::path() : jobs.back();
  }

  platform::QtCupsPrinter printer;
};

// A face at a resolution and orientation, measured by the canvas and by Qt.
struct MeasureRow {
  Face face;
  int dpi;
  bool landscape;
};
std::string RowText(const MeasureRow& row) {
  return std::string(row.face.name) + " " + std::to_string(row.face.points) + " style " +
         std::to_string(row.face.style) + " at " + std::to_string(row.dpi) +
         (row.landscape ? " landscape" : " portrait");
}
// Shown by its name in test listings.
void PrintTo(const MeasureRow& row, std::ostream* os) { *os << RowText(row); }

std::vector<MeasureRow> MeasureRows() {
  const Face faces[] = {{"Courier New", 10, 0},
                        {"Courier New", 12, 0},
                        {"Courier New", 9, 3},
                        {"Liberation Sans", 10, 0},
                        {"DejaVu Serif", 11, 1}};
  std::vector<MeasureRow> rows;
  for (const int dpi : {600, 300}) {
    for (const Face& face : faces) {
      for (const bool landscape : {false, true}) rows.push_back({face, dpi, landscape});
    }
  }
  return rows;
}

class TextCanvasMeasureTest : public TextCanvasTest,
                              public ::testing::WithParamInterface<MeasureRow> {};

TEST_P(TextCanvasMeasureTest, MeasuresEqualThoseOfQtForMonospacedAndProportionalFaces) {
  const MeasureRow& row = GetParam();
  printer.SetDestination("capture", A4WithMargins(row.dpi));
  Use(row.face, row.landscape);
  printer.SetTextCanvasAllowed(false);
  printer.BeginDoc();
  const std::array<int, 256> qtAdvances = printer.Advances();
  const TTextMetric qtMetric = printer.TextMetrics();
  const int qtWidth = printer.PageWidth(), qtHeight = printer.PageHeight();
  printer.Abort();
  printer.SetTextCanvasAllowed(true);
  printer.BeginDoc();
  ASSERT_TRUE(printer.OnTextCanvas());
  EXPECT_EQ(printer.TextMetrics().tmHeight, qtMetric.tmHeight);
  EXPECT_EQ(printer.TextMetrics().tmAveCharWidth, qtMetric.tmAveCharWidth);
  EXPECT_EQ(printer.PageWidth(), qtWidth);
  EXPECT_EQ(printer.PageHeight(), qtHeight);
  for (int b = 0; b < 256; ++b) {
    // 0x98 has no character; the converter never writes it, and Qt would borrow a glyph
    // from another face for it where this canvas draws the missing-glyph box.
    if (b == 0x98) continue;
    EXPECT_EQ(printer.Advances()[static_cast<std::size_t>(b)],
              qtAdvances[static_cast<std::size_t>(b)])
        << "byte " << b;
  }
  printer.Abort();
}

INSTANTIATE_TEST_SUITE_P(FacesAndResolutions, TextCanvasMeasureTest,
                         ::testing::ValuesIn(MeasureRows()), [](const auto& info) {
                           return kestor::test::RowName(RowText(info.param));
                         });

// Lines wider than the page, a TAB, an LF inside a line, form feeds and enough lines for pages
// to turn on their own.
std::string MixedReport() {
  std::string report;
  for (int line = 0; line < 150; ++line) {
    report += "\x8f\xe0\xa8\xa2\xa5\xe2 " + std::to_string(line) + "\t|\xb3\xc4\xc5";
    if (line % 40 == 7) report += std::string(130, 'W') + "\x9f\xef";
    if (line % 50 == 20) report += "\x0c";
    if (line == 33) report += "\nsplit";
    report += "\r\n";
  }
  return report;
}

// Shown by its name in test listings.
void PrintTo(const Face& face, std::ostream* os) { *os << face.name; }

class TextCanvasPagesTest : public TextCanvasTest, public ::testing::WithParamInterface<Face> {};

TEST_P(TextCanvasPagesTest, SameReportGivesTheSamePagesAsQt) {
  const Face& face = GetParam();
  printer.SetDestination("capture", A4WithMargins(600));
  Use(face);
  printer.SetTextCanvasAllowed(false);
  const fs::path qt = PrintReport(MixedReport());
  printer.SetTextCanvasAllowed(true);
  const fs::path canvas = PrintReport(MixedReport());
  const auto qtInfo = PdfInfo(qt), canvasInfo = PdfInfo(canvas);
  EXPECT_GE(canvasInfo.pages, 4);
  EXPECT_EQ(canvasInfo.pages, qtInfo.pages);
  ASSERT_FALSE(canvasInfo.pageSizes.empty());
  EXPECT_EQ(canvasInfo.pageSizes[0].width, qtInfo.pageSizes[0].width);
  EXPECT_EQ(canvasInfo.pageSizes[0].height, qtInfo.pageSizes[0].height);
  EXPECT_EQ(canvasInfo.title, qtInfo.title);
  const std::string text = PdfText(canvas);
  EXPECT_NE(text.find("Привет 0"), std::string::npos) << "Cyrillic reads back";
  EXPECT_EQ(text, PdfText(qt));
}

INSTANTIATE_TEST_SUITE_P(Faces, TextCanvasPagesTest,
                         ::testing::Values(Face{"Courier New", 10, 0},
                                           Face{"Liberation Sans", 12, 4}),
                         kestor::test::ByRowName{});

// The right edge of the rightmost word on the first page, in points.
double RightmostEdge(const fs::path& pdf) {
  const auto run =
      kestor::test::RunProcess({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"},
                               kestor::test::CurrentEnvironment());
  const std::regex word("xMax=\"([0-9.]+)\"");
  double right = 0;
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    right = std::max(right, std::stod((*it)[1]));
  }
  return right;
}

struct CanvasRow {
  const char* name;
  bool textCanvas;
};
// Shown by its name in test listings.
void PrintTo(const CanvasRow& row, std::ostream* os) { *os << row.name; }

class TextCanvasEdgeTest : public TextCanvasTest,
                           public ::testing::WithParamInterface<CanvasRow> {};

TEST_P(TextCanvasEdgeTest, FullWidthLineEndsInsideThePrintableAreaOnBothCanvases) {
  printer.SetDestination("capture", A4WithMargins(600));
  Use({"Courier New", 10, 0});
  // 87 characters of 50 units fill 4,350 of the 4,375 units (525 points) there are; after the
  // TAB, a run starts at the measured stop, 2,400 units.
  const std::string line = std::string(40, 'M') + "\t" + std::string(39, 'W') + "\r\n";
  printer.SetTextCanvasAllowed(GetParam().textCanvas);
  const fs::path job = PrintReport(line + std::string(87, 'M') + "\r\n");
  EXPECT_NE(PdfText(job).find(std::string(87, 'M')), std::string::npos) << "no line was cut";
  const double right = RightmostEdge(job);
  EXPECT_GT(right, 556.9) << "35 + 87 x 6 points";
  EXPECT_LE(right, 560.0) << "the printable area ends 35 points from the right";
}

INSTANTIATE_TEST_SUITE_P(Canvases, TextCanvasEdgeTest,
                         ::testing::Values(CanvasRow{"text canvas", true}, CanvasRow{"Qt", false}),
                         kestor::test::ByRowName{});

// Ink on the first page rendered in grey at 72 dpi: the sum of how far each pixel is from white.
long Ink(const fs::path& pdf) {
  const auto run = kestor::test::RunProcess(
      {"pdftoppm", "-gray", "-r", "72", "-f", "1", "-l", "1", pdf.string()},
      kestor::test::CurrentEnvironment());
  // A binary PGM: "P5", width, height, maximum value, then one byte a pixel.
  std::istringstream in(run.out);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  long ink = 0;
  for (int i = 0; i < width * height; ++i) ink += 255 - in.get();
  return ink;
}

struct StyleRow {
  const char* name;
  std::uint8_t style;
  const char* font;  // a word of the embedded face's name, or nothing
};
// Shown by its name in test listings.
void PrintTo(const StyleRow& row, std::ostream* os) { *os << row.name; }

const StyleRow kStyleRows[] = {
    {"bold", 1, "Bold"},       {"italic", 2, "Italic"},    {"bold italic", 3, "BoldItalic"},
    {"underline", 4, nullptr}, {"strike out", 8, nullptr},
};

class TextCanvasStyleTest : public TextCanvasTest,
                            public ::testing::WithParamInterface<StyleRow> {};

TEST_P(TextCanvasStyleTest, StylesPrintOnTheCanvas) {
  const StyleRow& c = GetParam();
  printer.SetDestination("capture", std::nullopt);
  const std::string report = std::string(60, 'x') + "\r\n";
  Use({"Courier New", 12, c.style});
  const fs::path job = PrintReport(report);
  EXPECT_NE(PdfText(job).find(std::string(60, 'x')), std::string::npos);
  if (c.font != nullptr) {
    const auto fonts =
        kestor::test::RunProcess({"pdffonts", job.string()}, kestor::test::CurrentEnvironment());
    EXPECT_NE(fonts.out.find(std::string("LiberationMono-") + c.font), std::string::npos)
        << fonts.out;
  } else {
    // The same line without the style, to compare the ink with.
    Use({"Courier New", 12, 0});
    const long plainInk = Ink(PrintReport(report));
    EXPECT_GT(plainInk, 0);
    // A line under or through 60 characters, 432 points long, adds ink of its own.
    EXPECT_GT(Ink(job), plainInk + 100 * 255) << plainInk;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, TextCanvasStyleTest, ::testing::ValuesIn(kStyleRows),
                         kestor::test::ByRowName{});

TEST_F(TextCanvasTest, FacesTheCanvasCannotEmbedPrintOnQt) {
  // Nimbus Mono PS has PostScript outlines, which only Qt embeds here.
  EXPECT_EQ(platform::FontFace::Open({.family = "Nimbus Mono PS"}), nullptr);
  printer.SetDestination("capture", std::nullopt);
  Use({"Nimbus Mono PS", 10, 0});
  printer.SetTitle("fallback");
  printer.BeginDoc();
  EXPECT_FALSE(printer.OnTextCanvas());
  EXPECT_NE(printer.QtCanvas(), nullptr);
  printer.Abort();
  const fs::path job = PrintReport("\x8f\xe0\xa8\xa2\xa5\xe2, Nimbus\r\n");
  EXPECT_NE(PdfText(job).find("Привет, Nimbus"), std::string::npos);
}

TEST_F(TextCanvasTest, JobGivenUpAfterStreamedPagesIsCancelledAndNothingPrints) {
  printer.SetDestination("capture", std::nullopt);
  Use({"Courier New", 10, 0});
  const std::size_t storedBefore = Sandbox().StoredJobs().size();
  const std::size_t before = Sandbox().SchedulerJobs().size();
  printer.BeginDoc();
  ASSERT_TRUE(printer.OnTextCanvas());
  for (int page = 0; page < 20; ++page) {
    for (int y = 0; y < 60; ++y) printer.TextOut(0, y * 96, std::string(90, 'x'));
    printer.NewPage();
  }
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  const auto jobs = Sandbox().SchedulerJobs();
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_EQ(jobs.back().state, "canceled");
  EXPECT_EQ(Sandbox().StoredJobs().size(), storedBefore);
  printer.BeginDoc();  // the printer takes the next job
  printer.EndDoc();
  EXPECT_EQ(Sandbox().WaitForJobs(storedBefore + 1).size(), storedBefore + 1);
}

}  // namespace
