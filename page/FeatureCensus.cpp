// CAcrobatPage::GetFeatureCensus: what a page holds, counted by feature kind.
#include "page/AcrobatPage.h"
#include "page/PageTests.h"
#include "platform/hostapi/HostCalls.h"

bool CAcrobatPage::GetFeatureCensus(CDWordArray& census) {
  ClearFeatureCensus(census);
  if (!AcquireContent()) return false;
  CountContentElements(m_pdeContent, census);
  const ASInt32 annots = PDPageGetNumAnnots(m_pdPage);
  if (annots > 0) {
    const ASAtom text = ASAtomFromString("Text"), freeText = ASAtomFromString("FreeText");
    const ASAtom popup = ASAtomFromString("Popup"), highlight = ASAtomFromString("Highlight");
    const ASAtom stamp = ASAtomFromString("Stamp"), widget = ASAtomFromString("Widget");
    const ASAtom goTo = ASAtomFromString("GoTo"), goToR = ASAtomFromString("GoToR"), uri = ASAtomFromString("URI");
    const ASAtom launch = ASAtomFromString("Launch"), submit = ASAtomFromString("SubmitForm");
    const ASAtom reset = ASAtomFromString("ResetForm"), javaScript = ASAtomFromString("JavaScript");
    for (ASInt32 i = 0; i < annots; ++i) {
      const PDAnnot annot = PDPageGetAnnot(m_pdPage, i);
      if (!PDAnnotIsValid(annot)) continue;
      const ASAtom subtype = PDAnnotGetSubtype(annot);
      if (subtype == text || subtype == freeText) IncrementElementKind(census, kFeatureTextAnnotation);
      else if (subtype == popup) IncrementElementKind(census, kFeaturePopupComment);
      else if (subtype == highlight) IncrementElementKind(census, kFeatureHighlight);
      else if (subtype == stamp) IncrementElementKind(census, kFeatureRubberStamp);
      else if (subtype == widget) IncrementElementKind(census, kPDEForm);
      const PDAction action = PDLinkAnnotGetAction(annot);
      if (!PDActionIsValid(action)) continue;
      const ASAtom kind = PDActionGetSubtype(action);
      if (kind == goTo) IncrementElementKind(census, kFeatureLinkToPage);
      else if (kind == goToR) IncrementElementKind(census, kFeatureExternalLink);
      else if (kind == uri) IncrementElementKind(census, kFeatureWebLink);
      else if (kind == launch) IncrementElementKind(census, kFeatureLaunchAction);
      else if (kind == submit) IncrementElementKind(census, kFeatureSubmitForm);
      else if (kind == reset) IncrementElementKind(census, kFeatureResetForm);
      else if (kind == javaScript) IncrementElementKind(census, kFeatureJavaScript);
    }
  }
  if (HasTransition()) IncrementElementKind(census, kFeaturePageTransition);
  if (PDPageHasTransparency(m_pdPage, true)) IncrementElementKind(census, kFeatureTransparency);
  if (PDPageGetRotate(m_pdPage) != 0) IncrementElementKind(census, kFeatureRotatedPage);
  ReleaseContent();
  return true;
}
