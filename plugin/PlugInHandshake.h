// The plug-in's side of the host handshake: the setup and handshake procedures, the import of the host
// function tables and the process-wide values the handshake sets.
#pragma once

#include "foundation/ExtensionIdentifier.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinTypes.h"

// Values set at start-up and read everywhere afterwards.
extern HWND gHostMainWindow;           // first word of the window data handed to PlugInMain
extern ASUns64 gHostWindowDataSecond;  // second word, kept only

// The version obtained for each table imported at setup (the table pointers are in HostCalls.h).
extern ASUns32 gCoreVersion, gAcroSupportVersion, gCosVersion, gPDModelVersion, gPDFEditWriteVersion,
    gPDFEditReadVersion, gPDSysFontVersion, gPagePDEContentVersion, gAcroViewVersion, gPDSWriteVersion, gPDSReadVersion,
    gWinVersion, gASExtraVersion, gPDMetadataVersion;

// One table to import at setup.
struct PlugInHFTImport {
  const char* name;
  ASUns32 minVersion;
  ASUns32* version;
  HFT* table;
  ASBool optional;
};

// The exported entry (PIMainProcType).
extern "C" __attribute__((visibility("default"))) bool PlugInMain(ASUns32 appHandshakeVersion,
                                                                  ASUns32* handshakeVersion,
                                                                  PISetupSDKProcType* setupProc, void* windowData);

ASBool PISetupSDK(ASUns32 handshakeVersion, void* sdkData);
// Imports one table by name at `minVersion` or, failing that, at the first fallback version that the
// host answers; true when a version other than 0 was obtained.
ASBool GetRequestedHFT(const char* table, ASUns32 minVersion, ASUns32* resultingVersion, HFT* resultingHFT);
ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData);
ASAtom GetExtensionName();
ASBool PluginExportHFTs();
ASBool PluginImportReplaceAndRegister();

// Callbacks whose work belongs to the plug-in's initialisation, unload and unattended start.
ASBool PluginInit();
ASBool PluginUnload();
void OnAppDidInitialize(void* clientData);
