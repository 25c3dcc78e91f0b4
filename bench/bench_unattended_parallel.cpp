// Unattended runs past one process: GNU parallel starts one pdfhost per input folder (each with its own
// settings folder and so its own processing log, and its own output folder, so that no two processes write
// one file), over 4 folders of real PDFs, with 1, 2 and 4 jobs at a time. The headline is the speed-up
// of 4 jobs over 2 and over 1 (the ratios of the whole runs), over rounds that interleave the job counts.
//
//   bench_unattended_parallel [--files N] [--folders F] [--rounds R] [file.pdf ...]
//
// N x F files (default 50 x 4) dealt into F folders (default 4) of about equal bytes, R rounds (1). Run from
// the release build.
#include <algorithm>
#include <iostream>
#include <locale>

#include "bench/BenchOptions.h"
#include "bench/UnattendedBench.h"

using namespace unattended_bench;

namespace {

std::string ShellWord(const std::string& text) { return "'" + text + "'"; }  // the work folder has no quote

// The command line of one folder's run, as parallel hands it to the shell.
std::string FolderCommand(const std::string& pdfhost, const fs::path& folder) {
  std::string line = "env";
  for (const std::string& e : UnattendedEnvironment(folder / "home", folder / "protect.xml", folder / "in"))
    line += " " + ShellWord(e);
  return line + " " + ShellWord(pdfhost);
}

int CountOpenedInputs(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find("\tOpening input document : ") != std::string::npos;
  return n;
}

// Deals the run's files (`folders` x `perFolder` of the inputs, cycling) into `folders` lists of about equal
// bytes: largest first, each into the lightest list so far. Dealt by count, one folder of big manuals can
// take twice as long as another and the speed-up measures the slowest folder, not the processes.
std::vector<std::vector<std::string>> DealBySize(const std::vector<std::string>& inputs, int folders, int perFolder) {
  std::vector<std::string> files;
  for (int i = 0; i < folders * perFolder; ++i) files.push_back(inputs[static_cast<size_t>(i) % inputs.size()]);
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return fs::file_size(a) > fs::file_size(b);
  });
  std::vector<std::vector<std::string>> dealt(static_cast<size_t>(folders));
  std::vector<uintmax_t> bytes(static_cast<size_t>(folders), 0);
  for (const std::string& file : files) {
    const size_t lightest = static_cast<size_t>(std::min_element(bytes.begin(), bytes.end()) - bytes.begin());
    dealt[lightest].push_back(file);
    bytes[lightest] += fs::file_size(file);
  }
  return dealt;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int perFolder = 50;
  int folders = 4;
  int rounds = 1;
  std::vector<std::string> inputs;
  BenchOptions options("usage: bench_unattended_parallel [--files N] [--folders F] [--rounds R] [file.pdf ...]\n");
  options.Count("--files", &perFolder);
  options.Count("--folders", &folders);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, inputs); exit >= 0) return exit;
  if (Spawn({"parallel", "--version"}) != 0) {
    std::cerr << "GNU parallel is not installed (Debian package parallel)\n";
    return 1;
  }
  if (inputs.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }
  char pattern[] = "/tmp/bench_parallel-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const fs::path work = made;
  const std::string pdfhost = PdfHostPath();

  const std::vector<std::vector<std::string>> dealt = DealBySize(inputs, folders, perFolder);
  // Sides by their job counts, most jobs first: each ratio is then a speed-up over fewer jobs.
  const std::vector<int> jobCounts = {4, 2, 1};
  RunComparison comparison({"4 jobs", "2 jobs", "1 job"});
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) -> double {
    const int jobs = jobCounts[side];
    const fs::path run = work / ("jobs" + std::to_string(jobs) + "-" + std::to_string(round));
    std::vector<std::string> args{"parallel", "--will-cite", "--halt", "now,fail=1", "-j", std::to_string(jobs), ":::"};
    std::vector<std::vector<std::string>> outputs(static_cast<size_t>(folders));
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = run / ("folder" + std::to_string(f));
      const std::vector<std::string>& mine = dealt[static_cast<size_t>(f)];
      for (const std::string& in : MakeCopies(mine, static_cast<int>(mine.size()), folder / "in"))
        outputs[static_cast<size_t>(f)].push_back((folder / "out" / fs::path(in).filename()).string());
      fs::create_directories(folder / "out");
      WriteProtectWorkflow(folder / "protect.xml", folder / "out");
      args.push_back(FolderCommand(pdfhost, folder));
    }
    const Clock::time_point t0 = Clock::now();
    const int code = Spawn(args);
    const double ms = Ms(t0, Clock::now());
    if (code != 0) {
      std::cerr << "parallel ended with " << code << " at " << jobs << " jobs\n";
      return -1;
    }
    // Each process took exactly its own folder's files and wrote only into its own folder.
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = run / ("folder" + std::to_string(f));
      const int opened = CountOpenedInputs(folder / "home/config/Zendrik/Quorvanta/QuorvantaLog.txt");
      const int checked = CheckProtected(outputs[static_cast<size_t>(f)]);
      const int expected = static_cast<int>(outputs[static_cast<size_t>(f)].size());
      if (opened != expected || checked != expected) {
        std::cerr << folder << ": " << opened << " inputs opened, " << checked << " outputs protected\n";
        return -1;
      }
    }
    fs::remove_all(run);
    return ms;
  });
  if (!ran) return 1;
  std::cout << comparison.Report("unattended protect runs over " + std::to_string(folders) + " folders of " +
                                     std::to_string(perFolder) + " files (" + std::to_string(inputs.size()) +
                                     " distinct PDFs) dealt by size, one pdfhost per folder under GNU parallel",
                                 {"ratios are speed-ups of 4 jobs over fewer", "outputs checked with qpdf in every run; one log and one output folder per process"});
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
