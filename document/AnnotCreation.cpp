// CAcrobatPage: new annotations of every kind the marking features make, and push-button fields that
// show a caption as their tooltip.
#include <algorithm>
#include <cmath>

#include "document/AcrobatAnnot.h"
#include "document/LinkAppearance.h"
#include "foundation/ColorValue.h"
#include "foundation/DateTimeText.h"
#include "foundation/FixedGeometry.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "page/CosValueText.h"
#include "page/PathBuilders.h"
#include "platform/hostapi/HostFrame.h"

namespace {

ASAtom Atom(const char* name) { return ASAtomFromString(name); }

// An empty text leaves the key out of the dictionary instead of storing an empty string.
void PutText(CosObj dict, const char* key, const CStringW& text, CosDoc doc) {
  if (!text.IsEmpty()) CosDictPut(dict, Atom(key), StringToCosString(doc, text));
}

// `indirect` applies to the array alone; its numbers are direct objects in either case.
CosObj FixedArray(CosDoc doc, const ASFixed* values, int count, bool indirect) {
  CosObj array = CosNewArray(doc, indirect, count);
  for (int i = 0; i < count; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, values[i]));
  return array;
}

// Page coordinates grow upwards, so top takes the larger value. Left 10, top 20, right 5, bottom
// 50 becomes left 5, top 50, right 10, bottom 20.
ASFixedRect Normalized(const ASFixedRect& r) {
  return ASFixedRect{std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
                     std::min(r.top, r.bottom)};
}

}  // namespace

// Replaces whatever `quad` held with eight numbers, x before y for each corner. The order of the
// corners is the caller's business.
void MakeQuadPoints(CFixedArray& quad, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4) {
  quad.RemoveAll();
  for (double v : {x1, y1, x2, y2, x3, y3, x4, y4}) quad.Add(FloatToASFixed(v));
}

// The common path for the markup, note, shape and ink annotations. On success the annotation is
// left in m_lastAnnot, where callers pick it up to add keys of their own. False means there is no
// page, and m_lastAnnot then still holds the earlier annotation.
bool CAcrobatPage::CreateAnnot(ASAtom subtype, const CStringW& title, const CStringW& subject,
                               const CStringW& contents, const CColorValue& color, double lineWidth,
                               const ASFixedRect& rect, const CFixedArray& quads) {
  if (!m_pdPage) return false;
  // Creation takes the sorted corners. The caller's own `rect` stays in use for the line's end
  // points and for the rectangle set after the add.
  const ASFixedRect normal = Normalized(rect);
  const PDAnnot annot = PDPageCreateAnnot(m_pdPage, subtype, &normal);
  const PDColorValueRec hostColor = color.ToPDColorValue();
  PDAnnotSetColor(annot, &hostColor);
  CosObj dict = PDAnnotGetCosObj(annot);
  const CosDoc doc = PDDocGetCosDoc(PDPageGetDoc(m_pdPage));
  PutText(dict, "T", title, doc);
  PDAnnotSetFlags(annot, pdAnnotPrint);
  PutText(dict, "Subj", subject, doc);
  PutText(dict, "Contents", contents, doc);
  // Subtypes without quads pass an empty array and get no QuadPoints key at all.
  if (quads.GetSize() > 0)
    CosDictPut(dict, Atom("QuadPoints"), FixedArray(doc, quads.GetData(), static_cast<int>(quads.GetSize()), false));
  if (subtype == Atom("Text") || subtype == Atom("FreeText")) {
    CosDictPut(dict, Atom("Name"), CosNewName(doc, false, Atom("Comment")));
    CosDictPut(dict, Atom("Rotate"), CosNewInteger(doc, false, GetRotate()));
  }
  if (subtype == Atom("Square") || subtype == Atom("Circle") || subtype == Atom("Ink") || subtype == Atom("Line")) {
    CosObj bs = CosNewDict(doc, false, 2);
    // The width is stored as a whole number, rounded to the nearest: 1.4 gives 1, 1.6 gives 2 and
    // 0.4 gives 0.
    CosDictPut(bs, Atom("W"), CosNewInteger(doc, false, static_cast<ASInt32>(lineWidth + 0.5)));
    CosDictPut(bs, Atom("S"), CosNewName(doc, false, Atom("S")));
    CosDictPut(dict, Atom("BS"), bs);
  }
  if (subtype == Atom("Line")) {
    // The line runs from left-bottom to right-top of the unsorted rectangle, so a caller sets its
    // direction by swapping sides. The sorted copy would lose that.
    const ASFixed ends[4] = {rect.left, rect.bottom, rect.right, rect.top};
    CosDictPut(dict, Atom("L"), FixedArray(doc, ends, 4, false));
  }
  ASTimeRec now;
  GetCurrentTimeRec(now);
  PDAnnotSetDate(annot, &now);
  // The position -2 appends the annotation at the end of the page's list.
  PDPageAddAnnot(m_pdPage, -2, annot);
  PDAnnotSetRect(annot, &rect);
  m_lastAnnot = annot;
  return true;
}

// Builds the quad from the rectangle and the page rotation. With `skipIfCovered`, a false return
// can also mean that an annotation already there made a new one needless.
bool CAcrobatPage::AddMarkupAnnot(ASAtom subtype, const CStringW& title, const CStringW& subject,
                                  const CStringW& contents, const CColorValue& color, double lineWidth,
                                  const ASFixedRect& rect, bool skipIfCovered) {
  if (!m_pdPage) return false;
  if (skipIfCovered) {
    const ASInt32 count = PDPageGetNumAnnots(m_pdPage);
    for (ASInt32 i = 0; i < count; ++i) {
      const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
      // Only the same subtype counts, so a highlight does not keep an underline from being added
      // at the same place.
      if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != subtype) continue;
      ASFixedRect existing;
      PDAnnotGetRect(annot, &existing);
      if (FixedRectContainsRect(rect, existing)) return false;
    }
  }
  CFixedArray quad;
  const double l = ASFixedToFloat(rect.left), t = ASFixedToFloat(rect.top), r = ASFixedToFloat(rect.right),
               b = ASFixedToFloat(rect.bottom);
  const ASInt16 rotation = GetRotate();
  // The corner order follows the page rotation. Unrotated, a rectangle from 100 to 200 across and
  // 700 to 720 up gives 100,720 200,720 100,700 200,700; at 90 or 270 degrees the first edge runs
  // down the right side instead. Any other rotation leaves the quad empty.
  if (rotation == 0 || rotation == 180) MakeQuadPoints(quad, l, t, r, t, l, b, r, b);
  else if (rotation == 90 || rotation == 270) MakeQuadPoints(quad, r, t, r, b, l, t, l, b);
  return CreateAnnot(subtype, title, subject, contents, color, lineWidth, rect, quad);
}

bool CAcrobatPage::AddHighlightAnnot(const CColorValue& color, const ASFixedRect& rect, const CStringW& title,
                                     const CStringW& subject, const CStringW& contents) {
  return AddMarkupAnnot(Atom("Highlight"), title, subject, contents, color, 0, rect, true);
}

// Takes exactly four corners as eight numbers, and derives the annotation's rectangle as the box
// around them, so slanted quads work too.
bool CAcrobatPage::AddQuadMarkupAnnot(const char* subtype, const CColorValue& color, const CFixedArray& quad) {
  if (quad.GetSize() != 8) return false;
  ASFixedQuad q{{quad[0], quad[1]}, {quad[2], quad[3]}, {quad[4], quad[5]}, {quad[6], quad[7]}};
  ASFixedRect box;
  GetQuadBoundingFixedRect(q, box);
  return CreateAnnot(Atom(subtype), CStringW(), CStringW(), CStringW(), color, 1.0, box, quad);
}

// Marks a straight band along the segment, lengthened by h/2 at both ends and reaching h to each
// side, so it is 2h wide. From 0,0 to 10,0 with h 2, the ends move to -1 and 11 and the corners
// become -1,2 11,2 -1,-2 11,-2.
bool CAcrobatPage::AddBandMarkupAnnot(const char* subtype, const CColorValue& color, double x1, double y1, double x2,
                                      double y2, double h) {
  double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  // A segment shorter than one unit is refused, which also keeps the divisions by `len` away from
  // zero.
  if (len < 1.0) return false;
  const double ax = x1 - dx * (h / 2) / len, ay = y1 - dy * (h / 2) / len;
  const double bx = x2 + dx * (h / 2) / len, by = y2 + dy * (h / 2) / len;
  dx = bx - ax;
  dy = by - ay;
  const double len2 = std::sqrt(dx * dx + dy * dy);
  // This is the lengthened segment's direction turned by a right angle and scaled to h.
  // Subtracting it gives the upper edge of a band that runs left to right, so the corner order
  // matches that of an unrotated AddMarkupAnnot.
  const double ox = dy * h / len2, oy = -dx * h / len2;
  CFixedArray quad;
  // A-, B-, A+, B+.
  MakeQuadPoints(quad, ax - ox, ay - oy, bx - ox, by - oy, ax + ox, ay + oy, bx + ox, by + oy);
  return AddQuadMarkupAnnot(subtype, color, quad);
}

// Covers the points with as few bands as a greedy walk finds. With thickness 4, the points 0,0
// 10,0 20,0 20,10 give one band from 0,0 to 20,0 and one from 20,0 to 20,10. True means there were
// at least two points; the results of the single bands are not passed on.
bool CAcrobatPage::HighlightPolyline(const CColorValue& color, double thickness, const CFixedPointArray& points) {
  const INT_PTR n = points.GetSize();
  if (n < 2) return false;
  // Half the thickness serves twice: as the distance a point may stray from the band's axis, and
  // as the reach to each side, which makes the band `thickness` wide.
  const double h = thickness / 2;
  auto at = [&](INT_PTR k) { return DoublePoint{ASFixedToFloat(points[k].h), ASFixedToFloat(points[k].v)}; };
  INT_PTR s = 0;
  for (INT_PTR e = 2; e < n; ++e) {
    bool bends = false;
    // All points between are tested again for each new end, since moving the end changes the axis
    // they are measured against.
    for (INT_PTR k = s + 1; k < e && !bends; ++k) bends = DistancePointToSegment(at(k), at(s), at(e)) > h;
    if (bends) {
      AddBandMarkupAnnot("Highlight", color, at(s).x, at(s).y, at(e - 1).x, at(e - 1).y, h);
      // The next band starts at the point where this one ended, so no gap opens at the bend.
      s = e - 1;
    }
  }
  // The loop writes a band only on meeting a bend, so the stretch from the last start to the final
  // point is still due here.
  AddBandMarkupAnnot("Highlight", color, at(s).x, at(s).y, at(n - 1).x, at(n - 1).y, h);
  return true;
}

bool CAcrobatPage::AddFreeTextAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                                    const CColorValue& color, const ASFixedRect& rect) {
  return CreateAnnot(Atom("FreeText"), title, subject, contents, color, 0, rect, CFixedArray());
}

// A typewriter note is a FreeText annotation whose IT entry, its intent, sets it apart from an
// ordinary text box.
bool CAcrobatPage::AddTypewriterAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                                      const CColorValue& color, const ASFixedRect& rect) {
  if (!AddFreeTextAnnot(title, subject, contents, color, rect) || !PDAnnotIsValid(m_lastAnnot)) return false;
  CosObj dict = PDAnnotGetCosObj(m_lastAnnot);
  CosDictPut(dict, Atom("IT"), CosNewName(CosObjGetDoc(dict), false, Atom("FreeTextTypeWriter")));
  return true;
}

bool CAcrobatPage::AddTextNoteAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                                    const CColorValue& color, const ASFixedRect& rect) {
  return CreateAnnot(Atom("Text"), title, subject, contents, color, 0, rect, CFixedArray());
}

bool CAcrobatPage::AddDotAnnot(const CColorValue& color, double radius, const ASFixedPoint& center, ASUns32,
                               ASFixed opacity) {
  // The radius is at least one unit, so a tiny dot still gets a box two units wide.
  const ASFixed r = std::max(FloatToASFixed(radius), fixedOne);
  const ASFixedRect rect{center.h - r, center.v + r, center.h + r, center.v - r};
  if (!CreateAnnot(Atom("Circle"), CStringW(), CStringW(), CStringW(), color, std::ceil(radius), rect, CFixedArray()))
    return false;
  if (PDAnnotIsValid(m_lastAnnot)) {
    CosObj dict = PDAnnotGetCosObj(m_lastAnnot);
    CosDictPut(dict, Atom("CA"), CosNewFixed(CosObjGetDoc(dict), false, opacity));
  }
  return true;
}

bool CAcrobatPage::AddInkAnnot(const CColorValue& color, double lineWidth, const CFixedPointArray& points,
                               ASUns32 undoTag, ASFixed opacity) {
  const INT_PTR n = points.GetSize();
  if (n == 0) return false;
  // A single opaque point is drawn as a dot of half the line width, at least 1: width 6 gives
  // radius 3. A translucent single point goes on as ink.
  if (n == 1 && opacity == fixedOne) return AddDotAnnot(color, std::max(1.0, lineWidth * 0.5), points[0], undoTag, opacity);
  // The box starts at the first point and grows over the rest, with top as the larger value. It
  // encloses the points alone, without the line width.
  ASFixedRect box{points[0].h, points[0].v, points[0].h, points[0].v};
  for (INT_PTR i = 1; i < n; ++i) {
    box.left = std::min(box.left, points[i].h);
    box.right = std::max(box.right, points[i].h);
    box.top = std::max(box.top, points[i].v);
    box.bottom = std::min(box.bottom, points[i].v);
  }
  if (!CreateAnnot(Atom("Ink"), CStringW(u"Ink"), CStringW(), CStringW(), color, lineWidth, box, CFixedArray()))
    return false;
  // With no valid annotation to extend, the ink keys are skipped and the call still counts as
  // done.
  if (!PDAnnotIsValid(m_lastAnnot)) return true;
  CosObj dict = PDAnnotGetCosObj(m_lastAnnot);
  const CosDoc doc = CosObjGetDoc(dict);
  CFixedArray coordinates;
  for (INT_PTR i = 0; i < n; ++i) {
    // A point equal to the one just before it is dropped. The first is kept in any case, so the
    // list is never empty.
    if (i > 0 && points[i].h == points[i - 1].h && points[i].v == points[i - 1].v) continue;
    coordinates.Add(points[i].h);
    coordinates.Add(points[i].v);
  }
  // InkList is an array of strokes, each an array of coordinates; here it holds a single stroke.
  CosObj inkList = CosNewArray(doc, true, 1);
  CosArrayPut(inkList, 0, FixedArray(doc, coordinates.GetData(), static_cast<int>(coordinates.GetSize()), true));
  CosDictPut(dict, Atom("InkList"), inkList);
  CosDictPut(dict, Atom("UndoTag"), CosNewInteger(doc, false, static_cast<ASInt32>(undoTag)));
  CosDictPut(dict, Atom("CA"), CosNewFixed(doc, false, opacity));
  PDAnnotSetRect(m_lastAnnot, &box);
  return true;
}

bool CAcrobatPage::AddTooltipButton(const ASFixedRect& rect, const CStringW& caption) {
  CLinkAppearance appearance;
  appearance.Reset();
  return AddTooltipButtonEx(rect, caption, appearance, true);
}

// Makes a widget that is also its own form field, and creates the document's form dictionary and
// field list if they are missing. False covers a missing page, a place already covered, no widget
// from the host and a host exception alike.
bool CAcrobatPage::AddTooltipButtonEx(const ASFixedRect& rect, const CStringW& caption,
                                      const CLinkAppearance& appearance, bool skipIfCovered) {
  if (!m_pdPage) return false;
  // The outcome is carried in this variable and returned after END_HANDLER, so the guarded block
  // has a single way out.
  bool done = false;
  DURING
    if (!(skipIfCovered && FindLinkInRect(m_pdPage, &rect, true, 0.95))) {
      // The widget is larger than the given rectangle by the border width plus one point on each
      // side, which leaves room for the border: a width of 2 makes a left side of 100 become 97.
      const ASFixed g = ClampedPointsToFixed(appearance.BorderWidth) + fixedOne;
      const ASFixedRect grown{rect.left - g, rect.top + g, rect.right + g, rect.bottom - g};
      const PDAnnot widget = PDPageCreateAnnot(m_pdPage, Atom("Widget"), &grown);
      // A host that gives no widget made no field: that is no success.
      if (PDAnnotIsValid(widget)) {
        const CosDoc doc = PDDocGetCosDoc(PDPageGetDoc(m_pdPage));
        CosObj catalog = CosDocGetRoot(doc);
        CosObj form = CosDictGet(catalog, Atom("AcroForm"));
        // A missing entry or one of the wrong type is replaced by a new dictionary and linked into
        // the catalog at once. The field list below is treated the same way.
        if (CosObjGetType(form) != CosDict) {
          form = CosNewDict(doc, true, 100);
          CosDictPut(catalog, Atom("AcroForm"), form);
        }
        CosObj fields = CosDictGet(form, Atom("Fields"));
        if (CosObjGetType(fields) != CosArray) {
          fields = CosNewArray(doc, true, 1000);
          CosDictPut(form, Atom("Fields"), fields);
        }
        // Counted before the new field goes in: with three fields present the name becomes
        // "Tooltip4".
        const ASTArraySize n = CosArrayLength(fields);
        CosObj dict = PDAnnotGetCosObj(widget);
        CStringW text(caption);
        // Works on a copy, so a caption that carries numeric character references is stored as the
        // characters they stand for.
        DecodeNumericEntitiesW(text);
        CosObj mk = CosNewDict(doc, false, 3);
        CosDictPut(mk, Atom("CA"), StringToCosString(doc, text));
        // This value tells viewers to show the icon and no caption, so the caption is kept in the
        // field without being drawn on the page.
        CosDictPut(mk, Atom("TP"), CosNewInteger(doc, false, 1));
        CosDictPut(mk, Atom("BC"), FixedArray(doc, appearance.Color.m_components, 3, false));
        CosDictPut(dict, Atom("MK"), mk);
        CosDictPut(dict, Atom("FT"), CosNewName(doc, false, Atom("Btn")));
        CString name;
        name.Format("Tooltip%d", static_cast<int>(n) + 1);
        CosDictPut(dict, Atom("T"), NewCosStringFromText(doc, name));
        CosDictPut(dict, Atom("F"), CosNewInteger(doc, false, pdAnnotPrint));
        // For a field of type Btn this flag selects a push button, which keeps no value of its
        // own.
        CosDictPut(dict, Atom("Ff"), CosNewInteger(doc, false, 65536));
        CosDictPut(dict, Atom("DA"), NewCosStringFromText(doc, "/HeBo 12 Tf 0 g"));
        CosDictPut(dict, Atom("H"), CosNewName(doc, false, Atom("N")));
        CosDictPut(dict, Atom("ZNDK"), CosNewInteger(doc, false, 1));
        CAcrobatAnnot button(widget);
        button.SetBorder(appearance.BorderStyle, appearance.BorderWidth);
        // With no border there is nothing to draw, and the widget gets no appearance stream.
        if (appearance.BorderWidth > 0) {
          CString content;
          BuildBorderAppearance(appearance.Color, grown, appearance.BorderStyle == 'U', appearance.BorderWidth,
                                content);
          CosObj ap = CosNewDict(doc, false, 1);
          CosDictPut(ap, Atom("N"), CreateFormXObject(doc, content.GetString(), grown));
          CosDictPut(dict, Atom("AP"), ap);
        }
        PDPageAddAnnot(m_pdPage, -2, widget);
        PDAnnotSetRect(widget, &grown);
        // The same dictionary now stands both among the page's annotations and in the form's field
        // list; the form finds the field through the latter. `done` is set only after both.
        CosArrayInsert(fields, CosArrayLength(fields), dict);
        done = true;
      }
    }
  HANDLER
    done = false;
  END_HANDLER
  return done;
}
