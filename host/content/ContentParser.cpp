#include "host/content/ContentParser.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace host {
namespace content {

namespace {

// Operators the parser acts on, looked up once per operator token.
constexpr std::string_view kOperators[] = {"q", "Q", "cm", "w", "J", "j", "M", "d", "i", "ri", "gs", "CS", "cs", "SC", "SCN", "sc", "scn", "G", "g", "RG", "rg", "K", "k", "m", "l", "c", "v", "y", "re", "h", "S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n", "W", "W*", "BT", "ET", "Tc", "Tw", "Tz", "TL", "Tf", "Tr", "Ts", "Td", "TD", "Tm", "T*", "Tj", "TJ", "'", "\"", "Do", "sh", "BMC", "BDC", "EMC", "MP", "DP", "PS"};
constexpr int kOperatorCount = static_cast<int>(sizeof(kOperators) / sizeof(kOperators[0]));

constexpr int OperatorCode(std::string_view op) {
  for (int i = 0; i < kOperatorCount; ++i) {
    if (kOperators[i] == op) return i;
  }
  return -1;
}

// Operators are at most three characters: packed into an integer, they are found by a binary
// search of a table sorted at compile time, with no hashing of strings per operator.
constexpr uint32_t PackOperator(std::string_view op) {
  uint32_t key = static_cast<uint32_t>(op.size()) << 24;
  for (size_t i = 0; i < op.size() && i < 3; ++i) key |= static_cast<uint32_t>(static_cast<unsigned char>(op[i])) << (16 - 8 * i);
  return key;
}

struct OperatorKey {
  uint32_t key;
  int code;
};

constexpr std::array<OperatorKey, kOperatorCount> SortedOperators() {
  std::array<OperatorKey, kOperatorCount> keys{};
  for (int i = 0; i < kOperatorCount; ++i) keys[static_cast<size_t>(i)] = OperatorKey{PackOperator(kOperators[i]), i};
  for (size_t i = 1; i < keys.size(); ++i) {
    for (size_t j = i; j > 0 && keys[j - 1].key > keys[j].key; --j) {
      OperatorKey t = keys[j - 1];
      keys[j - 1] = keys[j];
      keys[j] = t;
    }
  }
  return keys;
}

constexpr std::array<OperatorKey, kOperatorCount> kSortedOperators = SortedOperators();

int LookupOperator(const std::string& op) {
  if (op.empty() || op.size() > 3) return -1;
  const uint32_t key = PackOperator(op);
  auto it = std::lower_bound(kSortedOperators.begin(), kSortedOperators.end(), key,
                             [](const OperatorKey& k, uint32_t v) { return k.key < v; });
  return it != kSortedOperators.end() && it->key == key ? it->code : -1;
}

// The value of a number token, as strtod gives it in the classic locale. Most content numbers
// have few digits: those are one exact division (correctly rounded, so the same double);
// the rest go through from_chars, also correctly rounded.
double ParseNumber(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool point = false, fast = true;
  for (const char* q = p; q != end && fast; ++q) {
    if (*q >= '0' && *q <= '9') {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
      ++digits;
      if (point) ++fraction;
      fast = mantissa < (uint64_t{1} << 53) && digits <= 19;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      fast = false;
    }
  }
  if (fast && digits > 0 && fraction <= 22) {
    double v = static_cast<double>(mantissa) / kPow10[fraction];
    return negative ? -v : v;
  }
  // As strtod: one sign at most, and the longest number that the text starts with.
  if (p != end && (*p == '-' || *p == '+')) return 0.0;
  double v = 0;
  auto r = std::from_chars(p, end, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinite when the integer part is not zero, else zero.
    bool big = false;
    for (const char* q = p; q != end && *q != '.'; ++q) big = big || (*q >= '1' && *q <= '9');
    v = big ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -v : v;
}

// One operand: a number, name (without slash), string, or array/dictionary (kept as PDF text and
// as items for arrays).
struct Operand {
  enum Type { kNumber, kName, kString, kArray, kDict, kOther };
  Type type = kOther;
  double number = 0;
  std::string text;              // name, string bytes, or the PDF text of an array/dictionary
  std::vector<Operand> items;    // array items
};

struct State {
  Matrix ctm;
  GraphicState graphics;
  TextState text;
  std::shared_ptr<Clip> clip;
};

class Parser {
 public:
  Parser(QPDFObjectHandle resources, std::shared_ptr<FontCache> fonts) : m_resources(resources), m_fonts(std::move(fonts)) {
    m_content = std::make_shared<Content>();
    m_content->resources = resources;
    m_content->fonts = m_fonts;
    m_current = m_content.get();
  }

  std::shared_ptr<Content> Run(const std::string& data) {
    auto input = std::make_shared<BufferInputSource>("content", data);
    const std::string context = "content";
    QPDFTokenizer tok;
    tok.allowEOF();
    std::vector<Operand> operands;
    // Compound operands under construction.
    std::vector<Operand> stack;
    int openDicts = 0;  // dictionaries on the stack
    for (;;) {
      QPDFTokenizer::Token t = tok.readToken(input, context, true);
      auto type = t.getType();
      if (type == QPDFTokenizer::tt_eof) break;
      if (type == QPDFTokenizer::tt_bad) throw ContentParseError("bad token in content: " + t.getErrorMessage());
      if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) continue;
      if (type == QPDFTokenizer::tt_word && stack.empty()) {
        if (t.getValue() == "BI") {
          ReadInlineImage(tok, input);
        } else {
          Operator(t.getValue(), operands);
        }
        operands.clear();
        continue;
      }
      if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_dict_open) {
        // Nested operands are freed recursively: bound the depth that a file can ask for.
        if (stack.size() >= 64) throw ContentParseError("arrays or dictionaries nested too deeply in content");
        stack.emplace_back();
        Operand& open = stack.back();
        open.type = type == QPDFTokenizer::tt_array_open ? Operand::kArray : Operand::kDict;
        open.text = t.getRawValue();
        if (open.type == Operand::kDict) ++openDicts;
        continue;
      }
      // Simple operands are built where they are kept: in the array being read, or the operands.
      Operand* parent = stack.empty() ? nullptr : &stack.back();
      std::vector<Operand>* into = &operands;
      Operand closed;
      Operand* op = &closed;
      switch (type) {
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close: {
          Operand::Type want = type == QPDFTokenizer::tt_array_close ? Operand::kArray : Operand::kDict;
          if (stack.empty() || stack.back().type != want) throw ContentParseError("unbalanced array or dictionary in content");
          closed = std::move(stack.back());
          stack.pop_back();
          if (closed.type == Operand::kDict) --openDicts;
          if (closed.type == Operand::kDict || openDicts > 0) {
            closed.text += ' ';
            closed.text += t.getRawValue();
          }
          parent = stack.empty() ? nullptr : &stack.back();
          break;
        }
        case QPDFTokenizer::tt_integer:
        case QPDFTokenizer::tt_real:
        case QPDFTokenizer::tt_name:
        case QPDFTokenizer::tt_string:
        case QPDFTokenizer::tt_bool:
        case QPDFTokenizer::tt_null:
        case QPDFTokenizer::tt_word:  // only inside arrays: true/false in some producers' output, kept as text
          if (parent && parent->type != Operand::kArray) {
            op = &closed;  // a dictionary keeps its PDF text only
          } else {
            if (parent) into = &parent->items;
            into->emplace_back();
            op = &into->back();
            into = nullptr;
          }
          if (type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) {
            op->type = Operand::kNumber;
            op->number = ParseNumber(t.getValue());
          } else if (type == QPDFTokenizer::tt_name) {
            op->type = Operand::kName;
            op->text.assign(t.getValue(), 1, std::string::npos);
          } else if (type == QPDFTokenizer::tt_string) {
            op->type = Operand::kString;
            op->text = t.getValue();
          } else {
            op->type = Operand::kOther;
            op->text = t.getValue();
          }
          break;
        default:
          continue;
      }
      if (openDicts > 0) {
        // PDF text is kept for dictionaries (inline properties) only; arrays need their items.
        parent->text += ' ';
        if (op->type == Operand::kArray || op->type == Operand::kDict) {
          parent->text += op->text;
        } else {
          parent->text += t.getRawValue();
        }
      }
      if (into) {
        // A closed compound operand, or a simple one inside a dictionary.
        if (parent && parent->type == Operand::kArray) {
          parent->items.push_back(std::move(closed));
        } else if (!parent) {
          operands.push_back(std::move(closed));
        }
      }
      if (operands.size() > 10000) throw ContentParseError("too many operands in content");
    }
    if (!stack.empty()) throw ContentParseError("unterminated array or dictionary in content");
    EndText();
    return m_content;
  }

 private:
  static std::string RawText(const Operand& op, const QPDFTokenizer::Token& t) {
    if (op.type == Operand::kArray || op.type == Operand::kDict) return op.text;
    return t.getRawValue();
  }

  QPDFObjectHandle Resource(const char* category, const std::string& name) {
    if (!m_resources.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle cat = m_resources.getKey(category);
    if (!cat.isDictionary()) return QPDFObjectHandle::newNull();
    return cat.getKey("/" + name);
  }

  static double N(const std::vector<Operand>& ops, size_t i) {
    return i < ops.size() && ops[i].type == Operand::kNumber ? ops[i].number : 0.0;
  }
  static bool Numbers(const std::vector<Operand>& ops, size_t n) {
    if (ops.size() < n) return false;
    for (size_t i = ops.size() - n; i < ops.size(); ++i) {
      if (ops[i].type != Operand::kNumber) return false;
    }
    return true;
  }
  // Operand i of the last n (callers checked Numbers).
  static double Last(const std::vector<Operand>& ops, size_t n, size_t i) { return ops[ops.size() - n + i].number; }
  static Matrix LastMatrix(const std::vector<Operand>& ops) {
    return Matrix{Last(ops, 6, 0), Last(ops, 6, 1), Last(ops, 6, 2), Last(ops, 6, 3), Last(ops, 6, 4), Last(ops, 6, 5)};
  }

  void SetColorSpace(ColorSpec& spec, const std::string& name) {
    spec = ColorSpec();
    spec.values.clear();
    if (name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK" || name == "Pattern") {
      spec.family = name;
    } else {
      QPDFObjectHandle obj = Resource("/ColorSpace", name);
      spec.space = ResourceRef{name, obj};
      spec.family = obj.isNull() ? name : ColorSpec::FamilyOf(obj);
    }
    int n = spec.NumComps();
    if (spec.family != "Pattern") spec.values.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
    if (spec.family == "DeviceCMYK" && n == 4) spec.values[3] = 1.0;
  }

  void SetColor(ColorSpec& spec, const std::vector<Operand>& ops) {
    spec.values.clear();
    spec.pattern = ResourceRef();
    for (const Operand& o : ops) {
      if (o.type == Operand::kNumber) spec.values.push_back(o.number);
    }
    if (!ops.empty() && ops.back().type == Operand::kName) {
      spec.pattern = ResourceRef{ops.back().text, Resource("/Pattern", ops.back().text)};
    }
  }

  void DeviceColor(ColorSpec& spec, const char* family, const std::vector<Operand>& ops, size_t n) {
    spec = ColorSpec();
    spec.family = family;
    spec.values.clear();
    for (size_t i = 0; i < n; ++i) spec.values.push_back(Last(ops, n, i));
  }

  template <class T>
  std::shared_ptr<T> Place(std::shared_ptr<T> e) {
    e->matrix = m_state.ctm;
    e->graphics = m_state.graphics;
    e->clip = m_state.clip;
    m_current->elements.push_back(e);
    return e;
  }

  void ExtendClip(std::shared_ptr<Element> item) {
    auto clip = std::make_shared<Clip>();
    if (m_state.clip) clip->items = m_state.clip->items;
    clip->items.push_back(std::move(item));
    m_state.clip = clip;
  }

  void PaintPath(int paintOp, bool close) {
    if (close) {
      PathSegment s;
      s.type = kSegClose;
      m_path.push_back(s);
    }
    if (paintOp != 0 && !m_path.empty()) {
      auto p = std::make_shared<PathElement>();
      p->segments = m_path;
      p->paintOp = paintOp;
      Place(p);
    }
    if (m_pendingClip != kClipNone && !m_path.empty()) {
      auto c = std::make_shared<PathElement>();
      c->segments = m_path;
      c->clipRule = m_pendingClip;
      c->matrix = m_state.ctm;
      ExtendClip(c);
    }
    m_path.clear();
    m_pendingClip = kClipNone;
  }

  // A segment of the last n operands (callers checked Numbers).
  void AddSegment(int type, const std::vector<Operand>& ops, size_t n) {
    PathSegment s;
    s.type = type;
    for (size_t i = 0; i < n && i < 6; ++i) s.v[i] = Last(ops, n, i);
    m_path.push_back(s);
  }

  // Text.
  void EndText() {
    if (m_text && !m_textClip.empty()) {
      auto clipText = std::make_shared<TextElement>();
      clipText->matrix = m_text->matrix;
      clipText->runs = m_textClip;
      ExtendClip(clipText);
    }
    m_textClip.clear();
    m_text.reset();
    m_inText = false;
  }

  void ShowText(const std::string& bytes) {
    if (!m_inText) return;
    if (!m_text || m_text->matrix != m_state.ctm || m_text->clip != m_state.clip || m_textOwner != m_current) {
      m_text = Place(std::make_shared<TextElement>());
      m_textOwner = m_current;
    }
    TextRun run;
    run.bytes = bytes;
    run.text = m_state.text;
    run.graphics = m_state.graphics;
    run.textMatrix = m_tm;
    m_tm = run.EndMatrix();
    if (run.text.renderMode >= 4) m_textClip.push_back(run);
    m_text->runs.push_back(std::move(run));
    if (m_text->runs.size() == 1) m_text->graphics = m_state.graphics;
  }

  void MoveText(double tx, double ty) {
    m_tlm = Matrix::Translate(tx, ty).Then(m_tlm);
    m_tm = m_tlm;
  }

  void ShowArray(const Operand& array) {
    const double fs = m_state.text.fontSize;
    const double th = m_state.text.horizScale / 100.0;
    bool vertical = m_state.text.font && m_state.text.font->Vertical();
    for (const Operand& item : array.items) {
      if (item.type == Operand::kString) {
        ShowText(item.text);
      } else if (item.type == Operand::kNumber) {
        double adjust = -item.number / 1000.0 * fs;
        m_tm = (vertical ? Matrix::Translate(0, adjust) : Matrix::Translate(adjust * th, 0)).Then(m_tm);
      }
    }
  }

  void BeginMarked(const std::string& tag, const Operand* props) {
    // Containers are written and copied recursively: deeper marked content is read as unmarked.
    if (m_marked.size() >= 256) {
      ++m_ignoredMarked;
      return;
    }
    m_text.reset();  // text continues in the container
    auto c = std::make_shared<ContainerElement>();
    c->tag = tag;
    c->matrix = m_state.ctm;
    c->graphics = m_state.graphics;
    c->clip = m_state.clip;
    c->content->resources = m_resources;
    c->content->fonts = m_fonts;
    SetProperties(*c, props);
    m_current->elements.push_back(c);
    m_marked.push_back(m_current);
    m_current = c->content.get();
  }

  template <class T>
  void SetProperties(T& e, const Operand* props) {
    if (!props) return;
    e.hasProperties = true;
    if (props->type == Operand::kDict) {
      e.inlineProperties = true;
      try {
        e.properties = QPDFObjectHandle::parse(props->text, "marked content properties");
      } catch (std::exception&) {
        throw ContentParseError("bad marked-content properties");
      }
    } else if (props->type == Operand::kName) {
      e.propertiesRes = ResourceRef{props->text, Resource("/Properties", props->text)};
    }
  }

  void EndMarked() {
    if (m_ignoredMarked > 0) {
      --m_ignoredMarked;
      return;
    }
    if (m_marked.empty()) return;  // an unbalanced EMC changes nothing
    m_text.reset();
    m_current = m_marked.back();
    m_marked.pop_back();
  }

  void DoXObject(const std::string& name) {
    QPDFObjectHandle x = Resource("/XObject", name);
    std::string subtype;
    if (x.isStream() && x.getDict().getKey("/Subtype").isName()) subtype = x.getDict().getKey("/Subtype").getName();
    ResourceRef ref{name, x};
    if (subtype == "/Image") {
      Place(std::make_shared<ImageElement>())->xobject = ref;
    } else if (subtype == "/Form") {
      auto f = Place(std::make_shared<FormElement>());
      f->xobject = ref;
      f->outerResources = m_resources;
      f->fonts = m_fonts;
    } else {
      Place(std::make_shared<XObjectElement>())->xobject = ref;
    }
  }

  void ReadInlineImage(QPDFTokenizer& tok, std::shared_ptr<InputSource> input) {
    auto img = std::make_shared<ImageElement>();
    std::string key;
    std::string value;
    int depth = 0;
    for (;;) {
      QPDFTokenizer::Token t = tok.readToken(input, "inline image", true);
      auto type = t.getType();
      if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) throw ContentParseError("unterminated inline image");
      if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) continue;
      if (type == QPDFTokenizer::tt_word && t.getValue() == "ID" && depth == 0) break;
      if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_dict_open) ++depth;
      if (type == QPDFTokenizer::tt_array_close || type == QPDFTokenizer::tt_dict_close) --depth;
      if (key.empty()) {
        if (type != QPDFTokenizer::tt_name) throw ContentParseError("bad inline image dictionary");
        key = t.getValue().substr(1);
        continue;
      }
      value += (value.empty() ? "" : " ") + t.getRawValue();
      if (depth == 0) {
        if ((key == "CS" || key == "ColorSpace") && type == QPDFTokenizer::tt_name) {
          std::string cs = t.getValue().substr(1);
          static const char* const kDirect[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "G", "RGB", "CMYK", "I", "Indexed"};
          bool direct = false;
          for (const char* d : kDirect) direct = direct || cs == d;
          if (!direct) img->inlineColorSpace = ResourceRef{cs, Resource("/ColorSpace", cs)};
        }
        img->inlineDict.emplace_back(key, value);
        key.clear();
        value.clear();
      }
    }
    char ch = ' ';
    input->read(&ch, 1);  // the white space after ID
    tok.expectInlineImage(input);
    QPDFTokenizer::Token data = tok.readToken(input, "inline image", true);
    if (data.getType() != QPDFTokenizer::tt_inline_image) throw ContentParseError("unterminated inline image data");
    img->inlineData = data.getValue();
    QPDFTokenizer::Token ei = tok.readToken(input, "inline image", true);
    while (ei.getType() == QPDFTokenizer::tt_space) ei = tok.readToken(input, "inline image", true);
    if (ei.getType() != QPDFTokenizer::tt_word || ei.getValue() != "EI") throw ContentParseError("inline image without EI");
    Place(img);
  }

  void Operator(const std::string& op, const std::vector<Operand>& ops) {
    const int code = LookupOperator(op);
    if (code < 0) return;
    State& s = m_state;
    GraphicState& g = s.graphics;
    TextState& ts = s.text;
    if (OP_IS("q")) {
      m_stack.push_back(s);
    } else if (OP_IS("Q")) {
      if (!m_stack.empty()) {
        s = m_stack.back();
        m_stack.pop_back();
      }
    } else if (OP_IS("cm")) {
      if (Numbers(ops, 6)) {
        auto v = Last(ops, 6);
        s.ctm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}.Then(s.ctm);
      }
    } else if (OP_IS("w")) {
      if (Numbers(ops, 1)) {
        g.lineWidth = Last(ops, 1)[0];
        g.set |= kSetLineWidth;
      }
    } else if (OP_IS("J")) {
      if (Numbers(ops, 1)) {
        g.lineCap = static_cast<int>(Last(ops, 1)[0]);
        g.set |= kSetLineCap;
      }
    } else if (OP_IS("j")) {
      if (Numbers(ops, 1)) {
        g.lineJoin = static_cast<int>(Last(ops, 1)[0]);
        g.set |= kSetLineJoin;
      }
    } else if (OP_IS("M")) {
      if (Numbers(ops, 1)) {
        g.miterLimit = Last(ops, 1)[0];
        g.set |= kSetMiterLimit;
      }
    } else if (OP_IS("d")) {
      if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kArray && ops.back().type == Operand::kNumber) {
        g.dash.clear();
        for (const Operand& o : ops[ops.size() - 2].items) {
          if (o.type == Operand::kNumber) g.dash.push_back(o.number);
        }
        g.dashPhase = ops.back().number;
        g.set |= kSetDash;
      }
    } else if (OP_IS("i")) {
      if (Numbers(ops, 1)) {
        g.flatness = Last(ops, 1)[0];
        g.set |= kSetFlatness;
      }
    } else if (OP_IS("ri")) {
      if (!ops.empty() && ops.back().type == Operand::kName) {
        g.intent = ops.back().text;
        g.set |= kSetIntent;
      }
    } else if (OP_IS("gs")) {
      if (!ops.empty() && ops.back().type == Operand::kName) {
        g.ApplyExtGState(ResourceRef{ops.back().text, Resource("/ExtGState", ops.back().text)});
      }
    } else if (OP_IS("CS") || OP_IS("cs")) {
      if (!ops.empty() && ops.back().type == Operand::kName) {
        SetColorSpace(OP_IS("CS") ? g.stroke : g.fill, ops.back().text);
        g.set |= OP_IS("CS") ? kSetStroke : kSetFill;
      }
    } else if (OP_IS("SC") || OP_IS("SCN")) {
      SetColor(g.stroke, ops);
      g.set |= kSetStroke;
    } else if (OP_IS("sc") || OP_IS("scn")) {
      SetColor(g.fill, ops);
      g.set |= kSetFill;
    } else if (OP_IS("G") || OP_IS("g")) {
      if (Numbers(ops, 1)) {
        DeviceColor(OP_IS("G") ? g.stroke : g.fill, "DeviceGray", ops, 1);
        g.set |= OP_IS("G") ? kSetStroke : kSetFill;
      }
    } else if (OP_IS("RG") || OP_IS("rg")) {
      if (Numbers(ops, 3)) {
        DeviceColor(OP_IS("RG") ? g.stroke : g.fill, "DeviceRGB", ops, 3);
        g.set |= OP_IS("RG") ? kSetStroke : kSetFill;
      }
    } else if (OP_IS("K") || OP_IS("k")) {
      if (Numbers(ops, 4)) {
        DeviceColor(OP_IS("K") ? g.stroke : g.fill, "DeviceCMYK", ops, 4);
        g.set |= OP_IS("K") ? kSetStroke : kSetFill;
      }
    } else if (OP_IS("m")) {
      if (Numbers(ops, 2)) AddSegment(kSegMoveTo, Last(ops, 2));
    } else if (OP_IS("l")) {
      if (Numbers(ops, 2)) AddSegment(kSegLineTo, Last(ops, 2));
    } else if (OP_IS("c")) {
      if (Numbers(ops, 6)) AddSegment(kSegCurveTo, Last(ops, 6));
    } else if (OP_IS("v")) {
      if (Numbers(ops, 4)) AddSegment(kSegCurveToV, Last(ops, 4));
    } else if (OP_IS("y")) {
      if (Numbers(ops, 4)) AddSegment(kSegCurveToY, Last(ops, 4));
    } else if (OP_IS("re")) {
      if (Numbers(ops, 4)) AddSegment(kSegRect, Last(ops, 4));
    } else if (OP_IS("h")) {
      AddSegment(kSegClose, {});
    } else if (OP_IS("S")) {
      PaintPath(kPaintStroke, false);
    } else if (OP_IS("s")) {
      PaintPath(kPaintStroke, true);
    } else if (OP_IS("f") || OP_IS("F")) {
      PaintPath(kPaintFill, false);
    } else if (OP_IS("f*")) {
      PaintPath(kPaintEoFill, false);
    } else if (OP_IS("B")) {
      PaintPath(kPaintFill | kPaintStroke, false);
    } else if (OP_IS("B*")) {
      PaintPath(kPaintEoFill | kPaintStroke, false);
    } else if (OP_IS("b")) {
      PaintPath(kPaintFill | kPaintStroke, true);
    } else if (OP_IS("b*")) {
      PaintPath(kPaintEoFill | kPaintStroke, true);
    } else if (OP_IS("n")) {
      PaintPath(0, false);
    } else if (OP_IS("W")) {
      m_pendingClip = kClipNonZero;
    } else if (OP_IS("W*")) {
      m_pendingClip = kClipEvenOdd;
    } else if (OP_IS("BT")) {
      EndText();
      m_inText = true;
      m_tm = Matrix();
      m_tlm = Matrix();
    } else if (OP_IS("ET")) {
      EndText();
    } else if (OP_IS("Tc")) {
      if (Numbers(ops, 1)) ts.charSpacing = Last(ops, 1)[0];
    } else if (OP_IS("Tw")) {
      if (Numbers(ops, 1)) ts.wordSpacing = Last(ops, 1)[0];
    } else if (OP_IS("Tz")) {
      if (Numbers(ops, 1)) ts.horizScale = Last(ops, 1)[0];
    } else if (OP_IS("TL")) {
      if (Numbers(ops, 1)) ts.leading = Last(ops, 1)[0];
    } else if (OP_IS("Ts")) {
      if (Numbers(ops, 1)) ts.rise = Last(ops, 1)[0];
    } else if (OP_IS("Tr")) {
      if (Numbers(ops, 1)) ts.renderMode = static_cast<int>(Last(ops, 1)[0]);
    } else if (OP_IS("Tf")) {
      if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName && ops.back().type == Operand::kNumber) {
        const std::string& name = ops[ops.size() - 2].text;
        QPDFObjectHandle dict = Resource("/Font", name);
        ts.fontRes = ResourceRef{name, dict};
        ts.font = Font::Cached(dict, m_fonts->fonts);
        ts.fontSize = ops.back().number;
      }
    } else if (OP_IS("Td")) {
      if (Numbers(ops, 2)) MoveText(N(ops, ops.size() - 2), N(ops, ops.size() - 1));
    } else if (OP_IS("TD")) {
      if (Numbers(ops, 2)) {
        ts.leading = -N(ops, ops.size() - 1);
        MoveText(N(ops, ops.size() - 2), N(ops, ops.size() - 1));
      }
    } else if (OP_IS("Tm")) {
      if (Numbers(ops, 6)) {
        auto v = Last(ops, 6);
        m_tlm = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
        m_tm = m_tlm;
      }
    } else if (OP_IS("T*")) {
      MoveText(0, -ts.leading);
    } else if (OP_IS("Tj")) {
      if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text);
    } else if (OP_IS("TJ")) {
      if (!ops.empty() && ops.back().type == Operand::kArray) ShowArray(ops.back());
    } else if (OP_IS("'")) {
      MoveText(0, -ts.leading);
      if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text);
    } else if (OP_IS("\"")) {
      if (ops.size() >= 3 && ops.back().type == Operand::kString) {
        ts.wordSpacing = N(ops, ops.size() - 3);
        ts.charSpacing = N(ops, ops.size() - 2);
        MoveText(0, -ts.leading);
        ShowText(ops.back().text);
      }
    } else if (OP_IS("Do")) {
      if (!ops.empty() && ops.back().type == Operand::kName) DoXObject(ops.back().text);
    } else if (OP_IS("sh")) {
      if (!ops.empty() && ops.back().type == Operand::kName) {
        Place(std::make_shared<ShadingElement>())->shading =
            ResourceRef{ops.back().text, Resource("/Shading", ops.back().text)};
      }
    } else if (OP_IS("BMC")) {
      if (!ops.empty() && ops.back().type == Operand::kName) BeginMarked(ops.back().text, nullptr);
    } else if (OP_IS("BDC")) {
      if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName) BeginMarked(ops[ops.size() - 2].text, &ops.back());
    } else if (OP_IS("EMC")) {
      EndMarked();
    } else if (OP_IS("MP") || OP_IS("DP")) {
      size_t need = OP_IS("MP") ? 1 : 2;
      if (ops.size() >= need && ops[ops.size() - need].type == Operand::kName) {
        auto mp = std::make_shared<MarkedPointElement>();
        mp->tag = ops[ops.size() - need].text;
        if (OP_IS("DP")) SetProperties(*mp, &ops.back());
        m_text.reset();
        Place(mp);
      }
    } else if (OP_IS("PS")) {
      if (!ops.empty()) {
        auto ps = std::make_shared<PostScriptElement>();
        ps->operandText = ops.back().type == Operand::kString ? ops.back().text : std::string();
        Place(ps);
      }
    }
    // Anything else (BX/EX, d0/d1, unknown operators) paints nothing and is dropped.
  }

  QPDFObjectHandle m_resources;
  std::shared_ptr<FontCache> m_fonts;
  std::shared_ptr<Content> m_content;
  Content* m_current;
  std::vector<Content*> m_marked;
  int m_ignoredMarked = 0;
  State m_state;
  std::vector<State> m_stack;
  std::vector<PathSegment> m_path;
  int m_pendingClip = kClipNone;
  bool m_inText = false;
  Matrix m_tm, m_tlm;
  std::shared_ptr<TextElement> m_text;
  Content* m_textOwner = nullptr;
  std::vector<TextRun> m_textClip;
};

std::string StreamBytes(QPDFObjectHandle stream) {
  auto buf = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

}  // namespace

std::shared_ptr<Content> ContentParser::Parse(const std::string& data, QPDFObjectHandle resources,
                                              std::shared_ptr<FontCache> fonts) {
  if (!fonts) fonts = std::make_shared<FontCache>();
  Parser parser(resources, fonts);
  return parser.Run(data);
}

std::shared_ptr<Content> ContentParser::ParseForm(QPDFObjectHandle form, QPDFObjectHandle fallbackResources,
                                                  std::shared_ptr<FontCache> fonts) {
  if (!form.isStream()) throw ContentParseError("form XObject is not a stream");
  QPDFObjectHandle resources = form.getDict().getKey("/Resources");
  if (!resources.isDictionary()) resources = fallbackResources;
  std::string data;
  try {
    data = StreamBytes(form);
  } catch (std::exception& e) {
    throw ContentParseError(std::string("form content cannot be read: ") + e.what());
  }
  return Parse(data, resources, fonts);
}

QPDFObjectHandle PageResources(QPDFObjectHandle page) {
  QPDFObjectHandle node = page;
  for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
    QPDFObjectHandle r = node.getKey("/Resources");
    if (r.isDictionary()) return r;
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newDictionary();
}

std::string PageContentBytes(QPDFObjectHandle page) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  std::string data;
  try {
    if (contents.isStream()) {
      data = StreamBytes(contents);
    } else if (contents.isArray()) {
      for (auto& s : contents.aitems()) {
        if (!s.isStream()) continue;
        data += StreamBytes(s);
        data += '\n';
      }
    }
  } catch (std::exception& e) {
    throw ContentParseError(std::string("page content cannot be read: ") + e.what());
  }
  return data;
}

std::shared_ptr<Content> ContentParser::ParsePage(QPDFObjectHandle page, std::shared_ptr<FontCache> fonts) {
  return Parse(PageContentBytes(page), PageResources(page), fonts);
}

}  // namespace content
}  // namespace host
