// Timing helpers of the bench programs: medians and sums of per-file times, milliseconds between two
// points, best of several runs, and the comparison of whole runs that every bench program prints as its
// headline.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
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

// Whole runs of our side and of one or more peers, one run of each side per round. The headline is, for
// each peer, the whole-run ratio (the peer's time over ours: above 1, ours is faster) as the median of
// the rounds' ratios, with their spread (lowest and highest); beside it each side's median whole run
// and, where files were timed one by one, its per-file median. On real corpora the cost sits in the
// large files, so a per-file median says little about what a user waits for.
class RunComparison {
 public:
  // `sides`: ours first, then the peers, by the names to print.
  explicit RunComparison(std::vector<std::string> sides)
      : m_names(std::move(sides)), m_rounds(m_names.size()), m_files(m_names.size()) {}

  size_t Sides() const { return m_names.size(); }
  size_t Rounds() const { return m_rounds.empty() ? 0 : m_rounds[0].size(); }

  // One round: the whole-run time of every side in milliseconds, in the order of the sides.
  void AddRound(const std::vector<double>& ms) {
    for (size_t side = 0; side < m_rounds.size() && side < ms.size(); ++side) m_rounds[side].push_back(ms[side]);
  }
  // The median whole run of a side.
  double MedianRun(size_t side) const { return Median(m_rounds.at(side)); }
  // One file's time on one side, in milliseconds.
  void AddFileTime(size_t side, double ms) { m_files.at(side).push_back(ms); }

  // The median of the rounds' ratios of `peer` over ours, and their lowest and highest.
  struct Ratio {
    double median = 0, low = 0, high = 0;
  };
  Ratio WholeRunRatio(size_t peer) const {
    std::vector<double> ratios;
    for (size_t r = 0; r < Rounds(); ++r) {
      if (m_rounds[0][r] > 0) ratios.push_back(m_rounds.at(peer)[r] / m_rounds[0][r]);
    }
    Ratio ratio;
    if (ratios.empty()) return ratio;
    ratio.median = Median(ratios);
    ratio.low = *std::min_element(ratios.begin(), ratios.end());
    ratio.high = *std::max_element(ratios.begin(), ratios.end());
    return ratio;
  }

  // The task's line, the headline ratio of each peer, then each side's times; `notes` (each a line of
  // its own) say where the sides differ in what they count.
  std::string Report(const std::string& task, const std::vector<std::string>& notes = {}) const {
    std::string out = task + ": whole runs, " + std::to_string(Rounds()) + " rounds, sides interleaved\n";
    char line[512];
    for (size_t peer = 1; peer < m_names.size(); ++peer) {
      const Ratio r = WholeRunRatio(peer);
      std::snprintf(line, sizeof line, "  whole-run ratio %s / %s: %.2fx (rounds %.2fx .. %.2fx; above 1: %s faster)\n",
                    m_names[peer].c_str(), m_names[0].c_str(), r.median, r.low, r.high, m_names[0].c_str());
      out += line;
    }
    for (size_t side = 0; side < m_names.size(); ++side) {
      std::snprintf(line, sizeof line, "    %-28s whole run %10.1f ms (median; %.1f .. %.1f)", m_names[side].c_str(),
                    Median(m_rounds[side]), Lowest(m_rounds[side]), Highest(m_rounds[side]));
      out += line;
      if (!m_files[side].empty()) {
        std::snprintf(line, sizeof line, ", per file median %.3f ms of %zu", Median(m_files[side]), m_files[side].size());
        out += line;
      }
      out += "\n";
    }
    for (const std::string& note : notes) out += "  " + note + "\n";
    return out;
  }

 private:
  static double Lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  static double Highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

  std::vector<std::string> m_names;
  std::vector<std::vector<double>> m_rounds;  // per side: the whole run of each round
  std::vector<std::vector<double>> m_files;   // per side: each file's time
};
