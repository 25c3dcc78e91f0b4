// Parses and writes back the content of every page of every PDF in a folder (or of the files
// given) and compares pdftoppm renderings of the original and of the rewritten file.
//   content_render_compare [--dpi N] [--tolerance FRACTION] [--keep DIR] [--password PW] PATH...
// Prints one line per page that differs and a summary; exits 1 when any page differs or fails.
#include "tests/host/engine/content/RenderCompare.h"

#include "bench/PdfFileList.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

int main(int argc, char** argv) {
  int dpi = 60;
  double allowed = 0.001;
  std::string keep, password;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi" && i + 1 < argc) dpi = std::atoi(argv[++i]);
    else if (a == "--tolerance" && i + 1 < argc) allowed = std::strtod(argv[++i], nullptr);
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else if (a == "--password" && i + 1 < argc) password = argv[++i];
    else CollectPdfFiles(a, files);
  }
  if (files.empty()) {
    std::cerr << "usage: content_render_compare [--dpi N] [--tolerance FRACTION] [--keep DIR] [--password PW] PATH...\n";
    return 2;
  }
  char tmpl[] = "/tmp/content_render_compare.XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  std::string work = tmpl;
  int pages = 0, differing = 0, failed = 0, skipped = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& in = files[i];
    std::string out = (keep.empty() ? work : keep) + "/rewritten-" + std::to_string(i) + ".pdf";
    std::string errors;
    try {
      int bad;
      try {
        bad = contenttest::RewriteFile(in, out, &errors);
      } catch (std::exception&) {
        if (password.empty()) throw;
        bad = contenttest::RewriteFile(in, out, &errors, password);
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
    // Encrypted files stay encrypted when rewritten: both may need the password.
    auto a = contenttest::Render(in, work, "a" + std::to_string(i), dpi);
    if (a.empty() && !password.empty()) a = contenttest::Render(in, work, "a" + std::to_string(i), dpi, password);
    auto b = contenttest::Render(out, work, "b" + std::to_string(i), dpi);
    if (b.empty() && !password.empty()) b = contenttest::Render(out, work, "b" + std::to_string(i), dpi, password);
    for (const auto& d : contenttest::Compare(a, b)) {
      ++pages;
      if (d.sizeMismatch || d.differing > allowed) {
        ++differing;
        std::cout << in << " page " << d.page << ": " << (d.sizeMismatch ? std::string("size differs")
                                                                          : std::to_string(d.differing * 100) + "% pixels differ")
                  << "\n";
      }
    }
    for (const auto& f : a) unlink(f.c_str());
    for (const auto& f : b) unlink(f.c_str());
    if (keep.empty()) unlink(out.c_str());
  }
  rmdir(work.c_str());
  std::cout << files.size() << " files, " << pages << " pages: " << (pages - differing) << " same, " << differing
            << " differ, " << failed << " failed to parse, " << skipped << " files skipped\n";
  return differing || failed ? 1 : 0;
}
