// Faults in the middle of a batch print, end to end through the private scheduler: the program
// killed, the scheduler or the printer gone, the report unreadable; odd report names; reports
// too big for any buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

// A ledger of `pages` pages, each ended by a form feed but the last, with "page N" on each.
std::string Ledger(int pages) {
  std::string text;
  for (int page = 1; page <= pages; ++page) {
    for (int line = 1; line <= 50; ++line) {
      text += "page " + std::to_string(page) + " line " + std::to_string(line) +
              " \x8f\xe0\xa8\xa2\xa5\xe2 amount 1234.56\r\n";
    }
    if (page < pages) text += "\x0c";
  }
  return text;
}

bool IsOpen(const std::string& state) { return state == "pending" || state == "processing"; }

// A report that is a FIFO: kestor takes it for a file, and reads only as fast as the test feeds
// it, so the test holds the job open at a known point as long as it likes.
class FedReport {
 public:
  explicit FedReport(const fs::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << path;
    // Read and write: opening never blocks, and kestor's open finds a writer at once.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  }
  ~FedReport() { Close(); }
  FedReport(const FedReport&) = delete;
  FedReport& operator=(const FedReport&) = delete;

  // Writes all of `bytes` as the reader takes them; false when it stops taking them.
  bool Feed(std::string_view bytes, std::chrono::milliseconds timeout = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd entry{fd_, POLLOUT, 0};
      ::poll(&entry, 1, 100);
    }
    return true;
  }
  // The reader sees the end of the report once it has read what was fed.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

class FaultTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = sandbox_.WorkDir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> Argv(const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {KESTOR_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }
  ProcessResult Kestor(const std::vector<std::string>& words) {
    return RunProcess(Argv(words), sandbox_.Environment(), sandbox_.WorkDir(), 120s);
  }
  // The scheduler's one job, once kestor has created it.
  std::optional<CupsSandbox::Job> TheJob() const {
    std::optional<CupsSandbox::Job> job;
    WaitFor([&] {
      const auto jobs = sandbox_.SchedulerJobs();
      if (!jobs.empty()) job = jobs.front();
      return job.has_value();
    });
    return job;
  }
  // The text of one page of a stored job.
  static std::string PageText(const fs::path& pdf, int page) {
    const std::string n = std::to_string(page);
    return RunProcess(
               {"pdftotext", "-layout", "-enc", "UTF-8", "-f", n, "-l", n, pdf.string(), "-"},
               CurrentEnvironment())
        .out;
  }

  CupsSandbox sandbox_;
};

// SIGKILL while pages are being sent: the job never gets its end, so the scheduler never prints
// it; it stays held without a document. The report is kept, and the next print is whole.
TEST_F(FaultTest, KilledInTheMiddleOfAJobPrintsNothingAndKeepsTheReport) {
  const std::string report = Ledger(200);
  FedReport fed(sandbox_.WorkDir() / "REPORT.TXT");
  BackgroundProcess kestor(Argv({"REPORT.TXT"}), sandbox_.Environment(), sandbox_.WorkDir());
  ASSERT_TRUE(fed.Feed(std::string_view(report).substr(0, report.size() / 2))) << kestor.Output();
  const auto job = TheJob();
  ASSERT_TRUE(job) << kestor.Output();
  kestor.Signal(SIGKILL);
  EXPECT_EQ(kestor.Wait().exitCode, 128 + SIGKILL);
  fed.Close();
  EXPECT_TRUE(fs::exists(sandbox_.WorkDir() / "REPORT.TXT"));

  // A later print goes through whole; only it is completed and stored.
  const fs::path next = Write("NEXT.TXT", "next report\r\n");
  const ProcessResult run = Kestor({"NEXT.TXT"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(next));
  const auto stored = sandbox_.WaitForJobs(1);
  ASSERT_EQ(stored.size(), 1u) << sandbox_.Diagnostics();
  EXPECT_NE(PdfText(stored[0]).find("next report"), std::string::npos);
  for (const CupsSandbox::Job& j : sandbox_.SchedulerJobs()) {
    if (j.id != job->id) continue;
    EXPECT_NE(j.state, "completed");
    EXPECT_TRUE(j.documentName.empty()) << "the scheduler holds no document of the killed job";
  }
  EXPECT_EQ(sandbox_.StoredJobs().size(), 1u);
}

// The scheduler gone while pages are being sent: reported, the report kept, exit code 0, and
// where a display exists the error box comes up.
struct DisplayRow {
  const char* name;
  bool display;
};
// Shown by its name in test listings.
void PrintTo(const DisplayRow& row, std::ostream* os) { *os << row.name; }

class FaultDisplayTest : public FaultTest, public ::testing::WithParamInterface<DisplayRow> {};

TEST_P(FaultDisplayTest, SchedulerStoppedWhileTheJobIsSentIsReportedAndKeepsTheReport) {
  const std::string report = Ledger(300);
  const bool display = GetParam().display;
  CupsSandbox sandbox;
  const fs::path path = sandbox.WorkDir() / "REPORT.TXT";
  FedReport fed(path);
  std::optional<XvfbDisplay> x;
  EnvMap env = sandbox.Environment();
  if (display) {
    x.emplace();
    env["DISPLAY"] = x->Name();
  }
  BackgroundProcess kestor(Argv({"REPORT.TXT"}), env, sandbox.WorkDir());
  ASSERT_TRUE(fed.Feed(std::string_view(report).substr(0, report.size() / 3)));
  ASSERT_TRUE(WaitFor([&] { return !sandbox.SchedulerJobs().empty(); })) << kestor.Output();
  sandbox.StopScheduler();
  // More is read and laid out; sending it fails, and kestor stops reading: whatever part of
  // the rest it took, the job cannot be whole.
  fed.Feed(std::string_view(report).substr(report.size() / 3), 2s);
  fed.Close();
  const std::string message = "kestor: The printer did not take the whole job: ";
  EXPECT_TRUE(WaitFor([&] { return kestor.Output().find(message) != std::string::npos; }, 60s))
      << kestor.Output();
  if (display) {
    std::string box;
    EXPECT_TRUE(WaitFor([&] {
      box = RunProcess({"xdotool", "search", "--onlyvisible", "--name", "Программа распечатки"},
                       env, sandbox.WorkDir(), 10s)
                .out;
      return !box.empty();
    })) << kestor.Output();
    kestor.Stop();
  } else {
    const ProcessResult run = kestor.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(sandbox.StoredJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Displays, FaultDisplayTest,
                         ::testing::Values(DisplayRow{"without a display", false},
                                           DisplayRow{"with a display", true}),
                         kestor::test::ByRowName{});

// The listener behind the queue gone: the scheduler accepts the job whole, and that is all kestor
// can know; delivery is the scheduler's, which keeps trying. The report is deleted, as after any
// accepted job, and nothing is reported.
TEST_F(FaultTest, UnreachablePrinterLeavesTheJobWithTheScheduler) {
  sandbox_.StopCapturePrinter();
  const fs::path report = Write("REPORT.TXT", Ledger(2));
  const ProcessResult run = Kestor({"REPORT.TXT"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(report));
  const auto job = TheJob();
  ASSERT_TRUE(job);
  EXPECT_TRUE(IsOpen(job->state)) << job->state;
  EXPECT_EQ(job->documentName, "печать для \"ЛУДАРа\"") << "the document arrived whole";
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

// A report that goes away or stops being readable after start-up took it over: the error, the job
// cancelled at the scheduler, nothing printed. The report is deleted, by a preload library, just
// before kestor opens it; /proc/self/mem is a file that exists and opens, and whose first read
// fails (address 0 is never mapped).
struct UnreadableRow {
  const char* name;
  bool vanishing;  // the preload library deletes the report as kestor opens it
  std::string report;
  std::string message;
};
// Shown by its name in test listings.
void PrintTo(const UnreadableRow& row, std::ostream* os) { *os << row.name; }

const UnreadableRow kUnreadableRows[] = {
    {"vanished", true, "REPORT.TXT", "kestor: File not found.\n"},
    {"unreadable", false, "/proc/self/mem", "kestor: I/O error 5.\n"},
};

class FaultUnreadableTest : public FaultTest,
                            public ::testing::WithParamInterface<UnreadableRow> {};

TEST_P(FaultUnreadableTest, ReportGoneOrUnreadableAtTheReadIsReportedAndTheJobCancelled) {
  const UnreadableRow& row = GetParam();
  EnvMap env = sandbox_.Environment();
  if (row.vanishing) {
    env["LD_PRELOAD"] = VANISH_ON_OPEN_LIBRARY;
    env["KESTOR_TEST_VANISH"] = "REPORT.TXT";
    // The preload library comes before the sanitizer runtime, which would refuse to start.
    env["ASAN_OPTIONS"] += ":verify_asan_link_order=0";
  }
  Write("REPORT.TXT", Ledger(1));
  const ProcessResult run = RunProcess(Argv({row.report}), env, sandbox_.WorkDir(), 60s);
  EXPECT_EQ(run.exitCode, 0);
  const std::size_t first = run.err.find(row.message);
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(row.message, first + 1), std::string::npos) << "once: " << run.err;
  EXPECT_NE(run.err.find("needs a display"), std::string::npos) << run.err;
  EXPECT_TRUE(WaitFor([&] {
    const auto all = sandbox_.SchedulerJobs();
    return all.size() == 1u && all.back().state == "canceled";
  })) << sandbox_.Diagnostics();
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

INSTANTIATE_TEST_SUITE_P(Reports, FaultUnreadableTest, ::testing::ValuesIn(kUnreadableRows),
                         kestor::test::ByRowName{});

// Names as DOS programs and users make them: in the DOS code page (no valid UTF-8), with blanks
// and quotes, with a leading dash. Each is printed and deleted like any other.
TEST_F(FaultTest, ReportsWithOddNamesPrintAndAreDeleted) {
  const std::vector<std::string> names = {
      "\x8e\xe2\xe7\xa5\xe2.TXT",  // Отчет.TXT in CP866
      "\x8e\xe2\xe7\xa5\xe2 \xa7\xa0 \xac\xa0\xa9.TXT",
      "my report \"final\" 'v2'.TXT",
      "-R.TXT",
      "--report.TXT",  // only --help and --version themselves are kestor's own words
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string marker = "report number " + std::to_string(i);
    const fs::path report = Write(names[i], marker + "\r\n");
    const ProcessResult run = Kestor({names[i]});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(report));
    const auto jobs = sandbox_.WaitForJobs(i + 1);
    ASSERT_EQ(jobs.size(), i + 1) << run.err << sandbox_.Diagnostics();
    EXPECT_NE(PdfText(jobs.back()).find(marker), std::string::npos);
  }
}

// One line of 50 MB and a ledger of 2,000 pages print whole, and the program's peak memory is
// that of a one-page print plus a little: it holds the page being laid out, never the line or the
// file. (Under AddressSanitizer freed memory is held back on purpose, so only LeakSanitizer's
// check applies there.)
struct HugeRow {
  const char* name;
  bool oneLine;  // one line of 50 MB, else a ledger of 2,000 pages
  int pages;     // 0: not known beforehand
  std::string first;
  std::string last;
};
// Shown by its name in test listings.
void PrintTo(const HugeRow& row, std::ostream* os) { *os << row.name; }

const HugeRow kHugeRows[] = {
    {"LEDGER.TXT", false, 2000, "page 1 line 1 ", "page 2000 line 50 "},
    {"LINE.TXT", true, 0, "BEGINxxx", "xxxEND"},
};

class FaultHugeTest : public FaultTest, public ::testing::WithParamInterface<HugeRow> {};

TEST_P(FaultHugeTest, HugeReportsPrintWholeInMemoryOfOnePage) {
  const HugeRow& c = GetParam();
  const ProcessResult small = Kestor({Write("SMALL.TXT", Ledger(1)).filename().string()});
  ASSERT_EQ(small.exitCode, 0) << small.err;
  ASSERT_EQ(sandbox_.WaitForJobs(1).size(), 1u);

  // The files are written without holding them here: a child's peak memory counts this process's
  // until the child starts its program.
  const fs::path report = sandbox_.WorkDir() / c.name;
  if (c.oneLine) {
    std::ofstream out(report, std::ios::binary);
    out << "BEGIN";
    const std::string mb(1024 * 1024, 'x');
    for (int i = 0; i < 50; ++i) out << mb;
    out << "END\r\n";
  } else {
    std::ofstream(report, std::ios::binary) << Ledger(2000);
  }
  const ProcessResult run = Kestor({c.name});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(report));
  const auto jobs = sandbox_.WaitForJobs(2, 120s);
  ASSERT_EQ(jobs.size(), 2u);
  const PdfInfoResult info = PdfInfo(jobs.back());
  if (c.pages > 0) {
    EXPECT_EQ(info.pages, c.pages);
  }
  EXPECT_NE(PageText(jobs.back(), 1).find(c.first), std::string::npos);
  EXPECT_NE(PageText(jobs.back(), info.pages).find(c.last), std::string::npos);
  RecordProperty(std::string(c.name) + "_max_rss_kb", std::to_string(run.maxRssKb));
  std::cout << c.name << ": " << info.pages << " pages, peak RSS " << run.maxRssKb
            << " KB (one page: " << small.maxRssKb << " KB)\n";
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(run.maxRssKb, small.maxRssKb + 8 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(Reports, FaultHugeTest, ::testing::ValuesIn(kHugeRows),
                         kestor::test::ByRowName{});

}  // namespace
}  // namespace kestor::test
