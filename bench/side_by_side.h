#pragma once

// Two pieces of work timed in turn, round after round, in one benchmark: ours and a reference
// doing the same work at its best. The machine is shared and noisy, so each side is timed by the
// processor time of its thread (kernel time, page faults included; time spent waiting for a
// processor excluded; the clock's own cost taken off), and the figure reported is the median of
// the per-round ratios (ours / reference); the medians of each side's own times are reported
// beside it.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fm::bench {

class SideBySide {
 public:
  // The work's processor time, less what reading the clock itself costs (on these machines a
  // thread's processor time is a system call of over a microsecond: beside work of a few
  // microseconds that cost would bring every ratio towards 1).
  template <class F>
  static double seconds(F&& work) {
    static const double cost = clockCost();
    double start = threadSeconds();
    work();
    return std::max(threadSeconds() - start - cost, 0.0);
  }

  // The median time an empty piece of work measures.
  static double clockCost() {
    std::vector<double> empty(1001);
    for (double& e : empty) {
      double start = threadSeconds();
      e = threadSeconds() - start;
    }
    return median(std::move(empty));
  }

  static double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

  void add(double ours, double reference) {
    ours_.push_back(ours);
    reference_.push_back(reference);
    if (reference > 0) ratios_.push_back(ours / reference);
  }

  // Counters: "<name>" (median ratio), "ours_ms" and "reference_ms" (medians).
  void report(benchmark::State& state, const std::string& name) const {
    state.counters[name] = median(ratios_);
    state.counters["ours_ms"] = median(ours_) * 1000;
    state.counters["reference_ms"] = median(reference_) * 1000;
    state.counters["rounds"] = static_cast<double>(ratios_.size());
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }

 private:
  std::vector<double> ours_, reference_, ratios_;
};

}  // namespace fm::bench
