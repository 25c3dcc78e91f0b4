// The word finder against poppler on the committed fixtures (files from ReportLab, cairo,
// LibreOffice, Ghostscript, groff, pdfTeX and qpdf): the median word-set agreement per page and the
// share of paired words whose boxes agree within a point. bench/words_compare runs the same
// comparison on any folder.
#include "testkit/WordCompare.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <cstdlib>

namespace {

std::vector<std::string> Fixtures() {
  std::string dir = qvtest::DataPath("words");
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") files.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(WordsAgainstPoppler, CommittedFixturesAgreeWithPdftotext) {
  if (system("pdftotext -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  std::vector<std::string> files = Fixtures();
  ASSERT_GE(files.size(), 10u);
  // The pages that do not agree fully, and how far they agree: the slanted lines that poppler
  // breaks into pieces, the form-field values it reads from annotation appearances, the dingbats
  // it knows by name. Every other page agrees fully.
  const std::map<std::string, double> partly = {{"cairo_truetype_links.pdf 1", 0.78},
                                                {"lo_form_pdfa2b.pdf 1", 0.98},
                                                {"rl_acroform.pdf 1", 0.88},
                                                {"rl_base14_positions.pdf 1", 0.96}};
  std::vector<double> agreements;
  long paired = 0, agree = 0;
  for (const std::string& f : files) {
    for (const auto& r : wordstest::CompareFile(f)) {
      agreements.push_back(r.agreement);
      paired += r.paired;
      agree += r.boxesAgree;
      auto it = partly.find(f.substr(f.rfind('/') + 1) + " " + std::to_string(r.page));
      EXPECT_GE(r.agreement, it == partly.end() ? 1.0 : it->second) << f << " page " << r.page;
    }
  }
  EXPECT_GE(wordstest::Median(agreements), 0.97);
  ASSERT_GT(paired, 1000);
  EXPECT_GE(static_cast<double>(agree) / static_cast<double>(paired), 0.98);
}

}  // namespace
