// What a picture sent to the server costs to decode (fishmap::server::decodePicture, the path of
// every photo upload), for whole photographs and for pictures made to cost far more than their
// pixels: a 1 × 1 PNG whose data inflates to 1 GB (1 MB sent), a 1024 × 1024 progressive JPEG of
// many scans that add nothing. Each decode runs in a child process of its own, so its memory is its own.
//
// Counters: peak_MB (the child's peak resident size above the parent's at the fork, 0 when not
// above), cpu_ms (the child's processor time), sent_kB, refused (1 when the server refuses it).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "server/images.h"
#include "tests/picture/samples.h"

namespace {

long residentKiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void decodeInAChild(benchmark::State& state, const std::string& bytes) {
  double peakMB = 0, cpuMs = 0;
  bool refused = false;
  for (auto _ : state) {
    std::fflush(nullptr);
    const long before = residentKiB();
    const pid_t child = fork();
    if (child == 0) {
      std::string reason;
      const auto picture = fishmap::server::decodePicture(bytes, reason, 1024);
      _exit(picture ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
      state.SkipWithError("the child did not end");
      return;
    }
    refused = WEXITSTATUS(status) == 3;
    peakMB = std::max(0.0, static_cast<double>(usage.ru_maxrss - before) / 1024.0);
    cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  state.counters["peak_MB"] = peakMB;
  state.counters["cpu_ms"] = cpuMs;
  state.counters["sent_kB"] = static_cast<double>(bytes.size()) / 1024.0;
  state.counters["refused"] = refused ? 1 : 0;
}

void BM_PngInflatingToOneGigabyte(benchmark::State& state) {
  static const std::string bomb = fm::picture::samples::pngBomb(1ull << 30);
  decodeInAChild(state, bomb);
}
BENCHMARK(BM_PngInflatingToOneGigabyte)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JpegOfEmptyScans(benchmark::State& state) {
  const std::string bomb = fm::picture::samples::emptyScansJpeg(static_cast<int>(state.range(0)), 1024);
  decodeInAChild(state, bomb);
}
BENCHMARK(BM_JpegOfEmptyScans)->Arg(20'000)->Arg(500'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholePhotograph(benchmark::State& state) {
  static const std::string png = [] {
    const auto bytes = fishmap::server::encodePng(fishmap::server::drawLandscape(7, 2048, 1536));
    return std::string(bytes.begin(), bytes.end());
  }();
  decodeInAChild(state, png);
}
BENCHMARK(BM_WholePhotograph)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
