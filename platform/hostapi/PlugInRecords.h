// The records the host and a plug-in exchange at the handshake, in the host's layout.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"

#define HANDSHAKE_VERSION 0x00020000u

// Callbacks the plug-in hands the host; all take no arguments and answer success.
typedef ASBool (*PIExportHFTsProcType)();
typedef ASBool (*PIImportReplaceAndRegisterProcType)();
typedef ASBool (*PIInitProcType)();
typedef ASBool (*PIUnloadProcType)();

struct PISetupData {
  ASUns32 handshakeVersion;
  ASUns32 padding;
  ExtensionID extensionID;
  HFT coreHFT;
  void* handshakeCallback;  // written by the plug-in: the PIHandshakeProcType made a callback
};
static_assert(sizeof(PISetupData) == 32, "setup data layout");
static_assert(offsetof(PISetupData, extensionID) == 8, "setup data layout");
static_assert(offsetof(PISetupData, coreHFT) == 16, "setup data layout");
static_assert(offsetof(PISetupData, handshakeCallback) == 24, "setup data layout");

struct PIHandshakeData {
  ASUns32 handshakeVersion;
  ASAtom appName;
  ASAtom extensionName;
  void* exportHFTsCallback;
  void* importReplaceAndRegisterCallback;
  void* initCallback;
  void* unloadCallback;
};
static_assert(sizeof(PIHandshakeData) == 40, "handshake record layout");
static_assert(offsetof(PIHandshakeData, extensionName) == 6, "handshake record layout");
static_assert(offsetof(PIHandshakeData, exportHFTsCallback) == 8, "handshake record layout");
static_assert(offsetof(PIHandshakeData, unloadCallback) == 32, "handshake record layout");

typedef ASBool (*PISetupSDKProcType)(ASUns32 handshakeVersion, void* setupData);
typedef ASBool (*PIHandshakeProcType)(ASUns32 handshakeVersion, void* handshakeData);
// The exported entry: answers the handshake version and the setup procedure.
typedef bool (*PIMainProcType)(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                               PISetupSDKProcType* setupProc, void* windowData);

// The name the entry is exported under.
#define PI_MAIN_NAME "PlugInMain"

// The class library's module start-up and exit, which a plug-in built on it exports so that the host
// runs them explicitly: start-up after loading, before PlugInMain (the module handle and the module's
// Windows-form path; nonzero for success), exit after the unload callback, before unloading.
typedef int (*QvModuleStartupProcType)(void* moduleHandle, const char* modulePath);
typedef int (*QvModuleExitProcType)();
#define QV_MODULE_STARTUP_NAME "QvModuleStartup"
#define QV_MODULE_EXIT_NAME "QvModuleExit"
