// Read loop throughput (read, convert, discard) over a large generated report, beside a bare
// read().
//
//   read_loop_bench [benchmark flags]   benchmarks over $KESTOR_BENCH_REPORT
//                                       (default /tmp/kestor_bench_report.txt, made if missing)
//   read_loop_bench --generate FILE MB  writes a report of about MB megabytes and exits
//   read_loop_bench --run FILE          runs the read loop over FILE once and prints the line count
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "bench/report_text.h"
#include "text/read_loop.h"

namespace {

constexpr std::size_t kDefaultMegabytes = 100;

std::size_t FileSize(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

void Generate(const std::string& name, std::size_t megabytes) {
  const std::size_t target = megabytes * 1000 * 1000;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  bench::ReportText report;
  std::string chunk;
  for (std::size_t written = 0; written < target;) {
    chunk.clear();
    report.AppendUntil(chunk, std::min<std::size_t>(1 << 20, target - written));
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    written += chunk.size();
  }
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::exit(1);
  }
}

std::string ReportFile() {
  const char* env = std::getenv("KESTOR_BENCH_REPORT");
  const std::string name = env != nullptr && *env != '\0' ? env : "/tmp/kestor_bench_report.txt";
  if (FileSize(name) == 0) Generate(name, kDefaultMegabytes);
  return name;
}

// What the loop would hand to a printer, consumed so that nothing is optimised away.
std::size_t RunLoop(const std::string& name) {
  std::size_t lines = 0;
  ReadLoopSteps steps;
  steps.handLine = [&lines](std::string& line) {
    benchmark::DoNotOptimize(line.data());
    ++lines;
  };
  RunReadLoop(name, false, steps);
  return lines;
}

void BM_ReadLoop(benchmark::State& state) {
  const std::string name = ReportFile();
  std::size_t lines = 0;
  for (auto _ : state) lines = RunLoop(name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(name)));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadLoop)->Unit(benchmark::kMillisecond);

// The floor: the same file read() through a buffer of the reader's size, with nothing done.
void BM_BareRead(benchmark::State& state) {
  const std::string name = ReportFile();
  const auto buffer = std::make_unique_for_overwrite<char[]>(64 * 1024);
  for (auto _ : state) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer.get(), 64 * 1024) > 0) benchmark::DoNotOptimize(buffer.get());
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(name)));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
    Generate(argv[2], static_cast<std::size_t>(std::strtoul(argv[3], nullptr, 10)));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
    std::printf("%zu\n", RunLoop(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
