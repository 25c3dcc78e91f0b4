#include "host/api/core/Extension.h"

#include <cstdio>

#include "host/api/commands/CommandHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/TableRegistry.h"

namespace host {

bool Extension::Handshake(PIMainProcType entry, std::string& failure, ASUns32 offeredHandshakeVersion) {
  if (!entry) {
    failure = "the plug-in has no entry point";
    return false;
  }
  ASUns32 answeredVersion = 0;
  PISetupSDKProcType setup = nullptr;
  if (!entry(offeredHandshakeVersion, &answeredVersion, &setup, windowData) || !setup) {
    failure = "the entry point refused to start";
    return false;
  }
  if (answeredVersion != HANDSHAKE_VERSION) {
    char text[96];
    std::snprintf(text, sizeof text, "the plug-in asks for handshake version 0x%X", answeredVersion);
    failure = text;
    return false;
  }
  m_setup = PISetupData{};
  m_setup.handshakeVersion = HANDSHAKE_VERSION;
  m_setup.extensionID = Id();
  m_setup.coreHFT = TableRegistry::Instance().Table("Core");
  if (!setup(HANDSHAKE_VERSION, &m_setup)) {
    failure = "the setup procedure failed";
    std::string refused = LastRefusedTableRequest();
    if (!refused.empty()) failure += " (" + refused + ")";
    return false;
  }
  auto handshake = reinterpret_cast<PIHandshakeProcType>(m_setup.handshakeCallback);
  if (!handshake) {
    failure = "the setup procedure named no handshake callback";
    return false;
  }
  m_handshake = PIHandshakeData{};
  m_handshake.handshakeVersion = HANDSHAKE_VERSION;
  m_handshake.appName = Atom("pdfhost");
  m_handshake.extensionName = ASAtomNull;
  if (!handshake(HANDSHAKE_VERSION, &m_handshake)) {
    failure = "the handshake callback failed";
    return false;
  }
  m_name = m_handshake.extensionName == ASAtomNull ? std::string() : AtomText(m_handshake.extensionName);
  m_handshaken = true;
  return true;
}

bool Extension::Initialise(std::string& failure) {
  if (!m_handshaken) {
    failure = "the plug-in has not completed the handshake";
    return false;
  }
  struct Step {
    void* callback;
    const char* what;
  };
  const Step steps[] = {{m_handshake.exportHFTsCallback, "export"},
                        {m_handshake.importReplaceAndRegisterCallback, "import-and-register"},
                        {m_handshake.initCallback, "initialise"}};
  for (const Step& step : steps) {
    auto proc = reinterpret_cast<PIInitProcType>(step.callback);
    if (proc && !proc()) {
      failure = std::string("the ") + step.what + " callback failed";
      return false;
    }
  }
  m_initialised = true;
  return true;
}

bool Extension::Unload() {
  if (!m_initialised) return true;
  m_initialised = false;
  // The command framework shuts down first, so that no handler is called after its plug-in let go of it.
  api::ShutDownCommands();
  auto proc = reinterpret_cast<PIUnloadProcType>(m_handshake.unloadCallback);
  return !proc || proc();
}

std::string LastRefusedTableRequest() {
  const auto& requests = TableRegistry::Instance().Requests();
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->answered) continue;
    char text[160];
    std::snprintf(text, sizeof text, "table \"%s\" not available at version 0x%X", it->name.c_str(), it->version);
    return text;
  }
  return std::string();
}

}  // namespace host
