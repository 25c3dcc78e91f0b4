// The root of the class library's object classes. Run-time class information and serialization are not
// part of this layer: nothing calls them.
#pragma once

#include "platform/mfc/AfxDefs.h"

class QV_MFC_API CObject {
 public:
  virtual ~CObject();

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};
