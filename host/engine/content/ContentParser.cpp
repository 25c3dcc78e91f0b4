#include "host/engine/content/ContentParser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace host {
namespace content {

namespace {

// A number operand as an int parameter (line cap, join): values beyond int are not parameters.
int ToInt(double v) {
  if (!(v >= INT_MIN && v <= INT_MAX)) return 0;
  return static_cast<int>(v);
}

// Builds the elements of a content from what the interpreter reads.
class ElementBuilder : public ContentSink {
 public:
  ElementBuilder(QPDFObjectHandle resources, std::shared_ptr<FontCache> fonts, std::shared_ptr<WorkBudget> budget,
                 bool spend)
      : m_resources(resources),
        m_fonts(std::move(fonts)),
        m_budget(std::move(budget)),
        m_interpreter(*this, resources, ContentInterpreter::Options{true, spend ? m_budget.get() : nullptr}) {
    m_content = std::make_shared<Content>();
    m_content->resources = resources;
    m_content->fonts = m_fonts;
    m_current = m_content.get();
  }

  std::shared_ptr<Content> Run(const std::string& data) {
    m_interpreter.Run(data);
    EndText();
    return m_content;
  }

  std::shared_ptr<Font> LoadFont(QPDFObjectHandle dict) override { return Font::Cached(dict, m_fonts->fonts); }

  void Save() override {
    // Saved states stay in their slots after Q, so that the next q copies into strings and vectors
    // that already exist.
    if (m_depth < m_stack.size()) {
      m_stack[m_depth] = m_state;
    } else {
      m_stack.push_back(m_state);
    }
    ++m_depth;
  }

  void Restore() override {
    if (m_depth == 0) return;
    --m_depth;
    std::swap(m_state, m_stack[m_depth]);
    m_graphicsStale = true;
  }

  void BeginText() override {}

  void EndText() override {
    if (m_text && !m_textClip.empty()) {
      auto clipText = std::make_shared<TextElement>();
      clipText->matrix = m_text->matrix;
      clipText->runs = m_textClip;
      ExtendClip(clipText);
    }
    m_textClip.clear();
    m_text.reset();
  }

  void ShowString(std::string& bytes, size_t following) override {
    const Matrix& ctm = m_interpreter.Ctm();
    if (!m_text || m_text->matrix != ctm || m_text->clip != m_state.clip || m_textOwner != m_current) {
      m_text = Place(std::make_shared<TextElement>());
      m_textOwner = m_current;
    }
    if (m_protoTextVersion != m_interpreter.TextVersion() || !m_protoText) {
      m_proto.text = m_interpreter.Text();
      m_protoTextVersion = m_interpreter.TextVersion();
      m_protoText = true;
    }
    if (m_graphicsStale) {
      m_proto.graphics = m_state.graphics;
      m_graphicsStale = false;
    }
    // Built in place from the prototype: one copy of the states per run.
    std::vector<TextRun>& runs = m_text->runs;
    if (runs.size() == runs.capacity()) runs.reserve(std::max(runs.size() + following + 1, 2 * runs.size()));
    runs.push_back(m_proto);
    TextRun& run = runs.back();
    run.bytes = std::move(bytes);
    run.textMatrix = m_interpreter.TextMatrix();
    if (run.text.renderMode >= 4) m_textClip.push_back(run);
    // The element took the graphics state of its first run from Place.
  }

  bool WantsInlineImages() const override { return true; }

  void InlineImage(InlineImageData& data) override {
    auto img = std::make_shared<ImageElement>();
    img->inlineDict = std::move(data.entries);
    if (!data.colorSpace.empty()) {
      static const char* const kDirect[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "G", "RGB", "CMYK", "I", "Indexed"};
      bool direct = false;
      for (const char* d : kDirect) direct = direct || data.colorSpace == d;
      if (!direct) img->inlineColorSpace = ResourceRef{data.colorSpace, Resource("/ColorSpace", data.colorSpace)};
    }
    img->inlineData = std::move(data.data);
    Place(img);
  }

  void Operator(ContentOp op, Operands& ops) override {
    GraphicState& g = m_state.graphics;
    switch (op) {
      case kOpLineWidth:
      case kOpLineCap:
      case kOpLineJoin:
      case kOpMiterLimit:
      case kOpDash:
      case kOpFlatness:
      case kOpIntent:
      case kOpExtGState:
      case kOpStrokeSpace:
      case kOpFillSpace:
      case kOpStrokeColor:
      case kOpStrokeColorN:
      case kOpFillColor:
      case kOpFillColorN:
      case kOpStrokeGray:
      case kOpFillGray:
      case kOpStrokeRgb:
      case kOpFillRgb:
      case kOpStrokeCmyk:
      case kOpFillCmyk:
        m_graphicsStale = true;
        GraphicsOperator(op, ops, g);
        break;
      case kOpMoveTo:
        if (ops.Numbers(2)) AddSegment(kSegMoveTo, ops, 2);
        break;
      case kOpLineTo:
        if (ops.Numbers(2)) AddSegment(kSegLineTo, ops, 2);
        break;
      case kOpCurveTo:
        if (ops.Numbers(6)) AddSegment(kSegCurveTo, ops, 6);
        break;
      case kOpCurveToV:
        if (ops.Numbers(4)) AddSegment(kSegCurveToV, ops, 4);
        break;
      case kOpCurveToY:
        if (ops.Numbers(4)) AddSegment(kSegCurveToY, ops, 4);
        break;
      case kOpRect:
        if (ops.Numbers(4)) AddSegment(kSegRect, ops, 4);
        break;
      case kOpClosePath:
        AddSegment(kSegClose, ops, 0);
        break;
      case kOpStroke:
        PaintPath(kPaintStroke, false);
        break;
      case kOpCloseStroke:
        PaintPath(kPaintStroke, true);
        break;
      case kOpFill:
      case kOpFillOld:
        PaintPath(kPaintFill, false);
        break;
      case kOpEoFill:
        PaintPath(kPaintEoFill, false);
        break;
      case kOpFillStroke:
        PaintPath(kPaintFill | kPaintStroke, false);
        break;
      case kOpEoFillStroke:
        PaintPath(kPaintEoFill | kPaintStroke, false);
        break;
      case kOpCloseFillStroke:
        PaintPath(kPaintFill | kPaintStroke, true);
        break;
      case kOpCloseEoFillStroke:
        PaintPath(kPaintEoFill | kPaintStroke, true);
        break;
      case kOpEndPath:
        PaintPath(0, false);
        break;
      case kOpClip:
        m_pendingClip = kClipNonZero;
        break;
      case kOpEoClip:
        m_pendingClip = kClipEvenOdd;
        break;
      case kOpXObject:
        if (!ops.empty() && ops.back().type == Operand::kName) DoXObject(ops.back().text);
        break;
      case kOpShading:
        if (!ops.empty() && ops.back().type == Operand::kName) {
          Place(std::make_shared<ShadingElement>())->shading =
              ResourceRef{ops.back().text, Resource("/Shading", ops.back().text)};
        }
        break;
      case kOpBeginMarked:
        if (!ops.empty() && ops.back().type == Operand::kName) BeginMarked(ops.back().text, nullptr);
        break;
      case kOpBeginMarkedProps:
        if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kName) BeginMarked(ops[ops.size() - 2].text, &ops.back());
        break;
      case kOpEndMarked:
        EndMarked();
        break;
      case kOpMarkPoint:
      case kOpMarkPointProps: {
        bool dp = op == kOpMarkPointProps;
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
      case kOpPostScript:
        if (!ops.empty()) {
          auto ps = std::make_shared<PostScriptElement>();
          ps->operandText = ops.back().type == Operand::kString ? ops.back().text : std::string();
          Place(ps);
        }
        break;
      default:
        break;
    }
  }

 private:
  struct State {
    GraphicState graphics;
    std::shared_ptr<Clip> clip;
  };

  QPDFObjectHandle Resource(const char* category, const std::string& name) { return m_interpreter.Resource(category, name); }

  void GraphicsOperator(ContentOp op, Operands& ops, GraphicState& g) {
    switch (op) {
      case kOpLineWidth:
        if (ops.Numbers(1)) {
          g.lineWidth = ops.Last(1, 0);
          g.set |= kSetLineWidth;
        }
        break;
      case kOpLineCap:
        if (ops.Numbers(1)) {
          g.lineCap = ToInt(ops.Last(1, 0));
          g.set |= kSetLineCap;
        }
        break;
      case kOpLineJoin:
        if (ops.Numbers(1)) {
          g.lineJoin = ToInt(ops.Last(1, 0));
          g.set |= kSetLineJoin;
        }
        break;
      case kOpMiterLimit:
        if (ops.Numbers(1)) {
          g.miterLimit = ops.Last(1, 0);
          g.set |= kSetMiterLimit;
        }
        break;
      case kOpDash:
        if (ops.size() >= 2 && ops[ops.size() - 2].type == Operand::kArray && ops.back().type == Operand::kNumber) {
          g.dash.clear();
          for (const Operand& o : ops[ops.size() - 2].items) {
            if (o.type == Operand::kNumber) g.dash.push_back(o.number);
          }
          g.dashPhase = ops.back().number;
          g.set |= kSetDash;
        }
        break;
      case kOpFlatness:
        if (ops.Numbers(1)) {
          g.flatness = ops.Last(1, 0);
          g.set |= kSetFlatness;
        }
        break;
      case kOpIntent:
        if (!ops.empty() && ops.back().type == Operand::kName) {
          g.intent = ops.back().text;
          g.set |= kSetIntent;
        }
        break;
      case kOpExtGState:
        if (!ops.empty() && ops.back().type == Operand::kName) {
          g.ApplyExtGState(ResourceRef{ops.back().text, Resource("/ExtGState", ops.back().text)});
        }
        break;
      case kOpStrokeSpace:
      case kOpFillSpace:
        if (!ops.empty() && ops.back().type == Operand::kName) {
          bool stroke = op == kOpStrokeSpace;
          SetColorSpace(stroke ? g.stroke : g.fill, ops.back().text);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case kOpStrokeColor:
      case kOpStrokeColorN:
        SetColor(g.stroke, ops);
        g.set |= kSetStroke;
        break;
      case kOpFillColor:
      case kOpFillColorN:
        SetColor(g.fill, ops);
        g.set |= kSetFill;
        break;
      case kOpStrokeGray:
      case kOpFillGray:
        if (ops.Numbers(1)) {
          bool stroke = op == kOpStrokeGray;
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceGray", ops, 1);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case kOpStrokeRgb:
      case kOpFillRgb:
        if (ops.Numbers(3)) {
          bool stroke = op == kOpStrokeRgb;
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceRGB", ops, 3);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      case kOpStrokeCmyk:
      case kOpFillCmyk:
        if (ops.Numbers(4)) {
          bool stroke = op == kOpStrokeCmyk;
          DeviceColor(stroke ? g.stroke : g.fill, "DeviceCMYK", ops, 4);
          g.set |= stroke ? kSetStroke : kSetFill;
        }
        break;
      default:
        break;
    }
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

  void SetColor(ColorSpec& color, const Operands& ops) {
    color.values.clear();
    color.pattern = ResourceRef();
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].type == Operand::kNumber) color.values.push_back(ops[i].number);
    }
    if (!ops.empty() && ops.back().type == Operand::kName) {
      color.pattern = ResourceRef{ops.back().text, Resource("/Pattern", ops.back().text)};
    }
  }

  static void DeviceColor(ColorSpec& color, const char* family, const Operands& ops, size_t n) {
    color = ColorSpec();
    color.family = family;
    color.values.clear();
    for (size_t i = 0; i < n; ++i) color.values.push_back(ops.Last(n, i));
  }

  template <class T>
  std::shared_ptr<T> Place(std::shared_ptr<T> e) {
    e->matrix = m_interpreter.Ctm();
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
      c->matrix = m_interpreter.Ctm();
      ExtendClip(c);
    }
    m_path.clear();
    m_pendingClip = kClipNone;
  }

  // A segment of the last n operands (callers checked Numbers).
  void AddSegment(int type, const Operands& ops, size_t n) {
    PathSegment s;
    s.type = type;
    for (size_t i = 0; i < n && i < 6; ++i) s.v[i] = ops.Last(n, i);
    m_path.push_back(s);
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
    c->matrix = m_interpreter.Ctm();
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
        if (!OperandToObject(*props, e.properties)) e.properties = QPDFObjectHandle::parse(props->text, "marked content properties");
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
      f->budget = m_budget;
    } else {
      Place(std::make_shared<XObjectElement>())->xobject = ref;
    }
  }

  QPDFObjectHandle m_resources;
  std::shared_ptr<FontCache> m_fonts;
  std::shared_ptr<WorkBudget> m_budget;
  ContentInterpreter m_interpreter;
  std::shared_ptr<Content> m_content;
  Content* m_current;
  std::vector<Content*> m_marked;
  int m_ignoredMarked = 0;
  State m_state;
  std::vector<State> m_stack;  // saved states: the first m_depth are in use
  size_t m_depth = 0;
  std::vector<PathSegment> m_path;
  int m_pendingClip = kClipNone;
  std::shared_ptr<TextElement> m_text;
  Content* m_textOwner = nullptr;
  std::vector<TextRun> m_textClip;
  // The text and graphics state of the runs being shown, taken again only after they may have
  // changed.
  TextRun m_proto;
  unsigned m_protoTextVersion = 0;
  bool m_protoText = false;
  bool m_graphicsStale = true;
};

}  // namespace

std::string StreamBytes(QPDFObjectHandle stream) {
  auto buf = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

std::shared_ptr<Content> ContentParser::Parse(const std::string& data, QPDFObjectHandle resources,
                                              std::shared_ptr<FontCache> fonts, std::shared_ptr<WorkBudget> budget) {
  if (!fonts) fonts = std::make_shared<FontCache>();
  const bool spend = budget != nullptr;
  if (!budget) budget = std::make_shared<WorkBudget>();
  ElementBuilder builder(resources, fonts, budget, spend);
  return builder.Run(data);
}

std::shared_ptr<Content> ContentParser::ParseForm(QPDFObjectHandle form, QPDFObjectHandle fallbackResources,
                                                  std::shared_ptr<FontCache> fonts, std::shared_ptr<WorkBudget> budget) {
  if (!form.isStream()) throw ContentParseError("form XObject is not a stream");
  QPDFObjectHandle resources = form.getDict().getKey("/Resources");
  if (!resources.isDictionary()) resources = fallbackResources;
  if (budget && !budget->Spend(WorkBudget::kPerForm)) throw ContentParseError("content needs more work than a page may take");
  std::string data;
  try {
    data = StreamBytes(form);
  } catch (std::exception& e) {
    throw ContentParseError(std::string("form content cannot be read: ") + e.what());
  }
  return Parse(data, resources, fonts, budget);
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
