/*
 * Drives the host's document views: page moves, a "Bitmap" selection over an area, and redraws.
 * The first function works on the active view, the script one on the active document, and the
 * redraw on the view it is given.
 */
#include "document/HostPageViews.h"

#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "foundation/ProgressPump.h"
#include "platform/hostapi/HostCalls.h"

void GoToPageAndSelect(int page, const ASFixedRect* rect) {
  if (page < 0) return;
  const AVDoc view = AVAppGetActiveDoc();
  if (view == nullptr) return;
  const AVPageView pageView = AVDocGetPageView(view);
  // The null checks come before this call, so no early return can skip the matching end call. The
  // page is turned first because the device rectangle depends on what the view shows.
  AVPageViewBeginOperation(pageView);
  AVPageViewGoTo(pageView, page);
  if (rect != nullptr) {
    const ASAtom bitmap = ASAtomFromString("Bitmap");
    AVDocSetSelection(view, bitmap, AVPageViewCreateSelectionData(pageView, bitmap, rect), true);
    AVDevRect device{};
    AVPageViewRectToDevice(pageView, rect, &device);
    AVPageViewScrollToRect(pageView, &device, false, false, 40);
  }
  AVPageViewEndOperation(pageView);
  PumpWaitingMessages(nullptr);
}

void RunGoToPageScript(int page) {
  CStringW script;
  script.Format(u"this.pageNum=%d; this.zoomType=zoomtype.fitP;", page);
  RunJavaScriptCommand(GetActivePDDoc(), script);
}

void RedrawDocView(AVDoc view) {
  if (view == nullptr) return;
  const AVPageView pageView = AVDocGetPageView(view);
  AVPageViewInvalidateRect(pageView, nullptr);
  AVPageViewDrawNow(pageView);
}
