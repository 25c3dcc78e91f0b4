#include "plugin/PlugInHandshake.h"

ASUns32 gCoreVersion = 0, gAcroSupportVersion = 0, gCosVersion = 0, gPDModelVersion = 0, gPDFEditWriteVersion = 0,
        gPDFEditReadVersion = 0, gPDSysFontVersion = 0, gPagePDEContentVersion = 0, gAcroViewVersion = 0,
        gPDSWriteVersion = 0, gPDSReadVersion = 0, gWinVersion = 0, gASExtraVersion = 0, gPDMetadataVersion = 0;

namespace {

constexpr ASUns32 kUnknownVersion = 0xFFFFFFFF;

// Tables imported after AcroSupport, in this order; all required.
const PlugInHFTImport kImports[] = {
    {"Core", 0x50000, &gCoreVersion, &gCoreHFT, false},
    {"Cos", 0x60000, &gCosVersion, &gCosHFT, false},
    {"PDModel", 0x60000, &gPDModelVersion, &gPDModelHFT, false},
    {"PDFEditWrite", 0x60000, &gPDFEditWriteVersion, &gPDFEditWriteHFT, false},
    {"PDFEditRead", 0x60000, &gPDFEditReadVersion, &gPDFEditReadHFT, false},
    {"PDSysFont", 0x40000, &gPDSysFontVersion, &gPDSysFontHFT, false},
    {"PagePDEContent", 0x60000, &gPagePDEContentVersion, &gPagePDEContentHFT, false},
    {"AcroView", 0x60000, &gAcroViewVersion, &gAcroViewHFT, false},
    {"PDSWrite", 0x60000, &gPDSWriteVersion, &gPDSWriteHFT, false},
    {"PDSRead", 0x60000, &gPDSReadVersion, &gPDSReadHFT, false},
    {"Win", 0x50000, &gWinVersion, &gWinHFT, false},
    {"ASExtra", 0x60000, &gASExtraVersion, &gASExtraHFT, false},
    {"PDMetadata", 0x60000, &gPDMetadataVersion, &gPDMetadataHFT, false},
};

// Versions tried, in this order, when a table is not had at the version asked for.
const ASUns32 kFallbackVersions[] = {0x50001, 0x50000, 0x40005, 0x40000, 0x20003, 0x20002, 0x20001};

template <typename Proc>
void* Callback(Proc proc) {
  return ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc));
}

}  // namespace

ASBool GetRequestedHFT(const char* table, ASUns32 minVersion, ASUns32* resultingVersion, HFT* resultingHFT) {
  ASAtom name = ASAtomFromString(table);
  ASUns32 version = kUnknownVersion;
  HFT hft = nullptr;
  if (gAcroSupportVersion >= 0x60000) {
    hft = ASExtensionMgrGetHFT(name, minVersion);
    if (hft) version = HFTGetVersion(hft);
  }
  if (version == kUnknownVersion) {
    version = 0;
    hft = nullptr;
    for (ASUns32 fallback : kFallbackVersions) {
      if (fallback < minVersion) break;
      hft = ASExtensionMgrGetHFT(name, fallback);
      if (hft) {
        version = fallback;
        break;
      }
    }
  }
  *resultingHFT = hft;
  *resultingVersion = version;
  return version != 0;
}

ASBool PISetupSDK(ASUns32 handshakeVersion, void* sdkData) {
  if (handshakeVersion != HANDSHAKE_VERSION) return false;
  auto* data = static_cast<PISetupData*>(sdkData);
  if (!data || data->handshakeVersion != HANDSHAKE_VERSION) return false;
  gExtensionID = data->extensionID;
  gCoreHFT = data->coreHFT;
  gCoreVersion = HANDSHAKE_VERSION;

  // AcroSupport twice: the first request tells whether the host answers table versions at all.
  gAcroSupportHFT = ASExtensionMgrGetHFT(ASAtomFromString("AcroSupport"), 0x60000);
  if (gAcroSupportHFT) {
    gAcroSupportVersion = 0x60000;
    gAcroSupportVersion = HFTGetVersion(gAcroSupportHFT);
  }
  if (!GetRequestedHFT("AcroSupport", 0x80000, &gAcroSupportVersion, &gAcroSupportHFT)) return false;

  for (const PlugInHFTImport& import : kImports)
    if (!GetRequestedHFT(import.name, import.minVersion, import.version, import.table) && !import.optional)
      return false;

  data->handshakeCallback = Callback(&PIHandshake);
  return true;
}

ASAtom GetExtensionName() { return ASAtomFromString("ZNDK:Quorvanta"); }

ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData) {
  if (handshakeVersion != HANDSHAKE_VERSION) return false;
  auto* record = static_cast<PIHandshakeData*>(handshakeData);
  record->extensionName = GetExtensionName();
  record->exportHFTsCallback = Callback(&PluginExportHFTs);
  record->importReplaceAndRegisterCallback = Callback(&PluginImportReplaceAndRegister);
  record->initCallback = Callback(&PluginInit);
  record->unloadCallback = Callback(&PluginUnload);
  return true;
}

// The plug-in exports no tables of its own.
ASBool PluginExportHFTs() { return true; }

ASBool PluginImportReplaceAndRegister() {
  AVAppRegisterNotification(AVAppDidInitializeNSEL, gExtensionID, Callback(&OnAppDidInitialize), nullptr);
  // Optional tables: their pointers stay null on a host without them.
  gFormsHFT = ASExtensionMgrGetHFT(ASAtomFromString("Forms"), 0x10002);
  gCatalogHFT = ASExtensionMgrGetHFT(ASAtomFromString("Catalog"), 0);
  return true;
}
