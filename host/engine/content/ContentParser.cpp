#include "host/engine/content/ContentParser.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>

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

// An operator's code as a constant expression, for case labels and comparisons.
#define OP(x) std::integral_constant<int, OperatorCode(x)>::value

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

// What of the state that runs are shown with an operator may change.
enum RunStateChange { kChangesNone = 0, kChangesText = 1, kChangesGraphics = 2, kChangesBoth = 3 };

constexpr int ChangesRunState(int code) {
  switch (code) {
    // Building or painting paths, placing text, marking or drawing other elements.
    case OP("q"): case OP("cm"): case OP("m"): case OP("l"): case OP("c"): case OP("v"): case OP("y"):
    case OP("re"): case OP("h"): case OP("S"): case OP("s"): case OP("f"): case OP("F"): case OP("f*"):
    case OP("B"): case OP("B*"): case OP("b"): case OP("b*"): case OP("n"): case OP("W"): case OP("W*"):
    case OP("BT"): case OP("ET"): case OP("Td"): case OP("Tm"): case OP("T*"): case OP("Tj"): case OP("TJ"):
    case OP("'"): case OP("Do"): case OP("sh"): case OP("BMC"): case OP("BDC"): case OP("EMC"): case OP("MP"):
    case OP("DP"): case OP("PS"):
      return kChangesNone;
    // The text state alone.
    case OP("Tc"): case OP("Tw"): case OP("Tz"): case OP("TL"): case OP("Tf"): case OP("Tr"): case OP("Ts"):
    case OP("TD"): case OP("\""):
      return kChangesText;
    default:
      return kChangesBoth;
  }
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
  QPDFTokenizer::token_type_e token = QPDFTokenizer::tt_bad;  // of a simple operand
  double number = 0;
  // Name, string bytes or word, the PDF text of an array or dictionary, and inside dictionaries
  // also the text of a number.
  std::string text;
  std::vector<Operand> items;  // array items; keys and values of a dictionary
};

// A dictionary operand as an object, built from its tokens as QPDF's parser builds it from its
// text. False for what that parser would warn about (words, references, missing values,
// repeated keys), which callers leave to the parser itself.
bool ToObject(const Operand& o, QPDFObjectHandle& out) {
  switch (o.type) {
    case Operand::kArray: {
      std::vector<QPDFObjectHandle> items(o.items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!ToObject(o.items[i], items[i])) return false;
      }
      out = QPDFObjectHandle::newArray(items);
      return true;
    }
    case Operand::kDict: {
      if (o.items.size() % 2 != 0) return false;
      std::map<std::string, QPDFObjectHandle> items;
      for (size_t i = 0; i < o.items.size(); i += 2) {
        if (o.items[i].type != Operand::kName) return false;
        QPDFObjectHandle value;
        if (!ToObject(o.items[i + 1], value)) return false;
        if (!items.emplace("/" + o.items[i].text, value).second) return false;
      }
      out = QPDFObjectHandle::newDictionary(items);
      return true;
    }
    default:
      break;
  }
  switch (o.token) {
    case QPDFTokenizer::tt_integer:
      out = QPDFObjectHandle::newInteger(QUtil::string_to_ll(o.text.c_str()));
      return true;
    case QPDFTokenizer::tt_real:
      out = QPDFObjectHandle::newReal(o.text);
      return true;
    case QPDFTokenizer::tt_name:
      out = QPDFObjectHandle::newName("/" + o.text);
      return true;
    case QPDFTokenizer::tt_string:
      out = QPDFObjectHandle::newString(o.text);
      return true;
    case QPDFTokenizer::tt_bool:
      out = QPDFObjectHandle::newBool(o.text == "true");
      return true;
    case QPDFTokenizer::tt_null:
      out = QPDFObjectHandle::newNull();
      return true;
    default:
      return false;
  }
}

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
      const auto type = t.getType();
      switch (type) {
        case QPDFTokenizer::tt_eof:
          break;
        case QPDFTokenizer::tt_bad:
          throw ContentParseError("bad token in content: " + t.getErrorMessage());
        case QPDFTokenizer::tt_word:
          if (stack.empty()) {
            const std::string& word = t.getValue();
            if (word.size() == 2 && word[0] == 'B' && word[1] == 'I') {
              ReadInlineImage(tok, input);
            } else {
              Operator(word, operands);
            }
            ClearOperands(operands);
            continue;
          }
          // Words inside arrays (true/false in some producers' output) are kept as text.
          AddSimple(t, operands, stack, openDicts);
          continue;
        case QPDFTokenizer::tt_integer:
        case QPDFTokenizer::tt_real:
        case QPDFTokenizer::tt_name:
        case QPDFTokenizer::tt_string:
        case QPDFTokenizer::tt_bool:
        case QPDFTokenizer::tt_null:
          AddSimple(t, operands, stack, openDicts);
          continue;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open: {
          // Nested operands are freed recursively: bound the depth that a file can ask for.
          if (stack.size() >= 64) throw ContentParseError("arrays or dictionaries nested too deeply in content");
          Operand& open = stack.emplace_back();
          if (!m_spareItems.empty()) {
            open.items = std::move(m_spareItems.back());
            m_spareItems.pop_back();
          }
          open.type = type == QPDFTokenizer::tt_array_open ? Operand::kArray : Operand::kDict;
          open.text = t.getRawValue();
          if (open.type == Operand::kDict) ++openDicts;
          continue;
        }
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close: {
          Operand::Type want = type == QPDFTokenizer::tt_array_close ? Operand::kArray : Operand::kDict;
          if (stack.empty() || stack.back().type != want) throw ContentParseError("unbalanced array or dictionary in content");
          if (want == Operand::kDict) --openDicts;
          // PDF text is kept for dictionaries (inline properties) only; arrays need their items.
          if (want == Operand::kDict || openDicts > 0) {
            stack.back().text += ' ';
            stack.back().text += t.getRawValue();
          }
          if (stack.size() == 1) {
            operands.push_back(std::move(stack.back()));
            stack.pop_back();
            if (operands.size() > 10000) throw ContentParseError("too many operands in content");
          } else {
            Operand closed = std::move(stack.back());
            stack.pop_back();
            Operand& parent = stack.back();
            if (openDicts > 0) {
              parent.text += ' ';
              parent.text += closed.text;
            }
            parent.items.push_back(std::move(closed));
          }
          continue;
        }
        default:  // spaces, comments and the rest
          continue;
      }
      break;  // the end of the content
    }
    if (!stack.empty()) throw ContentParseError("unterminated array or dictionary in content");
    EndText();
    return m_content;
  }

 private:
  // Clears the operands after their operator, keeping the storage of arrays (TJ arrays above
  // all) for the next ones.
  void ClearOperands(std::vector<Operand>& operands) {
    for (Operand& o : operands) {
      if (o.items.capacity() == 0 || m_spareItems.size() >= 4) continue;
      o.items.clear();
      m_spareItems.push_back(std::move(o.items));
    }
    operands.clear();
  }

  // A number, name, string or other simple operand: kept in the operands or in the array or
  // dictionary being read, and as PDF text by the dictionaries being read.
  static void AddSimple(const QPDFTokenizer::Token& t, std::vector<Operand>& operands, std::vector<Operand>& stack,
                        int openDicts) {
    Operand* op = nullptr;
    if (stack.empty()) {
      op = &operands.emplace_back();
    } else {
      Operand& parent = stack.back();
      if (openDicts > 0) {
        parent.text += ' ';
        parent.text += t.getRawValue();
      }
      op = &parent.items.emplace_back();
    }
    op->token = t.getType();
    switch (op->token) {
      case QPDFTokenizer::tt_integer:
      case QPDFTokenizer::tt_real:
        op->type = Operand::kNumber;
        op->number = ParseNumber(t.getValue());
        if (openDicts > 0) op->text = t.getValue();
        break;
      case QPDFTokenizer::tt_name:
        op->type = Operand::kName;
        op->text.assign(t.getValue(), 1, std::string::npos);
        break;
      case QPDFTokenizer::tt_string:
        op->type = Operand::kString;
        op->text = t.getValue();
        break;
      default:
        op->type = Operand::kOther;
        op->text = t.getValue();
        break;
    }
    if (operands.size() > 10000) throw ContentParseError("too many operands in content");
  }

  QPDFObjectHandle Resource(const char* category, const std::string& name) {
    // The category dictionaries are looked up once per content: fonts, colour spaces and
    // graphics states are named again and again.
    Category* cat = nullptr;
    for (Category& c : m_categories) {
      if (c.name == category) cat = &c;
    }
    if (!cat) {
      cat = &m_categories.emplace_back();
      cat->name = category;
      if (m_resources.isDictionary()) {
        QPDFObjectHandle dict = m_resources.getKey(category);
        if (dict.isDictionary()) cat->dict = dict;
      }
    }
    if (!cat->dict.isInitialized()) return QPDFObjectHandle::newNull();
    return cat->dict.getKey("/" + name);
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

  void SetColorSpace(ColorSpec& color, const std::string& name) {
    color = ColorSpec();
    color.values.clear();
    if (name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK" || name == "Pattern") {
      color.family = name;
    } else {
      QPDFObjectHandle obj = Resource("/ColorSpace", name);
      color.space = ResourceRef{name, obj};
      color.family = obj.isNull() ? name : ColorSpec::FamilyOf(obj);
    }
    int n = color.NumComps();
    if (color.family != "Pattern") color.values.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
    if (color.family == "DeviceCMYK" && n == 4) color.values[3] = 1.0;
  }

  void SetColor(ColorSpec& color, const std::vector<Operand>& ops) {
    color.values.clear();
    color.pattern = ResourceRef();
    for (const Operand& o : ops) {
      if (o.type == Operand::kNumber) color.values.push_back(o.number);
    }
    if (!ops.empty() && ops.back().type == Operand::kName) {
      color.pattern = ResourceRef{ops.back().text, Resource("/Pattern", ops.back().text)};
    }
  }

  void DeviceColor(ColorSpec& color, const char* family, const std::vector<Operand>& ops, size_t n) {
    color = ColorSpec();
    color.family = family;
    color.values.clear();
    for (size_t i = 0; i < n; ++i) color.values.push_back(Last(ops, n, i));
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

  // Shows a string, taking its bytes.
  void ShowText(std::string& bytes) {
    if (!m_inText) return;
    if (!m_text || m_text->matrix != m_state.ctm || m_text->clip != m_state.clip || m_textOwner != m_current) {
      m_text = Place(std::make_shared<TextElement>());
      m_textOwner = m_current;
    }
    if (m_protoStale & kChangesText) m_proto.text = m_state.text;
    if (m_protoStale & kChangesGraphics) m_proto.graphics = m_state.graphics;
    m_protoStale = kChangesNone;
    // Built in place from the prototype: one copy of the states per run.
    std::vector<TextRun>& runs = m_text->runs;
    if (runs.size() == runs.capacity()) runs.reserve(std::max(runs.size() + m_pendingRuns, 2 * runs.size()));
    runs.push_back(m_proto);
    TextRun& run = runs.back();
    run.bytes = std::move(bytes);
    run.textMatrix = m_tm;
    m_tm = run.EndMatrix();
    if (run.text.renderMode >= 4) m_textClip.push_back(run);
    // The element took the graphics state of its first run from Place.
  }

  void MoveText(double tx, double ty) {
    m_tlm = Matrix::Translate(tx, ty).Then(m_tlm);
    m_tm = m_tlm;
  }

  void ShowArray(Operand& array) {
    const double fs = m_state.text.fontSize;
    const double th = m_state.text.horizScale / 100.0;
    bool vertical = m_state.text.font && m_state.text.font->Vertical();
    m_pendingRuns = static_cast<size_t>(
        std::count_if(array.items.begin(), array.items.end(), [](const Operand& o) { return o.type == Operand::kString; }));
    for (Operand& item : array.items) {
      if (item.type == Operand::kString) {
        ShowText(item.text);
        --m_pendingRuns;
      } else if (item.type == Operand::kNumber) {
        double adjust = -item.number / 1000.0 * fs;
        m_tm = (vertical ? Matrix::Translate(0, adjust) : Matrix::Translate(adjust * th, 0)).Then(m_tm);
      }
    }
    m_pendingRuns = 1;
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
        // Tagged content has a dictionary per marked sequence: build it from the tokens already
        // read, and only parse its text again when it is unusual.
        if (!ToObject(*props, e.properties)) e.properties = QPDFObjectHandle::parse(props->text, "marked content properties");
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

  // The operands are the operator's to take from: they are cleared after it.
  void Operator(const std::string& op, std::vector<Operand>& ops) {
    const int code = LookupOperator(op);
    if (code < 0) return;
    m_protoStale |= ChangesRunState(code);
    State& s = m_state;
    GraphicState& g = s.graphics;
    TextState& ts = s.text;
    switch (code) {
      case OP("q"):
        // Saved states stay in their slots after Q, so that the next q copies into strings and
        // vectors that already exist.
        if (m_depth < m_stack.size()) {
          m_stack[m_depth] = s;
        } else {
          m_stack.push_back(s);
        }
        ++m_depth;
        break;
      case OP("Q"):
        if (m_depth > 0) {
          --m_depth;
          std::swap(s, m_stack[m_depth]);
        }
        break;
      case OP("cm"):
        if (Numbers(ops, 6)) s.ctm = LastMatrix(ops).Then(s.ctm);
        break;
      case OP("w"):
        if (Numbers(ops, 1)) {
          g.lineWidth = Last(ops, 1, 0);
          g.set |= kSetLineWidth;
        }
        break;
      case OP("J"):
        if (Numbers(ops, 1)) {
          g.lineCap = static_cast<int>(Last(ops, 1, 0));
          g.set |= kSetLineCap;
        }
        break;
      case OP("j"):
        if (Numbers(ops, 1)) {
          g.lineJoin = static_cast<int>(Last(ops, 1, 0));
          g.set |= kSetLineJoin;
        }
        break;
      case OP("M"):
        if (Numbers(ops, 1)) {
          g.miterLimit = Last(ops, 1, 0);
          g.set |= kSetMiterLimit;
        }
        break;
      case OP("d"):
        if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kArray && ops.back().type == Operand::kNumber) {
          g.dash.clear();
          for (const Operand& o : ops[ops.size() - 2].items) {
            if (o.type == Operand::kNumber) g.dash.push_back(o.number);
          }
          g.dashPhase = ops.back().number;
          g.set |= kSetDash;
        }
        break;
      case OP("i"):
        if (Numbers(ops, 1)) {
          g.flatness = Last(ops, 1, 0);
          g.set |= kSetFlatness;
        }
        break;
      case OP("ri"):
        if (!ops.empty() && ops.back().type == Operand::kName) {
          g.intent = ops.back().text;
          g.set |= kSetIntent;
        }
        break;
      case OP("gs"):
        if (!ops.empty() && ops.back().type == Operand::kName) {
          g.ApplyExtGState(ResourceRef{ops.back().text, Resource("/ExtGState", ops.back().text)});
        }
        break;
      case OP("CS"):
      case OP("cs"):
        if (!ops.empty() && ops.back().type == Operand::kName) {
          bool stroke = code == OP("CS");
          SetColorSpace(stroke ? g.stroke : g.fill, ops.back().text);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case OP("SC"):
      case OP("SCN"):
        SetColor(g.stroke, ops);
        g.set |= kSetStroke;
        break;
      case OP("sc"):
      case OP("scn"):
        SetColor(g.fill, ops);
        g.set |= kSetFill;
        break;
      case OP("G"):
      case OP("g"):
        if (Numbers(ops, 1)) {
          bool stroke = code == OP("G");
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceGray", ops, 1);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case OP("RG"):
      case OP("rg"):
        if (Numbers(ops, 3)) {
          bool stroke = code == OP("RG");
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceRGB", ops, 3);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case OP("K"):
      case OP("k"):
        if (Numbers(ops, 4)) {
          bool stroke = code == OP("K");
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceCMYK", ops, 4);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case OP("m"):
        if (Numbers(ops, 2)) AddSegment(kSegMoveTo, ops, 2);
        break;
      case OP("l"):
        if (Numbers(ops, 2)) AddSegment(kSegLineTo, ops, 2);
        break;
      case OP("c"):
        if (Numbers(ops, 6)) AddSegment(kSegCurveTo, ops, 6);
        break;
      case OP("v"):
        if (Numbers(ops, 4)) AddSegment(kSegCurveToV, ops, 4);
        break;
      case OP("y"):
        if (Numbers(ops, 4)) AddSegment(kSegCurveToY, ops, 4);
        break;
      case OP("re"):
        if (Numbers(ops, 4)) AddSegment(kSegRect, ops, 4);
        break;
      case OP("h"):
        AddSegment(kSegClose, ops, 0);
        break;
      case OP("S"):
        PaintPath(kPaintStroke, false);
        break;
      case OP("s"):
        PaintPath(kPaintStroke, true);
        break;
      case OP("f"):
      case OP("F"):
        PaintPath(kPaintFill, false);
        break;
      case OP("f*"):
        PaintPath(kPaintEoFill, false);
        break;
      case OP("B"):
        PaintPath(kPaintFill | kPaintStroke, false);
        break;
      case OP("B*"):
        PaintPath(kPaintEoFill | kPaintStroke, false);
        break;
      case OP("b"):
        PaintPath(kPaintFill | kPaintStroke, true);
        break;
      case OP("b*"):
        PaintPath(kPaintEoFill | kPaintStroke, true);
        break;
      case OP("n"):
        PaintPath(0, false);
        break;
      case OP("W"):
        m_pendingClip = kClipNonZero;
        break;
      case OP("W*"):
        m_pendingClip = kClipEvenOdd;
        break;
      case OP("BT"):
        EndText();
        m_inText = true;
        m_tm = Matrix();
        m_tlm = Matrix();
        break;
      case OP("ET"):
        EndText();
        break;
      case OP("Tc"):
        if (Numbers(ops, 1)) ts.charSpacing = Last(ops, 1, 0);
        break;
      case OP("Tw"):
        if (Numbers(ops, 1)) ts.wordSpacing = Last(ops, 1, 0);
        break;
      case OP("Tz"):
        if (Numbers(ops, 1)) ts.horizScale = Last(ops, 1, 0);
        break;
      case OP("TL"):
        if (Numbers(ops, 1)) ts.leading = Last(ops, 1, 0);
        break;
      case OP("Ts"):
        if (Numbers(ops, 1)) ts.rise = Last(ops, 1, 0);
        break;
      case OP("Tr"):
        if (Numbers(ops, 1)) ts.renderMode = static_cast<int>(Last(ops, 1, 0));
        break;
      case OP("Tf"):
        if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName && ops.back().type == Operand::kNumber) {
          const std::string& name = ops[ops.size() - 2].text;
          QPDFObjectHandle dict = Resource("/Font", name);
          ts.fontRes = ResourceRef{name, dict};
          ts.font = Font::Cached(dict, m_fonts->fonts);
          ts.fontSize = ops.back().number;
        }
        break;
      case OP("Td"):
        if (Numbers(ops, 2)) MoveText(N(ops, ops.size() - 2), N(ops, ops.size() - 1));
        break;
      case OP("TD"):
        if (Numbers(ops, 2)) {
          ts.leading = -N(ops, ops.size() - 1);
          MoveText(N(ops, ops.size() - 2), N(ops, ops.size() - 1));
        }
        break;
      case OP("Tm"):
        if (Numbers(ops, 6)) {
          m_tlm = LastMatrix(ops);
          m_tm = m_tlm;
        }
        break;
      case OP("T*"):
        MoveText(0, -ts.leading);
        break;
      case OP("Tj"):
        if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text);
        break;
      case OP("TJ"):
        if (!ops.empty() && ops.back().type == Operand::kArray) ShowArray(ops.back());
        break;
      case OP("'"):
        MoveText(0, -ts.leading);
        if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text);
        break;
      case OP("\""):
        if (ops.size() >= 3 && ops.back().type == Operand::kString) {
          ts.wordSpacing = N(ops, ops.size() - 3);
          ts.charSpacing = N(ops, ops.size() - 2);
          MoveText(0, -ts.leading);
          ShowText(ops.back().text);
        }
        break;
      case OP("Do"):
        if (!ops.empty() && ops.back().type == Operand::kName) DoXObject(ops.back().text);
        break;
      case OP("sh"):
        if (!ops.empty() && ops.back().type == Operand::kName) {
          Place(std::make_shared<ShadingElement>())->shading =
              ResourceRef{ops.back().text, Resource("/Shading", ops.back().text)};
        }
        break;
      case OP("BMC"):
        if (!ops.empty() && ops.back().type == Operand::kName) BeginMarked(ops.back().text, nullptr);
        break;
      case OP("BDC"):
        if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName) BeginMarked(ops[ops.size() - 2].text, &ops.back());
        break;
      case OP("EMC"):
        EndMarked();
        break;
      case OP("MP"):
      case OP("DP"): {
        bool dp = code == OP("DP");
        size_t need = dp ? 2 : 1;
        if (ops.size() >= need && ops[ops.size() - need].type == Operand::kName) {
          auto mp = std::make_shared<MarkedPointElement>();
          mp->tag = ops[ops.size() - need].text;
          if (dp) SetProperties(*mp, &ops.back());
          m_text.reset();
          Place(mp);
        }
        break;
      }
      case OP("PS"):
        if (!ops.empty()) {
          auto ps = std::make_shared<PostScriptElement>();
          ps->operandText = ops.back().type == Operand::kString ? ops.back().text : std::string();
          Place(ps);
        }
        break;
      default:
        // Anything else (BX/EX, d0/d1, unknown operators) paints nothing and is dropped.
        break;
    }
  }

  QPDFObjectHandle m_resources;
  std::shared_ptr<FontCache> m_fonts;
  std::shared_ptr<Content> m_content;
  Content* m_current;
  std::vector<Content*> m_marked;
  int m_ignoredMarked = 0;
  State m_state;
  std::vector<State> m_stack;  // saved states: the first m_depth are in use
  size_t m_depth = 0;
  std::vector<PathSegment> m_path;
  int m_pendingClip = kClipNone;
  bool m_inText = false;
  Matrix m_tm, m_tlm;
  std::shared_ptr<TextElement> m_text;
  size_t m_pendingRuns = 1;  // runs that the operator being read shows, for reserving them at once
  Content* m_textOwner = nullptr;
  std::vector<TextRun> m_textClip;
  // The text and graphics state of the runs being shown, taken from m_state again only after an
  // operator that may have changed it.
  TextRun m_proto;
  int m_protoStale = kChangesBoth;
  std::vector<std::vector<Operand>> m_spareItems;  // emptied item vectors of arrays read before
  // Resource category dictionaries (/Font, /ColorSpace...) as looked up in m_resources.
  struct Category {
    std::string_view name;
    QPDFObjectHandle dict;  // uninitialized when the resources have no such dictionary
  };
  std::vector<Category> m_categories;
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
