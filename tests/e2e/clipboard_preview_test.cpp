// The clipboard copy and the preview as a user meets them: kestor's dialog on an X server, its
// buttons clicked, what it placed read by another program, what it printed read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_sandbox.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;

// A DOS report: "Привет" and a second line.
const std::string kReport = "\x8f\xe0\xa8\xa2\xa5\xe2\r\nline two\r\n";
const std::string kCopiedUtf8 = "Привет\nline two\n";
const std::string kCopiedBytes = "\xcf\xf0\xe8\xe2\xe5\xf2\r\nline two\r\n";
constexpr const char* kWin1251 = "text/plain;charset=windows-1251";

// Places of the buttons' centres in their windows (96-dpi pixels).
constexpr int kPreviewButton[] = {36, 212};
constexpr int kCopyButton[] = {172, 212};
constexpr int kPrintGlyphButton[] = {22, 16};
constexpr int kPrintButton[] = {104, 212};
constexpr int kSaveButton[] = {172, 140};

class ClipboardPreviewTest : public ::testing::Test {
 protected:
  ClipboardPreviewTest() : env_(sandbox_.Environment()) { env_["DISPLAY"] = display_.Name(); }

  fs::path Report() const { return sandbox_.WorkDir() / "REPORT.TXT"; }
  void WriteReport() const { std::ofstream(Report(), std::ios::binary) << kReport; }

  ProcessResult Run(const std::vector<std::string>& argv) const {
    return RunProcess(argv, env_, sandbox_.WorkDir(), 20s);
  }
  std::string Clipboard(const std::string& target = {}) const {
    std::vector<std::string> argv = {"xclip", "-selection", "clipboard", "-o"};
    if (!target.empty()) argv.insert(argv.end(), {"-t", target});
    return Run(argv).out;
  }
  // Another program takes the clipboard with a text under the given format, and keeps it.
  std::unique_ptr<BackgroundProcess> EarlierOwner(const std::string& format,
                                                  const std::string& text) {
    const fs::path file = sandbox_.Dir() / "earlier.txt";
    std::ofstream(file, std::ios::binary) << text;
    auto owner = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", format, "-i",
                                 file.string()},
        env_, sandbox_.WorkDir());
    EXPECT_TRUE(WaitFor([&] { return Clipboard(format) == text; })) << owner->Output();
    return owner;
  }
  std::unique_ptr<BackgroundProcess> Kestor(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {KESTOR_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    return std::make_unique<BackgroundProcess>(argv, env_, sandbox_.WorkDir());
  }
  // The visible window whose title matches, once there is one (waiting up to `timeout`).
  std::optional<std::string> Window(const std::string& title,
                                    std::chrono::milliseconds timeout = 20s) const {
    std::string id;
    WaitFor(
        [&] {
          id = Run({"xdotool", "search", "--onlyvisible", "--name", title}).out;
          return !id.empty();
        },
        timeout);
    if (id.empty()) return std::nullopt;
    return id.substr(0, id.find('\n'));
  }
  // Return on the error box closes it; it is sent to the box itself, as often as it takes the box
  // to come up and take the key, and the dialog comes up after it.
  std::optional<std::string> CloseErrorBoxForTheDialog() const {
    std::optional<std::string> dialog;
    WaitFor([&] {
      if (const auto box = Window("Программа распечатки", 0ms)) {
        Run({"xdotool", "key", "--window", *box, "Return"});
      }
      dialog = Window("Печать из", 500ms);
      return dialog.has_value();
    });
    return dialog;
  }
  void Click(const std::string& window, const int (&place)[2]) const {
    const ProcessResult r = Run({"xdotool", "mousemove", "--window", window,
                                 std::to_string(place[0]), std::to_string(place[1]), "click", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }

  CupsSandbox sandbox_;
  XvfbDisplay display_;
  EnvMap env_;
};

TEST_F(ClipboardPreviewTest, UserPreviewsPrintsAndCopies) {
  WriteReport();
  const auto earlier = EarlierOwner("image/x-earlier", "an earlier owner's picture");
  const auto kestor = Kestor({"REPORT.TXT", "menu"});
  const std::optional<std::string> dialog = Window("Печать из");
  ASSERT_TRUE(dialog) << kestor->Output();

  Click(*dialog, kPreviewButton);
  const std::optional<std::string> preview = Window("просмотр файла");
  ASSERT_TRUE(preview) << kestor->Output();
  const std::string geometry = Run({"xdotool", "getwindowgeometry", *preview}).out;
  EXPECT_NE(geometry.find("559x329"), std::string::npos) << geometry;

  Click(*preview, kPrintGlyphButton);
  const std::vector<fs::path> jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << kestor->Output() << sandbox_.Diagnostics();
  const std::string printed = PdfText(jobs[0]);
  EXPECT_NE(printed.find("Привет"), std::string::npos) << printed;
  EXPECT_NE(printed.find("line two"), std::string::npos) << printed;

  // The preview stays above other windows; the user moves it off the dialog.
  Run({"xdotool", "windowmove", "--sync", *preview, "0", "700"});
  Click(*dialog, kCopyButton);
  EXPECT_TRUE(WaitFor([&] { return Clipboard() == kCopiedUtf8; })) << Clipboard();
  EXPECT_EQ(Clipboard(kWin1251), kCopiedBytes);
  const std::string targets = Clipboard("TARGETS");
  EXPECT_NE(targets.find(kWin1251), std::string::npos) << targets;
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("image/x-earlier"), std::string::npos) << targets;
  EXPECT_TRUE(fs::exists(Report())) << "only batch use deletes the report";

  // A report gone since it was chosen: the error, and the clipboard keeps what it held.
  const auto later = EarlierOwner("UTF8_STRING", "kept");
  fs::remove(Report());
  Click(*dialog, kCopyButton);
  EXPECT_TRUE(WaitFor([&] {
    return kestor->Output().find("kestor: File not found.") != std::string::npos;
  })) << kestor->Output();
  EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(ClipboardPreviewTest, CopyInBatchUseDeletesTheReport) {
  // A batch print that fails leaves the report taken over, and the dialog opens on it.
  WriteReport();
  sandbox_.Reject();
  const auto kestor = Kestor({"REPORT.TXT"});
  ASSERT_TRUE(WaitFor([&] {
    return kestor->Output().find("did not accept the job") != std::string::npos;
  })) << kestor->Output();
  sandbox_.Accept();
  const std::optional<std::string> dialog = CloseErrorBoxForTheDialog();
  ASSERT_TRUE(dialog) << kestor->Output();
  ASSERT_TRUE(fs::exists(Report()));

  Click(*dialog, kCopyButton);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Report()); })) << kestor->Output();
  EXPECT_EQ(Clipboard(), kCopiedUtf8);
}

// The scheduler silent when the DOS program hands a report over: the error names the cause, and
// the dialog opens on the report with the run's size and orientation. Once the scheduler answers
// again, "Печать" prints it so and deletes it, as the batch print would have done.
TEST_F(ClipboardPreviewTest, ReportHandedOverWhileTheSchedulerIsSilentIsPrintedFromTheDialog) {
  WriteReport();
  // The scheduler's address is a link, to nowhere at first, then to the sandbox's scheduler.
  const std::string scheduler = env_.at("CUPS_SERVER");
  const fs::path link = sandbox_.Dir() / "scheduler.sock";
  fs::create_symlink(sandbox_.Dir() / "nobody.sock", link);
  env_["CUPS_SERVER"] = link.string();
  const auto kestor = Kestor({"REPORT.TXT", "12", "L"});
  const std::string cause =
      "kestor: There is no default printer currently selected. (the print scheduler at " +
      link.string() + " does not answer: ";
  ASSERT_TRUE(WaitFor([&] { return kestor->Output().find(cause) != std::string::npos; }))
      << kestor->Output();
  const std::optional<std::string> dialog = CloseErrorBoxForTheDialog();
  ASSERT_TRUE(dialog) << kestor->Output();
  ASSERT_TRUE(fs::exists(Report()));

  fs::remove(link);
  fs::create_symlink(scheduler, link);
  Click(*dialog, kPrintButton);
  const std::vector<fs::path> jobs = sandbox_.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << kestor->Output() << sandbox_.Diagnostics();
  EXPECT_NE(PdfText(jobs[0]).find("Привет"), std::string::npos);
  const PdfInfoResult info = PdfInfo(jobs[0]);
  ASSERT_FALSE(info.pageSizes.empty());
  EXPECT_GT(info.pageSizes[0].width, info.pageSizes[0].height) << "landscape";
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Report()); })) << kestor->Output();

  // What the dialog holds is the run's: saved, it is 12 points, landscape.
  Click(*dialog, kSaveButton);
  EXPECT_EQ(kestor->Wait(20s).exitCode, 0) << kestor->Output();
  const std::string saved = ReadFile(sandbox_.WorkDir() / "KESTOR.SES");
  ASSERT_EQ(saved.size(), 104u);
  EXPECT_EQ(saved[44], 12) << "size";
  EXPECT_EQ(saved[56], 1) << "landscape";
  EXPECT_EQ(kestor->Output().find(cause, kestor->Output().find(cause) + 1), std::string::npos)
      << "reported once: " << kestor->Output();
}

}  // namespace
}  // namespace kestor::test
