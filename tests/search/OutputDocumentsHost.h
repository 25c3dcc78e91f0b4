// Documents of numbered pages (each page's body carries the marker "pgN") written for the tests of output
// documents, and the check that an output list written with `qpdf --pages` holds exactly its pages'
// markers as `pdftotext` reads them.
#pragma once

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SearchHost.h"
#include "document/PageRanges.h"

namespace outputtest {


// The header band of a Letter page in view space (top-left origin): y 692..792 in page space.
inline ASFixedRect HeaderArea() { return ASFixedRect{0, 0, Int32ToFixed(612), Int32ToFixed(100)}; }

// One page: its body marker "pgN" (none for a blank page), a header text and a body text.
struct PageText {
  bool blank = false;
  std::string header;
  std::string body;
};

// "first-last[,first-last...][:SearchText]" for each output document, joined by " | ".
inline std::string Describe(const CGroupOfPageRangesArray& groups) {
  std::string out;
  for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
    if (g) out += " | ";
    for (INT_PTR r = 0; r < groups[g].Ranges.GetSize(); ++r) {
      const CRangeOfPages& range = groups[g].Ranges[r];
      if (r) out += ",";
      out += std::to_string(range.StartPage) + "-" + std::to_string(range.StartPage + range.NumPages - 1);
    }
    CString text;
    if (groups[g].GetProperty("SearchText", text)) out += ":" + std::string(text.GetString());
  }
  return out;
}

inline std::vector<PageText> Pages(int count) { return std::vector<PageText>(static_cast<size_t>(count)); }

inline CTextMatchCondition Regex(const char16_t* pattern) {
  CTextMatchCondition c;
  c.Pattern = pattern;
  c.UseRegExp = true;
  return c;
}

}  // namespace outputtest

class OutputDocumentsHost : public SearchHost {
 protected:
  // A ten-page document (or as many pages as given) with the markers pg0, pg1, ...; `edit` changes
  // page dictionaries through QPDF afterwards.
  CAcrobatDoc& Write(const std::string& name, const std::vector<outputtest::PageText>& texts,
                     const std::function<void(QPDF&, std::vector<QPDFPageObjectHelper>&)>& edit = nullptr) {
    std::vector<searchtest::PageSpec> pages;
    m_markers.clear();
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string content;
      if (!texts[i].blank) {
        content = searchtest::Line(1, 12, 72, 400, "pg" + std::to_string(i));
        if (!texts[i].header.empty()) content += searchtest::Line(1, 12, 72, 740, texts[i].header);
        if (!texts[i].body.empty()) content += searchtest::Line(1, 12, 72, 300, texts[i].body);
      }
      m_markers.push_back(!texts[i].blank);
      pages.emplace_back(content);
    }
    wordstest::WritePdf(m_tree.Linux(name), pages);
    if (edit) {
      QPDF q;
      q.processFile(m_tree.Linux(name).c_str());
      std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(q).getAllPages();
      edit(q, all);
      const std::string temporary = m_tree.Linux(name + ".tmp");  // the writer keeps the pointer
      QPDFWriter w(q, temporary.c_str());
      w.write();
      std::rename(m_tree.Linux(name + ".tmp").c_str(), m_tree.Linux(name).c_str());
    }
    OpenFile(name);
    m_source = name;
    return *m_docs.back();
  }

  // Each output document written with qpdf holds exactly the markers of its pages.
  void ExpectOutputsHoldTheirPages(const CGroupOfPageRangesArray& groups) {
    for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
      std::string pages;
      std::set<std::string> expected;
      for (INT_PTR r = 0; r < groups[g].Ranges.GetSize(); ++r) {
        const CRangeOfPages& range = groups[g].Ranges[r];
        if (!pages.empty()) pages += ",";
        pages += std::to_string(range.StartPage + 1) + "-" + std::to_string(range.StartPage + range.NumPages);
        for (int p = range.StartPage; p < range.StartPage + range.NumPages; ++p) {
          if (m_markers[static_cast<size_t>(p)]) expected.insert("pg" + std::to_string(p));
        }
      }
      const std::string text = WriteAndRead(groups[g], "out" + std::to_string(g) + ".pdf");
      std::set<std::string> seen;
      const std::regex marker("pg[0-9]+");
      for (std::sregex_iterator it(text.begin(), text.end(), marker), end; it != end; ++it) seen.insert(it->str());
      EXPECT_EQ(seen, expected) << "output " << g << " pages " << pages;
    }
  }

  // The output document written with `qpdf --pages` and its text as pdftotext reads it.
  std::string WriteAndRead(const CGroupOfPageRanges& group, const std::string& name) {
    std::string pages;
    for (INT_PTR r = 0; r < group.Ranges.GetSize(); ++r) {
      const CRangeOfPages& range = group.Ranges[r];
      if (!pages.empty()) pages += ",";
      pages += std::to_string(range.StartPage + 1) + "-" + std::to_string(range.StartPage + range.NumPages);
    }
    const std::string source = m_tree.Linux(m_source), out = m_tree.Linux(name);
    const qvtest::ProgramRun qpdf = qvtest::RunProgram({"qpdf", source, "--pages", source, pages, "--", out});
    EXPECT_EQ(qpdf.exitCode, 0) << qpdf.output;
    return qvtest::RunProgram({"pdftotext", out, "-"}).output;
  }

  std::vector<bool> m_markers;
  std::string m_source;
};

