// The plug-in's one exported entry.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "plugin/PlugInHandshake.h"

HWND gHostMainWindow = nullptr;
ASUns64 gHostWindowDataSecond = 0;

// Keeps the window data, answers the smaller of the host's handshake version and ours, and names the
// setup procedure.
bool PlugInMain(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion, PISetupSDKProcType* setupProc,
                void* windowData) {
  if (windowData) {
    ASUns64 words[2];
    std::memcpy(words, windowData, sizeof words);
    gHostMainWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(words[0]));
    gHostWindowDataSecond = words[1];
  }
  if (handshakeVersion)
    *handshakeVersion = appHandshakeVersion < HANDSHAKE_VERSION ? appHandshakeVersion : HANDSHAKE_VERSION;
  if (setupProc) *setupProc = &PISetupSDK;
  return true;
}

static_assert(std::is_same<decltype(&PlugInMain), PIMainProcType>::value, "PlugInMain signature");
