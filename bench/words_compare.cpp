// Compares the host word finder's words with `pdftotext -bbox-layout` on every page of every PDF in
// a folder (or of the files given).
//   words_compare [--tolerance POINTS] [--verbose] PATH...
// Prints one line per page (agreement, paired words, boxes within the tolerance, words left out for
// glyphs without Unicode) and a summary: the median word-set agreement of the pages and of the
// files, the share of files at or above 0.97, the share of paired words whose boxes agree, and the
// words counted apart; exits 1 when the median page agreement is below 0.97 or that box share
// below 0.98.
#include "testkit/WordCompare.h"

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
  std::vector<double> agreements, fileAgreements;
  long paired = 0, agree = 0, unmapped = 0, unmappedTheirs = 0;
  int filesWell = 0, unopened = 0;
  for (const std::string& f : files) {
    std::vector<wordstest::PageResult> results;
    try {
      results = wordstest::CompareFile(f, tolerance);
    } catch (HostException& e) {
      ++unopened;
      std::cout << f << ": does not open (host error " << e.code << ")\n";
      continue;
    } catch (...) {
      ++unopened;
      std::cout << f << ": does not open\n";
      continue;
    }
    long filePaired = 0, fileWords = 0;
    for (const auto& r : results) {
      agreements.push_back(r.agreement);
      paired += r.paired;
      agree += r.boxesAgree;
      unmapped += r.unmapped;
      unmappedTheirs += r.unmappedTheirs;
      filePaired += r.paired;
      fileWords += r.ours + r.theirs;
      std::cout << f << " p" << r.page << std::fixed << std::setprecision(3) << " agreement " << r.agreement << " ours "
                << r.ours << " poppler " << r.theirs << " paired " << r.paired << " boxes " << r.boxesAgree;
      if (r.unmapped || r.unmappedTheirs) std::cout << " unmapped " << r.unmapped << " (poppler " << r.unmappedTheirs << ")";
      std::cout << "\n";
      if (verbose) {
        for (const auto& s : r.onlyOurs) std::cout << "    only ours: " << s << "\n";
        for (const auto& s : r.onlyTheirs) std::cout << "    only poppler: " << s << "\n";
        for (const auto& s : r.badBoxes) std::cout << "    box: " << s << "\n";
      }
    }
    if (results.empty()) continue;
    const double fileAgreement = fileWords ? 2.0 * static_cast<double>(filePaired) / static_cast<double>(fileWords) : 1.0;
    fileAgreements.push_back(fileAgreement);
    if (fileAgreement >= 0.97) ++filesWell;
    std::cout << f << std::fixed << std::setprecision(3) << " file agreement " << fileAgreement << "\n";
  }
  double median = wordstest::Median(agreements);
  double boxShare = paired ? static_cast<double>(agree) / paired : 1.0;
  std::cout << std::fixed << std::setprecision(4) << "pages " << agreements.size() << " median agreement " << median
            << " paired " << paired << " boxes within " << tolerance << " pt " << boxShare << "\n";
  std::cout << "files " << fileAgreements.size() << " median agreement " << wordstest::Median(fileAgreements)
            << " at or above 0.97: " << filesWell << " ("
            << (fileAgreements.empty() ? 0.0 : static_cast<double>(filesWell) / static_cast<double>(fileAgreements.size()))
            << ")  not opened " << unopened << "  words with unmapped glyphs counted apart: " << unmapped << " (poppler's in their place "
            << unmappedTheirs << ")\n";
  return median >= 0.97 && boxShare >= 0.98 ? 0 : 1;
}
