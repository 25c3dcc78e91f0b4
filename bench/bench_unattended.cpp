// An unattended run of the protect workflow over N real PDFs (default 200): pdfhost started with the
// unattended variables, against the same work done by QPDF inside one process (read, AES-256 with the same
// passwords and permissions, written with the save flags of the host's full save) and against a loop of
// `qpdf --encrypt` run once per file. The headline is the ratio of the whole runs (what a user waits for),
// over rounds that interleave the sides; per-file medians beside it (pdfhost's from the intervals between
// its outputs' write times).
//
//   bench_unattended [--files N] [--rounds R] [file.pdf | folder ...]
//
// Run from the release build (its pdfhost sits beside it).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <iostream>
#include <locale>

#include "bench/BenchOptions.h"
#include "bench/PdfFileList.h"
#include "bench/UnattendedBench.h"

using namespace unattended_bench;

namespace {

// The host's save of a protected document: a full save that keeps unreferenced objects, AES-256 (R6).
void ProtectInProcess(const std::string& in, const std::string& out) {
  QPDF pdf;
  pdf.processFile(in.c_str());
  QPDFWriter w(pdf, out.c_str());
  w.setPreserveUnreferencedObjects(true);
  w.setPreserveEncryption(false);
  w.setR6EncryptionParameters(kOpenPassword, kPermPassword, true, false, false, false, true, false, qpdf_r3p_low,
                              true);
  w.write();
}

// The intervals between successive outputs' write times: one per file after the first.
std::vector<double> OutputIntervals(const std::vector<std::string>& outputs) {
  std::vector<double> times;
  for (const std::string& f : outputs) {
    struct stat st {};
    if (stat(f.c_str(), &st) == 0) times.push_back(st.st_mtim.tv_sec * 1e3 + st.st_mtim.tv_nsec / 1e6);
  }
  std::sort(times.begin(), times.end());
  std::vector<double> intervals;
  for (size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
  return intervals;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int count = 200;
  int rounds = 2;
  std::vector<std::string> inputs;
  BenchOptions options("usage: bench_unattended [--files N] [--rounds R] [file.pdf | folder ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, inputs); exit >= 0) return exit;
  std::vector<std::string> given;
  given.swap(inputs);
  for (const std::string& input : given) CollectPdfFiles(input, inputs);
  if (given.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }
  char pattern[] = "/tmp/bench_unattended-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const fs::path work = made;
  const std::string pdfhost = PdfHostPath();

  RunComparison comparison({"pdfhost unattended", "QPDF in one process", "qpdf --encrypt loop"});
  std::vector<std::string> hostOutputs;
  const bool ran = RunRounds(comparison, rounds, [&](size_t side, int round) -> double {
    const fs::path base = work / ("round" + std::to_string(round));
    if (side == 0) {
      if (round > 0) fs::remove_all(work / ("round" + std::to_string(round - 1)) / "host-out");
      const std::vector<std::string> forHost = MakeCopies(inputs, count, base / "host-in");
      fs::create_directories(base / "host-out");
      WriteProtectWorkflow(base / "protect.xml", base / "host-out");
      const Clock::time_point t0 = Clock::now();
      const int code = Spawn({pdfhost}, UnattendedEnvironment(base / "home", base / "protect.xml", base / "host-in"));
      const double ms = Ms(t0, Clock::now());
      if (code != 0) {
        std::cerr << pdfhost << " ended with " << code << "\n";
        return -1;
      }
      hostOutputs.clear();
      for (const std::string& in : forHost) hostOutputs.push_back((base / "host-out" / fs::path(in).filename()).string());
      for (double interval : OutputIntervals(hostOutputs)) comparison.AddFileTime(0, interval);
      fs::remove_all(base / "host-in");
      return ms;
    }
    const std::string folder = side == 1 ? "library" : "qpdf";
    const std::vector<std::string> in = MakeCopies(inputs, count, base / (folder + "-in"));
    const fs::path out = base / (folder + "-out");
    fs::create_directories(out);
    const double ms = TimeEachFile(comparison, side, in, [&](const std::string& file) {
      const std::string target = (out / fs::path(file).filename()).string();
      if (side == 1) {
        try {
          ProtectInProcess(file, target);
          return true;
        } catch (const std::exception& e) {
          std::cerr << file << ": " << e.what() << "\n";
          return false;
        }
      }
      const int q = Spawn({"qpdf", "--encrypt", kOpenPassword, kPermPassword, "256", "--print=low", "--modify=form",
                           "--extract=n", "--", file, target});
      if (q != 0 && q != 3) std::cerr << "qpdf failed on " << file << "\n";
      return q == 0 || q == 3;
    });
    fs::remove_all(base / (folder + "-in"));
    fs::remove_all(out);
    return ms;
  });
  if (!ran) return 1;

  const int checked = CheckProtected(hostOutputs);
  if (checked != count) {
    std::cerr << "pdfhost's outputs are not all protected (" << checked << " of " << count << ")\n";
    return 1;
  }
  std::cout << comparison.Report("unattended protect workflow over " + std::to_string(count) + " files (" +
                                     std::to_string(inputs.size()) + " distinct)",
                                 {"outputs checked with qpdf: " + std::to_string(checked) +
                                  " need the open password and open with it (AES-256)"});
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
