#include "document/DestinationViewOptions.h"

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

CDestinationViewOptions::CDestinationViewOptions() { Reset(); }

CDestinationViewOptions::CDestinationViewOptions(int zoomFit, const ASFixedRect* rect, ASFixed zoom,
                                                 bool processNamedDest)
    : ZoomFit(zoomFit), CustomRect(rect ? *rect : ASFixedRect{0, 0, 0, 0}), CustomZoom(zoom),
      ProcessNamedDest(processNamedDest) {}

void CDestinationViewOptions::Reset() {
  ZoomFit = 0;
  CustomRect = ASFixedRect{0, 0, 0, 0};
  CustomZoom = 0x10000;
  ProcessNamedDest = true;
}

bool CDestinationViewOptions::LoadFromCab(ASCab cab) {
  Reset();
  if (cab == nullptr) return false;
  ZoomFit = ASCabGetInt(cab, "ZoomFit", 0);
  GetCabRect("CustomRect", cab, CustomRect);
  CustomZoom = FloatToASFixed(ASCabGetDouble(cab, "CustomZoom", 0.0));
  ProcessNamedDest = ASCabGetBool(cab, "ProcessNamedDest", true) != 0;
  return true;
}

bool CDestinationViewOptions::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  ASCabPutInt(cab, "ZoomFit", ZoomFit);
  PutCabRect("CustomRect", cab, CustomRect);
  ASCabPutDouble(cab, "CustomZoom", static_cast<double>(ASFixedToFloat(CustomZoom)));
  ASCabPutBool(cab, "ProcessNamedDest", ProcessNamedDest);
  return true;
}

bool CDestinationViewOptions::LoadFromSubCab(const char* key, ASCab parent) {
  Reset();
  ASCab cab = parent && key ? ASCabGetCab(parent, key) : nullptr;
  return cab != nullptr && LoadFromCab(cab);
}

bool CDestinationViewOptions::SaveToSubCab(const char* key, ASCab parent) const {
  if (parent == nullptr || key == nullptr) return false;
  ASCab cab = ASCabNew();
  if (!SaveToCab(cab)) {
    ASCabDestroy(cab);
    return false;
  }
  ASCabPutCab(parent, key, cab);
  return true;
}
