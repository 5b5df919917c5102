// DosToWinStr throughput on 1 MiB of report text, beside memcpy and glibc iconv on the same bytes.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstring>
#include <span>
#include <string>

#include "bench/report_text.h"
#include "text/dos_to_win.h"

namespace {

constexpr std::size_t kSize = 1 << 20;

const std::string& Report() {
  static const std::string text = [] {
    std::string s;
    bench::ReportText().AppendUntil(s, kSize);
    s.resize(kSize);
    return s;
  }();
  return text;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& src = Report();
  std::string dst(src.size(), '\0');
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Memcpy);

// The conversion works in place, and a second pass over converted text would run on other bytes;
// so each pass gets a fresh copy of the DOS text and only the conversion is timed.
template <void (*Convert)(std::span<char>)>
void BM_Convert(benchmark::State& state) {
  const std::string& src = Report();
  std::string work(src.size(), '\0');
  for (auto _ : state) {
    std::memcpy(work.data(), src.data(), src.size());
    const auto start = std::chrono::steady_clock::now();
    Convert(std::span<char>(work.data(), work.size()));
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}

void DispatchedDosToWinStr(std::span<char> bytes) { DosToWinStr(bytes); }

BENCHMARK(BM_Convert<DispatchedDosToWinStr>)->Name("BM_DosToWinStr")->UseManualTime();
BENCHMARK(BM_Convert<lib1_detail::DosToWinScalar>)->Name("BM_DosToWinScalar")->UseManualTime();

void BM_DosToWinAvx2(benchmark::State& state) {
  if (!lib1_detail::HaveAvx2()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  BM_Convert<lib1_detail::DosToWinAvx2>(state);
}
BENCHMARK(BM_DosToWinAvx2)->UseManualTime();

void BM_Iconv(benchmark::State& state) {
  const std::string& src = Report();
  std::string dst(src.size() * 2, '\0');
  // TRANSLIT: Windows-1251 has no box drawing, and without it iconv stops at the first frame.
  iconv_t cd = iconv_open("CP1251//TRANSLIT", "CP866");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no CP866 to CP1251 conversion");
    return;
  }
  for (auto _ : state) {
    char* in = const_cast<char*>(src.data());
    std::size_t inLeft = src.size();
    char* out = dst.data();
    std::size_t outLeft = dst.size();
    iconv(cd, &in, &inLeft, &out, &outLeft);
    if (inLeft != 0) {
      state.SkipWithError("iconv stopped before the end");
      break;
    }
    benchmark::DoNotOptimize(dst.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Iconv);

}  // namespace

BENCHMARK_MAIN();
