// The plug-in started in the host linked into a bench program, as the host program starts it, so that
// documents, file properties and dates go through the plug-in's tables.
#pragma once

#include <iostream>
#include <string>

#include "host/api/core/Extension.h"
#include "host/api/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

// False, with the reason on standard error, when the plug-in does not start; the session lasts as long
// as `extension`.
inline bool StartPluginSession(host::Extension& extension) {
  host::TableRegistry::Instance().ResetConfiguration();
  std::string failure;
  if (extension.Handshake(&PlugInMain, failure) && extension.Initialise(failure)) return true;
  std::cerr << "plug-in: " << failure << "\n";
  return false;
}
