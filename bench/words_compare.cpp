// Compares the host word finder's words with `pdftotext -bbox-layout` on every page of every PDF in
// a folder (or of the files given).
//   words_compare [--tolerance POINTS] [--verbose] PATH...
// Prints one line per page (agreement, paired words, boxes within the tolerance) and a summary with
// the median word-set agreement and the share of paired words whose boxes agree; exits 1 when the
// median is below 0.97 or that share below 0.98.
#include "tests/host/words_compare.h"

#include <dirent.h>
#include <sys/stat.h>

#include <iomanip>
#include <iostream>

namespace {

void Collect(const std::string& path, std::vector<std::string>& files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    files.push_back(path);
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = path + "/" + n;
    struct stat s2;
    if (stat(full.c_str(), &s2) == 0 && S_ISDIR(s2.st_mode)) {
      names.push_back(full);
    } else if (n.size() > 4 && (n.substr(n.size() - 4) == ".pdf" || n.substr(n.size() - 4) == ".PDF")) {
      names.push_back(full);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) Collect(n, files);
}

}  // namespace

int main(int argc, char** argv) {
  std::cout.imbue(std::locale::classic());
  double tolerance = 1.0;
  bool verbose = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tolerance" && i + 1 < argc) tolerance = std::strtod(argv[++i], nullptr);
    else if (a == "--verbose") verbose = true;
    else Collect(a, files);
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
