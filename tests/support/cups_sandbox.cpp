// End-to-end test support: child processes, the private CUPS scheduler, PDF read-back and Xvfb.
#include "support/cups_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kestor::test {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kSandboxScript[] = KESTOR_SOURCE_DIR "/scripts/cups-sandbox.sh";

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

struct Launch {
  std::vector<std::string> argv;
  EnvMap env;
  fs::path cwd;
  int stdout_fd = -1;  // -1: /dev/null
  int stderr_fd = -1;  // -1: /dev/null
  int pass_fd = -1;    // a descriptor the child keeps under its own number
};

// The child gets a process group of its own, so a timeout can kill all it started, and dies
// with this process, so a crashed test leaves no children running.
pid_t Spawn(const Launch& launch) {
  if (launch.argv.empty()) throw std::invalid_argument("Spawn: empty argv");
  // Everything the child needs is built before fork(): after it only async-signal-safe calls.
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : launch.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> argv_ptrs;
  std::vector<char*> env_ptrs;
  for (const auto& arg : launch.argv) argv_ptrs.push_back(const_cast<char*>(arg.c_str()));
  for (const auto& entry : env_strings) env_ptrs.push_back(const_cast<char*>(entry.c_str()));
  argv_ptrs.push_back(nullptr);
  env_ptrs.push_back(nullptr);
  const std::string cwd = launch.cwd.string();
  const std::string exec_error = "cannot run " + launch.argv[0] + "\n";
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(ErrnoText("fork"));
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(launch.stdout_fd >= 0 ? launch.stdout_fd : null_fd, 1);
    dup2(launch.stderr_fd >= 0 ? launch.stderr_fd : null_fd, 2);
    if (launch.pass_fd >= 0) fcntl(launch.pass_fd, F_SETFD, 0);
    if (cwd.empty() || chdir(cwd.c_str()) == 0) {
      execvpe(argv_ptrs[0], argv_ptrs.data(), env_ptrs.data());
    }
    [[maybe_unused]] const ssize_t written = write(2, exec_error.data(), exec_error.size());
    _exit(127);
  }
  setpgid(pid, pid);  // from both sides, so the group exists before anyone signals it
  return pid;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Asks a child to end, and makes sure it does.
void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + 10s;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
}

// Appends what can be read now; closes and forgets a descriptor at its end.
void ReadAvailable(int& fd, std::string& sink) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      sink.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    close(fd);
    fd = -1;
    return;
  }
}

// A temporary file that is already unlinked: it vanishes with its descriptor.
int AnonymousFile(const char* prefix) {
  std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(ErrnoText("mkostemp"));
  unlink(name.c_str());
  return fd;
}

std::string ReadFd(int fd) {
  std::string text;
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

EnvMap ReadEnvList(const fs::path& path) {
  EnvMap vars;
  for (const auto& line : SplitLines(ReadFile(path))) {
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    vars[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return vars;
}

}  // namespace

EnvMap CurrentEnvironment() {
  EnvMap env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string pair = *entry;
    const auto equals = pair.find('=');
    if (equals != std::string::npos) env.emplace(pair.substr(0, equals), pair.substr(equals + 1));
  }
  return env;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvMap& env,
                         const fs::path& cwd, std::chrono::milliseconds timeout) {
  ProcessResult result;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(ErrnoText("pipe"));
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error(ErrnoText("pipe"));
  }
  pid_t pid = -1;
  try {
    pid = Spawn({argv, env, cwd, out[1], err[1], -1});
  } catch (...) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    throw;
  }
  close(out[1]);
  close(err[1]);
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&result.out, &result.err};
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      result.exitCode = ExitCode(status);
      result.maxRssKb = usage.ru_maxrss;
      break;
    }
    if (Clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      result.exitCode = ExitCode(status);
      break;
    }
    pollfd entries[2];
    nfds_t count = 0;
    for (int fd : fds) {
      if (fd >= 0) entries[count++] = {fd, POLLIN, 0};
    }
    poll(entries, count, 50);
    for (int i = 0; i < 2; ++i) {
      if (fds[i] >= 0) ReadAvailable(fds[i], *sinks[i]);
    }
  }
  // What the child wrote is in the pipes now. Whatever it left running in its process group is
  // killed rather than waited for; the group outlives its leader, so its id is not reused yet.
  kill(-pid, SIGKILL);
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) ReadAvailable(fds[i], *sinks[i]);
    if (fds[i] >= 0) close(fds[i]);
  }
  return result;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PdfText(const fs::path& pdf) {
  const ProcessResult run = RunProcess({"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"},
                                       CurrentEnvironment());
  if (run.exitCode != 0) ADD_FAILURE() << "pdftotext " << pdf << " failed: " << run.err;
  return run.out;
}

PdfInfoResult PdfInfo(const fs::path& pdf) {
  PdfInfoResult info;
  const ProcessResult run = RunProcess(
      {"pdfinfo", "-enc", "UTF-8", "-f", "1", "-l", "1000000", pdf.string()}, CurrentEnvironment());
  if (run.exitCode != 0) {
    ADD_FAILURE() << "pdfinfo " << pdf << " failed: " << run.err;
    return info;
  }
  for (const auto& line : SplitLines(run.out)) {
    int number = 0;
    PdfPageSize size;
    if (std::sscanf(line.c_str(), "Pages: %d", &number) == 1) {
      info.pages = number;
    } else if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &number, &size.width,
                           &size.height) == 3) {
      info.pageSizes.push_back(size);
    } else if (line.starts_with("Title:")) {
      const size_t value = line.find_first_not_of(' ', 6);
      if (value != std::string::npos) info.title = line.substr(value);
    }
  }
  return info;
}

CupsSandbox::CupsSandbox() {
  // Under /tmp whatever TMPDIR says: the socket path must stay within 108 bytes, and as root
  // the spooler's lp user must be able to reach the spool inside.
  char pattern[] = "/tmp/kestor-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error(ErrnoText("mkdtemp"));
  dir_ = pattern;
  EnvMap env = CurrentEnvironment();
  env["CAPTURE_PRINTER"] = CAPTURE_PRINTER_BINARY;
  env["CUPS_SANDBOX_OWNER"] = std::to_string(getpid());
  const ProcessResult start =
      RunProcess({"bash", kSandboxScript, "start", dir_.string()}, env, dir_, 120s);
  if (start.exitCode != 0) {
    Script({"stop"});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    throw std::runtime_error("the CUPS sandbox did not start (exit " +
                             std::to_string(start.exitCode) + "): " + start.err);
  }
  sandboxVars_ = ReadEnvList(dir_ / "env.list");
  fs::create_directories(WorkDir());
}

CupsSandbox::~CupsSandbox() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "CUPS sandbox " << dir_ << ":\n" << Diagnostics();
  }
  const ProcessResult stop = Script({"stop"});
  if (stop.exitCode != 0) std::cerr << "stopping the CUPS sandbox failed: " << stop.err;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

ProcessResult CupsSandbox::Script(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"bash", kSandboxScript, args.at(0), dir_.string()};
  argv.insert(argv.end(), args.begin() + 1, args.end());
  EnvMap env = CurrentEnvironment();
  env["CAPTURE_PRINTER"] = CAPTURE_PRINTER_BINARY;
  return RunProcess(argv, env, dir_, 60s);
}

void CupsSandbox::ScriptOrFail(const std::vector<std::string>& args) {
  const ProcessResult run = Script(args);
  if (run.exitCode != 0) ADD_FAILURE() << "cups-sandbox.sh " << args.at(0) << ": " << run.err;
}

EnvMap CupsSandbox::Environment() const {
  EnvMap env = CurrentEnvironment();
  for (const char* name :
       {"LPDEST", "PRINTER", "XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    env.erase(name);
  }
  for (const auto& [name, value] : sandboxVars_) env[name] = value;
  return env;
}

namespace {

std::vector<fs::path> JobFilesIn(const fs::path& dir) {
  std::vector<fs::path> jobs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("job-") && name.ends_with(".prn")) jobs.push_back(entry.path());
  }
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

}  // namespace

std::vector<fs::path> CupsSandbox::StoredJobs(Queue queue) const {
  return JobFilesIn(JobsDir(queue));
}

std::vector<fs::path> CupsSandbox::WaitForJobs(size_t n, std::chrono::milliseconds timeout,
                                               Queue queue) const {
  return WaitForJobsIn(JobsDir(queue), n, timeout);
}

fs::path CupsSandbox::AddDriverQueue(const std::string& name, const fs::path& ppd) {
  const ProcessResult run = Script({"driver-queue", name, ppd.string()});
  if (run.exitCode != 0) {
    throw std::runtime_error("cups-sandbox.sh driver-queue " + name + ": " + run.err);
  }
  return dir_ / name;
}

fs::path CupsSandbox::SubmittedDocument(int jobId) const {
  char name[32];
  std::snprintf(name, sizeof name, "d%05d-001", jobId);
  return dir_ / "spool" / name;
}

std::vector<fs::path> CupsSandbox::WaitForJobsIn(const fs::path& jobsDir, size_t n,
                                                 std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::vector<fs::path> jobs = JobFilesIn(jobsDir);
    if (jobs.size() >= n) return jobs;
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "only " << jobs.size() << " of " << n << " print jobs arrived within "
                    << timeout.count() << " ms\n"
                    << Diagnostics();
      return jobs;
    }
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<CupsSandbox::Job> CupsSandbox::SchedulerJobs() const {
  std::vector<Job> jobs;
  const ProcessResult run = Script({"jobs"});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "cannot list the scheduler's jobs: " << run.err;
    return jobs;
  }
  for (const auto& line : SplitLines(run.out)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    fields.resize(4);
    jobs.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2], fields[3]});
  }
  return jobs;
}

std::vector<std::string> CupsSandbox::JobNames(std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  std::vector<Job> jobs;
  for (;;) {
    jobs = SchedulerJobs();
    const bool settled = std::none_of(jobs.begin(), jobs.end(), [](const Job& job) {
      return job.state == "pending" || job.state == "processing";
    });
    if (settled) break;
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "print jobs still pending or processing after " << timeout.count() << " ms\n"
                    << Diagnostics();
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  std::vector<std::string> names;
  for (const auto& job : jobs) {
    if (job.state == "completed") names.push_back(job.name);
  }
  return names;
}

void CupsSandbox::Reject() { ScriptOrFail({"reject"}); }
void CupsSandbox::Accept() { ScriptOrFail({"accept"}); }
void CupsSandbox::Disable() { ScriptOrFail({"disable"}); }
void CupsSandbox::Enable() { ScriptOrFail({"enable"}); }
void CupsSandbox::StopScheduler() { ScriptOrFail({"stop-scheduler"}); }
void CupsSandbox::DeleteDefaultQueue() { ScriptOrFail({"delete-default"}); }

void CupsSandbox::Lpoptions(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"lpoptions"};
  all.insert(all.end(), args.begin(), args.end());
  ScriptOrFail(all);
}

std::map<std::string, std::string> CupsSandbox::JobAttributes(int id) const {
  std::map<std::string, std::string> attributes;
  const ProcessResult run = Script({"job-attributes", std::to_string(id)});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "cannot read the attributes of job " << id << ": " << run.err;
    return attributes;
  }
  for (const auto& line : SplitLines(run.out)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) attributes[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return attributes;
}

void CupsSandbox::StopCapturePrinter() {
  // Gone once it is a zombie too: its listening socket closed with it.
  const ProcessResult stop = RunProcess(
      {"bash", "-c",
       "pid=$(cat jobs.pid) && kill -KILL \"$pid\" && for ((i = 0; i < 200; i++)); do "
       "[[ -e /proc/$pid && $(sed 's/.*) //' /proc/$pid/stat) != Z* ]] || exit 0; sleep 0.05; "
       "done; exit 1"},
      CurrentEnvironment(), dir_, 20s);
  if (stop.exitCode != 0) ADD_FAILURE() << "the capture printer did not stop: " << stop.err;
}

std::string CupsSandbox::Diagnostics() const {
  std::string text = "scheduler errors and warnings:\n";
  std::vector<std::string> problems;
  for (const auto& line : SplitLines(ReadFile(dir_ / "log" / "error_log"))) {
    if (line.starts_with("E ") || line.starts_with("W ")) problems.push_back(line);
  }
  const size_t first = problems.size() > 20 ? problems.size() - 20 : 0;
  for (size_t i = first; i < problems.size(); ++i) text += "  " + problems[i] + "\n";
  text += "capture printer logs:\n" + ReadFile(dir_ / "log" / "jobs.log") +
          ReadFile(dir_ / "log" / "jobs2.log");
  const ProcessResult jobs = Script({"jobs"});
  text += "jobs (id, state, name, document):\n" + jobs.out + jobs.err;
  return text;
}

XvfbDisplay::XvfbDisplay() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error(ErrnoText("pipe"));
  const int log = AnonymousFile("kestor-xvfb");
  try {
    // -displayfd: Xvfb picks a free display itself and reports it once it accepts clients.
    // -noreset: by default the server resets when its last client leaves, and refuses
    // connections meanwhile, so short-lived clients like xprop would lock others out.
    pid_ = Spawn({{"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", "1280x1024x24", "-dpi", "96"},
                  CurrentEnvironment(),
                  "/",
                  log,
                  log,
                  ready[1]});
  } catch (...) {
    for (int fd : {ready[0], ready[1], log}) close(fd);
    throw;
  }
  close(ready[1]);
  std::string reply;
  const auto deadline = Clock::now() + 30s;
  while (reply.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd entry = {ready[0], POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    char buffer[64];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    reply.append(buffer, static_cast<size_t>(got));
  }
  close(ready[0]);
  if (reply.find('\n') == std::string::npos) {
    StopChild(pid_);
    const std::string output = ReadFd(log);
    close(log);
    throw std::runtime_error("Xvfb did not start: " + output);
  }
  close(log);
  name_ = ":" + reply.substr(0, reply.find('\n'));
}

XvfbDisplay::~XvfbDisplay() { StopChild(pid_); }

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const EnvMap& env,
                                     const fs::path& cwd)
    : log_(AnonymousFile("kestor-background")) {
  try {
    pid_ = Spawn({argv, env, cwd, log_, log_, -1});
  } catch (...) {
    close(log_);
    throw;
  }
}

BackgroundProcess::~BackgroundProcess() { Stop(); }

std::string BackgroundProcess::Output() const { return log_ >= 0 ? ReadFd(log_) : std::string(); }

void BackgroundProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

ProcessResult BackgroundProcess::Wait(std::chrono::milliseconds timeout) {
  ProcessResult result;
  if (pid_ <= 0) return result;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  result.exitCode = ExitCode(status);
  kill(-pid_, SIGKILL);  // whatever it left behind in its group
  pid_ = -1;
  result.err = Output();
  return result;
}

std::string BackgroundProcess::Stop() {
  if (pid_ > 0) {
    StopChild(pid_);
    kill(-pid_, SIGKILL);  // whatever it left behind in its group
    pid_ = -1;
  }
  if (log_ < 0) return {};
  std::string output = ReadFd(log_);
  close(log_);
  log_ = -1;
  return output;
}

namespace {

// Changes a root window property until xev reports it: after that, xev has seen every event
// the server sent before.
// Forgets xev's pid once it has ended, so that nobody signals a pid that may be reused.
void Fence(const XvfbDisplay& display, pid_t& xev, int xev_log, const std::string& atom) {
  EnvMap env = CurrentEnvironment();
  env["DISPLAY"] = display.Name();
  const std::string seen = "(" + atom + ")";
  const auto deadline = Clock::now() + 30s;
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(xev, &status, WNOHANG) == xev) {
      xev = -1;
      break;
    }
    const ProcessResult set =
        RunProcess({"xprop", "-root", "-f", atom, "8s", "-set", atom, "1"}, env, "/", 10s);
    if (set.exitCode != 0) throw std::runtime_error("xprop failed: " + set.err);
    for (int i = 0; i < 20; ++i) {
      if (ReadFd(xev_log).find(seen) != std::string::npos) return;
      std::this_thread::sleep_for(25ms);
    }
  }
  throw std::runtime_error("xev never reported the property " + atom + "; xev wrote:\n" +
                           ReadFd(xev_log));
}

}  // namespace

WindowWatch RunUnderX(const XvfbDisplay& display, const std::vector<std::string>& argv,
                      const EnvMap& env, const fs::path& cwd, std::chrono::milliseconds timeout) {
  EnvMap x_env = CurrentEnvironment();
  x_env["DISPLAY"] = display.Name();
  const int xev_log = AnonymousFile("kestor-xev");
  pid_t xev = -1;
  WindowWatch watch;
  try {
    xev = Spawn({{"xev", "-root", "-event", "substructure", "-event", "property"},
                 x_env,
                 "/",
                 xev_log,
                 xev_log,
                 -1});
    Fence(display, xev, xev_log, "_KESTOR_WATCH_BEGIN");
    EnvMap run_env = env;
    run_env["DISPLAY"] = display.Name();
    watch.process = RunProcess(argv, run_env, cwd, timeout);
    Fence(display, xev, xev_log, "_KESTOR_WATCH_END");
  } catch (...) {
    StopChild(xev);
    close(xev_log);
    throw;
  }
  StopChild(xev);
  const std::string log = ReadFd(xev_log);
  close(xev_log);

  // xev separates events by blank lines; only those between the two fences count.
  const size_t begin = log.find("(_KESTOR_WATCH_BEGIN)");
  const size_t end = log.find("(_KESTOR_WATCH_END)", begin);
  std::istringstream events(log.substr(begin, end - begin));
  std::string block;
  for (std::string line; std::getline(events, line);) {
    if (!line.empty()) {
      block += line + "\n";
      continue;
    }
    if (block.starts_with("MapNotify event")) {
      ++watch.windows_mapped;
      watch.events += block;
    }
    block.clear();
  }
  return watch;
}

WindowWatch RunUnderX(const std::vector<std::string>& argv, const EnvMap& env, const fs::path& cwd,
                      std::chrono::milliseconds timeout) {
  const XvfbDisplay display;
  return RunUnderX(display, argv, env, cwd, timeout);
}

}  // namespace kestor::test
