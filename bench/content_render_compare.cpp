// Parses and writes back the content of every page of every PDF in a folder (or of the files
// given) and compares pdftoppm renderings of the original and of the rewritten file; measures the
// size of each page's rewritten content against the original, and of the rewritten file against a
// plain qpdf rewrite of the same file.
//   content_render_compare [--dpi N] [--tolerance FRACTION] [--keep DIR] [--password PW] [--quiet] PATH...
// Prints one line per page (its content sizes, and whether it differs) and a summary; exits 1 when
// any page differs or fails. --quiet leaves out the lines of pages that render the same.
#include "bench/BenchTiming.h"
#include "testkit/RenderCompare.h"

#include "bench/PdfFileList.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

extern char** environ;

namespace {

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// qpdf's own rewrite of a file, as it writes any file it opens; false when qpdf fails.
bool PlainRewrite(const std::string& in, const std::string& out, const std::string& password) {
  std::vector<std::string> args{"qpdf", "--static-id"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.push_back(in);
  args.push_back(out);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "qpdf", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // Exit code 3: written with warnings.
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

}  // namespace

int main(int argc, char** argv) {
  int dpi = contenttest::kCompareDpi;
  double allowed = contenttest::kAllowedDifference;
  bool quiet = false;
  std::string keep, password;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi" && i + 1 < argc) dpi = std::atoi(argv[++i]);
    else if (a == "--tolerance" && i + 1 < argc) allowed = std::strtod(argv[++i], nullptr);
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else if (a == "--password" && i + 1 < argc) password = argv[++i];
    else if (a == "--quiet") quiet = true;
    else CollectPdfFiles(a, files);
  }
  if (files.empty()) {
    std::cerr << "usage: content_render_compare [--dpi N] [--tolerance FRACTION] [--keep DIR] [--password PW] [--quiet] PATH...\n";
    return 2;
  }
  char tmpl[] = "/tmp/content_render_compare.XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  std::string work = tmpl;
  int pages = 0, differing = 0, failed = 0, skipped = 0;
  size_t originalTotal = 0, rewrittenTotal = 0;
  long ourFiles = 0, plainFiles = 0;
  std::vector<double> pageRatios, fileRatios;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& in = files[i];
    std::string out = (keep.empty() ? work : keep) + "/rewritten-" + std::to_string(i) + ".pdf";
    std::string plain = work + "/plain-" + std::to_string(i) + ".pdf";
    std::string errors;
    std::vector<contenttest::ContentSize> sizes;
    std::string used;  // the password the file needed
    try {
      int bad;
      try {
        bad = contenttest::RewriteFile(in, out, &errors, std::string(), &sizes);
      } catch (std::exception&) {
        if (password.empty()) throw;
        sizes.clear();
        bad = contenttest::RewriteFile(in, out, &errors, password, &sizes);
        used = password;
      }
      if (bad) {
        failed += bad;
        std::cout << in << ": " << bad << " page(s) failed to parse: " << errors;
      }
    } catch (std::exception& e) {
      ++skipped;
      std::cout << in << ": skipped: " << e.what() << "\n";
      continue;
    }
    if (PlainRewrite(in, plain, used)) {
      long ours = FileSize(out), theirs = FileSize(plain);
      if (ours > 0 && theirs > 0) {
        ourFiles += ours;
        plainFiles += theirs;
        fileRatios.push_back(static_cast<double>(ours) / static_cast<double>(theirs));
      }
    }
    unlink(plain.c_str());
    // Encrypted files stay encrypted when rewritten: both may need the password.
    auto a = contenttest::Render(in, work, "a" + std::to_string(i), dpi);
    if (a.empty() && !password.empty()) a = contenttest::Render(in, work, "a" + std::to_string(i), dpi, password);
    auto b = contenttest::Render(out, work, "b" + std::to_string(i), dpi);
    if (b.empty() && !password.empty()) b = contenttest::Render(out, work, "b" + std::to_string(i), dpi, password);
    for (const auto& d : contenttest::Compare(a, b)) {
      ++pages;
      const bool differs = d.sizeMismatch || d.differing > allowed;
      if (differs) ++differing;
      std::string size;
      if (static_cast<size_t>(d.page) <= sizes.size()) {
        const auto& s = sizes[static_cast<size_t>(d.page - 1)];
        originalTotal += s.original;
        rewrittenTotal += s.rewritten;
        if (s.original > 0) pageRatios.push_back(static_cast<double>(s.rewritten) / static_cast<double>(s.original));
        char buf[96];
        std::snprintf(buf, sizeof buf, " content %zu -> %zu bytes (%.3f)", s.original, s.rewritten,
                      s.original ? static_cast<double>(s.rewritten) / static_cast<double>(s.original) : 0.0);
        size = buf;
      }
      if (differs) {
        std::cout << in << " page " << d.page << size << ": "
                  << (d.sizeMismatch ? std::string("size differs") : std::to_string(d.differing * 100) + "% pixels differ") << "\n";
      } else if (!quiet) {
        std::cout << in << " page " << d.page << size << "\n";
      }
    }
    for (const auto& f : a) unlink(f.c_str());
    for (const auto& f : b) unlink(f.c_str());
    if (keep.empty()) unlink(out.c_str());
  }
  rmdir(work.c_str());
  std::cout << files.size() << " files, " << pages << " pages: " << (pages - differing) << " same, " << differing
            << " differ, " << failed << " failed to parse, " << skipped << " files skipped\n";
  std::printf("content: %zu -> %zu bytes in all (%.3f), median page %.3f; files against a plain qpdf rewrite: %.3f in all, median %.3f\n",
              originalTotal, rewrittenTotal, originalTotal ? static_cast<double>(rewrittenTotal) / static_cast<double>(originalTotal) : 0.0,
              Median(pageRatios), plainFiles ? static_cast<double>(ourFiles) / static_cast<double>(plainFiles) : 0.0, Median(fileRatios));
  return differing || failed ? 1 : 0;
}
