// Checks of the end-to-end harness itself: scheduler sandbox, capture printer, window watch.
#include "support/cups_sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

const char kJobName[] = "печать для \"ЛУДАРа\"";

// A one-page A4 PDF with one line of text, its cross-reference table computed so that any reader
// takes it without repair.
std::string MinimalPdf(const std::string& title, const std::string& text) {
  const std::string content = "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
      "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Title (" + title + ") >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class CupsSandboxTest : public ::testing::Test {
 protected:
  fs::path WritePdf() {
    const fs::path path = sandbox_.WorkDir() / "smoke.pdf";
    std::ofstream(path, std::ios::binary) << MinimalPdf("Sandbox smoke test", "Hello, sandbox");
    return path;
  }

  ProcessResult Lp(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"lp"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, sandbox_.Environment(), sandbox_.WorkDir());
  }

  CupsSandbox sandbox_;
};

TEST_F(CupsSandboxTest, DefaultQueueStoresTheJobWhole) {
  const fs::path pdf = WritePdf();

  const ProcessResult lp = Lp({"-t", kJobName, pdf.string()});

  ASSERT_EQ(lp.exitCode, 0) << lp.err;
  const std::vector<fs::path> jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(ReadFile(jobs[0]), ReadFile(pdf));
  const PdfInfoResult info = PdfInfo(jobs[0]);
  EXPECT_EQ(info.pages, 1);
  ASSERT_EQ(info.pageSizes.size(), 1u);
  EXPECT_NEAR(info.pageSizes[0].width, 595, 0.5);
  EXPECT_NEAR(info.pageSizes[0].height, 842, 0.5);
  EXPECT_EQ(info.title, "Sandbox smoke test");
  EXPECT_NE(PdfText(jobs[0]).find("Hello, sandbox"), std::string::npos);
  EXPECT_EQ(sandbox_.JobNames(), std::vector<std::string>{kJobName});
}

TEST_F(CupsSandboxTest, RejectingQueueMakesLpFail) {
  const fs::path pdf = WritePdf();
  sandbox_.Reject();

  const ProcessResult lp = Lp({pdf.string()});

  EXPECT_NE(lp.exitCode, 0);
  EXPECT_TRUE(sandbox_.SchedulerJobs().empty());
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

TEST_F(CupsSandboxTest, StoppedSchedulerMakesLpFail) {
  const fs::path pdf = WritePdf();
  sandbox_.StopScheduler();

  EXPECT_NE(Lp({pdf.string()}).exitCode, 0);
  EXPECT_NE(Lp({"-d", "capture", pdf.string()}).exitCode, 0);
  EXPECT_TRUE(sandbox_.StoredJobs().empty());
}

// A process that is gone, or a zombie waiting for init: either way it runs no more.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  return text.empty() || text.substr(text.rfind(')') + 2, 1) == "Z";
}

TEST(CupsSandboxLifetimeTest, StopsItsDaemons) {
  std::vector<pid_t> daemons;
  {
    const CupsSandbox sandbox;
    for (const char* name : {"cupsd.pid", "jobs.pid", "jobs2.pid", "watch.pid"}) {
      daemons.push_back(std::stoi(ReadFile(sandbox.Dir() / name)));
    }
    for (pid_t pid : daemons) ASSERT_FALSE(Gone(pid)) << pid;
  }
  for (pid_t pid : daemons) EXPECT_TRUE(Gone(pid)) << pid;
}

TEST(WindowWatchTest, CountsTopLevelWindowsMapped) {
  const XvfbDisplay display;

  const WindowWatch quiet = RunUnderX(display, {"true"}, CurrentEnvironment(), "/");
  const WindowWatch shown =
      RunUnderX(display, {"xmessage", "-timeout", "1", "kestor"}, CurrentEnvironment(), "/");

  EXPECT_EQ(quiet.process.exitCode, 0);
  EXPECT_EQ(quiet.windows_mapped, 0) << quiet.events;
  EXPECT_EQ(shown.process.exitCode, 0) << shown.process.err;
  EXPECT_EQ(shown.windows_mapped, 1) << shown.events;
}

}  // namespace
}  // namespace kestor::test
