// Times open + AES-256 encryption + save of N files through the host's document engine, against the
// same work done directly with QPDF in this process and against `qpdf --encrypt` run once per file.
// Prints the ratios of the whole runs first, then the per-file medians and their ratios.
//
//   bench_encrypt [--rounds R] [file.pdf ...]     (default: the unencrypted PDFs of tests/data/pdf)
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/BenchTiming.h"
#include "bench/BenchOptions.h"
#include "host/api/core/Atoms.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "platform/win/PathMap.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void ThroughLayer(const std::string& in, const std::string& out) {
  ASPathName inPath = host::NewPath(QvLinuxToWindowsPath(in));
  ASPathName outPath = host::NewPath(QvLinuxToWindowsPath(out));
  PDDoc doc = hostimpl::PDDocOpen(inPath, nullptr, nullptr, 1);
  hostimpl::PDDocSetNewCryptHandler(doc, host::Atom("Standard"));
  auto* data = static_cast<StdSecurityData>(hostimpl::PDDocNewSecurityData(doc));
  data->setsOpenPassword = data->hasOpenPassword = 1;
  std::strcpy(data->openPassword, "user");
  data->setsPermissionsPassword = data->hasPermissionsPassword = 1;
  std::strcpy(data->permissionsPassword, "owner");
  data->keyBytes = 32;
  data->revision = 6;
  data->methodCode = stdEncryptMethodAESV3;
  hostimpl::PDDocSetNewSecurityData(doc, data);
  hostimpl::PDDocSave(doc, PDSaveFull | PDSaveCollectGarbage, outPath, nullptr, nullptr, nullptr);
  hostimpl::PDDocClose(doc);
  host::ReleasePath(inPath);
  host::ReleasePath(outPath);
}

void ThroughQpdf(const std::string& in, const std::string& out) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processFile(in.c_str());
  QPDFWriter w(q, out.c_str());
  w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
  w.write();
}

bool ThroughQpdfProgram(const std::string& in, const std::string& out) {
  std::vector<std::string> args{"qpdf", "--encrypt", "user", "owner", "256", "--", in, out};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "qpdf", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

std::vector<std::string> DefaultFiles() {
#ifdef QV_SOURCE_DIR
  std::string folder = std::string(QV_SOURCE_DIR) + "/tests/data/pdf";
#else
  std::string source = __FILE__;
  std::string folder = source.substr(0, source.rfind("/bench/")) + "/tests/data/pdf";
#endif
  std::vector<std::string> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0 && name.find("enc") == std::string::npos &&
          name.find("damaged") == std::string::npos) {
        files.push_back(folder + "/" + name);
      }
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  int rounds = 5;
  std::vector<std::string> files;
  BenchOptions options("usage: bench_encrypt [--rounds R] [file.pdf ...]\n");
  options.Count("--rounds", &rounds);
  if (const int exit = options.Parse(argc, argv, files); exit >= 0) return exit;
  for (const std::string& file : files) {
    if (access(file.c_str(), R_OK) != 0) {
      std::cerr << "cannot read " << file << "\n";
      return 2;
    }
  }
  if (files.empty()) files = DefaultFiles();
  if (files.empty()) {
    std::cerr << "no input files\n";
    return 2;
  }
  char folder[] = "/tmp/bench_encrypt-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  std::string out = std::string(folder) + "/out.pdf";

  std::vector<double> layer, direct, program, pairRatio;
  try {
    for (int r = 0; r < rounds; ++r) {
      for (const auto& f : files) {
        // Alternate which of the two in-process runs goes first, so that neither profits from the
        // other having warmed the caches.
        double engineMs, qpdfMs;
        if (r % 2 == 0) {
          auto t0 = Clock::now();
          ThroughLayer(f, out);
          auto t1 = Clock::now();
          ThroughQpdf(f, out);
          auto t2 = Clock::now();
          engineMs = Ms(t0, t1), qpdfMs = Ms(t1, t2);
        } else {
          auto t0 = Clock::now();
          ThroughQpdf(f, out);
          auto t1 = Clock::now();
          ThroughLayer(f, out);
          auto t2 = Clock::now();
          qpdfMs = Ms(t0, t1), engineMs = Ms(t1, t2);
        }
        auto t2 = Clock::now();
        bool ok = ThroughQpdfProgram(f, out);
        auto t3 = Clock::now();
        layer.push_back(engineMs);
        direct.push_back(qpdfMs);
        if (qpdfMs > 0) pairRatio.push_back(engineMs / qpdfMs);
        if (ok) program.push_back(Ms(t2, t3));
      }
    }
  } catch (HostException& e) {
    std::cerr << "host exception " << std::hex << e.code << "\n";
    return 1;
  } catch (std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  ::unlink(out.c_str());
  ::rmdir(folder);

  const double l = Median(layer), d = Median(direct), p = Median(program);
  const double lt = Sum(layer), dt = Sum(direct), pt = Sum(program);
  std::ostringstream report;
  report.imbue(std::locale::classic());
  report.setf(std::ios::fixed);
  report.precision(3);
  report << files.size() << " files x " << rounds << " rounds: open + AES-256 + save\n";
  report << "whole runs\n";
  report << "  host document engine     " << lt << " ms\n";
  report << "  QPDF in this process     " << dt << " ms\n";
  report << "  qpdf --encrypt per file  " << pt << " ms (" << program.size() << " runs)\n";
  report << "  ratio engine / QPDF in-process  " << (dt > 0 ? lt / dt : 0) << " (target <= 1.2)\n";
  report << "  ratio engine / qpdf program     " << (pt > 0 ? lt / pt : 0) << "\n";
  report << "median per file\n";
  report << "  host document engine     " << l << " ms\n";
  report << "  QPDF in this process     " << d << " ms\n";
  report << "  qpdf --encrypt per file  " << p << " ms\n";
  report << "  ratio engine / QPDF in-process  " << (d > 0 ? l / d : 0) << "\n";
  report << "  median of per-file ratios       " << Median(pairRatio) << "\n";
  report << "  ratio engine / qpdf program     " << (p > 0 ? l / p : 0) << "\n";
  std::cout << report.str();
  return 0;
}
