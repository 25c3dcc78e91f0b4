#include "host/engine/content/ContentInterpreter.h"

#include "host/engine/content/TextRun.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace host {
namespace content {

namespace {

// Operator names in the order of ContentOp.
constexpr std::string_view kOperatorNames[] = {
    "q",  "Q",  "cm", "w",  "J",  "j",  "M",  "d",  "i",  "ri", "gs", "CS", "cs", "SC",  "SCN", "sc",  "scn",
    "G",  "g",  "RG", "rg", "K",  "k",  "m",  "l",  "c",  "v",  "y",  "re", "h",  "S",   "s",   "f",   "F",
    "f*", "B",  "B*", "b",  "b*", "n",  "W",  "W*", "BT", "ET", "Tc", "Tw", "Tz", "TL",  "Tf",  "Tr",  "Ts",
    "Td", "TD", "Tm", "T*", "Tj", "TJ", "'",  "\"", "Do", "sh", "BMC", "BDC", "EMC", "MP", "DP",  "PS",  "BI"};
static_assert(sizeof(kOperatorNames) / sizeof(kOperatorNames[0]) == kOpCount, "one name per operator");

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

constexpr std::array<OperatorKey, kOpCount> SortedOperators() {
  std::array<OperatorKey, kOpCount> keys{};
  for (int i = 0; i < kOpCount; ++i) keys[static_cast<size_t>(i)] = OperatorKey{PackOperator(kOperatorNames[i]), i};
  for (size_t i = 1; i < keys.size(); ++i) {
    for (size_t j = i; j > 0 && keys[j - 1].key > keys[j].key; --j) {
      OperatorKey t = keys[j - 1];
      keys[j - 1] = keys[j];
      keys[j] = t;
    }
  }
  return keys;
}

constexpr std::array<OperatorKey, kOpCount> kSortedOperators = SortedOperators();

int LookupOperator(std::string_view op) {
  if (op.empty() || op.size() > 3) return kOpUnknown;
  const uint32_t key = PackOperator(op);
  auto it = std::lower_bound(kSortedOperators.begin(), kSortedOperators.end(), key,
                             [](const OperatorKey& k, uint32_t v) { return k.key < v; });
  return it != kSortedOperators.end() && it->key == key ? it->code : kOpUnknown;
}

// The operators Execute reads itself (the graphics state stack, the CTM and text); it hands the rest to
// the sink.
bool ReadsItself(int op) {
  switch (op) {
    case kOpSave: case kOpRestore: case kOpConcat: case kOpBeginText: case kOpEndText: case kOpCharSpacing:
    case kOpWordSpacing: case kOpHorizScale: case kOpLeading: case kOpRise: case kOpRender: case kOpFont:
    case kOpMoveText: case kOpMoveTextLeading: case kOpTextMatrix: case kOpNextLine: case kOpShow:
    case kOpShowArray: case kOpNextLineShow: case kOpNextLineShowSpaced:
      return true;
    default:
      return false;
  }
}

// Nested operands are freed recursively: the depth a file can ask for is bounded.
constexpr size_t kMaxNesting = 64;
constexpr size_t kMaxOperands = 10000;

}  // namespace

Operand& Operands::Push() {
  if (m_size == m_items.size()) m_items.emplace_back();
  Operand& o = m_items[m_size++];
  o.type = Operand::kOther;
  o.integer = false;
  o.number = 0;
  o.raw = std::string_view();
  o.text.clear();
  o.items.clear();
  return o;
}

namespace {

void ReadNumber(Operand& o) {
  if (o.type == Operand::kNumber && !o.raw.empty()) {
    o.number = ParseContentNumber(o.raw);
    o.raw = std::string_view();
  }
  for (Operand& item : o.items) ReadNumber(item);
}

}  // namespace

void Operands::ReadNumbers() {
  for (size_t i = 0; i < m_size; ++i) ReadNumber(m_items[i]);
}

bool Operands::Numbers(size_t n) const {
  if (m_size < n) return false;
  for (size_t i = m_size - n; i < m_size; ++i) {
    if (m_items[i].type != Operand::kNumber) return false;
  }
  return true;
}

bool OperandToObject(const Operand& o, QPDFObjectHandle& out) {
  switch (o.type) {
    case Operand::kArray: {
      std::vector<QPDFObjectHandle> items(o.items.size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!OperandToObject(o.items[i], items[i])) return false;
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
        if (!OperandToObject(o.items[i + 1], value)) return false;
        if (!items.emplace("/" + o.items[i].text, value).second) return false;
      }
      out = QPDFObjectHandle::newDictionary(items);
      return true;
    }
    case Operand::kNumber:
      if (o.integer) {
        out = QPDFObjectHandle::newInteger(QUtil::string_to_ll(o.text.c_str()));
      } else {
        out = QPDFObjectHandle::newReal(o.text);
      }
      return true;
    case Operand::kName:
      out = QPDFObjectHandle::newName("/" + o.text);
      return true;
    case Operand::kString:
      out = QPDFObjectHandle::newString(o.text);
      return true;
    default:
      break;
  }
  if (o.token == ContentLexer::kBool) {
    out = QPDFObjectHandle::newBool(o.text == "true");
    return true;
  }
  if (o.token == ContentLexer::kNull) {
    out = QPDFObjectHandle::newNull();
    return true;
  }
  return false;
}

ContentInterpreter::ContentInterpreter(ContentSink& sink, QPDFObjectHandle resources, Options options)
    : m_sink(sink), m_resources(resources), m_options(options) {}

void ContentInterpreter::SetInitialState(const Matrix& ctm, const TextState& text) {
  m_state.ctm = ctm;
  m_state.text = text;
  ++m_textVersion;
}

void ContentInterpreter::Fail(const std::string& what) { throw ContentParseError(what); }

QPDFObjectHandle ContentInterpreter::Resource(const char* category, const std::string& name) {
  // The category dictionaries are looked up once per content: fonts, colour spaces and graphics
  // states are named again and again.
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

void ContentInterpreter::Run(std::string_view data) {
  // Numbers are converted when their operator is read (ReadNumbers), not as they are met.
  ContentLexer lexer(data, false);
  ContentLexer::Token t;
  const bool strict = m_options.strict;
  // Compound operands being read: each is the last item of the one before, or an operand.
  std::vector<Operand*> open;
  size_t ignoredDepth = 0;  // nesting beyond the limit, passed over when not strict
  size_t dictStart[kMaxNesting];  // where each open dictionary starts in the data
  int openDicts = 0;
  m_operands.Clear();
  while (lexer.Next(t)) {
    Operand* o = nullptr;
    switch (t.type) {
      case ContentLexer::kBad:
        if (strict) Fail(std::string("bad token in content: ") + t.error);
        continue;
      case ContentLexer::kBrace:
        continue;
      case ContentLexer::kWord: {
        const int op = open.empty() || !strict ? LookupOperator(t.raw) : kOpUnknown;
        if (!open.empty() && op != kOpUnknown) {
          // An operator inside an array or dictionary: readers read on from the operator, with
          // what was left open dropped.
          m_operands.Pop();  // the outermost of them
          open.clear();
          openDicts = 0;
          ignoredDepth = 0;
        }
        if (open.empty()) {
          if (op == kOpBeginImage) {
            ReadInlineImage(lexer, data);
          } else if (op != kOpUnknown) {
            if (m_options.budget && !m_options.budget->Spend(1)) {
              if (strict) Fail("content needs more work than a page may take");
              return;
            }
            Execute(op);
          }
          m_operands.Clear();
          continue;
        }
        break;  // words inside arrays (true/false in some producers' output) are kept as text
      }
      case ContentLexer::kArrayOpen:
      case ContentLexer::kDictOpen:
        if (open.size() >= kMaxNesting || ignoredDepth > 0) {
          if (strict) Fail("arrays or dictionaries nested too deeply in content");
          ++ignoredDepth;
          continue;
        }
        o = open.empty() ? &m_operands.Push() : &open.back()->items.emplace_back();
        o->type = t.type == ContentLexer::kArrayOpen ? Operand::kArray : Operand::kDict;
        o->items.clear();
        o->text.clear();
        if (o->type == Operand::kDict) dictStart[openDicts++] = static_cast<size_t>(t.raw.data() - data.data());
        open.push_back(o);
        continue;
      case ContentLexer::kArrayClose:
      case ContentLexer::kDictClose: {
        if (ignoredDepth > 0) {
          --ignoredDepth;
          continue;
        }
        const Operand::Type want = t.type == ContentLexer::kArrayClose ? Operand::kArray : Operand::kDict;
        if (open.empty() || open.back()->type != want) {
          if (strict) Fail("unbalanced array or dictionary in content");
          // Readers close what was left open inside the one this closes, if any is open.
          size_t match = open.size();
          while (match > 0 && open[match - 1]->type != want) --match;
          if (match == 0) continue;
          while (open.size() > match) {
            if (open.back()->type == Operand::kDict) --openDicts;
            open.pop_back();
          }
        }
        if (want == Operand::kDict) {
          // Dictionaries (inline properties) keep their PDF text, for what is parsed again.
          const size_t start = dictStart[--openDicts];
          const size_t end = static_cast<size_t>(t.raw.data() - data.data()) + t.raw.size();
          open.back()->text.assign(data.substr(start, end - start));
        }
        open.pop_back();
        if (open.empty() && m_operands.size() > kMaxOperands) {
          if (strict) Fail("too many operands in content");
          m_operands.Clear();
        }
        continue;
      }
      default:
        break;
    }
    if (ignoredDepth > 0) continue;
    o = open.empty() ? &m_operands.Push() : &open.back()->items.emplace_back();
    o->token = t.type;
    switch (t.type) {
      case ContentLexer::kNumber:
        o->type = Operand::kNumber;
        o->number = 0;
        o->raw = t.raw;
        o->integer = t.integer;
        if (openDicts > 0) o->text.assign(t.raw);
        break;
      case ContentLexer::kName:
        o->type = Operand::kName;
        o->text.swap(t.text);
        break;
      case ContentLexer::kString:
        o->type = Operand::kString;
        o->text.swap(t.text);
        break;
      default:
        o->type = Operand::kOther;
        o->text.assign(t.raw);
        break;
    }
    if (open.empty() && m_operands.size() > kMaxOperands) {
      if (strict) Fail("too many operands in content");
      m_operands.Clear();
    }
  }
  if (!open.empty() && strict) Fail("unterminated array or dictionary in content");
  m_operands.Clear();
}

void ContentInterpreter::ReadInlineImage(ContentLexer& lexer, std::string_view data) {
  const bool strict = m_options.strict;
  const bool keep = m_sink.WantsInlineImages();
  InlineImageData image;
  std::string key, value;
  int depth = 0;
  ContentLexer::Token t;
  for (;;) {
    if (!lexer.Next(t) || t.type == ContentLexer::kBad) {
      if (strict) Fail("unterminated inline image");
      lexer.SetPosition(data.size());
      return;
    }
    if (t.type == ContentLexer::kWord && t.raw == "ID" && depth == 0) break;
    if (t.type == ContentLexer::kArrayOpen || t.type == ContentLexer::kDictOpen) ++depth;
    if (t.type == ContentLexer::kArrayClose || t.type == ContentLexer::kDictClose) --depth;
    if (key.empty()) {
      if (t.type != ContentLexer::kName) {
        if (strict) Fail("bad inline image dictionary");
        continue;
      }
      key = t.text;
      if (key.empty()) key = " ";  // a key of its own, so that a value follows
      continue;
    }
    if (!value.empty()) value += ' ';
    value.append(t.raw);
    if (depth == 0) {
      if ((key == "CS" || key == "ColorSpace") && t.type == ContentLexer::kName) image.colorSpace = t.text;
      if (keep) image.entries.emplace_back(key, value);
      key.clear();
      value.clear();
    }
  }
  // The data starts after the single white-space byte after ID; QPDF's reader finds where it ends,
  // as it does for every inline image that QPDF itself reads.
  Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), data.size());
  auto input = std::make_shared<BufferInputSource>("inline image", &buffer);
  input->seek(static_cast<qpdf_offset_t>(std::min(lexer.Position() + 1, data.size())), SEEK_SET);
  QPDFTokenizer tok;
  tok.allowEOF();
  tok.expectInlineImage(input);
  QPDFTokenizer::Token image_data = tok.readToken(input, "inline image", true);
  if (image_data.getType() != QPDFTokenizer::tt_inline_image) {
    if (strict) Fail("unterminated inline image data");
    lexer.SetPosition(data.size());
    return;
  }
  lexer.SetPosition(static_cast<size_t>(input->tell()));
  if (!lexer.Next(t) || t.type != ContentLexer::kWord || t.raw != "EI") {
    if (strict) Fail("inline image without EI");
    return;
  }
  if (!keep) return;
  image.data = image_data.getValue();
  m_sink.InlineImage(image);
}

void ContentInterpreter::MoveText(double tx, double ty) {
  m_tlm = Matrix::Translate(tx, ty).Then(m_tlm);
  m_tm = m_tlm;
}

void ContentInterpreter::ShowText(std::string& bytes, size_t following) {
  // Readers draw text shown outside BT/ET too, where the text matrix is: so it is read here.
  const Matrix end = TextAdvance(m_state.text, bytes, m_tm);
  m_sink.ShowString(bytes, following);
  m_tm = end;
}

void ContentInterpreter::ShowArray(Operand& array) {
  const TextState& ts = m_state.text;
  const double fs = ts.fontSize;
  const double th = ts.horizScale / 100.0;
  const bool vertical = ts.font && ts.font->Vertical();
  size_t strings = static_cast<size_t>(
      std::count_if(array.items.begin(), array.items.end(), [](const Operand& o) { return o.type == Operand::kString; }));
  for (Operand& item : array.items) {
    if (item.type == Operand::kString) {
      ShowText(item.text, --strings);
    } else if (item.type == Operand::kNumber) {
      double adjust = -item.number / 1000.0 * fs;
      m_tm = (vertical ? Matrix::Translate(0, adjust) : Matrix::Translate(adjust * th, 0)).Then(m_tm);
    }
  }
}

void ContentInterpreter::Execute(int op) {
  Operands& ops = m_operands;
  TextState& ts = m_state.text;
  if (!ReadsItself(op)) {
    if (m_sink.ReadsNumbers(static_cast<ContentOp>(op))) ops.ReadNumbers();
    m_sink.Operator(static_cast<ContentOp>(op), ops);
    return;
  }
  ops.ReadNumbers();
  switch (op) {
    case kOpSave:
      // Saved states stay in their slots after Q, so that the next q copies into what exists.
      if (m_depth < m_stack.size()) {
        m_stack[m_depth] = m_state;
      } else {
        m_stack.push_back(m_state);
      }
      ++m_depth;
      m_sink.Save();
      break;
    case kOpRestore:
      // An unbalanced Q changes nothing.
      if (m_depth > 0) {
        --m_depth;
        std::swap(m_state, m_stack[m_depth]);
        ++m_textVersion;
        m_sink.Restore();
      }
      break;
    case kOpConcat:
      if (ops.Numbers(6)) m_state.ctm = ops.LastMatrix().Then(m_state.ctm);
      break;
    case kOpBeginText:
      m_sink.EndText();  // a BT without ET ends the text object before
      m_tm = Matrix();
      m_tlm = Matrix();
      m_sink.BeginText();
      break;
    case kOpEndText:
      m_sink.EndText();
      break;
    case kOpCharSpacing:
      if (ops.Numbers(1)) ts.charSpacing = ops.Last(1, 0);
      ++m_textVersion;
      break;
    case kOpWordSpacing:
      if (ops.Numbers(1)) ts.wordSpacing = ops.Last(1, 0);
      ++m_textVersion;
      break;
    case kOpHorizScale:
      if (ops.Numbers(1)) ts.horizScale = ops.Last(1, 0);
      ++m_textVersion;
      break;
    case kOpLeading:
      if (ops.Numbers(1)) ts.leading = ops.Last(1, 0);
      ++m_textVersion;
      break;
    case kOpRise:
      if (ops.Numbers(1)) ts.rise = ops.Last(1, 0);
      ++m_textVersion;
      break;
    case kOpRender:
      // Modes are 0 to 7; anything else is not a mode and changes nothing.
      if (ops.Numbers(1) && ops.Last(1, 0) >= 0 && ops.Last(1, 0) <= 7) ts.renderMode = static_cast<int>(ops.Last(1, 0));
      ++m_textVersion;
      break;
    case kOpFont:
      if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName && ops.back().type == Operand::kNumber) {
        const std::string& name = ops[ops.size() - 2].text;
        QPDFObjectHandle dict = Resource("/Font", name);
        ts.fontRes = ResourceRef{name, dict};
        ts.font = m_sink.LoadFont(dict);
        ts.fontSize = ops.back().number;
      }
      ++m_textVersion;
      break;
    case kOpMoveText:
      if (ops.Numbers(2)) MoveText(ops.Last(2, 0), ops.Last(2, 1));
      break;
    case kOpMoveTextLeading:
      if (ops.Numbers(2)) {
        ts.leading = -ops.Last(2, 1);
        ++m_textVersion;
        MoveText(ops.Last(2, 0), ops.Last(2, 1));
      }
      break;
    case kOpTextMatrix:
      if (ops.Numbers(6)) {
        m_tlm = ops.LastMatrix();
        m_tm = m_tlm;
      }
      break;
    case kOpNextLine:
      MoveText(0, -ts.leading);
      break;
    case kOpShow:
      if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text, 0);
      break;
    case kOpShowArray:
      if (!ops.empty() && ops.back().type == Operand::kArray) ShowArray(ops.back());
      break;
    case kOpNextLineShow:
      MoveText(0, -ts.leading);
      if (!ops.empty() && ops.back().type == Operand::kString) ShowText(ops.back().text, 0);
      break;
    case kOpNextLineShowSpaced:
      if (ops.size() >= 3 && ops.back().type == Operand::kString) {
        ts.wordSpacing = ops.NumberAt(ops.size() - 3);
        ts.charSpacing = ops.NumberAt(ops.size() - 2);
        ++m_textVersion;
        MoveText(0, -ts.leading);
        ShowText(ops.back().text, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace content
}  // namespace host
