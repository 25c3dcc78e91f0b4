// The kinds of content element: text, paths, images, forms, shadings, marked content and the
// rest, each with the matrix, graphics state and clip it is painted with.
#pragma once

#include "host/engine/content/GraphicState.h"
#include "host/engine/content/Matrix.h"
#include "host/engine/content/TextRun.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace content {

class Content;
struct FontCache;
struct WorkBudget;
class Element;

// Element kind codes as the host reports them.
enum ElementKind {
  kKindText = 1,
  kKindPath = 2,
  kKindImage = 3,
  kKindForm = 4,
  kKindPostScript = 5,
  kKindXObject = 6,
  kKindClip = 7,
  kKindMarkedPoint = 11,
  kKindContainer = 12,
  kKindShading = 16,
  kKindGroup = 17,
};

// A clipping path: the paths and text that bound the elements it is shared by, intersected in order.
struct Clip {
  std::vector<std::shared_ptr<Element>> items;  // PathElement (with a clip rule) or TextElement
};

class Element {
 public:
  explicit Element(int kind) : m_kind(kind) {}
  virtual ~Element() = default;
  int Kind() const { return m_kind; }
  // A deep copy (shared clip and resources are shared, contents are copied).
  virtual std::shared_ptr<Element> Clone() const = 0;
  // Bounding box in the space of the content that holds the element.
  virtual Rect BBox() const;

  Matrix matrix;  // the CTM the element is painted with, relative to its content
  GraphicState graphics;
  std::shared_ptr<Clip> clip;

 private:
  int m_kind;
};

enum PathSegmentType { kSegMoveTo = 0, kSegLineTo = 1, kSegCurveTo = 2, kSegCurveToV = 3, kSegCurveToY = 4, kSegRect = 5, kSegClose = 6 };
enum PaintOp { kPaintStroke = 1, kPaintFill = 2, kPaintEoFill = 4 };
enum ClipRule { kClipNone = 0, kClipNonZero = 1, kClipEvenOdd = 2 };

struct PathSegment {
  int type = kSegMoveTo;
  double v[6] = {0, 0, 0, 0, 0, 0};
};

class PathElement : public Element {
 public:
  PathElement() : Element(kKindPath) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<PathElement>(*this); }
  Rect BBox() const override;
  std::vector<PathSegment> segments;
  int paintOp = 0;
  int clipRule = kClipNone;  // for paths that are clip items
};

class TextElement : public Element {
 public:
  TextElement() : Element(kKindText) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<TextElement>(*this); }
  Rect BBox() const override;
  std::vector<TextRun> runs;

  int NumChars() const;
  // The index within the element of a run's first character.
  int RunFirstChar(size_t run) const;
  // The run holding a character of the element and the character's index in it; false when out of range.
  bool FindChar(int charIndex, size_t& run, int& indexInRun) const;
  // Splits the run holding a character so that the character starts a run; false when out of range
  // or when the run has no font to tell its characters apart.
  bool SplitRunAt(int charIndex);
  // A run's text matrix in the space of the content (the element's matrix applied).
  Matrix RunMatrix(size_t run) const { return runs.at(run).textMatrix.Then(matrix); }
  void SetRunMatrix(size_t run, const Matrix& m) { runs.at(run).textMatrix = m.Then(matrix.Inverse()); }
  // Inserts a run at a position (clamped to the end), its text matrix given in the space of the content.
  void AddRun(int index, TextRun run);
};

class ImageElement : public Element {
 public:
  ImageElement() : Element(kKindImage) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<ImageElement>(*this); }
  Rect BBox() const override;
  bool IsInline() const { return !xobject.Valid(); }
  ResourceRef xobject;  // an image XObject
  // An inline image: its dictionary entries as written (key without slash, value as PDF text),
  // the colour space resource it names, and its data.
  std::vector<std::pair<std::string, std::string>> inlineDict;
  ResourceRef inlineColorSpace;
  std::string inlineData;
};

class FormElement : public Element {
 public:
  FormElement() : Element(kKindForm) {}
  std::shared_ptr<Element> Clone() const override;
  Rect BBox() const override;
  // The XObject's own /Matrix (identity when it has none), which maps its content into the space that
  // `matrix` places it in.
  Matrix OwnMatrix() const;
  ResourceRef xobject;
  QPDFObjectHandle outerResources;  // for old forms without resources of their own
  std::shared_ptr<FontCache> fonts;
  std::shared_ptr<WorkBudget> budget;  // of the page it is drawn on
  // The form's own content, read when first asked for.
  std::shared_ptr<Content> GetContent();
  bool ContentLoaded() const { return m_content != nullptr; }
  void SetContent(std::shared_ptr<Content> c) { m_content = std::move(c); }

 private:
  std::shared_ptr<Content> m_content;
};

// Other XObjects (PostScript XObjects, unknown subtypes): drawn by name.
class XObjectElement : public Element {
 public:
  XObjectElement() : Element(kKindXObject) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<XObjectElement>(*this); }
  ResourceRef xobject;
};

class PostScriptElement : public Element {
 public:
  PostScriptElement() : Element(kKindPostScript) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<PostScriptElement>(*this); }
  std::string operandText;  // the PS operator's operand as PDF text
};

class ShadingElement : public Element {
 public:
  ShadingElement() : Element(kKindShading) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<ShadingElement>(*this); }
  Rect BBox() const override;
  ResourceRef shading;
};

// Marked content: a tag, optional properties (inline or a Properties resource), and the
// elements it marks.
class ContainerElement : public Element {
 public:
  ContainerElement();
  std::shared_ptr<Element> Clone() const override;
  Rect BBox() const override;
  std::string tag;
  bool hasProperties = false;
  bool inlineProperties = false;
  QPDFObjectHandle properties;  // the inline dictionary
  ResourceRef propertiesRes;    // or the named one
  std::shared_ptr<Content> content;
};

class MarkedPointElement : public Element {
 public:
  MarkedPointElement() : Element(kKindMarkedPoint) {}
  std::shared_ptr<Element> Clone() const override { return std::make_shared<MarkedPointElement>(*this); }
  std::string tag;
  bool hasProperties = false;
  bool inlineProperties = false;
  QPDFObjectHandle properties;
  ResourceRef propertiesRes;
};

// A group of elements kept together; written as its elements.
class GroupElement : public Element {
 public:
  GroupElement();
  std::shared_ptr<Element> Clone() const override;
  Rect BBox() const override;
  std::shared_ptr<Content> content;
};

}  // namespace content
}  // namespace host
