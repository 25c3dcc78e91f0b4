// PDFs for the rename tests: pages written with QPDF (the page-model fixture writer) and, when asked, a
// document information dictionary.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/page/PageHost.h"

namespace namingtest {

inline void WriteNamingPdf(const std::string& path, const std::vector<pagetest::Page>& pages,
                           const std::map<std::string, std::string>& info = {}) {
  pagetest::WritePdf(path, pages);
  if (info.empty()) return;
  QPDF q;
  q.processFile(path.c_str());
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  for (const auto& entry : info) dict.replaceKey("/" + entry.first, QPDFObjectHandle::newUnicodeString(entry.second));
  q.getTrailer().replaceKey("/Info", q.makeIndirectObject(dict));
  const std::string temp = path + ".tmp";
  {
    QPDFWriter w(q, temp.c_str());
    w.setStaticID(true);
    w.write();
  }
  std::rename(temp.c_str(), path.c_str());
}

// One page with a line of Helvetica text at (x, y) in page space (origin bottom left).
inline pagetest::Page TextPage(double x, double y, const std::string& text, int rotate = 0) {
  return pagetest::Page(pagetest::Line(1, 12, x, y, text), rotate);
}

}  // namespace namingtest
