// Render comparison of the content model's write-back: every page of a PDF is parsed into
// elements (forms included) and written back, and pdftoppm images of the original and of the
// rewritten file are compared pixel by pixel. Shared by the tests and bench/content_render_compare.
#pragma once

#include "host/engine/content/ContentParser.h"
#include "host/engine/content/ContentWriter.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace contenttest {

// The content fixtures (tests/data/content) that the round-trip tests rewrite.
inline const std::vector<std::string>& Fixtures() {
  static const std::vector<std::string> files = {
      "rl_base14_positions.pdf", "cairo_truetype_links.pdf", "lo_writer_report.pdf", "gs_type1_custom_encoding.pdf",
      "groff_ms_gropdf.pdf",     "pdftex_hyperref_labels.pdf", "rl_cjk_cid_unembedded.pdf", "cairo_cjk_wqy.pdf",
      "rl_invoice.pdf",          "lo_form_pdfa2b.pdf"};
  return files;
}

inline void LoadFormsDeep(host::content::Content& c, int depth = 0) {
  if (depth > 8) return;
  for (auto& e : c.elements) {
    if (e->Kind() == host::content::kKindForm) {
      auto& f = static_cast<host::content::FormElement&>(*e);
      if (f.xobject.object.isStream()) LoadFormsDeep(*f.GetContent(), depth + 1);
    } else if (e->Kind() == host::content::kKindContainer) {
      LoadFormsDeep(*static_cast<host::content::ContainerElement&>(*e).content, depth);
    }
  }
}

// The decoded size of each page's content before and after it was written back.
struct ContentSize {
  size_t original = 0, rewritten = 0;
};

// Parses and writes back every page (and every form those pages draw); returns the number of
// pages that failed to parse, with their messages in `errors` and the sizes of the pages' contents
// in `sizes`.
inline int RewriteFile(const std::string& in, const std::string& out, std::string* errors = nullptr,
                       const std::string& password = std::string(), std::vector<ContentSize>* sizes = nullptr) {
  QPDF qpdf;
  qpdf.processFile(in.c_str(), password.empty() ? nullptr : password.c_str());
  int failed = 0;
  auto fonts = std::make_shared<host::content::FontCache>();
  for (auto& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
    QPDFObjectHandle obj = page.getObjectHandle();
    try {
      ContentSize size;
      if (sizes) size.original = host::content::PageContentBytes(obj).size();
      auto content = host::content::ContentParser::ParsePage(obj, fonts);
      LoadFormsDeep(*content);
      host::content::ContentWriter::WritePage(obj, *content);
      if (sizes) {
        size.rewritten = host::content::PageContentBytes(obj).size();
        sizes->push_back(size);
      }
    } catch (host::content::ContentParseError& e) {
      ++failed;
      if (errors) *errors += std::string(e.what()) + "\n";
    }
  }
  QPDFWriter w(qpdf, out.c_str());
  w.setStaticID(true);
  w.write();
  return failed;
}

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // RGB
};

inline bool ReadPpm(const std::string& path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.width >> img.height >> maxval;
  if (!in || magic != "P6" || maxval != 255) return false;
  in.get();
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
  in.read(reinterpret_cast<char*>(img.pixels.data()), static_cast<std::streamsize>(img.pixels.size()));
  return static_cast<bool>(in);
}

// Renders every page with pdftoppm into dir/prefix-N.ppm; returns the file names in page order.
inline std::vector<std::string> Render(const std::string& pdf, const std::string& dir, const std::string& prefix, int dpi,
                                       const std::string& password = std::string()) {
  std::string cmd = "pdftoppm -q -r " + std::to_string(dpi) + (password.empty() ? "" : " -upw '" + password + "'") + " '" +
                    pdf + "' '" + dir + "/" + prefix + "'";
  std::vector<std::string> files;
  if (std::system(cmd.c_str()) != 0) return files;
  std::string ls = "ls -1 '" + dir + "' | grep '^" + prefix + "-' | sort -t- -k2 -n";
  FILE* p = popen(ls.c_str(), "r");
  if (!p) return files;
  char line[4096];
  while (fgets(line, sizeof(line), p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    files.push_back(dir + "/" + s);
  }
  pclose(p);
  return files;
}

struct PageDiff {
  int page = 0;
  double differing = 0;  // fraction of pixels that differ by more than the tolerance in a channel
  bool sizeMismatch = false;
};

// The resolution the renderings are made at and the fraction of pixels that may differ on a page that
// counts as rendering the same.
const int kCompareDpi = 60;
const double kAllowedDifference = 0.001;

// Compares two renderings page by page.
inline std::vector<PageDiff> Compare(const std::vector<std::string>& a, const std::vector<std::string>& b, int tolerance = 48) {
  std::vector<PageDiff> diffs;
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    PageDiff d;
    d.page = static_cast<int>(i) + 1;
    Image ia, ib;
    if (i >= a.size() || i >= b.size() || !ReadPpm(a[i], ia) || !ReadPpm(b[i], ib) || ia.width != ib.width ||
        ia.height != ib.height) {
      d.sizeMismatch = true;
      d.differing = 1;
      diffs.push_back(d);
      continue;
    }
    // A pixel differs when no pixel of the other image within one pixel of it is close: glyphs
    // placed through another but equal matrix product may land a fraction of a pixel apart.
    auto close = [&](const Image& x, const Image& y, int px, int py) {
      const unsigned char* p = &x.pixels[(static_cast<size_t>(py) * static_cast<size_t>(x.width) + static_cast<size_t>(px)) * 3];
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int qx = px + dx, qy = py + dy;
          if (qx < 0 || qy < 0 || qx >= y.width || qy >= y.height) continue;
          const unsigned char* q = &y.pixels[(static_cast<size_t>(qy) * static_cast<size_t>(y.width) + static_cast<size_t>(qx)) * 3];
          bool same = true;
          for (int c = 0; c < 3 && same; ++c) same = std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c])) <= tolerance;
          if (same) return true;
        }
      }
      return false;
    };
    size_t bad = 0;
    size_t n = ia.pixels.size() / 3;
    for (int y = 0; y < ia.height; ++y) {
      for (int x = 0; x < ia.width; ++x) {
        if (!close(ia, ib, x, y) || !close(ib, ia, x, y)) ++bad;
      }
    }
    d.differing = n ? static_cast<double>(bad) / static_cast<double>(n) : 0;
    diffs.push_back(d);
  }
  return diffs;
}

}  // namespace contenttest
