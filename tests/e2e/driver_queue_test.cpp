// Pages on driver queues as users get them: the queue's own paper, drawn text under Russian and
// Ukrainian locales on every print road, margins where the PPD puts them, strike-out and italic
// as drawn, and a document the spooler refuses once it has arrived.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"
#include "support/settings_bytes.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGenericPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
const fs::path kUnevenPpd = KESTOR_SOURCE_DIR "/tests/ppd/letter-uneven-margins.ppd";
const fs::path kNoPdfPpd = KESTOR_SOURCE_DIR "/tests/ppd/takes-no-pdf.ppd";

// The printable area of letter-uneven-margins.ppd on portrait paper, in points.
constexpr double kPpdLeft = 18, kPpdBottom = 36, kPpdTop = 72;  // and 54 on the right

constexpr PdfPageSize kA4 = {595, 842};
constexpr PdfPageSize kLetter = {612, 792};

// Places of the buttons' centres in their windows (96-dpi pixels).
constexpr int kPrintButton[] = {104, 212};
constexpr int kPreviewButton[] = {36, 212};
constexpr int kPrintGlyphButton[] = {22, 16};

std::string SettingsBytes(std::int32_t size, const std::string& face, std::uint8_t style) {
  return kestor::test::SettingsFileBytes({.face = face, .size = size, .style = style});
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A report of `lines` lines "Привет NN" in the DOS code page.
std::string Report(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "\x8f\xe0\xa8\xa2\xa5\xe2 " + std::to_string(i) + "\r\n";
  return text;
}

bool SamePaper(const PdfPageSize& a, const PdfPageSize& b) {
  return std::abs(a.width - b.width) < 1.5 && std::abs(a.height - b.height) < 1.5;
}

std::string PaperText(const PdfPageSize& size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// A page rendered in grey by pdftoppm, one byte a pixel, 0 black.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool Dark(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] < 128;
  }
};

Picture Render(const fs::path& pdf, int page, int dpi, const fs::path& scratch) {
  const fs::path prefix = scratch / ("page-" + std::to_string(page));
  const ProcessResult run =
      RunProcess({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                  std::to_string(page), "-singlefile", pdf.string(), prefix.string()},
                 CurrentEnvironment());
  Picture picture;
  if (run.exitCode != 0) {
    ADD_FAILURE() << "pdftoppm " << pdf << " failed: " << run.err;
    return picture;
  }
  const std::string pgm = ReadFile(prefix.string() + ".pgm");
  // P5, width, height, maximum value, then one byte a pixel.
  std::smatch header;
  static const std::regex re("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s");
  if (!std::regex_search(pgm, header, re)) {
    ADD_FAILURE() << "not a grey picture: " << pdf;
    return picture;
  }
  picture.width = std::stoi(header[1]);
  picture.height = std::stoi(header[2]);
  const std::size_t start = static_cast<std::size_t>(header.length(0));
  picture.pixels.assign(pgm.begin() + static_cast<std::ptrdiff_t>(start), pgm.end());
  if (picture.pixels.size() <
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    ADD_FAILURE() << "short picture of " << pdf;
    picture = {};
  }
  return picture;
}

// Dark pixels in the upper left quarter of a page, where a report's first lines are drawn.
int DarkPixelsInTextArea(const Picture& picture) {
  int dark = 0;
  for (int y = 0; y < picture.height / 2; ++y) {
    for (int x = 0; x < picture.width / 2; ++x) dark += picture.Dark(x, y) ? 1 : 0;
  }
  return dark;
}

// Where the first word of the first page lies, in points from the page's top-left corner, as
// pdftotext places it.
struct WordBox {
  double xMin = -1, yMin = -1;
};
WordBox FirstWord(const fs::path& pdf) {
  const ProcessResult run = RunProcess(
      {"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}, CurrentEnvironment());
  WordBox box;
  std::smatch m;
  static const std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"");
  if (run.exitCode != 0 || !std::regex_search(run.out, m, re)) {
    ADD_FAILURE() << "no word in " << pdf << ": " << run.err << run.out;
    return box;
  }
  box.xMin = std::stod(m[1]);
  box.yMin = std::stod(m[2]);
  return box;
}

class DriverQueueTest : public ::testing::Test {
 protected:
  EnvMap Env(const std::string& queue) const {
    EnvMap env = sandbox_.Environment();
    env["LPDEST"] = queue;
    return env;
  }
  // The document the program submitted for the latest job, as the scheduler keeps it.
  fs::path LatestSubmitted() const {
    const std::vector<CupsSandbox::Job> jobs = sandbox_.SchedulerJobs();
    if (jobs.empty()) {
      ADD_FAILURE() << "the scheduler knows no job\n" << sandbox_.Diagnostics();
      return {};
    }
    return sandbox_.SubmittedDocument(jobs.back().id);
  }
  ProcessResult Batch(const std::string& queue, const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {KESTOR_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProcess(argv, Env(queue), sandbox_.WorkDir());
  }

  CupsSandbox sandbox_;
};

// ---- The queue's own paper ----

struct PaperRow {
  const char* name;
  fs::path ppd;
  PdfPageSize paper;
};
void PrintTo(const PaperRow& row, std::ostream* os) { *os << row.name; }

class QueuePaperTest : public DriverQueueTest, public ::testing::WithParamInterface<PaperRow> {};

// The paper kestor lays a report out on is the one lp prints on for that queue: the PPD's
// default as the scheduler set it up (A4 on an A4 scheduler for the cups-filters PDF driver,
// whose own file says Letter), and Letter for a driver that defaults to it.
TEST_P(QueuePaperTest, ReportIsLaidOutOnTheQueuesDefaultPaper) {
  const PaperRow& row = GetParam();
  const fs::path jobs = sandbox_.AddDriverQueue("driver", row.ppd);
  Write(sandbox_.WorkDir() / "REPORT.TXT", Report(3));
  EnvMap env = Env("driver");
  env["KESTOR_TRACE"] = "1";
  const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox_.WorkDir());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<fs::path> received = sandbox_.WaitForJobsIn(jobs, 1);
  ASSERT_EQ(received.size(), 1u) << run.err;

  const PdfInfoResult submitted = PdfInfo(LatestSubmitted());
  ASSERT_EQ(submitted.pageSizes.size(), 1u);
  EXPECT_TRUE(SamePaper(submitted.pageSizes[0], row.paper))
      << "laid out on " << PaperText(submitted.pageSizes[0]) << "\n"
      << run.err;
  const PdfInfoResult printed = PdfInfo(received[0]);
  ASSERT_EQ(printed.pageSizes.size(), 1u);
  EXPECT_TRUE(SamePaper(printed.pageSizes[0], row.paper))
      << "printed on " << PaperText(printed.pageSizes[0]);
  EXPECT_NE(PdfText(received[0]).find("Привет 3"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Queues, QueuePaperTest,
                         ::testing::Values(PaperRow{"GenericPdfOnA4Scheduler", kGenericPdfPpd, kA4},
                                           PaperRow{"LetterPpd", kUnevenPpd, kLetter}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Locales and print roads ----

enum class Road { kBatch, kDialogPrint, kPreviewPrint };
struct LocaleRow {
  const char* locale;
  Road road;
};
std::string RowText(const LocaleRow& row) {
  static const char* const roads[] = {"batch", "dialog print", "preview print"};
  return std::string(row.locale) + " " + roads[static_cast<int>(row.road)];
}
void PrintTo(const LocaleRow& row, std::ostream* os) { *os << RowText(row); }

// The locales, compiled once into a private folder (LOCPATH), so nothing system-wide changes.
const fs::path& LocaleFolder() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / ("kestor-locales-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* name : {"C.UTF-8", "ru_RU.UTF-8", "uk_UA.UTF-8"}) {
      const std::string source = std::string(name).substr(0, std::string(name).find('.'));
      const ProcessResult made = RunProcess(
          {"localedef", "-i", source, "-f", "UTF-8", (dir / name).string()}, CurrentEnvironment());
      // localedef warns (exit 1) about some source files and still writes the locale.
      if (!fs::exists(dir / name / "LC_NUMERIC"))
        ADD_FAILURE() << "localedef " << name << " failed: " << made.err;
    }
    return dir;
  }();
  return folder;
}

class LocaleRoadTest : public DriverQueueTest, public ::testing::WithParamInterface<LocaleRow> {
 public:
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(LocaleFolder(), ignored);
  }

 protected:
  EnvMap LocaleEnv(const std::string& queue) const {
    EnvMap env = Env(queue);
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"})
      env.erase(name);
    env["LANG"] = GetParam().locale;
    env["LOCPATH"] = LocaleFolder().string();
    return env;
  }
};

// Whatever the user's locale, and whichever way the report goes to the printer, every page the
// printer gets has its text drawn, on the queue's paper. A decimal comma in the page's numbers
// would leave the pages white while the spooler accepts them.
TEST_P(LocaleRoadTest, EveryPageHasDrawnTextOnTheQueuesPaper) {
  const LocaleRow& row = GetParam();
  const fs::path jobs = sandbox_.AddDriverQueue("generic", kGenericPdfPpd);
  const EnvMap env = LocaleEnv("generic");
  const ProcessResult decimal =
      RunProcess({"locale", "-k", "decimal_point"}, env, sandbox_.WorkDir());
  ASSERT_EQ(decimal.exitCode, 0) << decimal.err;
  ASSERT_EQ(decimal.err, "") << "the locale is not in effect";
  const bool comma = std::string(row.locale) != "C.UTF-8";
  ASSERT_EQ(decimal.out, comma ? "decimal_point=\",\"\n" : "decimal_point=\".\"\n");

  constexpr int kLines = 100;  // two pages at 10 points
  Write(sandbox_.WorkDir() / "REPORT.TXT", Report(kLines));
  std::optional<XvfbDisplay> display;
  std::unique_ptr<BackgroundProcess> kestor;
  std::string output;
  if (row.road == Road::kBatch) {
    const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox_.WorkDir());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    output = run.err;
  } else {
    display.emplace();
    EnvMap x = env;
    x["DISPLAY"] = display->Name();
    kestor = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{KESTOR_BINARY, "REPORT.TXT", "MENU"}, x, sandbox_.WorkDir());
    const auto window = [&](const std::string& title) {
      std::string id;
      WaitFor([&] {
        id = RunProcess({"xdotool", "search", "--onlyvisible", "--name", title}, x, "/", 10s).out;
        return !id.empty();
      });
      return id.substr(0, id.find('\n'));
    };
    const auto click = [&](const std::string& id, const int(&place)[2]) {
      const ProcessResult r =
          RunProcess({"xdotool", "mousemove", "--window", id, std::to_string(place[0]),
                      std::to_string(place[1]), "click", "1"},
                     x, "/", 10s);
      EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    const std::string dialog = window("Печать из");
    ASSERT_FALSE(dialog.empty()) << kestor->Output();
    if (row.road == Road::kDialogPrint) {
      click(dialog, kPrintButton);
    } else {
      click(dialog, kPreviewButton);
      const std::string preview = window("просмотр файла");
      ASSERT_FALSE(preview.empty()) << kestor->Output();
      click(preview, kPrintGlyphButton);
    }
  }
  const std::vector<fs::path> received = sandbox_.WaitForJobsIn(jobs, 1);
  if (kestor) output = kestor->Output();
  ASSERT_EQ(received.size(), 1u) << output;

  const PdfInfoResult submitted = PdfInfo(LatestSubmitted());
  ASSERT_GE(submitted.pageSizes.size(), 2u) << output;
  for (const PdfPageSize& size : submitted.pageSizes) {
    EXPECT_TRUE(SamePaper(size, kA4)) << "laid out on " << PaperText(size);
  }
  const PdfInfoResult printed = PdfInfo(received[0]);
  ASSERT_EQ(printed.pages, static_cast<int>(submitted.pageSizes.size()));
  for (int page = 1; page <= printed.pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_TRUE(SamePaper(printed.pageSizes[static_cast<std::size_t>(page - 1)], kA4));
    const Picture picture = Render(received[0], page, 72, sandbox_.Dir());
    EXPECT_GT(DarkPixelsInTextArea(picture), 100) << "a white page\n" << output;
  }
  EXPECT_NE(PdfText(received[0]).find("Привет " + std::to_string(kLines)), std::string::npos);
}

std::vector<LocaleRow> LocaleRows() {
  std::vector<LocaleRow> rows;
  for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8", "uk_UA.UTF-8"}) {
    for (Road road : {Road::kBatch, Road::kDialogPrint, Road::kPreviewPrint})
      rows.push_back({locale, road});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(LocalesAndRoads, LocaleRoadTest, ::testing::ValuesIn(LocaleRows()),
                         [](const auto& info) { return RowName(RowText(info.param)); });

// ---- Margins from the PPD ----

struct MarginRow {
  const char* name;
  const char* face;  // "Courier New" goes on the text canvas, "Nimbus Mono PS" only Qt draws
  const char* orientationWord;
  double left, top;  // where the first line starts on the page, from the PPD's numbers
};
void PrintTo(const MarginRow& row, std::ostream* os) { *os << row.name; }

class MarginTest : public DriverQueueTest, public ::testing::WithParamInterface<MarginRow> {};

// The first line starts at the printable area's top-left corner as the PPD gives it, on the text
// canvas and where Qt draws. A landscape page is the portrait paper turned a quarter
// anticlockwise: its top is the portrait's left edge and its left the portrait's bottom.
TEST_P(MarginTest, FirstLineStartsAtThePrintableCorner) {
  const MarginRow& row = GetParam();
  sandbox_.AddDriverQueue("uneven", kUnevenPpd);
  Write(sandbox_.WorkDir() / "KESTOR.SES", SettingsBytes(10, row.face, 0));
  Write(sandbox_.WorkDir() / "REPORT.TXT", "ABCDEF\r\nsecond\r\n");
  const ProcessResult run = Batch("uneven", {"REPORT.TXT", "10", row.orientationWord});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(sandbox_.WaitForJobsIn(sandbox_.Dir() / "uneven", 1).size(), 1u);
  const fs::path pdf = LatestSubmitted();
  const WordBox first = FirstWord(pdf);
  EXPECT_NEAR(first.xMin, row.left, 1.0);
  // The word's box starts at the top of its glyphs, a little below the line's top.
  EXPECT_GE(first.yMin, row.top - 0.5);
  EXPECT_LE(first.yMin, row.top + 4.0);
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, MarginTest,
    ::testing::Values(MarginRow{"CanvasPortrait", "Courier New", "P", kPpdLeft, kPpdTop},
                      MarginRow{"CanvasLandscape", "Courier New", "L", kPpdBottom, kPpdLeft},
                      MarginRow{"QtPortrait", "Nimbus Mono PS", "P", kPpdLeft, kPpdTop},
                      MarginRow{"QtLandscape", "Nimbus Mono PS", "L", kPpdBottom, kPpdLeft}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Strike-out and italic as drawn ----

// A line of full stops struck out: the bar crosses the letters above the baseline, where the
// full stops sit.
TEST_F(DriverQueueTest, StrikeOutBarLiesAboveTheBaseline) {
  sandbox_.AddDriverQueue("uneven", kUnevenPpd);
  Write(sandbox_.WorkDir() / "KESTOR.SES", SettingsBytes(24, "Courier New", 8));
  Write(sandbox_.WorkDir() / "REPORT.TXT", "..........\r\n");
  const ProcessResult run = Batch("uneven", {"REPORT.TXT"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(sandbox_.WaitForJobsIn(sandbox_.Dir() / "uneven", 1).size(), 1u);
  const Picture picture = Render(LatestSubmitted(), 1, 150, sandbox_.Dir());
  ASSERT_GT(picture.width, 0);
  std::vector<int> darkInRow(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      darkInRow[static_cast<std::size_t>(y)] += picture.Dark(x, y) ? 1 : 0;
  }
  const int widest = *std::max_element(darkInRow.begin(), darkInRow.end());
  ASSERT_GT(widest, 100) << "no bar drawn";
  int lowestBarRow = -1, highestDotRow = picture.height;
  for (int y = 0; y < picture.height; ++y) {
    const int dark = darkInRow[static_cast<std::size_t>(y)];
    if (dark >= widest * 8 / 10) lowestBarRow = y;
    if (dark > 0 && dark < widest / 2) highestDotRow = std::min(highestDotRow, y);
  }
  ASSERT_LT(highestDotRow, picture.height) << "no full stops drawn";
  EXPECT_LT(lowestBarRow, highestDotRow) << "the bar is not above the full stops";
}

// How far a run of upright strokes ("IIII") leans: the horizontal shift of their
// dark pixels from the bottom quarter to the top quarter of their height, over that height.
double Lean(const Picture& picture) {
  int top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!picture.Dark(x, y)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (bottom - top < 8) return 0;
  const int quarter = (bottom - top) / 4;
  const auto meanX = [&](int from, int to) {
    double sum = 0;
    int count = 0;
    for (int y = from; y <= to; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.Dark(x, y)) {
          sum += x;
          ++count;
        }
      }
    }
    return count > 0 ? sum / count : 0.0;
  };
  const double shift = meanX(top, top + quarter) - meanX(bottom - quarter, bottom);
  return shift / static_cast<double>(bottom - top - quarter);
}

struct ItalicRow {
  const char* name;
  std::uint8_t style;
  bool leans;
};
void PrintTo(const ItalicRow& row, std::ostream* os) { *os << row.name; }

class ItalicTest : public DriverQueueTest, public ::testing::WithParamInterface<ItalicRow> {};

// Fonts as on a machine whose Liberation Mono, the face of "Courier New", has no italic cut:
// fontconfig then hands out the upright file for an italic and calls it oblique.
const char kNoItalicLiberationMono[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern>
        <patelt name="family"><string>Liberation Mono</string></patelt>
        <patelt name="slant"><const>italic</const></patelt>
      </pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

// A face without an italic cut, asked for italic, prints slanted in batch use, as Qt slants it in
// the dialog, not upright.
TEST_P(ItalicTest, FaceWithoutAnItalicCutIsSlanted) {
  const ItalicRow& row = GetParam();
  sandbox_.AddDriverQueue("uneven", kUnevenPpd);
  const fs::path fonts = sandbox_.Dir() / "fonts.conf";
  Write(fonts, kNoItalicLiberationMono);
  Write(sandbox_.WorkDir() / "KESTOR.SES", SettingsBytes(40, "Courier New", row.style));
  const fs::path report = sandbox_.WorkDir() / "REPORT.TXT";
  Write(report, "IIIIIIII\r\n");
  EnvMap env = Env("uneven");
  env["FONTCONFIG_FILE"] = fonts.string();
  const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox_.WorkDir());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(report)) << run.err;
  ASSERT_EQ(sandbox_.WaitForJobsIn(sandbox_.Dir() / "uneven", 1).size(), 1u);
  const double lean = Lean(Render(LatestSubmitted(), 1, 150, sandbox_.Dir()));
  if (row.leans) {
    EXPECT_GT(lean, 0.1) << "printed upright";
  } else {
    EXPECT_LT(std::abs(lean), 0.03);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, ItalicTest,
                         ::testing::Values(ItalicRow{"Regular", 0, false},
                                           ItalicRow{"Italic", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A document refused once it has arrived ----

// The queue takes the job but not its PDF: the scheduler says so only when the document is
// finished. That answer is the print's failure: the report stays, and the reason is given.
TEST_F(DriverQueueTest, DocumentRefusedAtItsEndKeepsTheReport) {
  sandbox_.AddDriverQueue("nopdf", kNoPdfPpd);
  const fs::path report = sandbox_.WorkDir() / "REPORT.TXT";
  Write(report, Report(3));
  const ProcessResult run = Batch("nopdf", {"REPORT.TXT"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(report)) << "the report was deleted: " << run.err;
  EXPECT_NE(run.err.find("kestor: The printer did not take the whole job: Unsupported "
                         "document-format \"application/pdf\"."),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace kestor::test
