// Feature kinds of a page and their census: kinds 0 to 36 are the host's element types, 37 to 52 page
// features (annotations, links, actions, transition, transparency, rotation). A census is an array of 53
// counters, one per kind.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

const int kFeatureKindCount = 53;

enum FeatureKind {
  kFeatureTextAnnotation = 37,
  kFeatureLinkToPage = 38,
  kFeatureExternalLink = 39,
  kFeaturePageTransition = 40,
  kFeatureTransparency = 41,
  kFeatureRotatedPage = 42,
  kFeatureWebLink = 43,
  kFeaturePopupComment = 44,
  kFeatureSubmitForm = 45,
  kFeatureResetForm = 46,
  kFeatureJavaScript = 47,
  kFeatureLaunchAction = 48,
  kFeaturePlaySound = 49,
  kFeaturePlayMovie = 50,
  kFeatureHighlight = 51,
  kFeatureRubberStamp = 52,
};

// 0 for a kind above 52.
DWORD GetElementKindCount(const CDWordArray& census, unsigned kind);
// Kinds outside 0 to 52 are ignored.
void IncrementElementKind(CDWordArray& census, int kind);
// Counts the kinds of the container's elements, nested containers opened.
bool CountContainerElements(PDEContainer container, CDWordArray& census);
// The same for the elements of a content.
void CountContentElements(PDEContent content, CDWordArray& census);
// The display name of a kind from the key-to-text table ("Element" for kinds without a name of their own).
const char* GetElementKindName(int kind);
// 53 counters, all 0.
void ClearFeatureCensus(CDWordArray& census);
