// A DOS program's KESTOR call from Debian's DOSBox, headless: KESTOR.COM, kestor-watch and
// kestor-dosbox, printing through a private CUPS scheduler.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "support/cups_sandbox.h"
#include "support/row_name.h"

namespace kestor::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBuild = fs::path(KESTOR_BINARY).parent_path();
const fs::path kKestorDosbox = kBuild / "kestor-dosbox";
const fs::path kKestorWatch = kBuild / "kestor-watch";
const fs::path kStub = kBuild / "dos" / "KESTOR.COM";

// "Ведомость за май" in code page 866.
const std::string kReportTitle = "\x82\xa5\xa4\xae\xac\xae\xe1\xe2\xec \xa7\xa0 \xac\xa0\xa9";

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A DOS text: the lines joined by CR LF.
std::string DosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Batch lines that run `command` with its output in OUT<tag>.TXT and write its ERRORLEVEL to
// EL<tag>.TXT as "EL n".
std::vector<std::string> Checked(const std::string& command, const std::string& tag) {
  return {command + " > OUT" + tag + ".TXT",
          "IF ERRORLEVEL 3 GOTO E3" + tag,
          "IF ERRORLEVEL 2 GOTO E2" + tag,
          "IF ERRORLEVEL 1 GOTO E1" + tag,
          "ECHO EL 0 > EL" + tag + ".TXT",
          "GOTO N" + tag,
          ":E3" + tag,
          "ECHO EL 3 > EL" + tag + ".TXT",
          "GOTO N" + tag,
          ":E2" + tag,
          "ECHO EL 2 > EL" + tag + ".TXT",
          "GOTO N" + tag,
          ":E1" + tag,
          "ECHO EL 1 > EL" + tag + ".TXT",
          ":N" + tag};
}

// Settings: Courier New, 10 points, portrait, the given left indent.
std::string SettingsWithIndent(std::int32_t indent) {
  std::string rec(104, '\0');
  const std::string face = "Courier New";
  rec[0] = static_cast<char>(face.size());
  rec.replace(1, face.size(), face);
  auto put = [&rec](std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(44, 10);
  put(52, 204);
  put(60, indent);
  return rec;
}

// The x's on the first line of x's in a job's text.
std::size_t FirstLineXs(const std::string& text) {
  const std::size_t first = text.find("xxxx");
  if (first == std::string::npos) return 0;
  const std::string line = text.substr(first, text.find('\n', first) - first);
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), 'x'));
}

// A DOS world: drive C: with the folder SUB, drive D:, a private HOME, runtime folder and
// DOSBox config, all under the sandbox's work folder.
class DosboxTest : public ::testing::Test {
 protected:
  DosboxTest() {
    fs::create_directories(c / "SUB");
    fs::create_directories(d / "DATA");
    fs::create_directories(home);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    WriteBytes(conf, DosLines({"[sdl]", "usescancodes=false", "[cpu]", "cycles=max", "[mixer]",
                               "nosound=true", "[midi]", "mpu401=none", "mididevice=none",
                               "[speaker]", "pcspeaker=false", "tandy=off", "[serial]",
                               "serial1=disabled", "serial2=disabled"}));
  }

  EnvMap Environment() const {
    EnvMap env = sandbox.Environment();
    env["HOME"] = home.string();
    env["XDG_RUNTIME_DIR"] = runtime.string();
    env["SDL_VIDEODRIVER"] = "dummy";
    env["SDL_AUDIODRIVER"] = "dummy";
    return env;
  }

  // The words that run C:\SUB\T.BAT (the lines given) in DOSBox, C: and D: mounted, then exit.
  std::vector<std::string> DosboxWords(const fs::path& program, const fs::path& drive_c,
                                       const std::vector<std::string>& batch) const {
    WriteBytes(drive_c / "SUB" / "T.BAT", DosLines(batch));
    return {program.string(),
            "-conf",
            conf.string(),
            "-c",
            "mount c " + drive_c.string(),
            "-c",
            "mount d " + d.string(),
            "-c",
            "c:",
            "-c",
            "cd \\SUB",
            "-c",
            "call T.BAT",
            "-c",
            "exit"};
  }

  ProcessResult KestorDosbox(const std::vector<std::string>& batch,
                             std::chrono::milliseconds timeout = 60s) const {
    return RunProcess(DosboxWords(kKestorDosbox, c, batch), Environment(), work, timeout);
  }

  std::string Sub(const std::string& name) const { return ReadFile(c / "SUB" / name); }

  CupsSandbox sandbox;
  fs::path work = sandbox.WorkDir();
  fs::path c = work / "c";
  fs::path d = work / "d";
  fs::path home = work / "home";
  fs::path runtime = work / "run";
  fs::path conf = work / "settings.conf";
};

struct RoadRow {
  const char* name;
  std::vector<std::string> call;  // the batch lines that make the call
  const char* folder;             // where the report is, under C:\ or D:\ (host path)
};
void PrintTo(const RoadRow& row, std::ostream* os) { *os << row.name; }

class DosCallTest : public DosboxTest, public ::testing::WithParamInterface<RoadRow> {};

// The report is written by DOS, printed with the words and the KESTOR.SES of its DOS folder, and
// gone for DOS when the call returns.
TEST_P(DosCallTest, PrintsTheReportAsKestorWould) {
  WriteBytes(c / "SUB" / "KESTOR.SES", SettingsWithIndent(6));
  ASSERT_TRUE(fs::copy_file(CALLK_COM, c / "SUB" / "CALLK.COM"));
  const std::string reportFolder = GetParam().folder;
  std::vector<std::string> batch = {"@ECHO OFF", "ECHO " + kReportTitle + " > " + reportFolder,
                                    "ECHO " + std::string(150, 'x') + " >> " + reportFolder};
  const std::vector<std::string> checked = Checked(GetParam().call.back(), "");
  batch.insert(batch.end(), GetParam().call.begin(), GetParam().call.end() - 1);
  batch.insert(batch.end(), checked.begin(), checked.end());
  // (DOSBox opens the redirection's file before it tests the condition.)
  batch.insert(batch.end(), {"IF EXIST " + reportFolder + " GOTO KEPT", "GOTO END", ":KEPT",
                             "ECHO kept > KEPT.TXT", ":END"});
  const ProcessResult run = KestorDosbox(batch);

  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Sub("EL.TXT"), "EL 0\r\n") << run.err;
  EXPECT_EQ(Sub("OUT.TXT"), "") << "the stub says nothing when kestor is done";
  EXPECT_FALSE(fs::exists(c / "SUB" / "KEPT.TXT")) << "the report is gone when the call returns";
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << run.err << sandbox.Diagnostics();
  const PdfInfoResult info = PdfInfo(jobs[0]);
  ASSERT_FALSE(info.pageSizes.empty());
  EXPECT_GT(info.pageSizes[0].width, info.pageSizes[0].height) << "landscape";
  const std::string text = PdfText(jobs[0]);
  EXPECT_NE(text.find("Ведомость за май"), std::string::npos) << text;
  // 116 columns of 12-point Courier New across landscape A4, 6 of them the saved indent.
  EXPECT_EQ(FirstLineXs(text), 110u) << text;
  EXPECT_EQ(sandbox.StoredJobs().size(), 1u);
}

const RoadRow kRoads[] = {
    {"batch file", {"KESTOR REPORT.TXT 12 L"}, "REPORT.TXT"},
    {"command c", {"COMMAND /C KESTOR REPORT.TXT 12 L"}, "REPORT.TXT"},
    {"direct exec", {"CALLK %KESTOR_SPOOL%KESTOR.COM REPORT.TXT 12 L"}, "REPORT.TXT"},
    {"direct exec of a copy named KESTOR.EXE",
     {"COPY %KESTOR_SPOOL%KESTOR.COM KESTOR.EXE > NUL",
      "CALLK C:\\SUB\\KESTOR.EXE REPORT.TXT 12 L"},
     "REPORT.TXT"},
    {"full path on a second drive", {"KESTOR D:\\DATA\\REPORT.TXT 12 L"}, "D:\\DATA\\REPORT.TXT"},
};
INSTANTIATE_TEST_SUITE_P(Roads, DosCallTest, ::testing::ValuesIn(kRoads),
                         kestor::test::ByRowName{});

// The caller writes the same file again as soon as the call returns: each call must have been
// printed from its own text before it returned.
TEST_F(DosboxTest, TenCallsInARowPrintTenReportsInOrder) {
  std::vector<std::string> batch = {"@ECHO OFF"};
  for (int i = 1; i <= 10; ++i) {
    batch.push_back("ECHO report number " + std::to_string(i) + " > REPORT.TXT");
    batch.push_back("KESTOR REPORT.TXT");
  }
  const ProcessResult run = KestorDosbox(batch);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(10);
  ASSERT_EQ(jobs.size(), 10u) << run.err << sandbox.Diagnostics();
  for (int i = 1; i <= 10; ++i) {
    const std::string text = PdfText(jobs[static_cast<std::size_t>(i - 1)]);
    EXPECT_NE(text.find("report number " + std::to_string(i) + "\n"), std::string::npos)
        << "job " << i << ": " << text;
  }
  EXPECT_FALSE(fs::exists(c / "SUB" / "REPORT.TXT"));
}

// The configuration DOSBox reads by default (in HOME) mounts the drive and starts the DOS
// program from its autoexec: kestor-dosbox reads the drive from it, and KESTOR is on the PATH by
// then.
TEST_F(DosboxTest, ProgramStartedFromTheDefaultConfigurationsAutoexecPrints) {
  const ProcessResult version = RunProcess({"dosbox", "-version"}, Environment(), work);
  const std::size_t at = version.out.find("DOSBox version ");
  ASSERT_NE(at, std::string::npos) << version.out << version.err;
  const std::size_t start = at + std::string("DOSBox version ").size();
  const std::string number = version.out.substr(start, version.out.find(',', start) - start);
  fs::create_directories(home / ".dosbox");
  WriteBytes(home / ".dosbox" / ("dosbox-" + number + ".conf"),
             ReadFile(conf) + DosLines({"[autoexec]", "mount c \"" + c.string() + "\"",
                                        "c:", "cd \\SUB", "call T.BAT", "exit"}));
  WriteBytes(c / "SUB" / "T.BAT", DosLines({"@ECHO OFF", "ECHO from the autoexec > REPORT.TXT",
                                            "KESTOR REPORT.TXT 12 L"}));
  const ProcessResult run = RunProcess({kKestorDosbox.string()}, Environment(), work);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << run.err << sandbox.Diagnostics();
  EXPECT_NE(PdfText(jobs[0]).find("from the autoexec"), std::string::npos);
  EXPECT_FALSE(fs::exists(c / "SUB" / "REPORT.TXT"));
  EXPECT_TRUE(fs::is_empty(runtime)) << "the spool is removed when DOSBox ends";
}

// Without kestor-watch nobody takes the request: the stub withdraws it after 5 s and says so.
TEST_F(DosboxTest, WithoutTheWatcherTheCallSaysSoAndEndsWithErrorlevelOne) {
  const fs::path spool = work / "spool";
  fs::create_directories(spool);
  fs::copy_file(kStub, spool / "KESTOR.COM");
  std::vector<std::string> batch = {"@ECHO OFF", "ECHO report > REPORT.TXT"};
  const std::vector<std::string> checked = Checked("K:\\KESTOR REPORT.TXT", "");
  batch.insert(batch.end(), checked.begin(), checked.end());
  std::vector<std::string> words = DosboxWords("dosbox", c, batch);
  words.insert(words.begin() + 3, {"-c", "mount k " + spool.string()});
  const auto start = Clock::now();
  const ProcessResult run = RunProcess(words, Environment(), work);
  const auto took = Clock::now() - start;

  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Sub("EL.TXT"), "EL 1\r\n");
  EXPECT_EQ(Sub("OUT.TXT"),
            "KESTOR: kestor is not running on the Linux side; nothing was printed.\r\n");
  EXPECT_EQ(Sub("REPORT.TXT"), "report\r\n");
  EXPECT_GE(took, 5s);
  EXPECT_LT(took, 6s + 2s) << "DOSBox itself takes about a second to start and end";
  // The request was withdrawn: nothing is left for a watcher that starts later.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(spool)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"KESTOR.COM"});
  EXPECT_TRUE(sandbox.StoredJobs().empty());
}

// Paths that leave the drives, given by the DOS program: refused with the reason on the DOS
// screen, ERRORLEVEL 2, nothing printed, nothing outside read or removed.
TEST_F(DosboxTest, PathsOutOfTheDrivesAreRefusedOnTheDosSide) {
  const fs::path outside = work / "OUTSIDE.TXT";
  WriteBytes(outside, "secret\r\n");
  fs::create_symlink(outside, c / "SUB" / "LINK.TXT");
  std::vector<std::string> batch = {"@ECHO OFF"};
  for (const auto& [tag, call] :
       std::vector<std::pair<std::string, std::string>>{{"1", "KESTOR ..\\..\\..\\OUTSIDE.TXT"},
                                                        {"2", "KESTOR E:\\OUTSIDE.TXT"},
                                                        {"3", "KESTOR LINK.TXT"}}) {
    const std::vector<std::string> checked = Checked(call, tag);
    batch.insert(batch.end(), checked.begin(), checked.end());
  }
  const ProcessResult run = KestorDosbox(batch);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Sub("EL1.TXT"), "EL 2\r\n") << run.err;
  EXPECT_EQ(Sub("OUT1.TXT"), "KESTOR: refused: the path goes above the root of drive C:\r\n");
  EXPECT_EQ(Sub("EL2.TXT"), "EL 2\r\n");
  EXPECT_EQ(Sub("OUT2.TXT"),
            "KESTOR: refused: drive E: is not one of the drives kestor-watch maps\r\n");
  EXPECT_EQ(Sub("EL3.TXT"), "EL 2\r\n");
  EXPECT_EQ(Sub("OUT3.TXT"), "KESTOR: refused: a symbolic link leads out of drive C: at " +
                                 (c / "SUB" / "LINK.TXT").string() + "\r\n");
  EXPECT_EQ(ReadFile(outside), "secret\r\n");
  EXPECT_TRUE(sandbox.StoredJobs().empty());
}

// Two sessions at once, each with its own spool: each report printed once.
TEST_F(DosboxTest, TwoSessionsAtOncePrintEachTheirOwnReports) {
  const fs::path c2 = work / "c2";
  fs::create_directories(c2 / "SUB");
  auto session = [&](const fs::path& drive, const std::string& name) {
    std::vector<std::string> batch = {"@ECHO OFF"};
    for (int i = 1; i <= 3; ++i) {
      batch.push_back("ECHO " + name + " report " + std::to_string(i) + " > REPORT.TXT");
      batch.push_back("KESTOR REPORT.TXT");
    }
    return RunProcess(DosboxWords(kKestorDosbox, drive, batch), Environment(), work);
  };
  auto first = std::async(std::launch::async, session, c, "first");
  auto second = std::async(std::launch::async, session, c2, "second");
  const ProcessResult one = first.get();
  const ProcessResult two = second.get();
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(two.exitCode, 0) << two.err;
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(6);
  ASSERT_EQ(jobs.size(), 6u) << one.err << two.err << sandbox.Diagnostics();
  std::vector<std::string> printed;
  for (const fs::path& job : jobs) {
    std::string text = PdfText(job);
    printed.push_back(text.substr(0, text.find('\n')));
  }
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed,
            (std::vector<std::string>{"first report 1", "first report 2", "first report 3",
                                      "second report 1", "second report 2", "second report 3"}));
}

// A print that fails hands over to the dialog program, whose error box waits for a person: the
// DOS program goes on as soon as the dialog program has started, and the report stays for it.
TEST_F(DosboxTest, FailedPrintReturnsOnceTheDialogProgramRuns) {
  sandbox.StopScheduler();
  const XvfbDisplay display;
  EnvMap env = Environment();
  env["DISPLAY"] = display.Name();
  std::vector<std::string> batch = {"@ECHO OFF", "ECHO report > REPORT.TXT"};
  const std::vector<std::string> checked = Checked("KESTOR REPORT.TXT", "");
  batch.insert(batch.end(), checked.begin(), checked.end());
  const ProcessResult run = RunProcess(DosboxWords(kKestorDosbox, c, batch), env, work, 30s);
  ASSERT_FALSE(run.timedOut) << "the DOS program waited for the error box: " << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Sub("EL.TXT"), "EL 0\r\n");
  EXPECT_NE(run.err.find("kestor handed over to its dialog"), std::string::npos) << run.err;
  EXPECT_EQ(Sub("REPORT.TXT"), "report\r\n");
}

// The processes whose command line names `text`, as PID -> program name.
std::map<int, std::string> ProcessesNaming(const std::string& text) {
  std::map<int, std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string words = ReadFile(entry.path() / "cmdline");
    std::replace(words.begin(), words.end(), '\0', ' ');
    if (words.find(text) == std::string::npos) continue;
    std::string program = ReadFile(entry.path() / "comm");
    if (!program.empty() && program.back() == '\n') program.pop_back();
    found[std::stoi(name)] = program;
  }
  return found;
}

// DOSBox killed: kestor-dosbox stops the watcher and removes the spool all the same.
TEST_F(DosboxTest, KilledDosboxLeavesNoWatcherAndNoSpool) {
  BackgroundProcess session(
      {kKestorDosbox.string(), "-conf", conf.string(), "-c", "mount c " + c.string()},
      Environment(), work);
  fs::path folder;
  std::map<int, std::string> running;
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& entry : fs::directory_iterator(runtime)) folder = entry.path();
    if (folder.empty()) return false;
    running = ProcessesNaming(folder.string());
    return running.size() == 2;
  })) << session.Output();
  int dosbox = 0;
  for (const auto& [pid, program] : running) {
    if (program == "dosbox") dosbox = pid;
  }
  ASSERT_NE(dosbox, 0) << session.Output();
  ASSERT_EQ(::kill(dosbox, SIGKILL), 0);
  const ProcessResult end = session.Wait(20s);
  EXPECT_FALSE(end.timedOut) << end.err;
  EXPECT_EQ(end.exitCode, 128 + SIGKILL) << "DOSBox's own end";
  EXPECT_TRUE(fs::is_empty(runtime));
  EXPECT_TRUE(WaitFor([&] { return ProcessesNaming(folder.string()).empty(); }))
      << "the watcher is still running";
}

// kestor-watch on its own, for a folder that DOS reaches as a drive.
class WatcherTest : public DosboxTest {
 protected:
  WatcherTest() { fs::create_directories(spool); }

  std::unique_ptr<BackgroundProcess> StartWatcher() const {
    return std::make_unique<BackgroundProcess>(
        std::vector<std::string>{kKestorWatch.string(), spool.string(), "C=" + c.string()},
        sandbox.Environment(), work);
  }
  // A request as KESTOR.COM leaves it: written whole, then renamed into place.
  void Request(const std::string& stem, const std::string& bytes) const {
    WriteBytes(spool / (stem + ".TMP"), bytes);
    fs::rename(spool / (stem + ".TMP"), spool / (stem + ".REQ"));
  }
  std::string Answer(const std::string& stem) const {
    const fs::path answer = spool / (stem + ".ANS");
    WaitFor([&] { return fs::exists(answer); });
    return fs::exists(answer) ? ReadFile(answer) : "(no answer)";
  }
  static std::string PrintRequest(const std::string& file) {
    return "KESTOR 1\r\nC:\\SUB\r\n " + file + "\r\n";
  }

  fs::path spool = work / "spool";
};

TEST_F(WatcherTest, RequestLeftBeforeItStartedIsPrintedOnceAcrossARestart) {
  WriteBytes(c / "SUB" / "R1.TXT", "waiting report\r\n");
  Request("AAAAAAAA", PrintRequest("R1.TXT"));
  auto watcher = StartWatcher();
  EXPECT_EQ(Answer("AAAAAAAA"), "0\r\n") << watcher->Output();
  ASSERT_EQ(sandbox.WaitForJobs(1).size(), 1u) << watcher->Output();
  EXPECT_FALSE(fs::exists(c / "SUB" / "R1.TXT"));
  watcher->Stop();
  watcher = StartWatcher();
  // The next request shows the restarted watcher at work, and that the first was not run again.
  WriteBytes(c / "SUB" / "R2.TXT", "second report\r\n");
  Request("BBBBBBBB", PrintRequest("R2.TXT"));
  EXPECT_EQ(Answer("BBBBBBBB"), "0\r\n") << watcher->Output();
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(2);
  ASSERT_EQ(jobs.size(), 2u) << watcher->Output();
  EXPECT_NE(PdfText(jobs[0]).find("waiting report"), std::string::npos);
  EXPECT_NE(PdfText(jobs[1]).find("second report"), std::string::npos);
}

TEST_F(WatcherTest, SpoolFolderMadeAgainIsWatchedAgain) {
  auto watcher = StartWatcher();
  ASSERT_TRUE(WaitFor([&] { return watcher->Output().find("watching") != std::string::npos; }));
  fs::remove_all(spool);
  fs::create_directories(spool);
  WriteBytes(c / "SUB" / "R.TXT", "after the folder came back\r\n");
  Request("CCCCCCCC", PrintRequest("R.TXT"));
  EXPECT_EQ(Answer("CCCCCCCC"), "0\r\n") << watcher->Output();
  const std::vector<fs::path> jobs = sandbox.WaitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << watcher->Output();
  EXPECT_NE(PdfText(jobs[0]).find("after the folder came back"), std::string::npos);
}

struct RefusalRow {
  const char* name;
  const char* reason;
};
void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

class WatcherRefusalTest : public WatcherTest, public ::testing::WithParamInterface<RefusalRow> {
 protected:
  // Makes the row's request as STEM.REQ.
  void MakeRequest(const std::string& row) const {
    const std::string stem = "REFUSED";
    if (row == "over 4 KiB") {
      Request(stem, "KESTOR 1\r\nC:\\SUB\r\n R.TXT" + std::string(4096, ' ') + "\r\n");
    } else if (row == "bytes that are no request") {
      Request(stem, std::string("\x7f"
                                "ELF\x02\x01\x01\0\0\0",
                                10));
    } else if (row == "not a regular file") {
      fs::create_directory(spool / (stem + ".TMP"));
      fs::rename(spool / (stem + ".TMP"), spool / (stem + ".REQ"));
    } else if (row == "a link as the request") {
      fs::create_symlink(c / "SUB" / "R.TXT", spool / (stem + ".TMP"));
      fs::rename(spool / (stem + ".TMP"), spool / (stem + ".REQ"));
    } else if (row == "dot dot above the root") {
      Request(stem, PrintRequest("..\\..\\OUTSIDE.TXT"));
    } else if (row == "unknown drive") {
      Request(stem, PrintRequest("E:\\R.TXT"));
    } else if (row == "link out of the drive") {
      Request(stem, PrintRequest("LINK.TXT"));
    }
  }
};

TEST_P(WatcherRefusalTest, IsRefusedAndTouchesNothing) {
  const fs::path outside = work / "OUTSIDE.TXT";
  WriteBytes(outside, "secret\r\n");
  WriteBytes(c / "SUB" / "R.TXT", "report\r\n");
  fs::create_symlink(outside, c / "SUB" / "LINK.TXT");
  std::string reason = GetParam().reason;
  if (reason.ends_with(" at ")) reason += (c / "SUB" / "LINK.TXT").string();
  auto watcher = StartWatcher();
  MakeRequest(GetParam().name);
  EXPECT_EQ(Answer("REFUSED"), "2 " + reason + "\r\n") << watcher->Output();
  EXPECT_NE(watcher->Output().find("REFUSED.REQ: refused: " + reason), std::string::npos)
      << watcher->Output();
  EXPECT_EQ(ReadFile(outside), "secret\r\n");
  EXPECT_EQ(ReadFile(c / "SUB" / "R.TXT"), "report\r\n");
  EXPECT_TRUE(sandbox.StoredJobs().empty());
}

const RefusalRow kRefusals[] = {
    {"over 4 KiB", "the request is longer than 4096 bytes"},
    {"bytes that are no request", "the request holds bytes that are no text"},
    {"not a regular file", "the request is not a regular file"},
    {"a link as the request", "the request is not a regular file"},
    {"dot dot above the root", "the path goes above the root of drive C:"},
    {"unknown drive", "drive E: is not one of the drives kestor-watch maps"},
    {"link out of the drive", "a symbolic link leads out of drive C: at "},
};
INSTANTIATE_TEST_SUITE_P(Requests, WatcherRefusalTest, ::testing::ValuesIn(kRefusals),
                         kestor::test::ByRowName{});

}  // namespace
}  // namespace kestor::test
