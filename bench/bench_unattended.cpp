// An unattended run of the protect workflow over N real PDFs (default 200): pdfhost started with the
// unattended variables, against the same work done by QPDF inside one process (read, AES-256 with the same
// passwords and permissions, written with the save flags of the host's full save) and against a loop of
// `qpdf --encrypt` run once per file. Prints the whole-run ratios first (what a user waits for), then the
// per-file medians (pdfhost's from the intervals between its outputs' write times).
//
//   bench_unattended [--files N] [--rounds R] [file.pdf ...]
//
// Run from the release build (its pdfhost sits beside it).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <iostream>
#include <locale>
#include <map>
#include <sstream>

#include "bench/BenchOptions.h"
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
  BenchOptions options("usage: bench_unattended [--files N] [--rounds R] [file.pdf ...]\n");
  options.Count("--files", &count);
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, inputs); exit >= 0) return exit;
  if (inputs.empty()) inputs = DefaultInputs();
  if (inputs.empty()) {
    std::cerr << "no input PDFs\n";
    return 1;
  }
  char pattern[] = "/tmp/bench_unattended-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) return 1;
  const fs::path work = made;
  const std::string pdfhost = PdfHostPath();

  std::map<std::string, std::vector<double>> perFile;
  std::map<std::string, double> whole;
  std::vector<std::string> hostOutputs;
  // Rounds alternate the sides, so that a change in the machine's load falls on all of them.
  for (int round = 0; round < rounds; ++round) {
    const fs::path base = work / ("round" + std::to_string(round));
    const std::vector<std::string> forHost = MakeCopies(inputs, count, base / "host-in");
    const std::vector<std::string> forLibrary = MakeCopies(inputs, count, base / "library-in");
    const std::vector<std::string> forProgram = MakeCopies(inputs, count, base / "qpdf-in");
    for (const char* out : {"host-out", "library-out", "qpdf-out"}) fs::create_directories(base / out);

    WriteProtectWorkflow(base / "protect.xml", base / "host-out");
    Clock::time_point t0 = Clock::now();
    const int code = Spawn({pdfhost}, UnattendedEnvironment(base / "home", base / "protect.xml", base / "host-in"));
    whole["pdfhost"] += Ms(t0, Clock::now());
    if (code != 0) {
      std::cerr << pdfhost << " ended with " << code << "\n";
      return 1;
    }
    hostOutputs.clear();
    for (const std::string& in : forHost) hostOutputs.push_back((base / "host-out" / fs::path(in).filename()).string());
    const std::vector<double> intervals = OutputIntervals(hostOutputs);
    perFile["pdfhost"].insert(perFile["pdfhost"].end(), intervals.begin(), intervals.end());

    t0 = Clock::now();
    for (const std::string& in : forLibrary) {
      const Clock::time_point f0 = Clock::now();
      ProtectInProcess(in, (base / "library-out" / fs::path(in).filename()).string());
      perFile["library"].push_back(Ms(f0, Clock::now()));
    }
    whole["library"] += Ms(t0, Clock::now());

    t0 = Clock::now();
    for (const std::string& in : forProgram) {
      const Clock::time_point f0 = Clock::now();
      const int q = Spawn({"qpdf", "--encrypt", kOpenPassword, kPermPassword, "256", "--print=low", "--modify=form",
                           "--extract=n", "--", in, (base / "qpdf-out" / fs::path(in).filename()).string()});
      perFile["qpdf"].push_back(Ms(f0, Clock::now()));
      if (q != 0 && q != 3) {
        std::cerr << "qpdf failed on " << in << "\n";
        return 1;
      }
    }
    whole["qpdf"] += Ms(t0, Clock::now());
  }

  const int checked = CheckProtected(hostOutputs);
  if (checked != count) {
    std::cerr << "pdfhost's outputs are not all protected (" << checked << " of " << count << ")\n";
    return 1;
  }
  std::ostringstream r;
  r.imbue(std::locale::classic());
  r.setf(std::ios::fixed);
  r.precision(2);
  r << "inputs: " << inputs.size() << " distinct PDFs, " << count << " files per run, " << rounds << " rounds\n"
    << "outputs checked with qpdf: " << checked << " need the open password and open with it (AES-256)\n"
    << "whole runs, pdfhost unattended:      " << whole["pdfhost"] << " ms\n"
    << "whole runs, QPDF in one process:     " << whole["library"] << " ms\n"
    << "whole loops, qpdf --encrypt:         " << whole["qpdf"] << " ms\n"
    << "ratio of the whole runs (pdfhost / QPDF in process): " << whole["pdfhost"] / whole["library"] << "x\n"
    << "ratio of the whole runs (pdfhost / qpdf loop):       " << whole["pdfhost"] / whole["qpdf"] << "x\n"
    << "per-file median, pdfhost:            " << Median(perFile["pdfhost"]) << " ms\n"
    << "per-file median, QPDF in process:    " << Median(perFile["library"]) << " ms\n"
    << "per-file median, qpdf --encrypt:     " << Median(perFile["qpdf"]) << " ms\n"
    << "ratio of the medians (pdfhost / QPDF in process): "
    << Median(perFile["pdfhost"]) / Median(perFile["library"]) << "x\n"
    << "ratio of the medians (pdfhost / qpdf loop):       " << Median(perFile["pdfhost"]) / Median(perFile["qpdf"])
    << "x\n";
  std::cout << r.str();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
