// Facts about the host application that the plug-in asks for; configurable for tests and for pdfhost.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/hostapi/ASTypes.h"

namespace host {

struct HostFacts {
  ASInt16 majorVersion = 11;
  ASInt16 minorVersion = 0;
  std::string product = "Exchange-Pro";  // the "Product" configuration: the edition with batch processing
  bool batchEdition = true;              // the host offers batch sequences
  // Application preferences by number, as AVAppGetPreference answers them (missing ones answer 0);
  // 39, the page units, is 0: points.
  std::map<ASInt32, intptr_t> preferences = {{kPrefPageUnits, 0}};
  static constexpr ASInt32 kPrefPageUnits = 39;
};

HostFacts& Facts();
void ResetFacts();

}  // namespace host
