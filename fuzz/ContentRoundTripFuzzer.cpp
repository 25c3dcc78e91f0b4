// Fuzz target: the content model's reading and writing. Any bytes are read as a page content
// with resources of every kind; what reads is written back and read again, and must give the same
// elements (kinds, nesting, text, path segments, places to the written precision).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "host/engine/content/ContentParser.h"
#include "host/engine/content/ContentWriter.h"

namespace {

using namespace host::content;

QPDFObjectHandle Resources() {
  static QPDF* qpdf = [] {
    auto* q = new QPDF();
    q->emptyPDF();
    return q;
  }();
  static QPDFObjectHandle resources = [] {
    QPDF& q = *qpdf;
    QPDFObjectHandle r = QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
        " /F2 << /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H /DescendantFonts [<< /Type /Font"
        " /Subtype /CIDFontType2 /BaseFont /T /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
        " /DW 1000 /W [1 [500 600]] >>] >>"
        " /F3 << /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] /FirstChar 97"
        " /LastChar 98 /Widths [50 60] /Encoding << /Differences [97 /a97 /g3] >> /CharProcs << >> >> >>"
        " /ExtGState << /GS1 << /LW 3 /CA 0.5 >> >>"
        " /ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <00000000FF00>] /Sep [/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >>"
        " /Properties << /P1 << /MCID 1 >> >> >>");
    QPDFObjectHandle image = q.newStream(std::string(12, '\x80'));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(2));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(2));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle form = q.newStream("BT /F1 9 Tf (in form) Tj ET");
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im1", q.makeIndirectObject(image));
    xobjects.replaceKey("/Fm1", q.makeIndirectObject(form));
    r.replaceKey("/XObject", xobjects);
    return q.makeIndirectObject(r);
  }();
  return resources;
}

bool Near(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return true;  // written as 0: not a place
  return std::fabs(a - b) <= 1e-4 + std::fabs(a) * 1e-6;
}

bool NearMatrix(const Matrix& a, const Matrix& b) {
  return Near(a.a, b.a) && Near(a.b, b.b) && Near(a.c, b.c) && Near(a.d, b.d) && Near(a.e, b.e) && Near(a.f, b.f);
}

// A tag as written: a zero byte is how a stray '#' of an old file reads, written as a '#'.
std::string Tag(std::string tag) {
  for (char& c : tag) {
    if (c == '\0') c = '#';
  }
  return tag;
}

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "written content reads back differently: %s\n", what);
  std::abort();
}

void Same(const Content& a, const Content& b);

void SameElement(const Element& x, const Element& y) {
  if (x.Kind() != y.Kind()) Differ("element kind");
  switch (x.Kind()) {
    case kKindText: {
      const auto& s = static_cast<const TextElement&>(x);
      const auto& t = static_cast<const TextElement&>(y);
      if (s.runs.size() != t.runs.size()) Differ("number of runs");
      for (size_t i = 0; i < s.runs.size(); ++i) {
        if (s.runs[i].bytes != t.runs[i].bytes) Differ("run bytes");
        if (!NearMatrix(s.runs[i].textMatrix, t.runs[i].textMatrix)) Differ("run matrix");
        if (!Near(s.runs[i].text.fontSize, t.runs[i].text.fontSize)) Differ("font size");
        if (s.runs[i].text.renderMode != t.runs[i].text.renderMode) Differ("render mode");
      }
      break;
    }
    case kKindPath: {
      const auto& p = static_cast<const PathElement&>(x);
      const auto& q = static_cast<const PathElement&>(y);
      if (p.paintOp != q.paintOp || p.segments.size() != q.segments.size()) Differ("path");
      for (size_t i = 0; i < p.segments.size(); ++i) {
        if (p.segments[i].type != q.segments[i].type) Differ("segment type");
        for (int k = 0; k < 6; ++k) {
          if (!Near(p.segments[i].v[k], q.segments[i].v[k])) Differ("segment point");
        }
      }
      break;
    }
    case kKindImage: {
      const auto& i = static_cast<const ImageElement&>(x);
      const auto& j = static_cast<const ImageElement&>(y);
      if (i.IsInline() != j.IsInline() || i.inlineData.substr(0, 1) != j.inlineData.substr(0, 1)) Differ("image");
      break;
    }
    case kKindContainer: {
      const auto& c = static_cast<const ContainerElement&>(x);
      const auto& d = static_cast<const ContainerElement&>(y);
      if (Tag(c.tag) != Tag(d.tag) || c.hasProperties != d.hasProperties) Differ("container");
      Same(*c.content, *d.content);
      break;
    }
    case kKindMarkedPoint:
      if (Tag(static_cast<const MarkedPointElement&>(x).tag) != Tag(static_cast<const MarkedPointElement&>(y).tag)) Differ("mark");
      break;
    default:
      break;
  }
  if (x.Kind() != kKindContainer && x.Kind() != kKindMarkedPoint && x.Kind() != kKindPostScript &&
      !NearMatrix(x.matrix, y.matrix)) {
    Differ("element matrix");
  }
}

// Text that only clips (render mode 7) paints nothing: a text clip that the writer has to set up
// again for the elements under it (after a marked-content sequence ended the scope it was set up
// in) reads back as such text, with no difference on the page.
bool OnlyClips(const Element& e) {
  if (e.Kind() != kKindText) return false;
  for (const TextRun& r : static_cast<const TextElement&>(e).runs) {
    if (r.text.renderMode != 7) return false;
  }
  return true;
}

// The elements to compare: text elements that follow one another are taken as one, since text
// whose runs need states that cannot follow one another in one text object (a Q inside BT ... ET)
// is written back as several.
std::vector<std::shared_ptr<Element>> Painted(const Content& c) {
  std::vector<std::shared_ptr<Element>> out;
  for (const auto& e : c.elements) {
    if (OnlyClips(*e)) continue;
    if (e->Kind() != kKindText) {
      out.push_back(e);
      continue;
    }
    // Runs placed in the space of the content, under an element with the first one's matrix kept
    // for the comparison of element matrices.
    const auto& t = static_cast<const TextElement&>(*e);
    if (out.empty() || out.back()->Kind() != kKindText) {
      auto merged = std::make_shared<TextElement>();
      merged->matrix = t.matrix;
      out.push_back(merged);
    }
    auto& merged = static_cast<TextElement&>(*out.back());
    for (size_t i = 0; i < t.runs.size(); ++i) {
      merged.runs.push_back(t.runs[i]);
      merged.runs.back().textMatrix = t.RunMatrix(i);
    }
  }
  return out;
}

void Same(const Content& a, const Content& b) {
  auto x = Painted(a), y = Painted(b);
  if (x.size() != y.size()) Differ("number of elements");
  for (size_t i = 0; i < x.size(); ++i) SameElement(*x[i], *y[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string content(reinterpret_cast<const char*>(data), size);
  QPDFObjectHandle resources = Resources();
  std::shared_ptr<Content> first;
  try {
    first = ContentParser::Parse(content, resources);
  } catch (const ContentParseError&) {
    return 0;
  }
  for (auto& e : first->elements) {
    if (e->Kind() == kKindForm) static_cast<FormElement&>(*e).GetContent();
    e->BBox();
  }
  ContentWriter::Output written = ContentWriter::Write(*first, resources);
  std::shared_ptr<Content> second;
  try {
    second = ContentParser::Parse(written.bytes, written.resources);
  } catch (const ContentParseError& e) {
    std::fprintf(stderr, "written content does not read: %s\n", e.what());
    std::abort();
  }
  Same(*first, *second);
  return 0;
}
