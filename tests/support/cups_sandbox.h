// End-to-end test support: a private CUPS scheduler, child processes, PDF read-back and Xvfb.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestor::test {

using namespace std::chrono_literals;

// A process environment as NAME -> VALUE.
using EnvMap = std::map<std::string, std::string>;

// This process's own environment.
EnvMap CurrentEnvironment();

struct ProcessResult {
  int exitCode = -1;  // the exit status, 128 + signal number when killed, -1 when not run
  bool timedOut = false;
  std::string out;
  std::string err;
  long maxRssKb = 0;  // the peak resident memory of the program itself (not its children)
};

// Runs argv (argv[0] looked up in this process's PATH) with exactly `env` in `cwd`, without a
// shell, standard input from /dev/null. The program gets a process group of its own: on timeout
// the whole group is killed, and so is whatever the program leaves in it when it exits. It also
// dies with the test executable.
// Polls `done` until it holds or `timeout` passes; whether it came to hold.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvMap& env,
                         const std::filesystem::path& cwd = std::filesystem::current_path(),
                         std::chrono::milliseconds timeout = 60s);

// The text of a PDF as `pdftotext -layout` renders it, in UTF-8, pages ended by form feeds.
std::string PdfText(const std::filesystem::path& pdf);

struct PdfPageSize {
  double width = 0;  // points
  double height = 0;
};

struct PdfInfoResult {
  int pages = 0;  // 0 when pdfinfo cannot read the file
  std::vector<PdfPageSize> pageSizes;
  std::string title;  // the document information title, empty when there is none
};

PdfInfoResult PdfInfo(const std::filesystem::path& pdf);

std::string ReadFile(const std::filesystem::path& path);

// A private CUPS scheduler (scripts/cups-sandbox.sh) in a fresh folder under /tmp, with two raw
// queues whose jobs are stored as files by capture_printer: "capture", the default destination,
// and "capture2".
// Throws std::runtime_error when it cannot start. Stopped and removed on destruction; should the
// test executable die instead, the sandbox stops itself within a second.
class CupsSandbox {
 public:
  struct Job {
    int id = 0;
    std::string state;  // pending, pending-held, processing, completed, aborted, canceled, ...
    std::string name;   // job-name
    std::string documentName;
  };

  CupsSandbox();
  ~CupsSandbox();
  CupsSandbox(const CupsSandbox&) = delete;
  CupsSandbox& operator=(const CupsSandbox&) = delete;

  enum class Queue { kDefault, kSecond };
  static constexpr const char* kSecondQueueName = "capture2";

  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path JobsDir(Queue queue = Queue::kDefault) const {
    return dir_ / (queue == Queue::kDefault ? "jobs" : "jobs2");
  }
  // An empty folder to run programs in.
  std::filesystem::path WorkDir() const { return dir_ / "work"; }

  // This process's environment pointed at the sandbox: CUPS_SERVER, CUPS_SERVERROOT and a
  // private HOME set; LPDEST, PRINTER, XDG_CONFIG_HOME removed; and DISPLAY, WAYLAND_DISPLAY
  // and QT_QPA_PLATFORM removed, so a program sees no display unless a test gives it one.
  EnvMap Environment() const;

  // The job files stored so far, oldest first.
  std::vector<std::filesystem::path> StoredJobs(Queue queue = Queue::kDefault) const;
  // Waits until at least n jobs are stored and returns them all, oldest first. On timeout adds
  // a test failure with the scheduler's view and returns what is there.
  std::vector<std::filesystem::path> WaitForJobs(size_t n, std::chrono::milliseconds timeout = 30s,
                                                 Queue queue = Queue::kDefault) const;

  // Adds the queue `name` with a driver PPD (scripts/cups-sandbox.sh driver-queue): what its
  // filters hand to the device is stored in the returned folder. A PPD the scheduler lists as a
  // model gets the scheduler's paper (A4) as its default, as printer set-up tools leave it.
  std::filesystem::path AddDriverQueue(const std::string& name, const std::filesystem::path& ppd);
  // The job files stored in a folder so far, oldest first; waits until there are at least n as
  // WaitForJobs does.
  std::vector<std::filesystem::path> WaitForJobsIn(const std::filesystem::path& jobsDir, size_t n,
                                                   std::chrono::milliseconds timeout = 30s) const;
  // The document of a job as the program submitted it, before any filter, kept by the scheduler.
  std::filesystem::path SubmittedDocument(int jobId) const;

  // Every job the scheduler knows, oldest first.
  std::vector<Job> SchedulerJobs() const;
  // The attributes the scheduler holds for a job, as NAME -> VALUE (values as ipptool shows
  // them: "two-sided-long-edge", "300dpi", "none,none").
  std::map<std::string, std::string> JobAttributes(int id) const;
  // The job names of the completed jobs, oldest first, once no job is pending or processing.
  std::vector<std::string> JobNames(std::chrono::milliseconds timeout = 30s) const;

  void Reject();   // cupsreject: submitting fails
  void Accept();   // cupsaccept
  void Disable();  // cupsdisable: jobs are accepted but not printed
  void Enable();   // cupsenable
  // Kills the scheduler, leaving CUPS_SERVER pointing at a dead socket.
  void StopScheduler();
  // Runs lpoptions with these arguments as the sandbox's user: its saved options go to the
  // sandbox's private HOME (~/.cups/lpoptions), never to the machine's user.
  void Lpoptions(const std::vector<std::string>& args);
  // Deletes the default queue "capture": the scheduler then names no default destination.
  void DeleteDefaultQueue();
  // Kills the AppSocket listener behind the default queue: the scheduler still accepts jobs, and
  // its backend finds nobody listening.
  void StopCapturePrinter();

  // The scheduler's errors and warnings, the capture printer's log and the scheduler's job
  // list, for failure messages.
  std::string Diagnostics() const;

 private:
  ProcessResult Script(const std::vector<std::string>& args) const;
  void ScriptOrFail(const std::vector<std::string>& args);

  std::filesystem::path dir_;
  EnvMap sandboxVars_;
};

// An Xvfb server on a free display (chosen by Xvfb itself), without TCP. Throws
// std::runtime_error when it cannot start.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& Name() const { return name_; }  // e.g. ":1"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A program left running, in a process group of its own, with DISPLAY and the rest of its
// environment as given; stopped (its whole group) when the object goes.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& argv, const EnvMap& env,
                    const std::filesystem::path& cwd);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // What it has written so far to standard output and error.
  std::string Output() const;
  // Stops the program now and gives what it wrote.
  std::string Stop();
  // Sends a signal to the program itself.
  void Signal(int signal) const;
  // Waits for the program to end by itself and gives its exit code and what it wrote (in `err`);
  // on timeout kills it, with `timedOut` set.
  ProcessResult Wait(std::chrono::milliseconds timeout = 60s);

 private:
  pid_t pid_ = -1;
  int log_ = -1;
};

struct WindowWatch {
  ProcessResult process;
  int windows_mapped = 0;  // top-level windows mapped while the program ran
  std::string events;      // xev's report of them
};

// Runs a program on `display` (DISPLAY set in a copy of env) and counts the top-level windows
// mapped meanwhile, seen by `xev -root`. Both ends are fenced with a root property change that
// xev must report, so no map from the run can be missed.
WindowWatch RunUnderX(const XvfbDisplay& display, const std::vector<std::string>& argv,
                      const EnvMap& env, const std::filesystem::path& cwd,
                      std::chrono::milliseconds timeout = 60s);
// The same on a display of its own.
WindowWatch RunUnderX(const std::vector<std::string>& argv, const EnvMap& env,
                      const std::filesystem::path& cwd, std::chrono::milliseconds timeout = 60s);

}  // namespace kestor::test
