#include "host/engine/words/TextWalk.h"

#include "host/engine/content/ContentParser.h"
#include "host/engine/words/ContentLexer.h"
#include "host/engine/words/SharedFonts.h"

#include <set>
#include <string>
#include <vector>

namespace host {
namespace words {

namespace {

using content::FontCache;
using content::Matrix;
using content::ResourceRef;
using content::TextRun;
using content::TextState;

constexpr int kMaxFormDepth = 16;

struct Operand {
  ContentLexer::Type type = ContentLexer::kOther;
  double number = 0;
  std::string text;
  std::vector<Operand> items;  // of an array
};

struct State {
  Matrix ctm;
  TextState text;
};

std::string StreamBytes(QPDFObjectHandle stream) {
  auto buf = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

class Walker {
 public:
  Walker(FontCache& fonts, const TextWalk::Sink& sink) : m_fonts(fonts), m_sink(sink) {}

  void Run(const std::string& data, QPDFObjectHandle resources, const Matrix& base, int depth) {
    QPDFObjectHandle fontDict = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
    State state;
    state.ctm = base;
    if (depth > 0) state.text = m_outerText;
    std::vector<State> stack;
    Matrix tm, tlm;
    bool inText = false;
    std::vector<Operand> operands;
    std::vector<Operand> arrays;  // arrays under construction
    int dictDepth = 0;
    ContentLexer lexer(data);
    ContentLexer::Token t;
    TextRun run;

    auto show = [&](const std::string& bytes) {
      if (!inText || !state.text.font) return;
      run.bytes = bytes;
      run.text = state.text;
      run.textMatrix = tm;
      m_sink(run, state.ctm);
      tm = run.EndMatrix();
    };
    auto moveText = [&](double tx, double ty) {
      tlm = Matrix::Translate(tx, ty).Then(tlm);
      tm = tlm;
    };
    auto num = [&](size_t fromEnd) -> double {
      const Operand& o = operands[operands.size() - fromEnd];
      return o.number;
    };
    auto numbers = [&](size_t n) {
      if (operands.size() < n) return false;
      for (size_t i = operands.size() - n; i < operands.size(); ++i) {
        if (operands[i].type != ContentLexer::kNumber) return false;
      }
      return true;
    };

    while (lexer.Next(t)) {
      if (dictDepth > 0) {
        if (t.type == ContentLexer::kDictOpen) ++dictDepth;
        if (t.type == ContentLexer::kDictClose && --dictDepth == 0) {
          Operand o;
          o.type = ContentLexer::kDictOpen;
          (arrays.empty() ? operands : arrays.back().items).push_back(o);
        }
        continue;
      }
      switch (t.type) {
        case ContentLexer::kDictOpen:
          dictDepth = 1;
          continue;
        case ContentLexer::kArrayOpen:
          arrays.emplace_back();
          arrays.back().type = ContentLexer::kArrayOpen;
          continue;
        case ContentLexer::kArrayClose:
          if (!arrays.empty()) {
            Operand a = std::move(arrays.back());
            arrays.pop_back();
            (arrays.empty() ? operands : arrays.back().items).push_back(std::move(a));
          }
          continue;
        case ContentLexer::kOperator:
          break;
        default: {
          Operand o;
          o.type = t.type;
          o.number = t.number;
          o.text = std::move(t.text);
          (arrays.empty() ? operands : arrays.back().items).push_back(std::move(o));
          if (operands.size() > 10000) operands.clear();
          continue;
        }
      }
      // An operator ends any array left open.
      arrays.clear();
      const std::string_view op = t.word;
      const size_t n = operands.size();
      // Bytes as unsigned: operator bytes above 0x7F would make the shift undefined.
      const auto byte = [&op](size_t i) { return static_cast<int>(static_cast<unsigned char>(op[i])); };
      switch (op.size() == 1 ? byte(0) : op.size() == 2 ? (byte(0) << 8 | byte(1)) : -1) {
        case 'q':
          stack.push_back(state);
          break;
        case 'Q':
          if (!stack.empty()) {
            state = std::move(stack.back());
            stack.pop_back();
          }
          break;
        case ('c' << 8 | 'm'):
          if (numbers(6)) state.ctm = Matrix{num(6), num(5), num(4), num(3), num(2), num(1)}.Then(state.ctm);
          break;
        case ('B' << 8 | 'T'):
          inText = true;
          tm = tlm = Matrix();
          break;
        case ('E' << 8 | 'T'):
          inText = false;
          break;
        case ('T' << 8 | 'c'):
          if (numbers(1)) state.text.charSpacing = num(1);
          break;
        case ('T' << 8 | 'w'):
          if (numbers(1)) state.text.wordSpacing = num(1);
          break;
        case ('T' << 8 | 'z'):
          if (numbers(1)) state.text.horizScale = num(1);
          break;
        case ('T' << 8 | 'L'):
          if (numbers(1)) state.text.leading = num(1);
          break;
        case ('T' << 8 | 's'):
          if (numbers(1)) state.text.rise = num(1);
          break;
        case ('T' << 8 | 'r'):
          if (numbers(1) && num(1) >= 0 && num(1) <= 7) state.text.renderMode = static_cast<int>(num(1));
          break;
        case ('T' << 8 | 'f'):
          if (n >= 2 && operands[n - 2].type == ContentLexer::kName && operands[n - 1].type == ContentLexer::kNumber) {
            const std::string& name = operands[n - 2].text;
            QPDFObjectHandle dict = fontDict.isDictionary() ? fontDict.getKey("/" + name) : QPDFObjectHandle::newNull();
            state.text.fontRes = ResourceRef{name, dict};
            state.text.font = FontFor(dict, m_fonts);
            state.text.fontSize = operands[n - 1].number;
          }
          break;
        case ('T' << 8 | 'd'):
          if (numbers(2)) moveText(num(2), num(1));
          break;
        case ('T' << 8 | 'D'):
          if (numbers(2)) {
            state.text.leading = -num(1);
            moveText(num(2), num(1));
          }
          break;
        case ('T' << 8 | 'm'):
          if (numbers(6)) tm = tlm = Matrix{num(6), num(5), num(4), num(3), num(2), num(1)};
          break;
        case ('T' << 8 | '*'):
          moveText(0, -state.text.leading);
          break;
        case ('T' << 8 | 'j'):
          if (n >= 1 && operands[n - 1].type == ContentLexer::kString) show(operands[n - 1].text);
          break;
        case '\'':
          moveText(0, -state.text.leading);
          if (n >= 1 && operands[n - 1].type == ContentLexer::kString) show(operands[n - 1].text);
          break;
        case '"':
          if (n >= 3 && operands[n - 1].type == ContentLexer::kString) {
            state.text.wordSpacing = operands[n - 3].number;
            state.text.charSpacing = operands[n - 2].number;
            moveText(0, -state.text.leading);
            show(operands[n - 1].text);
          }
          break;
        case ('T' << 8 | 'J'):
          if (n >= 1 && operands[n - 1].type == ContentLexer::kArrayOpen) {
            const double fs = state.text.fontSize;
            const double th = state.text.horizScale / 100.0;
            const bool vertical = state.text.font && state.text.font->Vertical();
            for (const Operand& item : operands[n - 1].items) {
              if (item.type == ContentLexer::kString) {
                show(item.text);
              } else if (item.type == ContentLexer::kNumber) {
                double adjust = -item.number / 1000.0 * fs;
                tm = (vertical ? Matrix::Translate(0, adjust) : Matrix::Translate(adjust * th, 0)).Then(tm);
              }
            }
          }
          break;
        case ('D' << 8 | 'o'):
          if (n >= 1 && operands[n - 1].type == ContentLexer::kName && xobjects.isDictionary()) {
            DrawForm(xobjects.getKey("/" + operands[n - 1].text), resources, state, depth);
          }
          break;
        case ('B' << 8 | 'I'):
          lexer.SkipInlineImage();
          break;
        default:
          break;
      }
      operands.clear();
    }
  }

 private:
  void DrawForm(QPDFObjectHandle x, QPDFObjectHandle outerResources, const State& state, int depth) {
    if (!x.isStream() || depth >= kMaxFormDepth) return;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Form") return;
    QPDFObjGen id = x.getObjGen();
    if (x.isIndirect() && !m_active.insert(id).second) return;  // a form that draws itself
    Matrix m;
    QPDFObjectHandle mx = dict.getKey("/Matrix");
    if (mx.isArray() && mx.getArrayNItems() == 6) {
      double v[6];
      for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = mx.getArrayItem(i);
        v[i] = item.isNumber() ? item.getNumericValue() : (i == 0 || i == 3 ? 1 : 0);
      }
      m = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    QPDFObjectHandle resources = dict.getKey("/Resources");
    if (!resources.isDictionary()) resources = outerResources;
    std::string data;
    bool readable = true;
    try {
      data = StreamBytes(x);
    } catch (std::exception&) {
      readable = false;
    }
    if (readable) {
      TextState saved = m_outerText;
      m_outerText = state.text;
      Run(data, resources, m.Then(state.ctm), depth + 1);
      m_outerText = saved;
    }
    if (x.isIndirect()) m_active.erase(id);
  }

  FontCache& m_fonts;
  const TextWalk::Sink& m_sink;
  std::set<QPDFObjGen> m_active;
  TextState m_outerText;  // the text state a form starts with
};

}  // namespace

void TextWalk::WalkPage(QPDFObjectHandle page, FontCache& fonts, const Sink& sink) {
  std::string data;
  try {
    data = content::PageContentBytes(page);
  } catch (std::exception&) {
    return;
  }
  Walker walker(fonts, sink);
  walker.Run(data, content::PageResources(page), Matrix(), 0);
}

}  // namespace words
}  // namespace host
