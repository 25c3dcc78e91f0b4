// Timing helpers of the bench programs: medians and sums of per-file times, milliseconds between two
// points, best of several runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Sum(const std::vector<double>& v) {
  double total = 0;
  for (double x : v) total += x;
  return total;
}

inline double Ms(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double MicrosecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double, std::micro>(BenchClock::now() - start).count();
}

// Best of `runs` per file, in microseconds; `work` runs once per file and run.
template <class File, class Work>
std::vector<double> TimePerFile(const std::vector<File>& files, int runs, Work work) {
  std::vector<double> best(files.size(), 0);
  for (int r = 0; r < runs; ++r)
    for (size_t i = 0; i < files.size(); ++i) {
      const auto start = BenchClock::now();
      work(files[i]);
      const double t = MicrosecondsSince(start);
      if (r == 0 || t < best[i]) best[i] = t;
    }
  return best;
}
