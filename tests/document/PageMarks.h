// Pages of a saved file as pdftotext reads them, and each page as a short mark naming where it came from:
// "A<n>" for page index n of the seven-page outline fixture, "INV" for the invoice, "-" for any other page
// (blank, cover).
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace qvtest {

inline std::vector<std::string> PageTexts(const std::string& path) {
  const std::string text = RunProgram({"pdftotext", path, "-"}).output;
  std::vector<std::string> pages;
  size_t begin = 0;
  for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', begin)) {
    pages.push_back(text.substr(begin, ff - begin));
    begin = ff + 1;
  }
  return pages;
}

inline std::vector<std::string> PageMarks(const std::string& path) {
  std::vector<std::string> marks;
  for (const std::string& page : PageTexts(path)) {
    std::smatch m;
    if (std::regex_search(page, m, std::regex("Page index (\\d)"))) {
      marks.push_back("A" + m[1].str());
    } else {
      marks.push_back(page.find("INV-2024") != std::string::npos ? "INV" : "-");
    }
  }
  return marks;
}

}  // namespace qvtest
