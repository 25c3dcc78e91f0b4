// Compares the host word finder's words with `pdftotext -bbox-layout` on every page of every PDF in
// a folder (or of the files given).
//   words_compare [--tolerance POINTS] [--verbose] PATH...
// Prints one line per page (agreement, paired words, boxes within the tolerance) and a summary with
// the median word-set agreement and the share of paired words whose boxes agree; exits 1 when the
// median is below 0.97 or that share below 0.98.
#include "tests/host/api/words/WordCompare.h"

#include "bench/PdfFileList.h"

#include <iomanip>
#include <iostream>

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  double tolerance = 1.0;
  bool verbose = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tolerance" && i + 1 < argc) tolerance = std::strtod(argv[++i], nullptr);
    else if (a == "--verbose") verbose = true;
    else CollectPdfFiles(a, files);
  }
  if (files.empty()) {
    std::cerr << "usage: words_compare [--tolerance POINTS] [--verbose] PATH...\n";
    return 2;
  }
  std::vector<double> agreements;
  long paired = 0, agree = 0;
  for (const std::string& f : files) {
    std::vector<wordstest::PageResult> results;
    try {
      results = wordstest::CompareFile(f, tolerance);
    } catch (HostException& e) {
      std::cout << f << ": does not open (host error " << e.code << ")\n";
      continue;
    } catch (...) {
      std::cout << f << ": does not open\n";
      continue;
    }
    for (const auto& r : results) {
      agreements.push_back(r.agreement);
      paired += r.paired;
      agree += r.boxesAgree;
      std::cout << f << " p" << r.page << std::fixed << std::setprecision(3) << " agreement " << r.agreement << " ours "
                << r.ours << " poppler " << r.theirs << " paired " << r.paired << " boxes " << r.boxesAgree << "\n";
      if (verbose) {
        for (const auto& s : r.onlyOurs) std::cout << "    only ours: " << s << "\n";
        for (const auto& s : r.onlyTheirs) std::cout << "    only poppler: " << s << "\n";
        for (const auto& s : r.badBoxes) std::cout << "    box: " << s << "\n";
      }
    }
  }
  double median = wordstest::Median(agreements);
  double boxShare = paired ? static_cast<double>(agree) / paired : 1.0;
  std::cout << std::fixed << std::setprecision(4) << "pages " << agreements.size() << " median agreement " << median
            << " paired " << paired << " boxes within " << tolerance << " pt " << boxShare << "\n";
  return median >= 0.97 && boxShare >= 0.98 ? 0 : 1;
}
