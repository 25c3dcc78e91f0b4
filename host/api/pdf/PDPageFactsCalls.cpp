// The PDModel table's page facts: content changes announced, the content's bounding box, transition,
// duration and transparency.
#include "host/api/HostImpl.h"

#include "host/api/content/PDEConvert.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/Notifications.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"
#include "host/engine/pdf/PageFacts.h"

namespace host {
namespace api {
namespace {

PDTrans ToTrans(CosObj obj) { return PDTrans{obj.a, obj.b}; }

void ContentsChanged(PDPage page) {
  pdf::MarkContentChanged(page->doc->document);
  for (const NotificationHandler& h : NotificationHandlers(PDPageContentsDidChangeNSEL))
    reinterpret_cast<PDPageContentsDidChangeNPROTO>(h.proc)(page, h.clientData);
}

}  // namespace

void PDPageNotifyContentsDidChange(PDPage page) { ContentsChanged(page); }

void PDPageNotifyContentsDidChangeEx(PDPage page, ASBool) { ContentsChanged(page); }

void PDPageGetBBox(PDPage page, ASFixedRect* bbox) {
  if (!bbox) throw Error(pdErrBadArgument);
  // The page's content as the content table holds it: shared with a caller that acquired it.
  struct Held {
    PDPage page;
    PDEContent content;
    ~Held() { hostimpl::PDPageReleasePDEContent(page, nullptr); }
  } held{page, hostimpl::PDPageAcquirePDEContent(page, nullptr)};
  const content::Rect box = content::ContentOf(held.content)->BBox();
  *bbox = box.Empty() ? ASFixedRect{0, 0, 0, 0} : content::ToFixed(box);
}

PDTrans PDPageGetTransition(PDPage page) {
  QPDFObjectHandle trans = pdf::PageTransition(page->dict);
  return trans.isNull() ? PDTransNull() : ToTrans(CosFromQpdf(page->doc, trans));
}

ASFixed PDPageGetDuration(PDPage page) { return DoubleToFixed(pdf::PageDuration(page->dict)); }

ASBool PDPageHasTransparency(PDPage page, ASBool includeAnnotAppearances) {
  return FailAs(peErrBadContent, [&] { return pdf::PageHasTransparency(page->dict, includeAnnotAppearances != 0); }) ? 1 : 0;
}

void PDPageSetDuration(PDPage page, ASFixed duration) {
  pdf::SetPageDuration(page->dict, FixedToDouble(duration));
  pdf::MarkChanged(page->doc->document);
}

void PDPageSetTransition(PDPage page, PDTrans trans) {
  const CosObj obj{trans.a, trans.b};
  if (!IsNullHandle(obj) && CosDocOf(obj) != page->doc->cos.get()) throw Error(cosErrDocMismatch);
  pdf::SetPageTransition(page->dict, IsNullHandle(obj) ? QPDFObjectHandle::newNull() : CosToQpdf(obj));
  pdf::MarkChanged(page->doc->document);
}

PDTrans PDTransNull() { return PDTrans{0, 0}; }

ASBool PDTransEqual(PDTrans a, PDTrans b) {
  if (a.a == b.a && a.b == b.b) return 1;
  if ((a.a == 0 && a.b == 0) || (b.a == 0 && b.b == 0)) return 0;
  // Two handles of one object are the same transition.
  QPDFObjectHandle x = CosToQpdf(CosObj{a.a, a.b}), y = CosToQpdf(CosObj{b.a, b.b});
  return x.isIndirect() && y.isIndirect() && x.getObjGen() == y.getObjGen() ? 1 : 0;
}

}  // namespace api
}  // namespace host
