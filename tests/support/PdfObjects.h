// PDF files written object by object in PDF syntax, for structures that no producer at hand writes
// (field trees with cycles, inherited entries, name trees with kids): QPDF checks the syntax, makes the
// cross-reference table and writes the file. Header-only: for test programs that link the host.
#pragma once

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace qvtest {

// Objects numbered from 1 in the order given; object 1 is the catalog and names the page tree. The
// trailer gets /Root 1 0 R and `trailerEntries` (e.g. "/Info 9 0 R /ID [<0A1B> <0A1B>]").
inline void WritePdfObjects(const std::string& path, const std::vector<std::string>& objects,
                            const std::string& trailerEntries = std::string()) {
  std::string text = "%PDF-1.7\n";
  for (size_t i = 0; i < objects.size(); ++i) {
    text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerEntries +
          " >>\n%%EOF\n";
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile(path.c_str(), text.data(), text.size());
  QPDFWriter w(q, path.c_str());
  w.write();  // the first element of a given /ID is kept
}

// The objects of a catalog (object 1) with the extra entries, a page tree (object 2) and one page
// (object 3, 612 x 792 points, with the extra entries); objects from 4 on are the caller's.
inline std::vector<std::string> OnePageObjects(const std::string& catalogEntries = std::string(),
                                               const std::string& pageEntries = std::string()) {
  return {"<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> " + pageEntries + " >>"};
}

// A one-page form whose field tree is `levels` fields deep above two text widgets ("a", value "   ",
// and "b", value "0"). With `shared` each level lists its one kid twice, so that the tree has 2^levels
// paths through `levels` objects, and the innermost field's kids lead back to the top field as well.
inline std::vector<std::string> NestedFieldObjects(int levels, bool shared) {
  const int first = 4;
  const int last = first + levels - 1;
  const int widgetA = last + 1;
  const int widgetB = last + 2;
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  std::vector<std::string> objects = OnePageObjects("/AcroForm << /Fields [" + ref(first) + "] >>",
                                                    "/Annots [" + ref(widgetA) + " " + ref(widgetB) + "]");
  for (int n = first; n <= last; ++n) {
    const std::string parent = n == first ? std::string() : " /Parent " + ref(n - 1);
    std::string kids;
    if (n < last) {
      kids = shared ? ref(n + 1) + " " + ref(n + 1) : ref(n + 1);
    } else {
      kids = ref(widgetA) + " " + ref(widgetB) + (shared ? " " + ref(first) : std::string());
    }
    objects.push_back("<< /T (f" + std::to_string(n - first) + ")" + parent + " /Kids [" + kids + "] >>");
  }
  for (const char* widget : {"/T (a) /V (   ) /Rect [0 0 10 10]", "/T (b) /V (0) /Rect [0 20 10 30]"}) {
    objects.push_back(std::string("<< ") + widget + " /FT /Tx /Parent " + ref(last) +
                      " /Type /Annot /Subtype /Widget >>");
  }
  return objects;
}

}  // namespace qvtest
