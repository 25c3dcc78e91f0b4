// Times open + AES-256 encryption + save of N files through the host's document engine, against the
// same work done directly with QPDF in this process and against `qpdf --encrypt` run once per file.
// The headline is the ratio of the whole runs over all files, over rounds that interleave the sides;
// per-file medians beside it.
//
//   bench_encrypt [--rounds R] [file.pdf ...]     (default: the unencrypted PDFs of tests/data/pdf)
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/BenchOptions.h"
#include "bench/BenchRun.h"
#include "host/api/core/Atoms.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "platform/win/PathMap.h"

namespace {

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
  const int code = RunProgram({"qpdf", "--encrypt", "user", "owner", "256", "--", in, out});
  return code == 0 || code == 3;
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

  RunComparison comparison({"host document engine", "QPDF in this process", "qpdf --encrypt per file"});
  bool ran = false;
  try {
    ran = RunRounds(comparison, rounds, [&](size_t side, int) {
      return TimeEachFile(comparison, side, files, [&](const std::string& f) {
        if (side == 2) return ThroughQpdfProgram(f, out);
        side == 0 ? ThroughLayer(f, out) : ThroughQpdf(f, out);
        return true;
      });
    });
  } catch (HostException& e) {
    std::cerr << "host exception " << std::hex << e.code << "\n";
    return 1;
  } catch (std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  ::unlink(out.c_str());
  ::rmdir(folder);
  if (!ran) {
    std::cerr << "qpdf --encrypt failed\n";
    return 1;
  }
  std::cout << comparison.Report(std::to_string(files.size()) + " files: open + AES-256 + save",
                                 {"target: QPDF in this process / host document engine at least 1/1.2 = 0.83x"});
  return 0;
}
