// CAcrobatPage: blank, image and compression tests, and the feature kinds of the census.
#include "page/PageTests.h"

#include <cmath>

#include "foundation/FixedGeometry.h"
#include "foundation/KeyTextTable.h"
#include "page/AcrobatPage.h"
#include "page/ContentWalkCallbacks.h"
#include "platform/hostapi/HostFrame.h"

bool CAcrobatPage::IsBlank(double tolerance) {
  double white = 1.0;
  if (!GetWhiteFraction(white)) return false;
  return std::fabs(1.0 - white) < tolerance || std::fabs(white) < tolerance;
}

bool CAcrobatPage::HasNoImages(ASFixedRect& rect) {
  if (!AcquireContent()) return false;
  SetFixedRectUndefined(rect);
  if (GetNumElements() < 1) return false;
  ASInt32 images = 0;
  DURING
    ForEachElement(CountImagesProc, &images);
  HANDLER
  END_HANDLER
  ReleaseContent();
  return images == 0;
}

bool CAcrobatPage::AreAllImagesCompressed(double ratio) {
  if (!AcquireContent()) return false;
  if (GetNumElements() < 1) {
    ReleaseContent();
    return true;
  }
  CompressionTestData test;
  test.ratio = ratio;
  DURING
    ForEachElement(ImageCompressionProc, &test);
  HANDLER
    test.result = false;
  END_HANDLER
  ReleaseContent();
  return test.result;
}

DWORD GetElementKindCount(const CDWordArray& census, unsigned kind) {
  return kind < static_cast<unsigned>(kFeatureKindCount) ? census.GetAt(static_cast<INT_PTR>(kind)) : 0;
}

void IncrementElementKind(CDWordArray& census, int kind) {
  if (kind < 0 || kind >= kFeatureKindCount) return;
  census.ElementAt(kind) += 1;
}

bool CountContainerElements(PDEContainer container, CDWordArray& census) {
  CountContentElements(PDEContainerGetContent(container), census);
  return true;
}

void CountContentElements(PDEContent content, CDWordArray& census) {
  const ASInt32 count = content ? PDEContentGetNumElems(content) : 0;
  for (ASInt32 i = 0; i < count; ++i) {
    const PDEElement element = PDEContentGetElem(content, i);
    if (!element) continue;
    const ASInt32 kind = PDEObjectGetType(element);
    if (kind == kPDEContainer) CountContainerElements(element, census);
    else IncrementElementKind(census, kind);
  }
}

const char* GetElementKindName(int kind) {
  switch (kind) {
    case 3: return GetTableString("IDS_IMAGE", "Image");
    case 4: return GetTableString("IDS_FORM", "Form");
    case 5: return GetTableString("IDS_POSTSCRIPT_OBJECT", "PostScript Object");
    case 16: return GetTableString("IDS_SHADING", "Shading");
    case kFeatureTextAnnotation: return GetTableString("IDS_TEXT_ANNOTATION", "Annotation");
    case kFeatureLinkToPage: return GetTableString("IDS_LINK_TO_PAGE", "Link to page");
    case kFeatureExternalLink: return GetTableString("IDS_EXTERNAL_LINK", "External Link");
    case kFeaturePageTransition: return GetTableString("IDS_PAGE_TRANSITION", "Page Transition");
    case kFeatureTransparency: return GetTableString("IDS_TRANSPARENCY", "Transparency");
    case kFeatureRotatedPage: return GetTableString("IDS_ROTATED_PAGE", "Rotated Page");
    case kFeatureWebLink: return GetTableString("IDS_WEB_LINK", "Web Link");
    case kFeaturePopupComment: return GetTableString("IDS_POPUP_COMMENT", "Popup Comment");
    case kFeatureSubmitForm: return GetTableString("IDS_SUBMIT_FORM", "Submit Form Action");
    case kFeatureResetForm: return GetTableString("IDS_RESET_FORM", "Reset Form Action");
    case kFeatureJavaScript: return GetTableString("IDS_JAVASCRIPT_CODE", "JavaScript Code");
    case kFeatureLaunchAction: return GetTableString("IDS_LAUNCH_ACTION", "Launch Action");
    case kFeaturePlaySound: return GetTableString("IDS_PLAY_SOUND", "Play Sound");
    case kFeaturePlayMovie: return GetTableString("IDS_PLAY_MOVIE", "Play Movie");
    case kFeatureHighlight: return GetTableString("IDS_HIGHLIGHT", "Highlight");
    case kFeatureRubberStamp: return GetTableString("IDS_RUBBER_STAMP", "Rubber Stamp");
    default: return GetTableString("IDS_ELEMENT", "Element");
  }
}

void ClearFeatureCensus(CDWordArray& census) {
  census.SetSize(kFeatureKindCount, 1);
  for (int i = 0; i < kFeatureKindCount; ++i) census[i] = 0;
}
