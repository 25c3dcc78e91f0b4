// CAcrobatPage: drawing into the page content (path objects, background, margins, crop marks, a JPEG
// image, Unicode lines), appending another page's content, page-wide moves and transformations, and
// the page's private data.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ExtensionIdentifier.h"
#include "page/AcrobatElement.h"
#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "page/ContentWalks.h"
#include "page/FixedMatrix.h"
#include "page/JpegHeader.h"
#include "page/PagePrivateData.h"
#include "page/PathObjects.h"
#include "page/TextStamp.h"
#include "platform/hostapi/HostFrame.h"

namespace {

bool DrawPathChild(CAcrobatPage& page, const char* tag, ASInt32 tagValue, CPathObject* child, const CColorValue& color,
                   double lineWidth, ASFixed opacity) {
  CPathContainer container;
  container.m_tag = tag ? tag : "";
  container.m_tagValue = tagValue;
  container.m_cosDoc = page.GetCosDoc();
  child->m_strokeColor = color;
  child->m_fillColor = color;
  child->m_lineWidth = static_cast<ASInt32>(lineWidth + 0.5);
  child->m_fill = 1;
  child->m_stroke = 1;
  child->m_opacity = ASFixedToFloat(opacity);
  child->m_cosDoc = page.GetCosDoc();
  container.Add(child);
  const bool result = page.AddPathObject(container);
  container.RemoveAll();
  return result;
}

void InsertPath(PDEContent content, ASInt32 index, PDEPath path) {
  PDEContentAddElem(content, index, path);
  PDERelease(path);
}

// The whole file through the host's file system; empty when it cannot be read.
std::string ReadHostFile(const char* path) {
  std::string bytes;
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName pathName = nullptr;
  ASFile file = nullptr;
  DURING
    pathName = ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path, nullptr);
    if (!pathName) ASRaise(0x400A0011);
    const ASErrorCode error = ASFileSysOpenFile(fileSys, pathName, ASFILE_READ, &file);
    if (error) ASRaise(error);
    const ASFilePos size = ASFileGetEOF(file);
    if (size > 0) {
      bytes.resize(static_cast<size_t>(size));
      const ASTArraySize got = ASFileRead(file, &bytes[0], static_cast<ASTArraySize>(size));
      bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
  HANDLER
    bytes.clear();
  END_HANDLER
  if (file) ASFileClose(file);
  if (pathName) ASFileSysReleasePath(fileSys, pathName);
  return bytes;
}

}  // namespace

bool CAcrobatPage::AddPathObject(CPathObject& object) {
  if (!m_pdPage || !AcquireContent()) return false;
  object.AddToContent(m_pdeContent);
  CommitContent();
  return true;
}

bool CAcrobatPage::DrawPolyCurve(const char* tag, const CColorValue& color, double lineWidth,
                                 const CFixedPointArray& points, ASInt32 tagValue, ASFixed opacity) {
  auto* curve = new CPathPolyCurve();
  curve->m_points.Copy(points);
  return DrawPathChild(*this, tag, tagValue, curve, color, lineWidth, opacity);
}

bool CAcrobatPage::DrawPolyline(const char* tag, const CColorValue& color, double lineWidth,
                                const CFixedPointArray& points, ASInt32 tagValue, ASFixed opacity) {
  return DrawDashedPolyline(tag, color, lineWidth, points, tagValue, opacity, CDWordArray(), 0);
}

bool CAcrobatPage::DrawDashedPolyline(const char* tag, const CColorValue& color, double lineWidth,
                                      const CFixedPointArray& points, ASInt32 tagValue, ASFixed opacity,
                                      const CDWordArray& dashes, ASInt32 dashPhase) {
  auto* line = new CPathPolyline();
  line->m_points.Copy(points);
  line->m_dashes.Copy(dashes);
  line->m_dashPhase = dashPhase;
  return DrawPathChild(*this, tag, tagValue, line, color, lineWidth, opacity);
}

void CAcrobatPage::DrawCropMarks(const ASFixedRect& r, ASFixed g, ASFixed n, bool f0, bool f1, bool f2, bool f3,
                                 bool f4, bool f5, bool f6, bool f7) {
  CPathContainer marks;
  marks.m_tag = "CropMarks";
  const bool flags[8] = {f0, f1, f2, f3, f4, f5, f6, f7};
  const ASFixed L = r.left, T = r.top, R = r.right, B = r.bottom;
  const ASFixed lines[8][4] = {
      {L - g, B, L - g - n, B}, {L, B - g, L, B - g - n}, {L - g, T, L - g - n, T}, {L, T + g, L, T + g + n},
      {R + g, T, R + g + n, T}, {R, T + g, R, T + g + n}, {R + g, B, R + g + n, B}, {R, B - g, R, B - g - n},
  };
  for (int i = 0; i < 8; ++i)
    if (flags[i]) marks.Add(new CPathLine(lines[i][0], lines[i][1], lines[i][2], lines[i][3]));
  AddPathObject(marks);
  marks.RemoveAll();
}

void CAcrobatPage::FillBackground(const CColorValue& color) {
  ASFixedRect crop;
  if (!m_pdPage || !GetCropBox(crop) || !AcquireContent()) return;
  InsertPath(m_pdeContent, kPDEBeforeFirst,
             CreateRectanglePath(crop.left, crop.bottom, crop.right - crop.left, crop.top - crop.bottom, 1, false, true,
                                 color, color));
  CommitContent();
}

void CAcrobatPage::WhiteOutMargins(const ASFixedRect& margins) {
  ASFixedRect c;
  if (!m_pdPage || !GetCropBox(c) || !AcquireContent()) return;
  CColorValue white;
  white.SetFromColorRef(0xFFFFFF);
  const ASFixed l = margins.left, t = margins.top, r = margins.right, b = margins.bottom;
  const ASFixed w = c.right - c.left, h = c.top - c.bottom;
  auto add = [&](ASFixed x, ASFixed y, ASFixed width, ASFixed height) {
    InsertPath(m_pdeContent, kPDEAfterLast, CreateRectanglePath(x, y, width, height, 1, false, true, white, white));
  };
  if (l > 0) add(c.left, c.bottom, l, h);
  if (r > 0) add(c.right - r, c.bottom, r, h);
  if (t > 0) add(c.left, c.top - t, w, t);
  if (b > 0) add(c.left, c.bottom, w, b);
  CommitContent();
}

void CAcrobatPage::DrawCropBoxCross() {
  ASFixedRect c;
  if (!m_pdPage || !GetCropBox(c) || !AcquireContent()) return;
  CColorValue black;
  black.SetRGB(0, 0, 0);
  InsertPath(m_pdeContent, kPDEAfterLast, CreateLinePath(c.left, c.top, c.right, c.bottom, 1, black, black));
  InsertPath(m_pdeContent, kPDEAfterLast, CreateLinePath(c.right, c.top, c.left, c.bottom, 1, black, black));
  CommitContent();
}

void CAcrobatPage::AddJpegImage(const char* path) {
  if (!m_pdPage || !path) return;
  const std::string bytes = ReadHostFile(path);
  JpegFrame frame;
  if (!ReadJpegFrame(bytes, frame)) return;
  PDEImageAttrs attrs;
  std::memset(&attrs, 0, sizeof(attrs));
  attrs.flags = kPDEImageExternal;
  attrs.width = frame.width;
  attrs.height = frame.height;
  attrs.bitsPerComponent = frame.precision;
  if (frame.invertedCmyk) {
    attrs.flags |= kPDEImageHaveDecode;
    for (int i = 0; i < 8; ++i) attrs.decode.color[i] = (i % 2 == 0) ? fixedOne : 0;
  }
  const char* spaceName = frame.components == 1 ? "DeviceGray" : frame.components == 4 ? "DeviceCMYK" : "DeviceRGB";
  PDEFilterArray filters;
  std::memset(&filters, 0, sizeof(filters));
  filters.numFilters = 1;
  filters.entries[0].name = ASAtomFromString("DCTDecode");
  filters.entries[0].decodeParms = CosNewNull();
  const ASFixedMatrix placement{100 * fixedOne, 0, 0, 100 * fixedOne, 270 * fixedOne, 72 * fixedOne};
  PDEColorSpace space = nullptr;
  PDEImage image = nullptr;
  DURING
    space = PDEColorSpaceCreateFromName(ASAtomFromString(spaceName));
    image = PDEImageCreate(&attrs, sizeof(attrs), &placement, kPDEImageEncodedData, space, nullptr, &filters, nullptr,
                           reinterpret_cast<const ASUns8*>(bytes.data()), static_cast<ASInt32>(bytes.size()));
    if (AcquireContent()) {
      PDEContentAddElem(m_pdeContent, kPDEAfterLast, image);
      PDPageSetPDEContent(m_pdPage, gExtensionID);
      ReleaseContent();
      PDPageNotifyContentsDidChangeEx(m_pdPage, true);
    }
  HANDLER
  END_HANDLER
  if (image) PDERelease(image);
  if (space) PDERelease(space);
}

void CAcrobatPage::AppendImageWithNewData(PDEImage image, const ASUns8* data, ASInt32 length) {
  if (!image || !AcquireContent()) return;
  PDEImageAttrs attrs;
  std::memset(&attrs, 0, sizeof attrs);
  ASFixedMatrix matrix;
  DURING
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    PDEElementGetMatrix(image, &matrix);
  HANDLER
    attrs.bitsPerComponent = 0;
  END_HANDLER
  if (attrs.bitsPerComponent <= 0) return;
  PDEColorSpace space = nullptr;
  PDEImage created = nullptr;
  PDEImage mask = nullptr;
  DURING
    space = PDEImageGetColorSpace(image);
    PDEGraphicState state;
    std::memset(&state, 0, sizeof state);
    const bool hasState = PDEElementGetGState(image, &state, sizeof state) != 0;
    PDEColorValueRec value;
    std::memset(&value, 0, sizeof value);
    if (hasState) value = state.fillColorSpec.value;
    created = PDEImageCreate(&attrs, sizeof attrs, &matrix, 0, space, &value, nullptr, nullptr, data, length);
    mask = PDEImageGetSMask(image);
    if (mask) PDEImageSetSMask(created, mask);
    if (hasState) PDEElementSetGState(created, &state, sizeof state);
    if (PDEClip clip = PDEElementGetClip(image))
      PDEElementSetClip(created, clip);
    PDEContentAddElem(m_pdeContent, kPDEAfterLast, created);
  HANDLER
    // the page keeps what it had; the caller commits whatever was appended
  END_HANDLER
  if (mask) PDERelease(mask);
  if (created) PDERelease(created);
  if (space) PDERelease(space);
}

namespace {

// A stamp's defaults are those of a watermark (turned, outlined): upright Helvetica here, filled and
// stroked with the thinnest line.
void TextLineSettings(CTextStamp& stamp) {
  stamp.RenderMode = 2;
  stamp.Angle = 0;
  stamp.FontSize = 12;
  stamp.FontName = 4;
  stamp.StrokeOpacity = 1.0;
  stamp.StrokeLineWidth = 0;
}

}  // namespace

bool CAcrobatPage::AddText(ASFixed x, ASFixed y, const CStringArray& lines) {
  if (!AcquireContent()) return false;
  CTextStamp stamp;
  TextLineSettings(stamp);
  const bool drawn = stamp.DrawLines(GetDoc(), m_pdPage, m_pdeContent, x, y, Int32ToFixed(12), lines);
  CommitContent();
  return drawn;
}

bool CAcrobatPage::AddTextW(ASFixed x, ASFixed y, const CStringWArray& lines) {
  if (!AcquireContent()) return false;
  CTextStamp stamp;
  TextLineSettings(stamp);
  const bool drawn = stamp.DrawLinesW(GetDoc(), m_pdPage, m_pdeContent, x, y, Int32ToFixed(12), lines);
  CommitContent();
  return drawn;
}

void CAcrobatPage::AddUnicodeTextLines(ASFixed x, ASFixed y, const CStringWArray& lines) {
  if (!AcquireContent()) return;
  PDEFontAttrs wanted;
  std::memset(&wanted, 0, sizeof(wanted));
  wanted.name = ASAtomFromString("Arial");
  wanted.type = ASAtomFromString("TrueType");
  PDSysFont sysFont = PDFindSysFont(&wanted, sizeof(wanted), 0);
  if (!sysFont) return;
  PDSysEncoding encoding = PDSysEncodingCreateFromCMapName(ASAtomFromString("Identity-H"));
  PDEFont font = PDEFontCreateFromSysFontAndEncoding(sysFont, encoding, ASAtomNull, 0x4C);
  if (!font) {
    PDERelease(encoding);
    return;
  }
  PDEText text = PDETextCreate();
  PDEGraphicState gstate;
  PDEDefaultGState(&gstate, sizeof(gstate));
  PDETextState tstate;
  std::memset(&tstate, 0, sizeof(tstate));
  tstate.wasSetFlags = 4;
  tstate.fontSize = fixedOne;
  tstate.hScale = 100 * fixedOne;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CStringW& line = lines[i];
    if (line.IsEmpty()) continue;
    // The line's UTF-16 code units as they lie in memory, two bytes each.
    const std::string codes(reinterpret_cast<const char*>(line.GetString()),
                            static_cast<size_t>(line.GetLength()) * sizeof(line.GetString()[0]));
    // One line below the other (1.2 times the size apart); an empty line keeps its place.
    ASFixedMatrix matrix{14 * fixedOne, 0, 0, 14 * fixedOne, x, y - FloatToASFixed(16.8 * static_cast<double>(i))};
    PDETextAdd(text, kPDETextRun, static_cast<ASInt32>(i), reinterpret_cast<const ASUns8*>(codes.data()),
               static_cast<ASInt32>(codes.size()), font, &gstate, sizeof(gstate), &tstate, sizeof(tstate), &matrix,
               nullptr);
  }
  PDEContentAddElem(m_pdeContent, kPDEBeforeFirst, text);
  PDPageSetPDEContentCanRaise(m_pdPage, gExtensionID);
  PDEFontEmbedNow(font, GetCosDoc());
  PDERelease(text);
  ReleaseContent();
  PDERelease(encoding);
  PDERelease(font);
  if (gstate.fillColorSpec.space) PDERelease(gstate.fillColorSpec.space);
  if (gstate.strokeColorSpec.space) PDERelease(gstate.strokeColorSpec.space);
}

bool CAcrobatPage::AppendContentFrom(CAcrobatPage& source, ASFixed dx, ASFixed dy) {
  if (!source.AcquireContent()) return false;
  const CosDoc cosDoc = GetCosDoc();
  PDEContentAttrs attrs;
  PDEContentGetAttrs(source.m_pdeContent, &attrs, sizeof(attrs));
  CosObj stream = CosNewNull(), resources = CosNewNull();
  PDEContentToCosObj(source.m_pdeContent, kPDEContentToPage, &attrs, sizeof(attrs), cosDoc, nullptr, &stream,
                     &resources);
  CosObj streamCopy = CosObjCopy(stream, cosDoc, false);
  CosObj resourcesCopy = CosObjCopy(resources, cosDoc, false);
  PDEContent copy = PDEContentCreateFromCosObj(&streamCopy, &resourcesCopy);
  ASFixedMatrix identity;
  InitIdentityMatrix(identity);
  ASFixedRect media{0, 0, 0, 0};
  GetMediaBox(media);
  MoveAllElements(identity, copy, dx, dy, media, false);
  if (AcquireContent()) {
    const ASInt32 count = PDEContentGetNumElems(copy);
    for (ASInt32 i = 0; i < count; ++i) PDEContentAddElem(m_pdeContent, kPDEAfterLast, PDEContentGetElem(copy, i));
  }
  PDERelease(copy);
  source.ReleaseContent();
  ReleaseContent();
  CommitContent();
  return true;
}

namespace {

void TransformClips(CClipElementMap& clips, const ASFixedMatrix& matrix) {
  POSITION pos = clips.GetStartPosition();
  while (pos) {
    PDEElement element = nullptr;
    int value = 0;
    clips.GetNextAssoc(pos, element, value);
    CAcrobatElement(element).Transform(matrix);
  }
}

}  // namespace

bool CAcrobatPage::TransformContent(const ASFixedMatrix& matrix) {
  ASFixedMatrix m = matrix;
  const bool result = ForEachElementShallow(TransformElementProc, &m);
  CClipElementMap clips(10);
  CollectClipElementsShallow(clips);
  TransformClips(clips, matrix);
  TransformPatterns(matrix);
  TransformAnnots(matrix);
  return result;
}

bool TransformContentElements(const ASFixedMatrix& start, PDEContent content, const ASFixedMatrix& matrix) {
  ASFixedMatrix m = matrix;
  const bool result = WalkContentElements(start, content, TransformElementProc, &m);
  CClipElementMap clips(10);
  CollectContentClipElements(start, content, clips);
  TransformClips(clips, matrix);
  return result;
}

bool CAcrobatPage::SetPrivateString(const char* key) { return SetPagePrivateString(m_pdPage, key, CStringW()); }

bool CAcrobatPage::HasPrivateString(const char* key) const {
  CStringW value;
  return GetPagePrivateString(m_pdPage, key, value);
}

bool CAcrobatPage::SetCropBox(const ASFixedRect& box) {
  if (!m_pdPage) return false;
  PDPageSetCropBox(m_pdPage, box);
  return true;
}

bool CAcrobatPage::MoveContent(ASFixed dx, ASFixed dy, const ASFixedRect& rect, bool flag) {
  if (!m_pdPage) return false;
  if (AcquireContent()) {
    ASFixedMatrix identity;
    InitIdentityMatrix(identity);
    MoveAllElements(identity, m_pdeContent, dx, dy, rect, flag);
  }
  ASFixedMatrix shift;
  InitIdentityMatrix(shift);
  TranslateMatrix(shift, ASFixedToFloat(dx), ASFixedToFloat(dy));
  TransformPatterns(shift);
  MoveAnnots(dx, dy);
  return true;
}

bool CAcrobatPage::MoveAnnots(ASFixed dx, ASFixed dy) {
  if (!m_pdPage) return false;
  const int count = GetNumAnnots();
  for (int i = 0; i < count; ++i) MoveAnnot(i, ASFixedToFloat(dx), ASFixedToFloat(dy));
  return true;
}

bool CAcrobatPage::ScaleAnnots(double sx, double sy) {
  if (!m_pdPage) return false;
  const int count = GetNumAnnots();
  for (int i = 0; i < count; ++i) ScaleAnnot(i, sx, sy);
  return true;
}

void CAcrobatPage::ScaleContent(double sx, double sy) {
  if (!m_pdPage) return;
  ScaleFactors factors;
  factors.sx = sx;
  factors.sy = sy;
  ForEachElement(ScaleElementProc, &factors);
  CClipElementMap clips(10);
  CollectClipElements(clips);
  for (POSITION pos = clips.GetStartPosition(); pos;) {
    PDEElement element = nullptr;
    int value = 0;
    clips.GetNextAssoc(pos, element, value);
    CAcrobatElement(element).Scale(sx, sy);
  }
  ASFixedMatrix scale;
  InitIdentityMatrix(scale);
  ScaleMatrix(scale, sx, sy);
  TransformPatterns(scale);
  ScaleAnnots(sx, sy);
}

void CAcrobatPage::RotateContentAroundAnchor(double degrees, int anchor) {
  if (!m_pdPage) return;
  ASFixedRect crop{};
  GetCropBox(crop);
  double x = 0, y = 0;
  switch (anchor) {
    case 1:
      x = ASFixedToFloat(crop.left), y = ASFixedToFloat(crop.top);
      break;
    case 2:
      x = ASFixedToFloat(crop.right), y = ASFixedToFloat(crop.top);
      break;
    case 3:
      x = ASFixedToFloat(crop.left), y = ASFixedToFloat(crop.bottom);
      break;
    case 4:
      x = ASFixedToFloat(crop.right), y = ASFixedToFloat(crop.bottom);
      break;
    default:
      // The centre of the box where it lies, not its size halved: a box need not start at the origin.
      x = (ASFixedToFloat(crop.left) + ASFixedToFloat(crop.right)) / 2;
      y = (ASFixedToFloat(crop.bottom) + ASFixedToFloat(crop.top)) / 2;
      break;
  }
  DURING
    ASFixedMatrix toOrigin, rotation, back, turned, matrix;
    InitIdentityMatrix(toOrigin);
    TranslateMatrix(toOrigin, -x, -y);
    InitIdentityMatrix(rotation);
    RotateMatrix(rotation, degrees);
    InitIdentityMatrix(back);
    TranslateMatrix(back, x, y);
    ConcatMatrix(rotation, toOrigin, turned);
    ConcatMatrix(back, turned, matrix);
    TransformContent(matrix);
    CommitContent();
  HANDLER
  END_HANDLER
}

bool CAcrobatPage::TransformAnnots(const ASFixedMatrix& matrix) {
  if (!m_pdPage) return false;
  const int count = GetNumAnnots();
  for (int i = 0; i < count; ++i) TransformAnnot(i, matrix);
  return true;
}

bool CAcrobatPage::TransformPatterns(const ASFixedMatrix& matrix) {
  if (!m_pdPage) return false;
  CosObj resources = PDPageGetCosResources(m_pdPage);
  if (CosObjGetType(resources) != CosDict || !CosDictKnown(resources, ASAtomFromString("Pattern"))) return true;
  ASFixedMatrix m = matrix;
  CosObjEnum(CosDictGet(resources, ASAtomFromString("Pattern")), TransformPatternProc, &m);
  return true;
}
