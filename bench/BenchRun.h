// What the bench programs that time whole runs against a peer share: rounds with the sides interleaved,
// other programs, and writable numbered copies of inputs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPrograms.h"
#include "bench/BenchTiming.h"

// N writable copies "doc0000.pdf", ... in the folder, cycling through the inputs from `first` on (so that
// no cache holds a file twice).
inline std::vector<std::string> MakeCopies(const std::vector<std::string>& inputs, int count,
                                           const std::filesystem::path& folder, int first = 0) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  std::vector<std::string> copies;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "doc%04d.pdf", i);
    const fs::path target = folder / name;
    fs::copy_file(inputs[static_cast<size_t>(first + i) % inputs.size()], target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    copies.push_back(target.string());
  }
  return copies;
}

// Runs `rounds` rounds of every side of `comparison`. `run(side, round)` does one whole run of a side
// and answers its time in milliseconds (what it prepares before its clock starts is not counted), or a
// negative number when it failed, which ends the rounds with false. The order of the sides turns round
// from one round to the next, so that no side always runs first, on a colder cache or a quieter machine.
template <class Run>
bool RunRounds(RunComparison& comparison, int rounds, Run run) {
  const size_t sides = comparison.Sides();
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> ms(sides, 0);
    for (size_t k = 0; k < sides; ++k) {
      const size_t side = round % 2 ? sides - 1 - k : k;
      ms[side] = run(side, round);
      if (ms[side] < 0) return false;
    }
    comparison.AddRound(ms);
  }
  return true;
}

// One whole run of a side over `files`, each file timed; `work(file)` answers false when it failed, which
// ends the run with a negative time.
template <class File, class Work>
double TimeEachFile(RunComparison& comparison, size_t side, const std::vector<File>& files, Work work) {
  const BenchClock::time_point start = BenchClock::now();
  for (const File& file : files) {
    const BenchClock::time_point t0 = BenchClock::now();
    if (!work(file)) return -1;
    comparison.AddFileTime(side, Ms(t0, BenchClock::now()));
  }
  return Ms(start, BenchClock::now());
}

// The time `work` takes, in milliseconds; negative when it answers false.
template <class Work>
double TimeMs(Work work) {
  const BenchClock::time_point start = BenchClock::now();
  const bool ok = work();
  const double ms = Ms(start, BenchClock::now());
  return ok ? ms : -1;
}
