// One plug-in as the host runs it: the handshake (entry, setup, handshake callback), the export,
// import-and-register and initialise callbacks, and the unload callback.
#pragma once

#include <string>

#include "platform/hostapi/PlugInRecords.h"

namespace host {

class Extension {
 public:
  Extension() = default;
  Extension(const Extension&) = delete;
  Extension& operator=(const Extension&) = delete;

  // The identifier the host hands the plug-in at setup.
  ExtensionID Id() { return reinterpret_cast<ExtensionID>(this); }

  // Calls the entry, the setup procedure it names and the handshake callback setup hands back. False,
  // with the reason, when a step fails; a host exception from the plug-in passes through.
  bool Handshake(PIMainProcType entry, std::string& failure, ASUns32 offeredHandshakeVersion = HANDSHAKE_VERSION);
  // Export, import-and-register, initialise; false with the reason when a callback answers false.
  bool Initialise(std::string& failure);
  // The unload callback, once, when the plug-in was initialised; the host's command handlers are
  // terminated just before it.
  bool Unload();

  const std::string& Name() const { return m_name; }
  const PIHandshakeData& HandshakeRecord() const { return m_handshake; }
  bool Initialised() const { return m_initialised; }
  // The window data handed to the entry: the main window handle and a second word.
  unsigned long long windowData[2] = {0, 0};

 private:
  PISetupData m_setup{};
  PIHandshakeData m_handshake{};
  std::string m_name;
  bool m_handshaken = false;
  bool m_initialised = false;
};

// Why a handshake failed, for the host's report: the last table request the host could not answer.
std::string LastRefusedTableRequest();

}  // namespace host
