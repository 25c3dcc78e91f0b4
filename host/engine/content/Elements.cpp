#include "host/engine/content/Elements.h"

#include "host/engine/content/Content.h"
#include "host/engine/content/ContentParser.h"

#include <algorithm>

namespace host {
namespace content {

Rect Element::BBox() const {
  if (Kind() == kKindXObject) return matrix.Apply(Rect{0, 0, 1, 1});
  return Rect();
}

Rect PathElement::BBox() const {
  bool any = false;
  Rect r;
  auto add = [&](double x, double y) {
    Point p = matrix.Apply(x, y);
    if (!any) r = Rect{p.x, p.y, p.x, p.y};
    else r.Unite(Rect{p.x, p.y, p.x, p.y});
    any = true;
  };
  for (const PathSegment& s : segments) {
    switch (s.type) {
      case kSegMoveTo:
      case kSegLineTo:
        add(s.v[0], s.v[1]);
        break;
      case kSegCurveTo:
        add(s.v[0], s.v[1]);
        add(s.v[2], s.v[3]);
        add(s.v[4], s.v[5]);
        break;
      case kSegCurveToV:
      case kSegCurveToY:
        add(s.v[0], s.v[1]);
        add(s.v[2], s.v[3]);
        break;
      case kSegRect:
        add(s.v[0], s.v[1]);
        add(s.v[0] + s.v[2], s.v[1] + s.v[3]);
        break;
      default:
        break;
    }
  }
  return r;
}

Rect TextElement::BBox() const {
  bool any = false;
  Rect r;
  for (const TextRun& run : runs) {
    Rect b = run.BBox(matrix);
    if (run.bytes.empty()) continue;
    if (!any) r = b;
    else r.Unite(b);
    any = true;
  }
  return r;
}

int TextElement::NumChars() const {
  int n = 0;
  for (const TextRun& r : runs) n += r.NumChars();
  return n;
}

int TextElement::RunFirstChar(size_t run) const {
  int n = 0;
  for (size_t i = 0; i < run && i < runs.size(); ++i) n += runs[i].NumChars();
  return n;
}

bool TextElement::FindChar(int charIndex, size_t& run, int& indexInRun) const {
  if (charIndex < 0) return false;
  int first = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    int n = runs[i].NumChars();
    if (charIndex < first + n) {
      run = i;
      indexInRun = charIndex - first;
      return true;
    }
    first += n;
  }
  return false;
}

bool TextElement::SplitRunAt(int charIndex) {
  size_t run;
  int at;
  if (!FindChar(charIndex, run, at)) return false;
  if (at == 0) return true;
  std::vector<PlacedChar> chars = runs[run].Layout(Matrix());
  if (static_cast<size_t>(at) >= chars.size()) return false;  // no font: no character boundaries
  const PlacedChar& c = chars[static_cast<size_t>(at)];
  TextRun tail = runs[run];
  tail.bytes = runs[run].bytes.substr(c.offset);
  tail.textMatrix = c.textMatrix;
  runs[run].bytes.resize(c.offset);
  runs.insert(runs.begin() + static_cast<long>(run) + 1, std::move(tail));
  return true;
}

void TextElement::AddRun(int index, TextRun run) {
  run.textMatrix = run.textMatrix.Then(matrix.Inverse());
  size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), runs.size());
  runs.insert(runs.begin() + static_cast<long>(at), std::move(run));
  if (runs.size() == 1) graphics = runs.front().graphics;
}

Rect ImageElement::BBox() const { return matrix.Apply(Rect{0, 0, 1, 1}); }

std::shared_ptr<Element> FormElement::Clone() const {
  auto copy = std::make_shared<FormElement>(*this);
  if (m_content) copy->m_content = m_content->Clone();
  return copy;
}

std::shared_ptr<Content> FormElement::GetContent() {
  if (!m_content) m_content = ContentParser::ParseForm(xobject.object, outerResources, fonts, budget);
  return m_content;
}

namespace {

// The form dictionary's array of `count` numbers under the key (a non-number as 0); false when the form
// has no such array.
bool FormNumbers(QPDFObjectHandle form, const char* key, int count, double* out) {
  if (!form.isStream()) return false;
  QPDFObjectHandle array = form.getDict().getKey(key);
  if (!array.isArray() || array.getArrayNItems() != count) return false;
  for (int i = 0; i < count; ++i) out[i] = array.getArrayItem(i).isNumber() ? array.getArrayItem(i).getNumericValue() : 0;
  return true;
}

}  // namespace

Matrix FormElement::OwnMatrix() const {
  double w[6];
  if (!FormNumbers(xobject.object, "/Matrix", 6, w)) return Matrix();
  return Matrix{w[0], w[1], w[2], w[3], w[4], w[5]};
}

Rect FormElement::BBox() const {
  double v[4];
  if (!FormNumbers(xobject.object, "/BBox", 4, v)) return Rect();
  Rect r{std::fmin(v[0], v[2]), std::fmin(v[1], v[3]), std::fmax(v[0], v[2]), std::fmax(v[1], v[3])};
  return OwnMatrix().Then(matrix).Apply(r);
}

Rect ShadingElement::BBox() const {
  // A shading fills the clip; without one it would fill the page, which has no box here.
  Rect r;
  bool any = false;
  if (clip) {
    for (const auto& item : clip->items) {
      Rect b = item->BBox();
      if (!any) r = b;
      else r = Rect{std::fmax(r.left, b.left), std::fmax(r.bottom, b.bottom), std::fmin(r.right, b.right), std::fmin(r.top, b.top)};
      any = true;
    }
  }
  return r;
}

ContainerElement::ContainerElement() : Element(kKindContainer), content(std::make_shared<Content>()) {}

std::shared_ptr<Element> ContainerElement::Clone() const {
  auto copy = std::make_shared<ContainerElement>(*this);
  if (content) copy->content = content->Clone();
  return copy;
}

Rect ContainerElement::BBox() const { return content ? content->BBox() : Rect(); }

GroupElement::GroupElement() : Element(kKindGroup), content(std::make_shared<Content>()) {}

std::shared_ptr<Element> GroupElement::Clone() const {
  auto copy = std::make_shared<GroupElement>(*this);
  if (content) copy->content = content->Clone();
  return copy;
}

Rect GroupElement::BBox() const { return content ? content->BBox() : Rect(); }

}  // namespace content
}  // namespace host
