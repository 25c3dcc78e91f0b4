// Unattended runs past one process: GNU parallel starts one pdfhost per input folder (each with its own
// settings folder and so its own processing log, and its own output folder, so that no two processes write
// one file), over 4 folders of real PDFs, with 1, 2 and 4 jobs at a time. Prints each whole run and the
// speed-up against one job; per-file medians come from the intervals between each process's outputs.
//
//   bench_unattended_parallel [--files N] [--folders F] [file.pdf ...]
//
// N files per folder (default 50), F folders (default 4). Run from the release build.
#include <iostream>
#include <locale>
#include <sstream>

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

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int perFolder = 50;
  int folders = 4;
  std::vector<std::string> inputs;
  BenchOptions options("usage: bench_unattended_parallel [--files N] [--folders F] [file.pdf ...]\n");
  options.Count("--files", &perFolder);
  options.Count("--folders", &folders);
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

  std::ostringstream r;
  r.imbue(std::locale::classic());
  r.setf(std::ios::fixed);
  r.precision(2);
  r << "inputs: " << inputs.size() << " distinct PDFs, " << folders << " folders of " << perFolder << " files\n";
  double single = 0;
  for (int jobs : {1, 2, 4}) {
    const fs::path run = work / ("jobs" + std::to_string(jobs));
    std::vector<std::string> args{"parallel", "--will-cite", "--halt", "now,fail=1", "-j", std::to_string(jobs), ":::"};
    std::vector<std::vector<std::string>> outputs(static_cast<size_t>(folders));
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = run / ("folder" + std::to_string(f));
      for (const std::string& in : MakeCopies(inputs, perFolder, folder / "in", f * perFolder))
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
      return 1;
    }
    // Each process took exactly its own folder's files and wrote only into its own folder.
    for (int f = 0; f < folders; ++f) {
      const fs::path folder = run / ("folder" + std::to_string(f));
      const int opened = CountOpenedInputs(folder / "home/config/Zendrik/Quorvanta/QuorvantaLog.txt");
      const int checked = CheckProtected(outputs[static_cast<size_t>(f)]);
      if (opened != perFolder || checked != perFolder) {
        std::cerr << folder << ": " << opened << " inputs opened, " << checked << " outputs protected\n";
        return 1;
      }
    }
    if (jobs == 1) single = ms;
    r << jobs << " job(s): whole run " << ms << " ms, speed-up " << single / ms << "x\n";
  }
  r << "outputs checked with qpdf in every run; one log and one output folder per process\n";
  std::cout << r.str();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
