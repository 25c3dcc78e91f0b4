// The one interpreter of content streams: a state machine of the graphics and text state (q/Q,
// cm, BT/ET, the text state operators, text positioning and showing) that hands what it reads to
// a sink: the content model's element builder, or the word finder's walk, which skips paths and
// colours. Both therefore share tokenizer, fonts, decoding and text-state arithmetic, and their
// run boxes and word quads agree.
#pragma once

#include "host/engine/content/ContentLexer.h"
#include "host/engine/content/Font.h"
#include "host/engine/content/GraphicState.h"
#include "host/engine/content/Matrix.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {
namespace content {

// A content stream that cannot be read (a bad token, an unterminated string, array or dictionary),
// or content that asks for more work than a page may take.
class ContentParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operators the interpreter knows, in the order of their names in the interpreter's table.
enum ContentOp : int {
  kOpUnknown = -1,
  kOpSave, kOpRestore, kOpConcat,
  kOpLineWidth, kOpLineCap, kOpLineJoin, kOpMiterLimit, kOpDash, kOpFlatness, kOpIntent, kOpExtGState,
  kOpStrokeSpace, kOpFillSpace, kOpStrokeColor, kOpStrokeColorN, kOpFillColor, kOpFillColorN,
  kOpStrokeGray, kOpFillGray, kOpStrokeRgb, kOpFillRgb, kOpStrokeCmyk, kOpFillCmyk,
  kOpMoveTo, kOpLineTo, kOpCurveTo, kOpCurveToV, kOpCurveToY, kOpRect, kOpClosePath,
  kOpStroke, kOpCloseStroke, kOpFill, kOpFillOld, kOpEoFill, kOpFillStroke, kOpEoFillStroke,
  kOpCloseFillStroke, kOpCloseEoFillStroke, kOpEndPath, kOpClip, kOpEoClip,
  kOpBeginText, kOpEndText, kOpCharSpacing, kOpWordSpacing, kOpHorizScale, kOpLeading, kOpFont, kOpRender,
  kOpRise, kOpMoveText, kOpMoveTextLeading, kOpTextMatrix, kOpNextLine, kOpShow, kOpShowArray,
  kOpNextLineShow, kOpNextLineShowSpaced,
  kOpXObject, kOpShading, kOpBeginMarked, kOpBeginMarkedProps, kOpEndMarked, kOpMarkPoint,
  kOpMarkPointProps, kOpPostScript, kOpBeginImage,
  kOpCount
};

// One operand: a number, a name (without slash), a string, an array (its items) or a dictionary
// (its keys and values as items, and its PDF text as written).
struct Operand {
  enum Type : unsigned char { kNumber, kName, kString, kArray, kDict, kOther };
  Type type = kOther;
  ContentLexer::Type token = ContentLexer::kBad;  // of a simple operand
  bool integer = false;
  double number = 0;
  std::string_view raw;  // a number's text while its value is not read yet (then number is 0)
  std::string text;  // name, string bytes, keyword, the PDF text of a dictionary or of a number in one
  std::vector<Operand> items;
};

// The operands of one operator. Slots are kept from operator to operator, so that the strings of
// names and operands are allocated once per content rather than once per operand.
class Operands {
 public:
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  Operand& operator[](size_t i) { return m_items[i]; }
  const Operand& operator[](size_t i) const { return m_items[i]; }
  Operand& back() { return m_items[m_size - 1]; }
  const Operand& back() const { return m_items[m_size - 1]; }
  Operand* begin() { return m_items.data(); }
  Operand* end() { return m_items.data() + m_size; }
  Operand& Push();
  void Pop() { --m_size; }
  void Clear() { m_size = 0; }
  // Reads the values of the numbers among the operands, in arrays too.
  void ReadNumbers();

  // Whether the last n operands are numbers.
  bool Numbers(size_t n) const;
  // Operand i of the last n (callers checked Numbers).
  double Last(size_t n, size_t i) const { return m_items[m_size - n + i].number; }
  Matrix LastMatrix() const { return Matrix{Last(6, 0), Last(6, 1), Last(6, 2), Last(6, 3), Last(6, 4), Last(6, 5)}; }
  // A number operand by index, 0 for anything else.
  double NumberAt(size_t i) const { return i < m_size && m_items[i].type == Operand::kNumber ? m_items[i].number : 0.0; }

 private:
  std::vector<Operand> m_items;
  size_t m_size = 0;
};

// A dictionary or array operand as an object, built from its items as QPDF's parser builds it from
// its text. False for what that parser would warn about (words, missing values, repeated keys).
bool OperandToObject(const Operand& o, QPDFObjectHandle& out);

// An inline image as read: its dictionary entries (key without slash, value as PDF text), the
// colour space name it gives when that is a name, and its data.
struct InlineImageData {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string colorSpace;
  std::string data;
};

// How much work the forms drawn on one page (at any depth) may take, in operators: forms that
// draw other forms several times each ask for exponentially much, from a few kilobytes of file.
// A page's own content is read whatever its length: that work grows with the file.
struct WorkBudget {
  static constexpr long long kPerPage = 20000000;
  // What reading one form costs besides its operators (its stream decoded, its reading set up), so
  // that a page reads at most some twenty thousand forms.
  static constexpr long long kPerForm = 1000;
  long long left = kPerPage;
  // Takes n from the budget; false once it is spent.
  bool Spend(long long n) {
    left -= n;
    return left >= 0;
  }
};

class ContentInterpreter;

// What the interpreter hands over. The state (CTM, text state, text matrix) is the interpreter's.
class ContentSink {
 public:
  virtual ~ContentSink() = default;
  // The font of a font dictionary named by Tf.
  virtual std::shared_ptr<Font> LoadFont(QPDFObjectHandle dict) = 0;
  // q and Q, after the interpreter saved or restored the CTM and the text state.
  virtual void Save() {}
  virtual void Restore() {}
  virtual void BeginText() {}
  virtual void EndText() {}
  // One string shown (Tj, ', " or a string of TJ) at the interpreter's text matrix; the bytes are
  // the sink's to take. `following` counts the strings of the same operator still to come.
  virtual void ShowString(std::string& bytes, size_t following) = 0;
  // Every other operator the interpreter knows (graphics state, colour, paths, clipping, XObjects,
  // shadings, marked content, PostScript); the operands are the sink's to take from.
  virtual void Operator(ContentOp, Operands&) {}
  // Whether the sink reads the numbers among the operands of such an operator: the text of numbers
  // nobody reads is not converted (most numbers of a page are those of its paths).
  virtual bool ReadsNumbers(ContentOp) const { return true; }
  // Inline images: passed over unless the sink asks for them.
  virtual bool WantsInlineImages() const { return false; }
  virtual void InlineImage(InlineImageData&) {}
};

class ContentInterpreter {
 public:
  struct Options {
    // Malformed content throws ContentParseError; otherwise it is read on as readers do.
    bool strict = true;
    // Spent per operator when given: once it is gone, reading stops (throws when strict).
    WorkBudget* budget = nullptr;
  };

  ContentInterpreter(ContentSink& sink, QPDFObjectHandle resources, Options options);

  // Starts from a caller's state (a form drawn where the CTM and text state are these).
  void SetInitialState(const Matrix& ctm, const TextState& text);
  // Reads content bytes; may be called again for more content in the same state.
  void Run(std::string_view data);

  const Matrix& Ctm() const { return m_state.ctm; }
  const TextState& Text() const { return m_state.text; }
  const Matrix& TextMatrix() const { return m_tm; }
  // Counts the changes of the text state (a run shown with an unchanged count has the same state).
  unsigned TextVersion() const { return m_textVersion; }
  QPDFObjectHandle Resources() const { return m_resources; }
  bool Strict() const { return m_options.strict; }
  // A named resource of a category ("/Font", "/XObject"...); null when missing.
  QPDFObjectHandle Resource(const char* category, const std::string& name);

 private:
  struct State {
    Matrix ctm;
    TextState text;
  };

  void Fail(const std::string& what);
  void Execute(int op);
  void ShowText(std::string& bytes, size_t following);
  void ShowArray(Operand& array);
  void MoveText(double tx, double ty);
  void ReadInlineImage(ContentLexer& lexer, std::string_view data);

  ContentSink& m_sink;
  QPDFObjectHandle m_resources;
  Options m_options;
  State m_state;
  std::vector<State> m_stack;  // saved states: the first m_depth are in use
  size_t m_depth = 0;
  Matrix m_tm, m_tlm;
  unsigned m_textVersion = 0;
  Operands m_operands;
  // Resource category dictionaries (/Font, /XObject...) as looked up in m_resources.
  struct Category {
    std::string_view name;
    QPDFObjectHandle dict;  // uninitialized when the resources have no such dictionary
  };
  std::vector<Category> m_categories;
};

}  // namespace content
}  // namespace host
