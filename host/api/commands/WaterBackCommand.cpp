// The host's "WaterBackCmd": a line of text stamped on pages of the inputs' document, in a "Watermark"
// marked-content container, on top of the content or behind it.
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
#include "host/engine/core/FixedPoint.h"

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
    // Displayed point to user space (the default matrix inverted).
    auto toUser = [&](double x, double y, double& ux, double& uy) {
      ux = (dd * (x - de) - dc * (y - df)) / det;
      uy = (-db * (x - de) + da * (y - df)) / det;
    };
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
    const double bl = FixedToDouble(box.left), bb = FixedToDouble(box.bottom);
    const double bw = FixedToDouble(box.right - box.left), bh = FixedToDouble(box.top - box.bottom);
    const double a = s.rotation * 3.14159265358979 / 180.0, ca = std::cos(a), sa = std::sin(a);
    // The turned box's extent decides the alignment.
    const double ew = std::fabs(bw * ca) + std::fabs(bh * sa), eh = std::fabs(bw * sa) + std::fabs(bh * ca);
    const double vx = (s.hAlign == 1 ? W / 2 : s.hAlign == 2 ? W - ew / 2 : ew / 2) + s.dx;
    const double vy = (s.vAlign == 1 ? H / 2 : s.vAlign == 0 ? H - eh / 2 : eh / 2) + s.dy;
    double cx = 0, cy = 0;
    toUser(vx, vy, cx, cy);
    // Upright as displayed: the page's clockwise turn is added to the text's angle in user space.
    const double u = (s.rotation + turn) * 3.14159265358979 / 180.0, cu = std::cos(u), su = std::sin(u);
    // Text origin so that the box centre lands on (cx, cy) after turning about it.
    const double ox = -(bl + bw / 2), oy = -(bb + bh / 2);
    const ASFixedMatrix placed{DoubleToFixed(size * cu), DoubleToFixed(size * su), DoubleToFixed(-size * su),
                               DoubleToFixed(size * cu), DoubleToFixed(cx + ox * cu - oy * su),
                               DoubleToFixed(cy + ox * su + oy * cu)};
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
  if (hostimpl::ASCabGetBool(params, "FROM_FILE", false))
    return FailCommand(cmd, 0, "The watermark command stamps text only; a page from a file is not supported.");
  if (s.text.empty()) return FailCommand(cmd, 0, "The watermark command has no text to stamp.");
  const ASInt32 count = hostimpl::PDDocGetNumPages(doc);
  const ASInt32 first = s.start < 0 ? 0 : s.start;
  const ASInt32 last = s.end < 0 || s.end >= count ? count - 1 : s.end;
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
    for (ASInt32 i = first; i <= last; ++i) {
      const bool evenPage = (i + 1) % 2 == 0;  // page numbers as shown, from 1
      if ((evenPage && !s.even) || (!evenPage && !s.odd)) continue;
      StampPage(doc, i, s, font, bytes);
    }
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
