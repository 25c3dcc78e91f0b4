// Tests of the page model: the plug-in's real handshake against the host linked into the test, PDF files
// written by the tests with QPDF (pages with fonts, forms, images and annotations) or copied from
// tests/data/page, opened through the host's own calls (the page model sits below the document wrapper).
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <zlib.h>

#include "../foundation/FoundationHost.h"
#include "PluginSession.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace pagetest {

inline ASFixed Fx(double points) { return FloatToASFixed(points); }
inline double Pt(ASFixed value) { return value / 65536.0; }
inline ASFixedRect Rect(double l, double t, double r, double b) { return ASFixedRect{Fx(l), Fx(t), Fx(r), Fx(b)}; }
inline std::string Utf8(const CStringW& text) { return std::string(CString(text).GetString()); }

// One line of text: "BT /F<font> <size> Tf <x> <y> Td (<text>) Tj ET". The text is a PDF string body.
inline std::string Line(int font, double size, double x, double y, const std::string& text) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << "BT /F" << font << ' ' << size << " Tf " << x << ' ' << y << " Td (" << text << ") Tj ET\n";
  return s.str();
}

// A filled rectangle in an RGB colour.
inline std::string Box(double x, double y, double w, double h, double r = 0, double g = 0, double b = 0) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << "q " << r << ' ' << g << ' ' << b << " rg " << x << ' ' << y << ' ' << w << ' ' << h << " re f Q\n";
  return s.str();
}

// A form XObject of the page: /Fm<n> in the page's and every form's resources.
struct Form {
  std::string name;
  std::string content;
  std::string matrix = "[1 0 0 1 0 0]";
  std::string extra;  // more entries of the stream dictionary, as PDF text
};

// An RGB image XObject of 8-bit samples, all of one colour; compressed with FlateDecode when asked.
struct Image {
  std::string name;
  int width = 1;
  int height = 1;
  unsigned char rgb[3] = {0, 0, 0};
  bool compress = false;
};

// An annotation dictionary as PDF text; with `appearance`, a normal appearance stream of that content
// (with the fixture fonts) under /AP /N.
struct Annot {
  explicit Annot(std::string d, std::string a = std::string()) : dict(std::move(d)), appearance(std::move(a)) {}
  std::string dict;
  std::string appearance;
};

// Fonts every page has: F1 Helvetica, F2 Times-Roman (WinAnsi), F3 Helvetica in MacRomanEncoding, F4
// Helvetica on StandardEncoding (fi at 174, fl at 175).
struct Page {
  explicit Page(std::string c = std::string(), int r = 0) : content(std::move(c)), rotate(r) {}
  std::string content;
  int rotate = 0;
  std::string mediaBox = "[0 0 612 792]";
  std::string cropBox;
  std::string extra;  // more entries of the page dictionary
  std::vector<Form> forms;
  std::vector<Image> images;
  std::vector<Annot> annots;
};

inline void WritePdf(const std::string& path, const std::vector<Page>& pages) {
  QPDF q;
  q.emptyPDF();
  auto obj = [&](const std::string& text) { return q.makeIndirectObject(QPDFObjectHandle::parse(text)); };
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  fonts.replaceKey("/F2", obj("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"));
  fonts.replaceKey("/F3", obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /MacRomanEncoding >>"));
  fonts.replaceKey("/F4", obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                              "/StandardEncoding >> >>"));
  for (const Page& layout : pages) {
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    resources.replaceKey("/XObject", xobjects);
    for (const Form& f : layout.forms) {
      QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, f.content);
      QPDFObjectHandle dict = form.getDict();
      QPDFObjectHandle entries = QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix " +
                                                         f.matrix + " " + f.extra + " >>");
      for (auto& e : entries.ditems()) dict.replaceKey(e.first, e.second);
      dict.replaceKey("/Resources", resources);
      xobjects.replaceKey("/" + f.name, q.makeIndirectObject(form));
    }
    for (const Image& img : layout.images) {
      std::string samples;
      for (int i = 0; i < img.width * img.height; ++i) samples.append(reinterpret_cast<const char*>(img.rgb), 3);
      QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, samples);
      std::ostringstream d;
      d << "<< /Type /XObject /Subtype /Image /Width " << img.width << " /Height " << img.height
        << " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>";
      for (auto& e : QPDFObjectHandle::parse(d.str()).ditems()) image.getDict().replaceKey(e.first, e.second);
      if (img.compress) {
        std::string packed(compressBound(static_cast<uLong>(samples.size())), '\0');
        uLongf size = static_cast<uLongf>(packed.size());
        compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(samples.data()),
                  static_cast<uLong>(samples.size()), 9);
        packed.resize(size);
        image.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
      }
      xobjects.replaceKey("/" + img.name, q.makeIndirectObject(image));
    }
    QPDFObjectHandle page = obj("<< /Type /Page /MediaBox " + layout.mediaBox +
                                (layout.cropBox.empty() ? "" : " /CropBox " + layout.cropBox) + " " + layout.extra + " >>");
    page.replaceKey("/Resources", resources);
    if (layout.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(layout.rotate));
    page.replaceKey("/Contents", q.makeIndirectObject(QPDFObjectHandle::newStream(&q, layout.content)));
    if (!layout.annots.empty()) {
      QPDFObjectHandle annots = QPDFObjectHandle::newArray();
      for (const Annot& a : layout.annots) {
        QPDFObjectHandle annot = obj(a.dict);
        if (!a.appearance.empty()) {
          QPDFObjectHandle ap = QPDFObjectHandle::newStream(&q, a.appearance);
          for (auto& e : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] >>").ditems())
            ap.getDict().replaceKey(e.first, e.second);
          ap.getDict().replaceKey("/Resources", resources);
          QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
          apDict.replaceKey("/N", q.makeIndirectObject(ap));
          annot.replaceKey("/AP", apDict);
        }
        annots.appendItem(annot);
      }
      page.replaceKey("/Annots", annots);
    }
    QPDFPageDocumentHelper(q).addPage(page, false);
  }
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  w.setCompressStreams(false);
  w.setDecodeLevel(qpdf_dl_none);
  w.write();
}

}  // namespace pagetest

// A document of the page tests: the host's document with the page wrapper attached to its pages, saved in
// full with unused objects dropped, as the plug-in saves.
class PageDocument : public HostDocument {
 public:
  bool GetPage(CAcrobatPage& page, int index) const {
    return Attach(page, [&] { return PDDocAcquirePage(m_pdDoc, index); });
  }
  bool CreatePage(CAcrobatPage& page, int after, const ASFixedRect& mediaBox) const {
    return Attach(page, [&] { return PDDocCreatePage(m_pdDoc, after, mediaBox); });
  }
  CosObj GetCatalog() const { return CosDocGetRoot(GetCosDoc()); }
  CosObj GetPageCosObj(int index) const {
    CAcrobatPage page;
    return GetPage(page, index) ? PDPageGetCosObj(page.GetPage()) : CosNewNull();
  }
  bool IsModified() const { return (PDDocGetFlags(m_pdDoc) & PDDocNeedsSave) != 0; }
  bool SaveAsW(const CStringW& path) {
    ASPathName name = CreateTextPathName(path);
    if (name == nullptr) return false;
    bool saved = false;
    DURING
      PDDocSave(m_pdDoc, PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage, name, ASGetDefaultFileSys(), nullptr,
                nullptr);
      saved = true;
    HANDLER
    END_HANDLER
    ASFileSysReleasePath(ASGetDefaultFileSys(), name);
    return saved;
  }

 private:
  template <typename Acquire>
  bool Attach(CAcrobatPage& page, Acquire acquire) const {
    if (m_pdDoc == nullptr) return false;
    bool ok = false;
    DURING
      page.Attach(acquire());
      ok = true;
    HANDLER
    END_HANDLER
    return ok;
  }
};

class PageHost : public qvtest::PluginSession {
 protected:
  // Pages written into the tree and opened through the document wrapper; open until the test ends.
  PageDocument& OpenPages(const std::vector<pagetest::Page>& pages, const std::string& name = "pages.pdf") {
    pagetest::WritePdf(m_tree.Linux(name), pages);
    return OpenFile(name);
  }
  PageDocument& OpenFile(const std::string& name) {
    auto doc = std::make_unique<PageDocument>();
    EXPECT_TRUE(doc->OpenW(CStringW(m_tree.WindowsW(name).c_str()))) << name;
    m_docs.push_back(std::move(doc));
    return *m_docs.back();
  }
  // A file of tests/data/page copied into the tree and opened.
  PageDocument& OpenFixture(const std::string& fixture) {
    m_tree.Write(fixture, qvtest::ReadBytes(qvtest::DataPath("page/" + fixture)));
    return OpenFile(fixture);
  }
  // A word finder of the document in position order, destroyed with the test.
  PDWordFinder WordFinder(PageDocument& doc) {
    PDWordFinder wf = PDDocCreateWordFinder(doc.m_pdDoc, nullptr, nullptr, nullptr, 0, WXE_XY_SORT, nullptr);
    m_finders.push_back(std::unique_ptr<_t_PDWordFinder, void (*)(PDWordFinder)>(wf, [](PDWordFinder f) { PDWordFinderDestroy(f); }));
    return wf;
  }

  // Destroyed in reverse: word finders, then documents, then the files.
  qvtest::TempTree m_tree;
  std::vector<std::unique_ptr<PageDocument>> m_docs;
  std::vector<std::unique_ptr<_t_PDWordFinder, void (*)(PDWordFinder)>> m_finders;
};
