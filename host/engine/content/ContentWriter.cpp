#include "host/engine/content/ContentWriter.h"

#include "host/engine/content/ContentParser.h"
#include "host/engine/content/ContentLexer.h"
#include "host/engine/content/FontFactory.h"
#include "host/engine/pdf/CosObjects.h"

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

// A name as content streams write it: delimiters, '#' and bytes outside the printable range
// escaped. A zero byte is how a stray '#' of an old file reads: it is written as a '#' again.
std::string NameText(const std::string& name) {
  std::string out = "/";
  static const char* const kHex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (c == 0) c = '#';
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

bool Missing(QPDFObjectHandle h) { return !h.isInitialized() || h.isNull(); }

bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (!a.isInitialized() || !b.isInitialized()) return a.isInitialized() == b.isInitialized();
  if (a.isIndirect() || b.isIndirect()) return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
  return a.unparse() == b.unparse();
}

// A direct object (inline marked-content properties) in PDF syntax, names escaped as FormatName
// does: QPDF's own unparsing leaves a '#' in a name as it is.
void FormatObject(QPDFObjectHandle h, std::string& out, int depth = 0) {
  if (depth > 64 || !h.isInitialized() || h.isNull()) {
    out += "null";
  } else if (h.isIndirect()) {
    out += h.unparse();
  } else if (h.isName()) {
    out += NameText(h.getName().substr(1));
  } else if (h.isString()) {
    out += FormatString(h.getStringValue());
  } else if (h.isArray()) {
    out += '[';
    bool first = true;
    for (auto& item : h.aitems()) {
      if (!first) out += ' ';
      first = false;
      FormatObject(item, out, depth + 1);
    }
    out += ']';
  } else if (h.isDictionary()) {
    out += "<<";
    for (auto& kv : h.ditems()) {
      out += NameText(kv.first.substr(1));
      out += ' ';
      FormatObject(kv.second, out, depth + 1);
    }
    out += ">>";
  } else {
    out += h.unparse();  // numbers, booleans
  }
}

// A name QPDF can write: its writer leaves a '#' in a name unescaped (so the name reads back as
// another, or not at all), and a zero byte stands for such a '#'.
std::string WritableName(const std::string& name) {
  std::string out = name.empty() ? std::string("R") : name;
  for (char& c : out) {
    if (c == '#' || c == '\0') c = '_';
  }
  return out;
}

// Gives each resource object a name in the resources being written, keeping the name it was read
// under where that is free and QPDF can write it.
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

  // The name to write; the name as read for a resource the resources do not hold.
  std::string Name(const char* category, const ResourceRef& ref) {
    if (Missing(ref.object)) return ref.name;
    if (m_target && ref.object.isIndirect() && ref.object.getOwningQPDF() != m_target) {
      QPDFObjGen og = ref.object.getObjGen();
      auto& map = m_copies[ref.object.getOwningQPDF()];
      auto it = map.find(og);
      if (it == map.end()) it = map.emplace(og, pdf::CopyForeignObject(*m_target, ref.object)).first;
      return Name(category, ResourceRef{ref.name, it->second});
    }
    QPDFObjectHandle cat = m_resources.getKey(category);
    if (!cat.isDictionary()) {
      cat = QPDFObjectHandle::newDictionary();
      m_resources.replaceKey(category, cat);
    }
    const std::string name = WritableName(ref.name);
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

// The graphics parameters that states set explicitly, one bit each.
constexpr uint32_t kGraphicsBits[] = {kSetLineWidth, kSetLineCap, kSetLineJoin, kSetMiterLimit, kSetDash,
                                      kSetFlatness,  kSetIntent,  kSetFill,     kSetStroke};

bool NearValue(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * std::fmax(1.0, std::fabs(a)); }

// Same linear part (the numbers a reader multiplies glyphs by), to what six decimals keep.
bool SameLinear(const Matrix& m, const Matrix& n) {
  return NearValue(m.a, n.a, 1e-6) && NearValue(m.b, n.b, 1e-6) && NearValue(m.c, n.c, 1e-6) && NearValue(m.d, n.d, 1e-6);
}

// Same place: origins apart by less than what six decimals lose, however far from the origin.
bool SamePlace(const Matrix& m, const Matrix& n) {
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 + 1e-12 * std::fabs(a); };
  return SameLinear(m, n) && near(m.e, n.e) && near(m.f, n.f);
}

// A number as the reader of what is written reads it.
double Written(double v) { return ParseContentNumber(FormatNumber(v)); }

// Where (tx, ty) in the space of m moves its origin: Translate(tx, ty).Then(m) is `to`. False for
// a singular m.
bool Offset(const Matrix& m, const Matrix& to, double& tx, double& ty) {
  const double det = m.Determinant();
  if (det == 0 || !std::isfinite(det)) return false;
  const double dx = to.e - m.e, dy = to.f - m.f;
  tx = (dx * m.d - dy * m.c) / det;
  ty = (dy * m.a - dx * m.b) / det;
  return std::isfinite(tx) && std::isfinite(ty);
}

// Writes elements as content operators, restating only what changes. Elements share q ... Q
// scopes: a scope holds a clip, a matrix and the graphics and text parameters set in it; an
// element takes the deepest open scope whose clip is the start of its own and from which its state
// can be reached by setting parameters, and opens a scope of its own on top when it needs more
// clip or another matrix. Scopes never cross the bounds of marked-content sequences: before a
// sequence, scopes that some element inside could not use are closed. Each element is still
// complete in itself: whatever comes before it, it is painted with its own clip, matrix and state.
class Writer {
 public:
  Writer(ResourceNamer& namer, std::set<QPDFObjGen>& forms) : m_namer(namer), m_forms(forms) { m_levels.emplace_back(); }

  void Content(const content::Content& c) {
    Elements(c);
    PopTo(0);
  }

  std::string out;

 private:
  // What a scope has set: graphics parameters (set bits as in GraphicState) and the text state,
  // which starts as the default one.
  struct ScopeState {
    GraphicState graphics;
    TextState text;
  };

  // One open scope (the first stands for the content's own state, opened by no q).
  struct Level {
    std::vector<std::shared_ptr<content::Element>> clip;  // the clip items in effect
    Matrix ctm;
    ScopeState state;
    // Runs in clipping modes that a text element showed in this scope: their clip holds after its
    // ET, as the next clip item of the elements that follow.
    std::vector<const TextRun*> textClip;
    Matrix textClipMatrix;
  };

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
  static Matrix WrittenMatrix(const Matrix& m) {
    return Matrix{Written(m.a), Written(m.b), Written(m.c), Written(m.d), Written(m.e), Written(m.f)};
  }
  Level& Top() { return m_levels.back(); }

  void Elements(const content::Content& c) {
    for (const auto& e : c.elements) WriteElement(*e);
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

  // A clip item (a path with its clip rule, or text in the invisible clipping mode), written
  // where `toCurrent` maps the content's space into the current one.
  void ClipItem(const content::Element& item, const Matrix& toCurrent, ScopeState& state) {
    if (item.Kind() == kKindPath) {
      const auto& p = static_cast<const PathElement&>(item);
      Segments(p.segments, p.matrix.Then(toCurrent), true);
      Op(p.clipRule == kClipEvenOdd ? "W* n" : "W n");
    } else if (item.Kind() == kKindText) {
      const auto& t = static_cast<const TextElement&>(item);
      Op("BT");
      Op("7 Tr");
      for (const TextRun& run : t.runs) {
        const TextState& ts = run.text;
        if (ts.font) {
          out += NameText(m_namer.Name("/Font", ts.fontRes)) + " ";
          N(ts.fontSize);
          Op("Tf");
        }
        N(ts.charSpacing);
        Op("Tc");
        N(ts.wordSpacing);
        Op("Tw");
        N(ts.horizScale);
        Op("Tz");
        N(ts.rise);
        Op("Ts");
        Mat(run.textMatrix.Then(t.matrix).Then(toCurrent));
        Op("Tm");
        out += FormatString(run.bytes);
        Op(" Tj");
        state.text = ts;
        state.text.fontSize = Written(ts.fontSize);
      }
      state.text.renderMode = 7;
      Op("ET");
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

  // Whether a scope's state reaches a graphics state by setting parameters: a parameter the scope
  // set that the state leaves as it was before cannot be taken back, nor can a graphics state
  // dictionary.
  static bool Reachable(const ScopeState& from, const GraphicState& g) {
    const GraphicState& s = from.graphics;
    if ((s.set & ~g.set) != 0) return false;
    if (s.extGStates.size() > g.extGStates.size()) return false;
    for (size_t i = 0; i < s.extGStates.size(); ++i) {
      if (s.extGStates[i].name != g.extGStates[i].name || !SameObject(s.extGStates[i].object, g.extGStates[i].object)) return false;
    }
    return true;
  }

  // A font once set cannot be unset. (Text has a font once a Tf named one, even by an empty name.)
  static bool Reachable(const ScopeState& from, const TextState& t) { return t.font || !from.text.font; }

  // The graphics and text states an element is painted with: all its runs for text.
  template <class F>
  static void ForEachState(const content::Element& e, F f) {
    if (e.Kind() == kKindText) {
      for (const TextRun& r : static_cast<const TextElement&>(e).runs) f(r.graphics, &r.text);
    } else {
      f(e.graphics, nullptr);
    }
  }

  static bool Reaches(const ScopeState& from, const content::Element& e) {
    bool ok = true;
    ForEachState(e, [&](const GraphicState& g, const TextState* t) { ok = ok && Reachable(from, g) && (!t || Reachable(from, *t)); });
    return ok;
  }

  // How many of an element's clip items a scope holds, or -1 when its clip is not the start of the
  // element's (a text clip the scope set up counts when the element's next item is that text).
  static long ClipHeld(const Level& l, const std::shared_ptr<Clip>& clip) {
    const size_t n = clip ? clip->items.size() : 0;
    if (l.clip.size() > n) return -1;
    for (size_t i = 0; i < l.clip.size(); ++i) {
      if (l.clip[i] != clip->items[i]) return -1;
    }
    if (l.textClip.empty()) return static_cast<long>(l.clip.size());
    if (l.clip.size() == n) return -1;  // the scope clips by text the element is not clipped by
    const Element& next = *clip->items[l.clip.size()];
    if (next.Kind() != kKindText) return -1;
    const auto& t = static_cast<const TextElement&>(next);
    if (t.runs.size() != l.textClip.size() || t.matrix != l.textClipMatrix) return -1;
    for (size_t i = 0; i < t.runs.size(); ++i) {
      if (t.runs[i].bytes != l.textClip[i]->bytes || t.runs[i].textMatrix != l.textClip[i]->textMatrix) return -1;
    }
    return static_cast<long>(l.clip.size() + 1);
  }

  // The same matrix but for what rounding leaves: a scope's matrix stands for an element's only
  // then, since everything the element paints is placed by it.
  static bool SameCtm(const Matrix& a, const Matrix& b) {
    return a == b || (NearValue(a.a, b.a, 1e-9) && NearValue(a.b, b.b, 1e-9) && NearValue(a.c, b.c, 1e-9) &&
                      NearValue(a.d, b.d, 1e-9) && NearValue(a.e, b.e, 1e-9) && NearValue(a.f, b.f, 1e-9));
  }

  // Whether a scope's matrix reaches an element's by a cm that six decimals can write.
  static bool Expressible(const Matrix& from, const Matrix& to) {
    if (from.IsIdentity() || SameCtm(from, to)) return true;
    return SameCtm(WrittenMatrix(to.Then(from.Inverse())).Then(from), to);
  }

  static bool Fits(const Level& l, const content::Element& e) {
    return ClipHeld(l, e.clip) >= 0 && Reaches(l.state, e) && Expressible(l.ctm, e.matrix);
  }

  // Sets what a graphics state sets and the scope does not have yet (callers checked Reachable).
  void Graphics(const GraphicState& g) {
    GraphicState& s = Top().state.graphics;
    for (size_t i = s.extGStates.size(); i < g.extGStates.size(); ++i) {
      out += NameText(m_namer.Name("/ExtGState", g.extGStates[i])) + " ";
      Op("gs");
      s.ApplyExtGState(g.extGStates[i]);
    }
    for (uint32_t bit : kGraphicsBits) {
      if (!(g.set & bit)) continue;
      const bool have = (s.set & bit) != 0;
      switch (bit) {
        case kSetLineWidth:
          if (have && s.lineWidth == g.lineWidth) continue;
          N(g.lineWidth);
          Op("w");
          break;
        case kSetLineCap:
          if (have && s.lineCap == g.lineCap) continue;
          out += std::to_string(g.lineCap) + " ";
          Op("J");
          break;
        case kSetLineJoin:
          if (have && s.lineJoin == g.lineJoin) continue;
          out += std::to_string(g.lineJoin) + " ";
          Op("j");
          break;
        case kSetMiterLimit:
          if (have && s.miterLimit == g.miterLimit) continue;
          N(g.miterLimit);
          Op("M");
          break;
        case kSetDash:
          if (have && s.dash == g.dash && s.dashPhase == g.dashPhase) continue;
          out += "[";
          for (double d : g.dash) N(d);
          out += "] ";
          N(g.dashPhase);
          Op("d");
          break;
        case kSetFlatness:
          if (have && s.flatness == g.flatness) continue;
          N(g.flatness);
          Op("i");
          break;
        case kSetIntent:
          if ((have && s.intent == g.intent) || g.intent.empty()) continue;
          out += NameText(g.intent) + " ";
          Op("ri");
          break;
        case kSetFill:
          if (have && s.fill == g.fill) continue;
          Color(g.fill, false);
          break;
        case kSetStroke:
          if (have && s.stroke == g.stroke) continue;
          Color(g.stroke, true);
          break;
        default:
          break;
      }
    }
    const std::vector<ResourceRef> applied = s.extGStates;
    s = g;
    s.extGStates = applied;
  }

  void PopTo(size_t depth) {
    while (m_levels.size() > depth + 1) {
      Op("Q");
      m_levels.pop_back();
    }
  }

  // Opens a scope on the top one with the rest of an element's clip and its matrix.
  void Push(const content::Element& e, long held) {
    const Level& parent = Top();
    Level level;
    level.ctm = parent.ctm;
    level.state = parent.state;
    level.clip = parent.clip;
    const Matrix toParent = parent.ctm.Inverse();
    Op("q");
    const size_t n = e.clip ? e.clip->items.size() : 0;
    for (size_t i = static_cast<size_t>(held); i < n; ++i) ClipItem(*e.clip->items[i], toParent, level.state);
    if (e.clip) level.clip = e.clip->items;
    if (!SameCtm(parent.ctm, e.matrix)) {
      const Matrix relative = parent.ctm.IsIdentity() ? e.matrix : e.matrix.Then(toParent);
      Mat(relative);
      Op("cm");
      level.ctm = WrittenMatrix(relative).Then(parent.ctm);
    }
    m_levels.push_back(std::move(level));
  }

  // Makes the top scope the one to paint an element in. Scopes that were open when the current
  // marked-content sequence began are not changed: the element opens one of its own on them.
  void Enter(const content::Element& e) {
    size_t use = m_levels.size() - 1;
    while (use > m_barrier && !Fits(m_levels[use], e)) --use;
    PopTo(use);
    Level& l = Top();
    const long held = ClipHeld(l, e.clip);
    if (!l.textClip.empty() && held == static_cast<long>(l.clip.size() + 1)) {
      l.clip.push_back(e.clip->items[l.clip.size()]);
      l.textClip.clear();
    }
    const size_t n = e.clip ? e.clip->items.size() : 0;
    const bool fits = held >= 0 && static_cast<size_t>(held) == n && l.textClip.empty() && SameCtm(l.ctm, e.matrix);
    if (!fits || use <= m_barrier) Push(e, static_cast<long>(Top().clip.size()));
  }

  // The elements painted inside a content: containers and groups opened.
  template <class F>
  static void ForEachPainted(const content::Content& c, F& f) {
    for (const auto& e : c.elements) {
      if (e->Kind() == kKindContainer) {
        const auto& k = static_cast<const ContainerElement&>(*e);
        if (k.content) ForEachPainted(*k.content, f);
      } else if (e->Kind() == kKindGroup) {
        const auto& g = static_cast<const GroupElement&>(*e);
        if (g.content) ForEachPainted(*g.content, f);
      } else if (e->Kind() != kKindMarkedPoint && e->Kind() != kKindPostScript) {
        f(*e);
      }
    }
  }

  // Before a marked-content sequence: closes the scopes that an element inside could not use, and
  // opens one for the clip and matrix all of them share, so that they share it inside.
  void PrepareSequence(const content::Content& inside) {
    size_t keep = m_levels.size() - 1;
    std::vector<const content::Element*> painted;
    auto collect = [&](const content::Element& e) { painted.push_back(&e); };
    ForEachPainted(inside, collect);
    if (painted.empty()) return;
    for (const content::Element* e : painted) {
      while (keep > m_barrier) {
        const Level& l = m_levels[keep];
        if (Fits(l, *e)) break;
        --keep;
      }
    }
    PopTo(keep);
    const content::Element& first = *painted.front();
    const Level& top = Top();
    if (!top.textClip.empty() || ClipHeld(top, first.clip) < 0) return;
    // The clip and matrix they all share, when that is more than the top scope has.
    size_t common = first.clip ? first.clip->items.size() : 0;
    bool sameCtm = true;
    for (const content::Element* e : painted) {
      const size_t n = e->clip ? e->clip->items.size() : 0;
      size_t k = 0;
      while (k < common && k < n && e->clip->items[k] == first.clip->items[k]) ++k;
      common = k;
      sameCtm = sameCtm && SameCtm(e->matrix, first.matrix);
    }
    if (common < top.clip.size()) return;
    sameCtm = sameCtm && Expressible(top.ctm, first.matrix);
    if (common == top.clip.size() && (!sameCtm || SameCtm(top.ctm, first.matrix))) return;
    const Level& parent = Top();
    Level level;
    level.ctm = parent.ctm;
    level.state = parent.state;
    level.clip = parent.clip;
    Op("q");
    const Matrix toParent = parent.ctm.Inverse();
    for (size_t i = parent.clip.size(); i < common; ++i) {
      ClipItem(*first.clip->items[i], toParent, level.state);
      level.clip.push_back(first.clip->items[i]);
    }
    if (sameCtm && !SameCtm(parent.ctm, first.matrix) && Expressible(parent.ctm, first.matrix)) {
      const Matrix relative = parent.ctm.IsIdentity() ? first.matrix : first.matrix.Then(toParent);
      Mat(relative);
      Op("cm");
      level.ctm = WrittenMatrix(relative).Then(parent.ctm);
    }
    m_levels.push_back(std::move(level));
  }

  void Properties(bool hasProperties, bool inlineProps, QPDFObjectHandle props, const ResourceRef& res) {
    if (!hasProperties) return;
    if (inlineProps) {
      // Operands cannot refer to objects: an indirect property list goes in as its entries.
      FormatObject(props.isIndirect() ? props.shallowCopy() : props, out);
      out += ' ';
    } else {
      out += NameText(m_namer.Name("/Properties", res)) + " ";
    }
  }

  // A resource painted by name.
  void PaintNamed(const content::Element& e, const char* category, const ResourceRef& ref, const char* op) {
    Enter(e);
    Graphics(e.graphics);
    out += NameText(m_namer.Name(category, ref)) + " ";
    Op(op);
  }

  bool FontChanges(const TextState& ts) const {
    const TextState& s = m_levels.back().state.text;
    return ts.font && (!s.font || ts.fontRes.name != s.fontRes.name || !SameObject(ts.fontRes.object, s.fontRes.object) ||
                       Written(ts.fontSize) != s.fontSize || ts.font != s.font);
  }

  bool TextStateChanges(const TextState& ts) const {
    const TextState& s = m_levels.back().state.text;
    return FontChanges(ts) || ts.charSpacing != s.charSpacing || ts.wordSpacing != s.wordSpacing ||
           ts.horizScale != s.horizScale || ts.rise != s.rise || ts.leading != s.leading || ts.renderMode != s.renderMode;
  }

  // Text state operators for what a run's state changes from the scope's.
  void SetTextState(const TextState& ts) {
    if (FontChanges(ts)) {
      const std::string font = m_namer.Name("/Font", ts.fontRes);
      out += NameText(font) + " ";
      N(ts.fontSize);
      Op("Tf");
      TextState& s = Top().state.text;
      s.font = ts.font;
      s.fontRes = ts.fontRes;
      s.fontSize = Written(ts.fontSize);
    }
    TextState& s = Top().state.text;
    auto number = [&](double TextState::*field, const char* op) {
      if (ts.*field == s.*field) return;
      N(ts.*field);
      Op(op);
      s.*field = ts.*field;
    };
    number(&TextState::charSpacing, "Tc");
    number(&TextState::wordSpacing, "Tw");
    number(&TextState::horizScale, "Tz");
    number(&TextState::rise, "Ts");
    number(&TextState::leading, "TL");
    if (ts.renderMode != s.renderMode) {
      out += std::to_string(ts.renderMode) + " ";
      Op("Tr");
      s.renderMode = ts.renderMode;
    }
  }

  // The strings and adjustments of one show operator still to be written.
  void FlushShow() {
    if (m_show.empty()) return;
    if (m_showStrings == 1 && m_show[0] == '(') {
      out += m_show;
      Op(m_showNextLine ? "'" : "Tj");
    } else {
      if (m_showNextLine) Op("T*");
      out += '[';
      out += m_show;
      Op("]TJ");
    }
    m_show.clear();
    m_showStrings = 0;
    m_showNextLine = false;
  }

  void Text(const TextElement& t) {
    if (t.runs.empty()) return;
    Enter(t);
    const size_t level = m_levels.size() - 1;
    Op("BT");
    Matrix tm, tlm;  // as the reader of what is written has them
    std::vector<const TextRun*> clipRuns;
    for (const TextRun& run : t.runs) {
      const ScopeState& state = Top().state;
      if (!Reachable(state, run.graphics) || !Reachable(state, run.text)) {
        // A state that cannot be reached by setting parameters: the rest starts afresh.
        FlushShow();
        Op("ET");
        PopTo(level - 1);
        Push(t, static_cast<long>(Top().clip.size()));
        Op("BT");
        tm = tlm = Matrix();
      }
      if (run.graphics != Top().state.graphics || TextStateChanges(run.text)) {
        FlushShow();
        Graphics(run.graphics);
        SetTextState(run.text);
      }
      const TextState& ts = Top().state.text;
      const Matrix& want = run.textMatrix;
      const double fs = ts.fontSize, th = ts.horizScale / 100.0;
      const bool vertical = ts.font && ts.font->Vertical();
      bool placed = SamePlace(tm, want);
      double tx = 0, ty = 0;
      if (!placed && !m_show.empty() && fs * th != 0 && SameLinear(tm, want) && Offset(tm, want, tx, ty) &&
          std::fabs(vertical ? tx : ty) <= 1e-6 * std::fmax(1.0, std::fabs(fs))) {
        // An adjustment in the show operator, as TJ arrays place their strings.
        const double n = Written(vertical ? -ty * 1000.0 / fs : -tx * 1000.0 / (fs * th));
        const double adjust = -n / 1000.0 * fs;
        const Matrix next = (vertical ? Matrix::Translate(0, adjust) : Matrix::Translate(adjust * th, 0)).Then(tm);
        // Where a text matrix places the run exactly and the adjustment only nearly, the matrix
        // is written: glyphs a fraction of a pixel apart can be drawn a pixel apart.
        if (next == want || (SamePlace(next, want) && WrittenMatrix(want) != want)) {
          m_show += FormatNumber(n);
          tm = next;
          placed = true;
        }
      }
      if (!placed) {
        FlushShow();
        if (SameLinear(tlm, want) && Offset(tlm, want, tx, ty)) {
          const double wx = Written(tx), wy = Written(ty);
          const Matrix next = Matrix::Translate(wx, wy).Then(tlm);
          if (next == want || (SamePlace(next, want) && WrittenMatrix(want) != want)) {
            if (wx == 0 && wy == -ts.leading && wy != 0) {
              m_showNextLine = true;  // the next line, as T* and ' move to it
            } else {
              N(wx);
              N(wy);
              Op("Td");
            }
            tlm = tm = next;
            placed = true;
          }
        }
        if (!placed) {
          Mat(want);
          Op("Tm");
          tlm = tm = WrittenMatrix(want);
        }
      }
      m_show += FormatString(run.bytes);
      ++m_showStrings;
      tm = TextAdvance(Top().state.text, run.bytes, tm);
      if (run.text.renderMode >= 4) clipRuns.push_back(&run);
    }
    FlushShow();
    Op("ET");
    if (!clipRuns.empty()) {
      Top().textClip = std::move(clipRuns);
      Top().textClipMatrix = t.matrix;
    }
  }

  void WriteElement(const content::Element& e) {
    switch (e.Kind()) {
      case kKindText:
        Text(static_cast<const TextElement&>(e));
        break;
      case kKindPath: {
        const auto& p = static_cast<const PathElement&>(e);
        Enter(e);
        Graphics(e.graphics);
        Segments(p.segments, p.matrix, false);
        int op = p.paintOp;
        bool stroke = (op & kPaintStroke) != 0;
        if (op & kPaintEoFill) Op(stroke ? "B*" : "f*");
        else if (op & kPaintFill) Op(stroke ? "B" : "f");
        else if (stroke) Op("S");
        else Op("n");
        break;
      }
      case kKindImage: {
        const auto& img = static_cast<const ImageElement&>(e);
        if (!img.IsInline()) {
          PaintNamed(e, "/XObject", img.xobject, "Do");
          break;
        }
        Enter(e);
        Graphics(e.graphics);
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
        break;
      }
      case kKindForm: {
        const auto& f = static_cast<const FormElement&>(e);
        WriteFormContent(f);
        PaintNamed(e, "/XObject", f.xobject, "Do");
        break;
      }
      case kKindXObject:
        PaintNamed(e, "/XObject", static_cast<const XObjectElement&>(e).xobject, "Do");
        break;
      case kKindShading:
        PaintNamed(e, "/Shading", static_cast<const ShadingElement&>(e).shading, "sh");
        break;
      case kKindPostScript: {
        const auto& ps = static_cast<const PostScriptElement&>(e);
        out += FormatString(ps.operandText) + " ";
        Op("PS");
        break;
      }
      case kKindContainer: {
        const auto& c = static_cast<const ContainerElement&>(e);
        if (c.content) PrepareSequence(*c.content);
        out += NameText(c.tag) + " ";
        Properties(c.hasProperties, c.inlineProperties, c.properties, c.propertiesRes);
        Op(c.hasProperties ? "BDC" : "BMC");
        const size_t barrier = m_barrier;
        m_barrier = m_levels.size() - 1;
        if (c.content) Elements(*c.content);
        PopTo(m_barrier);
        m_barrier = barrier;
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
        if (g.content) Elements(*g.content);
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
  std::vector<Level> m_levels;  // the open scopes, the content's own state first
  size_t m_barrier = 0;         // scopes up to this one were open when the current sequence began
  // The show operator being written: its strings and numbers.
  std::string m_show;
  int m_showStrings = 0;
  bool m_showNextLine = false;  // it starts on the next line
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
