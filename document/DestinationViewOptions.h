// CDestinationViewOptions: how batch edits rewrite the view of destinations, kept in a cabinet.
//
// ZoomFit: 0 inherit zoom, 1 fit page, 2 fit width, 3 fit visible, 4 actual size, 5 custom zoom
// (CustomZoom at the left and top of CustomRect), 6 custom rectangle (CustomRect). ProcessNamedDest also
// rewrites the named destination a GoTo action leads to.
#pragma once

#include "platform/hostapi/HostTypes.h"

class CDestinationViewOptions {
 public:
  CDestinationViewOptions();
  CDestinationViewOptions(int zoomFit, const ASFixedRect* rect, ASFixed zoom, bool processNamedDest);
  void Reset();
  // Reset first; a cabinet without "CustomZoom" gives zoom 0.
  bool LoadFromCab(ASCab cab);
  bool SaveToCab(ASCab cab) const;
  bool LoadFromSubCab(const char* key, ASCab parent);
  bool SaveToSubCab(const char* key, ASCab parent) const;

  ASInt32 ZoomFit;
  ASFixedRect CustomRect;
  ASFixed CustomZoom;
  bool ProcessNamedDest;
};
