// capture_printer: an AppSocket (raw TCP) printer on 127.0.0.1 that stores every job as a file.
//
//   capture_printer --port N --dir DIR
//
// Each connection's bytes become DIR/job-0001.prn, DIR/job-0002.prn, ... Port 0 picks a free
// port; the port in use is always the first line on standard output. Runs until SIGTERM/SIGINT.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

// The stop signals stay blocked except while waiting here, so a stop that arrives between two
// waits is not lost: the next wait sees it at once.
sigset_t g_wait_mask;

bool WaitReadable(int fd) {
  pollfd entry = {fd, POLLIN, 0};
  while (!g_stop) {
    if (ppoll(&entry, 1, nullptr, &g_wait_mask) > 0) return true;
  }
  return false;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "capture_printer: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: capture_printer --port N --dir DIR\n");
  std::exit(2);
}

std::string JobName(unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "job-%04u.prn", number);
  return name;
}

// Continue after the highest job already in DIR, so a restarted listener never overwrites one.
unsigned LastJobNumber(const std::string& dir) {
  unsigned last = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) Fail("cannot open " + dir);
  while (const dirent* entry = readdir(d)) {
    unsigned number = 0;
    char tail[8] = {};
    if (std::sscanf(entry->d_name, "job-%u.%7s", &number, tail) == 2 &&
        std::strcmp(tail, "prn") == 0 && number > last) {
      last = number;
    }
  }
  closedir(d);
  return last;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

enum class Outcome { kStored, kNothing, kStopped };

// Copies one connection into a hidden part file and renames it into place only once the sender
// has closed, so whoever lists job-*.prn never sees half a job.
Outcome StoreConnection(int connection, const std::string& dir, unsigned number) {
  const std::string final_path = dir + "/" + JobName(number);
  const std::string part_path = dir + "/." + JobName(number) + ".part";
  int out = open(part_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Fail("cannot create " + part_path);

  size_t total = 0;
  char buffer[65536];
  for (;;) {
    ssize_t got = WaitReadable(connection) ? read(connection, buffer, sizeof buffer) : -1;
    if (got == 0) break;
    if (got < 0) {
      // A stop or a reset connection leaves no job behind: a partial file would pass for one.
      const bool stopped = g_stop != 0;
      close(out);
      unlink(part_path.c_str());
      if (stopped) return Outcome::kStopped;
      std::fprintf(stderr, "capture_printer: connection lost, job dropped\n");
      return Outcome::kNothing;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) Fail("cannot write " + part_path);
    total += static_cast<size_t>(got);
  }
  if (fsync(out) != 0 || close(out) != 0) Fail("cannot finish " + part_path);
  if (total == 0) {
    // A connection that sends nothing is someone checking the port, not a job.
    unlink(part_path.c_str());
    return Outcome::kNothing;
  }
  if (rename(part_path.c_str(), final_path.c_str()) != 0) Fail("cannot rename " + part_path);
  std::fprintf(stderr, "capture_printer: stored %s (%zu bytes)\n", final_path.c_str(), total);
  return Outcome::kStored;
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) Usage();
    } else if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else {
      Usage();
    }
  }
  if (port < 0 || dir.empty()) Usage();

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigprocmask(SIG_BLOCK, &stop_signals, &g_wait_mask);
  sigdelset(&g_wait_mask, SIGTERM);
  sigdelset(&g_wait_mask, SIGINT);
  struct sigaction stop = {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  unsigned number = LastJobNumber(dir);

  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) Fail("socket");
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  if (listen(listener, 16) != 0) Fail("listen");
  socklen_t length = sizeof address;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("getsockname");
  }
  // The port line tells the caller the socket is already listening.
  std::printf("%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
  std::fflush(stdout);

  while (WaitReadable(listener)) {
    int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      Fail("accept");
    }
    const Outcome outcome = StoreConnection(connection, dir, number + 1);
    close(connection);
    if (outcome == Outcome::kStopped) break;
    if (outcome == Outcome::kStored) ++number;
  }
  close(listener);
  return 0;
}
