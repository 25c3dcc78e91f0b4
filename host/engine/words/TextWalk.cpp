#include "host/engine/words/TextWalk.h"

#include "host/engine/content/ContentInterpreter.h"
#include "host/engine/content/ContentParser.h"
#include "host/engine/words/SharedFonts.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace host {
namespace words {

namespace {

using content::ContentInterpreter;
using content::ContentOp;
using content::FontCache;
using content::Matrix;
using content::Operands;
using content::TextRun;
using content::TextState;
using content::WorkBudget;

constexpr int kMaxFormDepth = 16;

// What the walks of one page share: fonts, the callback, the forms being read (a form that draws
// itself is not read again inside itself), the forms' decoded bytes and the work budget.
struct PageWalk {
  FontCache& fonts;
  const TextWalk::Sink& sink;
  std::set<QPDFObjGen> active;
  std::map<QPDFObjGen, std::string> formBytes;
  WorkBudget budget;
};

// The walk of one content: the page's, or a form's drawn from it.
class ContentWalk : public content::ContentSink {
 public:
  ContentWalk(PageWalk& page, QPDFObjectHandle resources, int depth)
      : m_page(page),
        m_depth(depth),
        m_interpreter(*this, resources, ContentInterpreter::Options{false, depth > 0 ? &page.budget : nullptr}) {}

  void Run(const std::string& data, const Matrix& ctm, const TextState& text) {
    if (m_depth > 0) m_interpreter.SetInitialState(ctm, text);
    m_interpreter.Run(data);
  }

  std::shared_ptr<content::Font> LoadFont(QPDFObjectHandle dict) override { return FontFor(dict, m_page.fonts); }

  void ShowString(std::string& bytes, size_t) override {
    if (!m_interpreter.Text().font) return;
    if (m_textVersion != m_interpreter.TextVersion() || !m_hasText) {
      m_run.text = m_interpreter.Text();
      m_textVersion = m_interpreter.TextVersion();
      m_hasText = true;
    }
    m_run.bytes.swap(bytes);
    m_run.textMatrix = m_interpreter.TextMatrix();
    m_page.sink(m_run, m_interpreter.Ctm());
  }

  void Operator(ContentOp op, Operands& ops) override {
    if (op != content::kOpXObject || ops.empty() || ops.back().type != content::Operand::kName) return;
    DrawForm(m_interpreter.Resource("/XObject", ops.back().text));
  }
  // Only the name of a form drawn is read here.
  bool ReadsNumbers(ContentOp) const override { return false; }

 private:
  void DrawForm(QPDFObjectHandle x) {
    if (!x.isStream() || m_depth >= kMaxFormDepth) return;
    QPDFObjectHandle dict = x.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Form") return;
    if (!m_page.budget.Spend(WorkBudget::kPerForm)) return;
    const bool indirect = x.isIndirect();
    const QPDFObjGen id = indirect ? x.getObjGen() : QPDFObjGen();
    if (indirect && !m_page.active.insert(id).second) return;  // a form that draws itself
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
    if (!resources.isDictionary()) resources = m_interpreter.Resources();
    const std::string* data = FormBytes(x, indirect, id);
    if (data) {
      ContentWalk form(m_page, resources, m_depth + 1);
      form.Run(*data, m.Then(m_interpreter.Ctm()), m_interpreter.Text());
    }
    if (indirect) m_page.active.erase(id);
  }

  // A form's decoded content, decoded once per page however often the form is drawn; null when it
  // cannot be decoded.
  const std::string* FormBytes(QPDFObjectHandle x, bool indirect, QPDFObjGen id) {
    if (indirect) {
      auto it = m_page.formBytes.find(id);
      if (it != m_page.formBytes.end()) return &it->second;
    }
    std::string data;
    try {
      data = content::StreamBytes(x);
    } catch (std::exception&) {
      return nullptr;
    }
    if (!indirect) {
      m_direct = std::move(data);
      return &m_direct;
    }
    return &m_page.formBytes.emplace(id, std::move(data)).first->second;
  }

  PageWalk& m_page;
  int m_depth;
  ContentInterpreter m_interpreter;
  TextRun m_run;
  unsigned m_textVersion = 0;
  bool m_hasText = false;
  std::string m_direct;  // the bytes of a form that is a direct object
};

}  // namespace

void TextWalk::WalkPage(QPDFObjectHandle page, FontCache& fonts, const Sink& sink) {
  std::string data;
  try {
    data = content::PageContentBytes(page);
  } catch (std::exception&) {
    return;
  }
  PageWalk walk{fonts, sink, {}, {}, WorkBudget()};
  ContentWalk(walk, content::PageResources(page), 0).Run(data, Matrix(), TextState());
}

}  // namespace words
}  // namespace host
