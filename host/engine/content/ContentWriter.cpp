#include "host/engine/content/ContentWriter.h"

#include "host/engine/content/ContentParser.h"
#include "host/engine/content/FontFactory.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace host {
namespace content {

std::string FormatNumber(double v) {
  if (!std::isfinite(v)) return "0";
  if (std::fabs(v) < 5e-7) return "0";
  // Room for the largest double in fixed notation (309 digits) with its sign and six decimals.
  char buf[330];
  auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 6);
  if (res.ec != std::errc()) throw std::range_error("number cannot be written: " + std::to_string(v));
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string FormatString(const std::string& bytes) {
  std::string out = "(";
  for (char c : bytes) {
    switch (c) {
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  out += ')';
  return out;
}

namespace {

std::string NameText(const std::string& name) {
  std::string out = "/";
  static const char* const kHex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (c < 33 || c > 126 || c == '#' || c == '/' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
        c == '{' || c == '}' || c == '%') {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (a.isIndirect() || b.isIndirect()) return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
  return a.unparse() == b.unparse();
}

// Gives each resource object a name in the resources being written, keeping the name it was read
// under where that is free.
class ResourceNamer {
 public:
  ResourceNamer(QPDFObjectHandle base, QPDF* target) : m_target(target) {
    m_resources = QPDFObjectHandle::newDictionary();
    if (base.isDictionary()) {
      for (auto& kv : base.ditems()) {
        QPDFObjectHandle v = kv.second;
        // Categories are copied so that adding names never changes resources shared with others.
        m_resources.replaceKey(kv.first, v.isDictionary() ? v.shallowCopy() : v);
      }
    }
  }

  std::string Name(const char* category, const ResourceRef& ref) {
    if (ref.object.isNull()) return ref.name;  // unknown to the resources: keep the name as written
    if (m_target && ref.object.isIndirect() && ref.object.getOwningQPDF() != m_target) {
      QPDFObjGen og = ref.object.getObjGen();
      auto& map = m_copies[ref.object.getOwningQPDF()];
      auto it = map.find(og);
      if (it == map.end()) it = map.emplace(og, m_target->copyForeignObject(ref.object)).first;
      return Name(category, ResourceRef{ref.name, it->second});
    }
    QPDFObjectHandle cat = m_resources.getKey(category);
    if (!cat.isDictionary()) {
      cat = QPDFObjectHandle::newDictionary();
      m_resources.replaceKey(category, cat);
    }
    std::string name = ref.name.empty() ? std::string("R") : ref.name;
    for (int n = 0;; ++n) {
      std::string candidate = n == 0 ? name : name + "_" + std::to_string(n);
      QPDFObjectHandle existing = cat.getKey("/" + candidate);
      if (existing.isNull()) {
        cat.replaceKey("/" + candidate, ref.object);
        return candidate;
      }
      if (SameObject(existing, ref.object)) return candidate;
    }
  }

  QPDFObjectHandle Resources() const { return m_resources; }

 private:
  QPDFObjectHandle m_resources;
  QPDF* m_target;
  std::map<QPDF*, std::map<QPDFObjGen, QPDFObjectHandle>> m_copies;
};

class Writer {
 public:
  explicit Writer(ResourceNamer& namer, std::set<QPDFObjGen>& forms) : m_namer(namer), m_forms(forms) {}

  void Content(const content::Content& c) {
    for (const auto& e : c.elements) Element(*e);
  }

  std::string out;

 private:
  void N(double v) {
    out += FormatNumber(v);
    out += ' ';
  }
  void Op(const char* op) {
    out += op;
    out += '\n';
  }
  void Mat(const Matrix& m) {
    N(m.a);
    N(m.b);
    N(m.c);
    N(m.d);
    N(m.e);
    N(m.f);
  }

  void Segments(const std::vector<PathSegment>& segs, const Matrix& m, bool transform) {
    for (const PathSegment& s : segs) {
      auto P = [&](double x, double y) {
        Point p = transform ? m.Apply(x, y) : Point{x, y};
        N(p.x);
        N(p.y);
      };
      switch (s.type) {
        case kSegMoveTo:
          P(s.v[0], s.v[1]);
          Op("m");
          break;
        case kSegLineTo:
          P(s.v[0], s.v[1]);
          Op("l");
          break;
        case kSegCurveTo:
          P(s.v[0], s.v[1]);
          P(s.v[2], s.v[3]);
          P(s.v[4], s.v[5]);
          Op("c");
          break;
        case kSegCurveToV:
          P(s.v[0], s.v[1]);
          P(s.v[2], s.v[3]);
          Op("v");
          break;
        case kSegCurveToY:
          P(s.v[0], s.v[1]);
          P(s.v[2], s.v[3]);
          Op("y");
          break;
        case kSegRect:
          if (!transform || (m.b == 0 && m.c == 0)) {
            Point p = transform ? m.Apply(s.v[0], s.v[1]) : Point{s.v[0], s.v[1]};
            N(p.x);
            N(p.y);
            N(transform ? s.v[2] * m.a : s.v[2]);
            N(transform ? s.v[3] * m.d : s.v[3]);
            Op("re");
          } else {
            P(s.v[0], s.v[1]);
            Op("m");
            P(s.v[0] + s.v[2], s.v[1]);
            Op("l");
            P(s.v[0] + s.v[2], s.v[1] + s.v[3]);
            Op("l");
            P(s.v[0], s.v[1] + s.v[3]);
            Op("l");
            Op("h");
          }
          break;
        case kSegClose:
          Op("h");
          break;
        default:
          break;
      }
    }
  }

  void ClipItems(const std::shared_ptr<Clip>& clip) {
    if (!clip) return;
    for (const auto& item : clip->items) {
      if (item->Kind() == kKindPath) {
        const auto& p = static_cast<const PathElement&>(*item);
        Segments(p.segments, p.matrix, true);
        Op(p.clipRule == kClipEvenOdd ? "W* n" : "W n");
      } else if (item->Kind() == kKindText) {
        const auto& t = static_cast<const TextElement&>(*item);
        Op("BT");
        Op("7 Tr");
        for (const TextRun& run : t.runs) {
          TextState ts = run.text;
          out += NameText(m_namer.Name("/Font", ts.fontRes)) + " ";
          N(ts.fontSize);
          Op("Tf");
          N(ts.charSpacing);
          Op("Tc");
          N(ts.wordSpacing);
          Op("Tw");
          N(ts.horizScale);
          Op("Tz");
          N(ts.rise);
          Op("Ts");
          Mat(run.textMatrix.Then(t.matrix));
          Op("Tm");
          out += FormatString(run.bytes);
          Op(" Tj");
        }
        Op("ET");
      }
    }
  }

  void Color(const ColorSpec& c, bool stroke) {
    if (!c.space.Valid() && !c.pattern.Valid()) {
      const char* op = nullptr;
      if (c.family == "DeviceGray" && c.values.size() == 1) op = stroke ? "G" : "g";
      if (c.family == "DeviceRGB" && c.values.size() == 3) op = stroke ? "RG" : "rg";
      if (c.family == "DeviceCMYK" && c.values.size() == 4) op = stroke ? "K" : "k";
      if (op) {
        for (double v : c.values) N(v);
        Op(op);
        return;
      }
    }
    if (c.space.Valid()) {
      out += NameText(m_namer.Name("/ColorSpace", c.space));
    } else {
      out += NameText(c.family);
    }
    out += ' ';
    Op(stroke ? "CS" : "cs");
    for (double v : c.values) N(v);
    if (c.pattern.Valid()) out += NameText(m_namer.Name("/Pattern", c.pattern)) + " ";
    Op(stroke ? "SCN" : "scn");
  }

  // Emits what a state sets; with `all`, every parameter, so that it replaces an earlier state.
  void Graphics(const GraphicState& g, size_t fromGs, bool all) {
    for (size_t i = fromGs; i < g.extGStates.size(); ++i) {
      out += NameText(m_namer.Name("/ExtGState", g.extGStates[i])) + " ";
      Op("gs");
    }
    if (all || (g.set & kSetLineWidth)) {
      N(g.lineWidth);
      Op("w");
    }
    if (all || (g.set & kSetLineCap)) {
      out += std::to_string(g.lineCap) + " ";
      Op("J");
    }
    if (all || (g.set & kSetLineJoin)) {
      out += std::to_string(g.lineJoin) + " ";
      Op("j");
    }
    if (all || (g.set & kSetMiterLimit)) {
      N(g.miterLimit);
      Op("M");
    }
    if (all || (g.set & kSetDash)) {
      out += "[";
      for (double d : g.dash) N(d);
      out += "] ";
      N(g.dashPhase);
      Op("d");
    }
    if (g.set & kSetFlatness) {
      N(g.flatness);
      Op("i");
    }
    if ((g.set & kSetIntent) && !g.intent.empty()) {
      out += NameText(g.intent) + " ";
      Op("ri");
    }
    if (all || (g.set & kSetFill)) Color(g.fill, false);
    if (all || (g.set & kSetStroke)) Color(g.stroke, true);
  }

  void Begin(const content::Element& e, bool graphics) {
    Op("q");
    ClipItems(e.clip);
    if (graphics) Graphics(e.graphics, 0, false);
    if (!e.matrix.IsIdentity()) {
      Mat(e.matrix);
      Op("cm");
    }
  }

  void Properties(bool hasProperties, bool inlineProps, QPDFObjectHandle props, const ResourceRef& res) {
    if (!hasProperties) return;
    if (inlineProps) {
      out += props.unparseResolved() + " ";
    } else {
      out += NameText(m_namer.Name("/Properties", res)) + " ";
    }
  }

  // Also reopens the text object after a state that cannot be extended in place.
  void OpenText(const TextElement& t) {
    Op("q");
    ClipItems(t.clip);
    if (!t.matrix.IsIdentity()) {
      Mat(t.matrix);
      Op("cm");
    }
    Op("BT");
  }

  // A text state number, written where it changes from the run before (always for the first run).
  void TextNumber(const TextState& ts, const TextRun* prev, double TextState::*field, const char* op) {
    if (!prev || ts.*field != prev->text.*field) {
      N(ts.*field);
      Op(op);
    }
  }

  // A resource painted by name inside its own q ... Q.
  void PaintNamed(const content::Element& e, const char* category, const ResourceRef& ref, const char* op) {
    Begin(e, true);
    out += NameText(m_namer.Name(category, ref)) + " ";
    Op(op);
    Op("Q");
  }

  void Text(const TextElement& t) {
    OpenText(t);
    const TextRun* prev = nullptr;
    for (const TextRun& run : t.runs) {
      if (!prev) {
        Graphics(run.graphics, 0, false);
      } else if (run.graphics != prev->graphics) {
        const auto& a = prev->graphics.extGStates;
        const auto& b = run.graphics.extGStates;
        bool extends = b.size() >= a.size();
        for (size_t i = 0; extends && i < a.size(); ++i) extends = a[i].name == b[i].name && SameObject(a[i].object, b[i].object);
        if (extends) {
          Graphics(run.graphics, a.size(), true);
        } else {
          // A graphics state cannot be taken back inside one q: start the rest afresh.
          Op("ET");
          Op("Q");
          OpenText(t);
          Graphics(run.graphics, 0, false);
          prev = nullptr;
        }
      }
      const TextState& ts = run.text;
      if (!prev || ts.fontRes.name != prev->text.fontRes.name || ts.fontRes.object.isNull() != prev->text.fontRes.object.isNull() ||
          ts.fontSize != prev->text.fontSize || ts.font != prev->text.font) {
        out += NameText(m_namer.Name("/Font", ts.fontRes)) + " ";
        N(ts.fontSize);
        Op("Tf");
      }
      TextNumber(ts, prev, &TextState::charSpacing, "Tc");
      TextNumber(ts, prev, &TextState::wordSpacing, "Tw");
      TextNumber(ts, prev, &TextState::horizScale, "Tz");
      TextNumber(ts, prev, &TextState::rise, "Ts");
      if (!prev || ts.renderMode != prev->text.renderMode) {
        out += std::to_string(ts.renderMode) + " ";
        Op("Tr");
      }
      TextNumber(ts, prev, &TextState::leading, "TL");
      Mat(run.textMatrix);
      Op("Tm");
      out += FormatString(run.bytes);
      Op(" Tj");
      prev = &run;
    }
    Op("ET");
    Op("Q");
  }

  void Element(const content::Element& e) {
    switch (e.Kind()) {
      case kKindText:
        Text(static_cast<const TextElement&>(e));
        break;
      case kKindPath: {
        const auto& p = static_cast<const PathElement&>(e);
        Begin(e, true);
        Segments(p.segments, p.matrix, false);
        int op = p.paintOp;
        bool stroke = (op & kPaintStroke) != 0;
        if (op & kPaintEoFill) Op(stroke ? "B*" : "f*");
        else if (op & kPaintFill) Op(stroke ? "B" : "f");
        else if (stroke) Op("S");
        else Op("n");
        Op("Q");
        break;
      }
      case kKindImage: {
        const auto& img = static_cast<const ImageElement&>(e);
        if (!img.IsInline()) {
          PaintNamed(e, "/XObject", img.xobject, "Do");
          break;
        }
        Begin(e, true);
        Op("BI");
        for (const auto& kv : img.inlineDict) {
          std::string value = kv.second;
          if ((kv.first == "CS" || kv.first == "ColorSpace") && img.inlineColorSpace.Valid()) {
            value = NameText(m_namer.Name("/ColorSpace", img.inlineColorSpace));
          }
          out += NameText(kv.first) + " " + value + "\n";
        }
        out += "ID ";
        out += img.inlineData;
        Op("\nEI");
        Op("Q");
        break;
      }
      case kKindForm: {
        const auto& f = static_cast<const FormElement&>(e);
        WriteFormContent(f);
        PaintNamed(e, "/XObject", f.xobject, "Do");
        break;
      }
      case kKindXObject: {
        PaintNamed(e, "/XObject", static_cast<const XObjectElement&>(e).xobject, "Do");
        break;
      }
      case kKindShading: {
        PaintNamed(e, "/Shading", static_cast<const ShadingElement&>(e).shading, "sh");
        break;
      }
      case kKindPostScript: {
        const auto& ps = static_cast<const PostScriptElement&>(e);
        out += FormatString(ps.operandText) + " ";
        Op("PS");
        break;
      }
      case kKindContainer: {
        const auto& c = static_cast<const ContainerElement&>(e);
        out += NameText(c.tag) + " ";
        Properties(c.hasProperties, c.inlineProperties, c.properties, c.propertiesRes);
        Op(c.hasProperties ? "BDC" : "BMC");
        if (c.content) Content(*c.content);
        Op("EMC");
        break;
      }
      case kKindMarkedPoint: {
        const auto& m = static_cast<const MarkedPointElement&>(e);
        out += NameText(m.tag) + " ";
        Properties(m.hasProperties, m.inlineProperties, m.properties, m.propertiesRes);
        Op(m.hasProperties ? "DP" : "MP");
        break;
      }
      case kKindGroup: {
        const auto& g = static_cast<const GroupElement&>(e);
        if (g.content) Content(*g.content);
        break;
      }
      default:
        break;
    }
  }

  void WriteFormContent(const FormElement& f) {
    if (!f.ContentLoaded() || !f.xobject.object.isStream()) return;
    QPDFObjectHandle form = f.xobject.object;
    if (form.isIndirect()) {
      if (m_forms.count(form.getObjGen())) return;
      m_forms.insert(form.getObjGen());
    }
    auto* self = const_cast<FormElement*>(&f);
    ContentWriter::WriteForm(form, *self->GetContent());
  }

  ResourceNamer& m_namer;
  std::set<QPDFObjGen>& m_forms;
};

}  // namespace

namespace {

// Fonts this program made are completed (subset, widths) before anything refers to them.
void FinishFonts(const Content& content, std::set<FontEmbedding*>& seen) {
  for (const auto& e : content.elements) {
    if (e->Kind() == kKindText) {
      for (const TextRun& r : static_cast<const TextElement&>(*e).runs) {
        if (r.text.font && r.text.font->Embedding()) {
          r.text.font->Embedding()->Use(r.bytes);
          seen.insert(r.text.font->Embedding());
        }
      }
    } else if (e->Kind() == kKindContainer) {
      const auto& c = static_cast<const ContainerElement&>(*e);
      if (c.content) FinishFonts(*c.content, seen);
    } else if (e->Kind() == kKindGroup) {
      const auto& g = static_cast<const GroupElement&>(*e);
      if (g.content) FinishFonts(*g.content, seen);
    }
  }
}

}  // namespace

ContentWriter::Output ContentWriter::Write(const Content& content, QPDFObjectHandle baseResources, QPDF* target) {
  std::set<FontEmbedding*> fonts;
  FinishFonts(content, fonts);
  for (FontEmbedding* e : fonts) e->Finish();
  ResourceNamer namer(baseResources, target);
  std::set<QPDFObjGen> forms;
  Writer w(namer, forms);
  w.Content(content);
  return Output{std::move(w.out), namer.Resources()};
}

void ContentWriter::WritePage(QPDFObjectHandle page, const Content& content) {
  QPDFObjectHandle base = content.resources.isDictionary() ? content.resources : PageResources(page);
  QPDF* qpdf = page.getOwningQPDF();
  if (!qpdf) throw std::logic_error("page without a document");
  Output o = Write(content, base, qpdf);
  QPDFObjectHandle stream = qpdf->makeIndirectObject(QPDFObjectHandle::newStream(qpdf, o.bytes));
  page.replaceKey("/Contents", stream);
  page.replaceKey("/Resources", o.resources);
}

void ContentWriter::WriteForm(QPDFObjectHandle form, const Content& content) {
  QPDFObjectHandle dict = form.getDict();
  QPDFObjectHandle base = content.resources.isDictionary() ? content.resources : dict.getKey("/Resources");
  Output o = Write(content, base, form.getOwningQPDF());
  form.replaceStreamData(o.bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  dict.replaceKey("/Resources", o.resources);
}

}  // namespace content
}  // namespace host
