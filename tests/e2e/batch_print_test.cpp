// Batch printing end to end: kestor started as a DOS program starts it, printing through a private
// CUPS scheduler whose printer stores what it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"
#include "support/settings_bytes.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

// A DOS report: Cyrillic and Ukrainian letters, a box, a TAB, and a second page after a form feed.
const std::string kReport =
    "\x8f\xe0\xa8\xa2\xa5\xe2, \xf8\xf9 \xf4\xf5 \xf6\xf7\r\n"  // Привет, Її Єє Іі
    "\xda\xc4\xc4\xbf\r\n"                                      // ┌──┐
    "\xb3\x31\x32\xb3\r\n"                                      // │12│
    "\xc0\xc4\xc4\xd9\r\n"                                      // └──┘
    "\x0c\x91\xe2\xae\xe0\xa8\xad\xaa\xa0 2\r\n"  // FF Сторінка 2 (Сторинка)
    "\x1a"
    "after the end of the input\r\n";

class BatchPrintTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = sandbox_.WorkDir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ProcessResult Kestor(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {KESTOR_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProcess(argv, sandbox_.Environment(), sandbox_.WorkDir());
  }
  // Settings file bytes: Courier New, the given size, orientation and indent.
  static std::string SettingsBytes(std::int32_t size, bool landscape, std::int32_t indent,
                                   const std::string& face = "Courier New") {
    return kestor::test::SettingsFileBytes(
        {.face = face, .size = size, .landscape = landscape, .indent = indent});
  }

  CupsSandbox sandbox_;
};

TEST_F(BatchPrintTest, ReportIsPrintedConvertedThenDeletedWithoutAWindow) {
  const fs::path report = Write("REPORT.TXT", kReport);
  const WindowWatch run = RunUnderX({KESTOR_BINARY, "REPORT.TXT", "12", "L"},
                                    sandbox_.Environment(), sandbox_.WorkDir());

  EXPECT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_EQ(run.windows_mapped, 0) << run.events;
  EXPECT_FALSE(fs::exists(report));
  EXPECT_FALSE(fs::exists(sandbox_.WorkDir() / "KESTOR.SES")) << "defaults are not written";

  const std::vector<fs::path> jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << sandbox_.Diagnostics();
  const PdfInfoResult info = PdfInfo(jobs[0]);
  EXPECT_EQ(info.pages, 2);
  ASSERT_FALSE(info.pageSizes.empty());
  EXPECT_GT(info.pageSizes[0].width, info.pageSizes[0].height) << "landscape";
  EXPECT_EQ(info.title, "печать для \"ЛУДАРа\"");
  EXPECT_EQ(sandbox_.JobNames(), std::vector<std::string>{"печать для \"ЛУДАРа\""});

  const std::string text = PdfText(jobs[0]);
  EXPECT_NE(text.find("Привет, Її Єє Іі"), std::string::npos) << text;
  EXPECT_NE(text.find("-——-"), std::string::npos) << "single-line box pieces" << text;
  EXPECT_NE(text.find("|12|"), std::string::npos) << text;
  const std::size_t pageBreak = text.find('\f');
  ASSERT_NE(pageBreak, std::string::npos) << text;
  EXPECT_NE(text.find("Сторинка 2", pageBreak), std::string::npos) << text;
  EXPECT_EQ(text.find("after the end"), std::string::npos) << "nothing after byte 26";
}

// How many characters fit on a line shows the size, orientation and indent the job was laid out
// with: Courier New is 0.6 em wide, drawn on an A4 page without margins.
struct SettingsAndWordsRow {
  const char* name;
  std::vector<std::string> words;
  int fontSize;
  bool landscape;
  int indent;
  std::size_t firstLineXs;
};
// Shown by its name in test listings.
void PrintTo(const SettingsAndWordsRow& row, std::ostream* os) { *os << row.name; }

const SettingsAndWordsRow kSettingsAndWordsRows[] = {
    {"saved settings", {"R.TXT"}, 10, false, 0, 99},                        // 595 pt / 6 pt
    {"size and landscape words", {"R.TXT", "12", "L"}, 10, false, 0, 116},  // 842 pt / 7.2 pt
    {"saved size portrait word", {"R.TXT", ".", "P"}, 12, true, 0, 82},
    {"no size and no orientation", {"R.TXT", "90", "x"}, 10, true, 0, 140},  // x keeps landscape
    {"saved indent", {"R.TXT"}, 10, false, 4, 95},  // four indent spaces come first
};

class BatchPrintWordsTest : public BatchPrintTest,
                            public ::testing::WithParamInterface<SettingsAndWordsRow> {};

TEST_P(BatchPrintWordsTest, SizeOrientationAndIndentComeFromTheSettingsAndTheWords) {
  const SettingsAndWordsRow& c = GetParam();
  Write("KESTOR.SES", SettingsBytes(c.fontSize, c.landscape, c.indent));
  Write("R.TXT", std::string(150, 'x') + "\r\n");
  const ProcessResult run = Kestor(c.words);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<fs::path> jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << run.err << sandbox_.Diagnostics();
  const std::string text = PdfText(jobs[0]);
  const std::size_t first = text.find('x');
  ASSERT_NE(first, std::string::npos) << text;
  // The device draws a long line in pieces, which pdftotext may part with a blank.
  const std::string line = text.substr(first, text.find('\n', first) - first);
  EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), 'x')), c.firstLineXs)
      << text;
}

INSTANTIATE_TEST_SUITE_P(Words, BatchPrintWordsTest, ::testing::ValuesIn(kSettingsAndWordsRows),
                         kestor::test::ByRowName{});

// Qt says which plugins it loads, and the dynamic loader which libraries: a batch print on the
// text canvas maps no Qt library at all. A face only Qt can draw still prints, once, by the dialog
// program that kestor hands the run over to.
struct FaceRow {
  const char* face;
};
// Shown by its face in test listings.
void PrintTo(const FaceRow& row, std::ostream* os) { *os << row.face; }

class BatchPrintQtTest : public BatchPrintTest, public ::testing::WithParamInterface<FaceRow> {};

TEST_P(BatchPrintQtTest, BatchPrintLoadsNoQtUnlessQtMustDraw) {
  EnvMap env = sandbox_.Environment();
  env["QT_DEBUG_PLUGINS"] = "1";
  env["LD_DEBUG"] = "files";
  const char* face = GetParam().face;
  Write("KESTOR.SES", SettingsBytes(10, false, 0, face));
  const fs::path report = Write("REPORT.TXT", kReport);
  const std::size_t before = sandbox_.StoredJobs().size();
  const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox_.WorkDir());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(report));
  const bool qtDrew = std::string(face) != "Courier New";
  EXPECT_EQ(run.err.find("platforms") != std::string::npos, qtDrew) << run.err;
  EXPECT_EQ(run.err.find("file=libQt6") != std::string::npos, qtDrew);
  const auto jobs = sandbox_.WaitForJobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_NE(PdfText(jobs.back()).find("Привет, Її Єє Іі"), std::string::npos);
  EXPECT_EQ(sandbox_.JobNames().size(), before + 1) << "printed once";
}

INSTANTIATE_TEST_SUITE_P(Faces, BatchPrintQtTest,
                         ::testing::Values(FaceRow{"Courier New"}, FaceRow{"Nimbus Mono PS"}),
                         [](const auto& info) { return RowName(info.param.face); });

struct KeptRow {
  const char* name;
  std::function<void(CupsSandbox&)> setUp;
  std::vector<std::string> words;
  // The error reported, given the sandbox's scheduler; empty when none is.
  std::function<std::string(const CupsSandbox&)> message;
};
// Shown by its name in test listings.
void PrintTo(const KeptRow& row, std::ostream* os) { *os << row.name; }

const KeptRow kKeptRows[] = {
    {"rejecting queue",
     [](CupsSandbox& s) { s.Reject(); },
     {"REPORT.TXT"},
     [](const CupsSandbox&) -> std::string {
       return "kestor: The printer did not accept the job: Destination \"capture\" is not "
              "accepting jobs.\n";
     }},
    {"bad size word",
     [](CupsSandbox&) {},
     {"REPORT.TXT", "1x"},
     [](const CupsSandbox&) -> std::string {
       return "kestor: '1X' is not a valid integer value.\n";
     }},
    {"menu",
     [](CupsSandbox&) {},
     {"REPORT.TXT", "MENU"},
     [](const CupsSandbox&) { return std::string(); }},
    // The cause travels with the print's error to the dialog program, which reports it.
    {"no scheduler",
     [](CupsSandbox& s) { s.StopScheduler(); },
     {"REPORT.TXT", "12"},
     [](const CupsSandbox& s) {
       return "kestor: There is no default printer currently selected. (the print scheduler at " +
              s.Environment().at("CUPS_SERVER") + " does not answer: ";
     }},
};

class BatchPrintKeptTest : public BatchPrintTest, public ::testing::WithParamInterface<KeptRow> {};

TEST_P(BatchPrintKeptTest, ReportIsKeptWhenThePrintCannotBeDone) {
  const KeptRow& row = GetParam();
  const std::string message = row.message(sandbox_);  // before the scheduler may stop
  row.setUp(sandbox_);
  const fs::path report = Write("REPORT.TXT", kReport);
  const ProcessResult run = Kestor(row.words);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(report));
  if (!message.empty()) {
    // Reported once, by the dialog program: the batch program hands a failed print over
    // instead of reporting it, and the dialog program never tries it again.
    const std::size_t first = run.err.find(message);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << run.err;
  }
  EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, BatchPrintKeptTest, ::testing::ValuesIn(kKeptRows),
                         kestor::test::ByRowName{});

// A report that cannot be deleted after its job was accepted: the batch print failed, the dialog
// program reports it, and the report is printed once, not again by the dialog program.
TEST_F(BatchPrintTest, FailedBatchPrintIsReportedOnceAndNeverPrintedTwice) {
  const ProcessResult run = Kestor({"/proc/self/cmdline"});
  EXPECT_EQ(run.exitCode, 0);
  const std::string message = "kestor: File access denied.\n";
  const std::size_t first = run.err.find(message);
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
  EXPECT_EQ(sandbox_.JobNames().size(), 1u);
}

// Without the dialog program beside it or in its installed folder, kestor says so and keeps the
// report, and the DOS side still gets exit code 0; a failed print still tells why.
struct NoDialogRow {
  const char* name;
  std::vector<std::string> words;
  // The print's error, given a scheduler socket that nobody answers; empty when none is.
  std::function<std::string(const std::string& silent)> printError;
  bool silentScheduler;  // CUPS_SERVER names that socket instead of the sandbox's
};
// Shown by its name in test listings.
void PrintTo(const NoDialogRow& row, std::ostream* os) { *os << row.name; }

const NoDialogRow kNoDialogRows[] = {
    {"dialog road",
     {"REPORT.TXT", "menu"},
     [](const std::string&) { return std::string(); },
     false},
    {"refused print",
     {"REPORT.TXT"},
     [](const std::string&) -> std::string {
       return "kestor: The printer did not accept the job: Destination \"capture\" is not "
              "accepting jobs.\n";
     },
     false},
    {"scheduler down",
     {"REPORT.TXT", "12", "L"},
     [](const std::string& silent) {
       return "kestor: There is no default printer currently selected. (the print scheduler at " +
              silent + " does not answer: ";
     },
     true},
};

class BatchPrintNoDialogTest : public BatchPrintTest,
                               public ::testing::WithParamInterface<NoDialogRow> {};

TEST_P(BatchPrintNoDialogTest, MissingDialogProgramIsReportedAndTheReportKept) {
  const fs::path alone = sandbox_.WorkDir() / "alone";
  fs::create_directory(alone);
  fs::copy_file(KESTOR_BINARY, alone / "kestor");
  const std::string missing =
      "kestor: " + (sandbox_.WorkDir() / "libexec/kestor/kestor-dialog").string() +
      " could not be started: No such file or directory (nor is it "
      "beside the program, at " +
      (alone / "kestor-dialog").string() + ")";
  const std::string silent = (sandbox_.Dir() / "nobody.sock").string();
  const NoDialogRow& row = GetParam();
  const std::string printError = row.printError(silent);
  sandbox_.Reject();
  const fs::path report = Write("REPORT.TXT", kReport);
  std::vector<std::string> argv = {(alone / "kestor").string()};
  argv.insert(argv.end(), row.words.begin(), row.words.end());
  EnvMap env = sandbox_.Environment();
  if (row.silentScheduler) env["CUPS_SERVER"] = silent;
  const ProcessResult run = RunProcess(argv, env, sandbox_.WorkDir());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(report));
  // The print's error with its cause first, then why no dialog program took it over.
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  if (!printError.empty()) {
    const std::size_t error = run.err.find(printError);
    EXPECT_NE(error, std::string::npos) << run.err;
    EXPECT_LT(error, run.err.find(missing)) << run.err;
  }
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, BatchPrintNoDialogTest, ::testing::ValuesIn(kNoDialogRows),
                         kestor::test::ByRowName{});

}  // namespace
}  // namespace kestor::test
