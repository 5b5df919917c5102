// kestor among the other CUPS programs: the user's saved options reach its jobs as they reach
// lp's, a missing default printer says why, and KESTOR_TRACE shows what was asked and answered.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"
#include "support/settings_bytes.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

// One line of Russian text in the DOS code page: "Привет".
const std::string kReport = "\x8f\xe0\xa8\xa2\xa5\xe2\r\n";

// Settings file bytes: the given face, 10 points, portrait, no indent.
std::string SettingsBytes(const std::string& face) {
  return kestor::test::SettingsFileBytes({.face = face});
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

ProcessResult PrintReport(const CupsSandbox& sandbox, const std::string& face, const EnvMap& env) {
  Write(sandbox.WorkDir() / "KESTOR.SES", SettingsBytes(face));
  Write(sandbox.WorkDir() / "REPORT.TXT", kReport);
  return RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox.WorkDir());
}

// Courier New is drawn on kestor's own text canvas, Nimbus Mono PS by Qt in the dialog program:
// both roads submit through the same spooler calls, and both are checked.
struct SavedOptionsRow {
  const char* face;
  std::vector<std::string> saved;  // lpoptions -o values for the default queue
  std::map<std::string, std::string> present;
  std::vector<std::string> absent;
};
// Shown by its face in test listings.
void PrintTo(const SavedOptionsRow& row, std::ostream* os) { *os << row.face; }

const SavedOptionsRow kSavedOptionsRows[] = {
    {"Courier New",
     {"sides=two-sided-long-edge", "printer-resolution=300dpi", "orientation-requested=4",
      "media=A5", "number-up=2", "page-ranges=2"},
     {{"sides", "two-sided-long-edge"}, {"printer-resolution", "300dpi"}},
     {"orientation-requested", "media", "number-up", "page-ranges"}},
    {"Nimbus Mono PS",
     {"sides=two-sided-short-edge", "media=iso_a4_210x297mm", "fit-to-page=true"},
     {{"sides", "two-sided-short-edge"}, {"media", "iso_a4_210x297mm"}},
     {"fit-to-page"}},
};

class CupsConventionsSavedOptionsTest : public ::testing::TestWithParam<SavedOptionsRow> {};

TEST_P(CupsConventionsSavedOptionsTest, SavedOptionsReachTheJobUnlessTheyChangeTheLayout) {
  const SavedOptionsRow& row = GetParam();
  CupsSandbox sandbox;
  sandbox.Lpoptions({"-x", "capture"});
  std::vector<std::string> args = {"-p", "capture"};
  for (const std::string& option : row.saved) args.insert(args.end(), {"-o", option});
  sandbox.Lpoptions(args);

  const std::size_t before = sandbox.StoredJobs().size();
  const ProcessResult run = PrintReport(sandbox, row.face, sandbox.Environment());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<fs::path> stored = sandbox.WaitForJobs(before + 1);
  ASSERT_EQ(stored.size(), before + 1) << run.err;
  const PdfInfoResult info = PdfInfo(stored.back());
  ASSERT_FALSE(info.pageSizes.empty());
  EXPECT_NEAR(info.pageSizes[0].width, 595, 1) << "A4 portrait, as kestor laid it out";
  EXPECT_NEAR(info.pageSizes[0].height, 842, 1);

  const std::vector<CupsSandbox::Job> jobs = sandbox.SchedulerJobs();
  ASSERT_FALSE(jobs.empty());
  const std::map<std::string, std::string> attributes = sandbox.JobAttributes(jobs.back().id);
  for (const auto& [name, value] : row.present) {
    const auto found = attributes.find(name);
    ASSERT_NE(found, attributes.end()) << name << " did not reach the job";
    EXPECT_EQ(found->second, value) << name;
  }
  for (const std::string& name : row.absent) {
    EXPECT_EQ(attributes.count(name), 0u) << name << "=" << attributes.at(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, CupsConventionsSavedOptionsTest,
                         ::testing::ValuesIn(kSavedOptionsRows),
                         [](const auto& info) { return RowName(info.param.face); });

// The error box keeps the system's message whatever the cause; the line on standard error tells
// the causes apart in the spooler's words, with the address or the name concerned.
struct MissingPrinterRow {
  const char* name;
  std::function<void(CupsSandbox&, EnvMap&)> setUp;
  // The reason, given the scheduler's socket and the program's environment.
  std::function<std::string(const std::string& socket, const EnvMap& env)> reason;
};
// Shown by its name in test listings.
void PrintTo(const MissingPrinterRow& row, std::ostream* os) { *os << row.name; }

const MissingPrinterRow kMissingPrinterRows[] = {
    {"scheduler does not answer", [](CupsSandbox& s, EnvMap&) { s.StopScheduler(); },
     [](const std::string& socket, const EnvMap&) {
       return "the print scheduler at " + socket + " does not answer: Connection refused";
     }},
    {"scheduler names no default", [](CupsSandbox& s, EnvMap&) { s.DeleteDefaultQueue(); },
     [](const std::string& socket, const EnvMap&) {
       return "the print scheduler at " + socket +
              " names no default destination: No default destination";
     }},
    {"LPDEST names a missing destination",
     [](CupsSandbox&, EnvMap& env) { env["LPDEST"] = "ghost"; },
     [](const std::string& socket, const EnvMap&) {
       return "\"ghost\", named by LPDEST, is not a destination of the print scheduler at " +
              socket + ": LPDEST environment variable names default destination that does " +
              "not exist";
     }},
    {"PRINTER names a missing destination",
     [](CupsSandbox&, EnvMap& env) { env["PRINTER"] = "ghost"; },
     [](const std::string& socket, const EnvMap&) {
       return "\"ghost\", named by PRINTER, is not a destination of the print scheduler at " +
              socket + ": PRINTER environment variable names default destination that does " +
              "not exist";
     }},
    {"lpoptions names a missing destination",
     [](CupsSandbox&, EnvMap& env) {
       fs::create_directories(fs::path(env.at("HOME")) / ".cups");
       Write(fs::path(env.at("HOME")) / ".cups" / "lpoptions", "Default ghost sides=one-sided\n");
     },
     [](const std::string& socket, const EnvMap& env) {
       return "\"ghost\", named by " + env.at("HOME") +
              "/.cups/lpoptions, is not a destination of the print scheduler at " + socket +
              ": ~/.cups/lpoptions file names default destination that does not exist";
     }},
};
class CupsConventionsMissingPrinterTest : public ::testing::TestWithParam<MissingPrinterRow> {};

TEST_P(CupsConventionsMissingPrinterTest, EachMissingPrinterCauseGivesItsOwnReason) {
  const MissingPrinterRow& row = GetParam();
  CupsSandbox sandbox;
  EnvMap env = sandbox.Environment();
  row.setUp(sandbox, env);
  const fs::path report = sandbox.WorkDir() / "REPORT.TXT";
  Write(report, kReport);
  const ProcessResult run = RunProcess({KESTOR_BINARY, "REPORT.TXT"}, env, sandbox.WorkDir());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(report));

  const std::string socket = (sandbox.Dir() / "cups.sock").string();
  const std::string line =
      "kestor: There is no default printer currently selected. (" + row.reason(socket, env) + ")\n";
  const std::size_t first = run.err.find(line);
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("kestor: There is no default printer", first + 1), std::string::npos)
      << "reported once: " << run.err;
  EXPECT_TRUE(sandbox.StoredJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, CupsConventionsMissingPrinterTest,
                         ::testing::ValuesIn(kMissingPrinterRows), kestor::test::ByRowName{});

// Run with KESTOR_TRACE=1, kestor tells support which destination, paper and face it used and
// what the spooler answered; without it, not a word of that.
struct TraceRow {
  const char* face;
  const char* matched;
};
// Shown by its face in test listings.
void PrintTo(const TraceRow& row, std::ostream* os) { *os << row.face; }

const TraceRow kTraceRows[] = {
    {"Courier New",
     "face for \"Courier New\" 10 pt: LiberationMono from "
     "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"},
    {"Nimbus Mono PS", "face for \"Nimbus Mono PS\" 10 pt: Nimbus Mono PS Regular, drawn by Qt"},
};

class CupsConventionsTraceTest : public ::testing::TestWithParam<TraceRow> {};

TEST_P(CupsConventionsTraceTest, TraceNamesDestinationPaperFaceAndSpoolerAnswers) {
  const TraceRow& row = GetParam();
  CupsSandbox sandbox;
  EnvMap env = sandbox.Environment();
  const ProcessResult quiet = PrintReport(sandbox, row.face, env);
  EXPECT_EQ(quiet.err.find("trace"), std::string::npos) << quiet.err;

  env["KESTOR_TRACE"] = "1";
  const ProcessResult run = PrintReport(sandbox, row.face, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  sandbox.JobNames();  // both jobs done
  const int id = sandbox.SchedulerJobs().back().id;
  const std::string job = "kestor: trace: job " + std::to_string(id);
  for (const std::string& expected : {
           std::string("kestor: trace: default destination: \"capture\"\n"),
           std::string("kestor: trace: job on \"capture\": paper 210.0 x 297.0 mm (the "
                       "destination's default), minimum margins 0.0 0.0 0.0 0.0 mm, 600 dpi, "
                       "portrait\n"),
           "kestor: trace: " + std::string(row.matched),
           job + " created on \"capture\" as \"печать для \"ЛУДАРа\"\", options: ",
           job + " document accepted: successful-ok\n",
           job + " state: ",
       }) {
    EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\n" << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, CupsConventionsTraceTest, ::testing::ValuesIn(kTraceRows),
                         [](const auto& info) { return RowName(info.param.face); });

// A refused job is traced with the spooler's answer.
TEST(CupsConventionsTest, TraceNamesARefusedJobWithTheSpoolersAnswer) {
  CupsSandbox sandbox;
  sandbox.Reject();
  EnvMap env = sandbox.Environment();
  env["KESTOR_TRACE"] = "1";
  const ProcessResult refused = PrintReport(sandbox, "Courier New", env);
  EXPECT_NE(refused.err.find("kestor: trace: job on \"capture\" refused: Destination \"capture\" "
                             "is not accepting jobs."),
            std::string::npos)
      << refused.err;
}

}  // namespace
}  // namespace kestor::test
