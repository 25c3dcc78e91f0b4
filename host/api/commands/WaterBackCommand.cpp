// The host's "WaterBackCmd": a line of text stamped on pages of the inputs' document, in a "Watermark"
// marked-content container, on top of the content or behind it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <string>

#include "host/api/HostImpl.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/HostText.h"
#include "host/engine/content/GlyphList.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/PageStamps.h"
#include "host/api/pdf/DocHandles.h"
#include "platform/win/PathMap.h"
#include "platform/win/Utf.h"

namespace host {
namespace api {
namespace {

struct Settings {
  std::u16string text;
  std::string font = "Helvetica";
  double size = 9, opacity = 1, scale = 1, rotation = 0, dx = 0, dy = 0;
  double rgb[3] = {0, 0, 0};
  int start = 0, end = -1, hAlign = 0, vAlign = 2;
  bool even = true, odd = true, behind = false;
};

Settings ReadSettings(ASCab params) {
  Settings s;
  ASText text = hostimpl::ASCabGetText(params, "SRCTEXT");
  if (text) s.text = host::TextValue(text);
  const ASAtom font = hostimpl::ASCabGetAtom(params, "FONT_NAME", ASAtomNull);
  if (font != ASAtomNull) s.font = AtomText(font);
  s.size = hostimpl::ASCabGetDouble(params, "FONT_SIZE", 9.0);
  for (int i = 0; i < 3; ++i) s.rgb[i] = hostimpl::ASCabGetDouble(params, ("COLOR" + std::to_string(i + 1)).c_str(), 0);
  s.opacity = hostimpl::ASCabGetDouble(params, "OPACITY", 1.0);
  s.scale = hostimpl::ASCabGetDouble(params, "SCALE", 1.0);
  s.rotation = hostimpl::ASCabGetInt(params, "ROTATION", 0);
  const int units = hostimpl::ASCabGetInt(params, "UNITS", 1);
  const double unit = units == 1 ? 1.0 : units == 2 ? 72.0 / 25.4 : 72.0;
  s.dx = hostimpl::ASCabGetDouble(params, "HORIZ_VALUE", 0) * unit;
  s.dy = hostimpl::ASCabGetDouble(params, "VERT_VALUE", 0) * unit;
  s.hAlign = hostimpl::ASCabGetInt(params, "HORIZ_ALIGN", 0);
  s.vAlign = hostimpl::ASCabGetInt(params, "VERT_ALIGN", 2);
  s.start = hostimpl::ASCabGetInt(params, "START", 0);
  s.end = hostimpl::ASCabGetInt(params, "END", -1);
  s.even = hostimpl::ASCabGetBool(params, "EVEN", true) != 0;
  s.odd = hostimpl::ASCabGetBool(params, "ODD", true) != 0;
  s.behind = hostimpl::ASCabGetBool(params, "BACKGROUND", false) != 0;
  for (double& c : s.rgb) c = std::fmin(1.0, std::fmax(0.0, c));
  s.opacity = std::fmin(1.0, std::fmax(0.0, s.opacity));
  if (!(s.scale > 0)) s.scale = 1.0;
  if (!(s.size > 0)) s.size = 9.0;
  return s;
}

// The matrix (a b c d e f) that scales by k and places a box (left, bottom, width, height, measured
// after that scaling) turned about its centre and aligned in the crop box, upright as the page is shown.
void Placement(PDPage page, const Settings& s, double k, double bl, double bb, double bw, double bh, double out[6]) {
  // Placed on the page as displayed: its crop box turned by the page rotation, origin at its lower left.
  ASFixedRect crop;
  hostimpl::PDPageGetCropBox(page, &crop);
  const ASInt32 turn = hostimpl::PDPageGetRotate(page);
  double W = FixedToDouble(crop.right - crop.left), H = FixedToDouble(crop.top - crop.bottom);
  if (turn == 90 || turn == 270) std::swap(W, H);
  ASFixedMatrix d;
  hostimpl::PDPageGetDefaultMatrix(page, &d);
  const double da = FixedToDouble(d.a), db = FixedToDouble(d.b), dc = FixedToDouble(d.c), dd = FixedToDouble(d.d);
  const double de = FixedToDouble(d.h), df = FixedToDouble(d.v), det = da * dd - db * dc;
  const double a = s.rotation * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
  // The turned box's extent decides the alignment.
  const double ew = std::fabs(bw * ca) + std::fabs(bh * sa), eh = std::fabs(bw * sa) + std::fabs(bh * ca);
  const double vx = (s.hAlign == 1 ? W / 2 : s.hAlign == 2 ? W - ew / 2 : ew / 2) + s.dx;
  const double vy = (s.vAlign == 1 ? H / 2 : s.vAlign == 0 ? H - eh / 2 : eh / 2) + s.dy;
  // Displayed point to user space (the default matrix inverted).
  const double cx = (dd * (vx - de) - dc * (vy - df)) / det, cy = (-db * (vx - de) + da * (vy - df)) / det;
  // Upright as displayed: the page's clockwise turn is added to the angle in user space.
  const double u = (s.rotation + turn) * 3.14159265358979 / 180.0, cu = std::cos(u), su = std::sin(u);
  // Origin so that the box centre lands on (cx, cy) after turning about it.
  const double ox = -(bl + bw / 2), oy = -(bb + bh / 2);
  const double m[6] = {k * cu, k * su, -k * su, k * cu, cx + ox * cu - oy * su, cy + ox * su + oy * cu};
  std::copy(m, m + 6, out);
}

// One stamp on one page: the text's box, scaled and turned about its centre, aligned in the crop box.
void StampPage(PDDoc doc, ASInt32 index, const Settings& s, PDEFont font, const std::string& bytes) {
  PDPage page = hostimpl::PDDocAcquirePage(doc, index);
  PDEContent content = nullptr;
  PDEText text = nullptr;
  PDEContent inner = nullptr;
  PDEContainer container = nullptr;
  PDEColorSpace rgb = nullptr;
  PDEExtGState gs = nullptr;
  try {
    rgb = hostimpl::PDEColorSpaceCreateFromName(Atom("DeviceRGB"));
    PDEGraphicState g;
    std::memset(&g, 0, sizeof g);
    g.fillColorSpec.space = rgb;
    g.strokeColorSpec.space = rgb;
    for (int i = 0; i < 3; ++i) g.fillColorSpec.value.color[i] = g.strokeColorSpec.value.color[i] = DoubleToFixed(s.rgb[i]);
    g.lineWidth = fixedOne;
    g.miterLimit = 10 * fixedOne;
    g.wasSetFlags = kPDEFillCSpaceWasSet | kPDEFillCValueWasSet;
    if (s.opacity < 0.9999) {
      gs = hostimpl::PDEExtGStateCreateNew(hostimpl::PDDocGetCosDoc(doc));
      hostimpl::PDEExtGStateSetOpacityFill(gs, DoubleToFixed(s.opacity));
      hostimpl::PDEExtGStateSetOpacityStroke(gs, DoubleToFixed(s.opacity));
      g.extGState = gs;
      g.wasSetFlags |= kPDEExtGStateWasSet;
    }
    PDETextState ts;
    std::memset(&ts, 0, sizeof ts);
    ts.wasSetFlags = kPDERenderModeWasSet;
    ts.fontSize = fixedOne;
    ts.hScale = 100 * fixedOne;
    // Measured unturned at the origin, then placed.
    const double size = s.size * s.scale;
    ASFixedMatrix m{DoubleToFixed(size), 0, 0, DoubleToFixed(size), 0, 0};
    text = hostimpl::PDETextCreate();
    hostimpl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.data()),
                         static_cast<ASInt32>(bytes.size()), font, &g, sizeof g, &ts, sizeof ts, &m, nullptr);
    ASFixedRect box;
    hostimpl::PDETextGetBBox(text, kPDETextRun, 0, &box);
    double p[6];
    Placement(page, s, size, FixedToDouble(box.left), FixedToDouble(box.bottom), FixedToDouble(box.right - box.left),
              FixedToDouble(box.top - box.bottom), p);
    const ASFixedMatrix placed{DoubleToFixed(p[0]), DoubleToFixed(p[1]), DoubleToFixed(p[2]),
                               DoubleToFixed(p[3]), DoubleToFixed(p[4]), DoubleToFixed(p[5])};
    hostimpl::PDETextRunSetTextMatrix(text, 0, &placed);
    content = hostimpl::PDPageAcquirePDEContent(page, nullptr);
    inner = hostimpl::PDEContentCreate();
    hostimpl::PDEContentAddElem(inner, kPDEAfterLast, text);
    container = hostimpl::PDEContainerCreate(Atom("Watermark"), nullptr, true);
    hostimpl::PDEContainerSetContent(container, inner);
    hostimpl::PDEContentAddElem(content, s.behind ? kPDEBeforeFirst : kPDEAfterLast, container);
    hostimpl::PDPageSetPDEContent(page, nullptr);
    hostimpl::PDPageNotifyContentsDidChange(page);
  } catch (...) {
    if (content) hostimpl::PDPageReleasePDEContent(page, nullptr);
    for (PDEObject o : {container, inner, text, gs, rgb})
      if (o) hostimpl::PDERelease(o);
    hostimpl::PDPageRelease(page);
    throw;
  }
  hostimpl::PDPageReleasePDEContent(page, nullptr);
  for (PDEObject o : {container, inner, text, gs, rgb})
    if (o) hostimpl::PDERelease(o);
  hostimpl::PDPageRelease(page);
}

// Pages first..last that the even/odd switches take (page numbers as shown, from 1).
template <typename Work>
void ForEachStampedPage(PDDoc doc, const Settings& s, Work work) {
  const ASInt32 count = hostimpl::PDDocGetNumPages(doc);
  const ASInt32 first = s.start < 0 ? 0 : s.start;
  const ASInt32 last = s.end < 0 || s.end >= count ? count - 1 : s.end;
  for (ASInt32 i = first; i <= last; ++i) {
    const bool evenPage = (i + 1) % 2 == 0;
    if ((evenPage && !s.even) || (!evenPage && !s.odd)) continue;
    work(i);
  }
}

// "FROM_FILE": page "SRCPAGE" (from 0; the first page when negative) of the file named by the parameters'
// "WaterBackCmd_SRC_PARENT" and "WaterBackCmd_SRC_FILE", drawn as a form, placed like the text.
AVCommandStatus StampFilePage(AVCommand cmd, PDDoc doc, ASCab params, const Settings& s) {
  // Beside the command's own keys (the holder of its parameters keeps them there) or beside its cabinet.
  auto sourceKey = [&](const char* key) {
    ASText text = hostimpl::ASCabGetText(params, key);
    return text ? QvUtf16ToUtf8(host::TextValue(text)) : CommandTextParam(cmd, key);
  };
  const std::string folder = sourceKey("WaterBackCmd_SRC_PARENT");
  const std::string file = sourceKey("WaterBackCmd_SRC_FILE");
  if (file.empty()) return FailCommand(cmd, 0, "The watermark command has no source file to stamp.");
  const std::string shown = folder + file;
  std::string linuxPath;
  std::shared_ptr<QPDF> source;
  try {
    if (!QvWindowsToLinuxPathA(shown, linuxPath)) throw host::Error(pdErrFileNotFound);
    source = pdf::ReadFile(linuxPath, std::string(), true);
  } catch (const host::Error& e) {
    return FailCommand(cmd, e.Code(), "The watermark source file " + shown + " cannot be read: " +
                                          (e.Code() == pdErrFileNotFound ? "there is no such file." : "it is not a readable PDF file."));
  }
  if (!source) return FailCommand(cmd, pdErrNeedPassword, "The watermark source file " + shown + " needs a password.");
  ASInt32 sourcePage = hostimpl::ASCabGetInt(params, "SRCPAGE", 0);
  if (sourcePage < 0) sourcePage = 0;
  pdf::Document& target = host::CheckDoc(doc)->document;
  QPDFObjectHandle form;
  QPDFObjectHandle::Rectangle box;
  try {
    host::FailAs(pdErrBadFile, [&] { form = pdf::PageAsForm(target, source, sourcePage, box); });
  } catch (const host::Error&) {
    return FailCommand(cmd, pdErrBadFile, "The watermark source file " + shown + " has no page " +
                                              std::to_string(sourcePage + 1) + " that can be drawn.");
  }
  ForgetParsedPageContents(doc);
  ForEachStampedPage(doc, s, [&](ASInt32 i) {
    PDPage page = hostimpl::PDDocAcquirePage(doc, i);
    double m[6];
    try {
      Placement(page, s, s.scale, box.llx * s.scale, box.lly * s.scale, (box.urx - box.llx) * s.scale,
                (box.ury - box.lly) * s.scale, m);
    } catch (...) {
      hostimpl::PDPageRelease(page);
      throw;
    }
    hostimpl::PDPageRelease(page);
    host::FailAs(pdErrBadFile, [&] { pdf::StampForm(target, i, form, m, s.behind, s.opacity); });
  });
  return kAVCommandDone;
}

// "WaterBackCmd" reads "BACKGROUND"; "WatermarkCmd" (`watermarkKeys`) reads "WATERMARK".
AVCommandStatus StampWork(AVCommand cmd, bool watermarkKeys) {
  PDDoc doc = cmd->Document();
  ASCab params = cmd->Cab("Params");
  if (params) {
    ASCab nested = hostimpl::ASCabGetCab(params, "WaterBackCmd");
    if (nested) params = nested;
  }
  if (!doc || !params) return FailCommand(cmd, 0, "The watermark command has no document or no parameters.");
  Settings s = ReadSettings(params);
  if (watermarkKeys) s.behind = hostimpl::ASCabGetBool(params, "WATERMARK", true) == 0;
  if (hostimpl::ASCabGetBool(params, "FROM_FILE", false)) return StampFilePage(cmd, doc, params, s);
  if (s.text.empty()) return FailCommand(cmd, 0, "The watermark command has no text to stamp.");
  PDEFontAttrs attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.name = Atom(s.font);
  attrs.type = Atom("Type1");
  PDEFont font = nullptr;
  try {
    font = hostimpl::PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr, Atom("WinAnsiEncoding"), nullptr, 0, 0, 0);
  } catch (const HostException&) {
    attrs.name = Atom("Helvetica");  // a face without a standard counterpart
    font = hostimpl::PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr, Atom("WinAnsiEncoding"), nullptr, 0, 0, 0);
  }
  const std::string bytes = content::ToWinAnsi(s.text);
  try {
    ForEachStampedPage(doc, s, [&](ASInt32 i) { StampPage(doc, i, s, font, bytes); });
  } catch (...) {
    hostimpl::PDERelease(font);
    throw;
  }
  hostimpl::PDERelease(font);
  return kAVCommandDone;
}

}  // namespace

void RegisterWaterBackCommand() {
  AVCommandHandlerRec record{};
  record.size = sizeof record;
  record.GetProps = [](AVCommand, ASCab props) { PutHostCommandProps(props, "Add Watermark & Background"); };
  // No dialog of its own on this host: asked for one, it answers cancelled.
  record.ShowDialog = [](AVCommand) -> AVCommandStatus { return kAVCommandCancelled; };
  record.Work = [](AVCommand cmd) { return StampWork(cmd, false); };
  RegisterHandlerRecord("WaterBackCmd", record);
  record.Work = [](AVCommand cmd) { return StampWork(cmd, true); };
  RegisterHandlerRecord("WatermarkCmd", record);
}

}  // namespace api
}  // namespace host
