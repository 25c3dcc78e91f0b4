// A small plug-in for the host program's user-interface tests: it adds the item "QvTest:Run" to the
// "Extensions" menu. The item asks for confirmation in a host alert, shows the test dialog and reports
// what was entered in a host note.
#include <string>

#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/PlugInRecords.h"
#include "platform/mfc/ui/AfxUi.h"
#include "tests/support/ui/TestDialog.h"

#define HOST_TABLE(T) HFT g##T##HFT = nullptr;
#include "hostapi/HostTableList.inc"
#undef HOST_TABLE

namespace {

class CTestPluginApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    SetRegistryKey("QvTest");
    return TRUE;
  }
};

CTestPluginApp theApp;

ExtensionID g_extension = nullptr;

void RunCommand(void*) {
  if (!AVAlertConfirm("Run the test command?")) return;
  CTestDialog dlg;
  if (dlg.DoModal() != IDOK) {
    AVAlertNote("The test dialog was cancelled.");
    return;
  }
  std::string report = std::string("Name ") + dlg.m_name.GetString() + ", count " + std::to_string(dlg.m_count);
  AVAlertNote(report.c_str());
}

ASBool Init() {
  AVMenu extensions = AVMenubarAcquireMenuByName(AVAppGetMenubar(), "Extensions");
  if (extensions == nullptr) return 1;
  AVMenuItem item = AVMenuItemNew("&Test Command...", "QvTest:Run", nullptr, 0, 0, 0, nullptr, g_extension);
  AVMenuItemSetExecuteProc(item, reinterpret_cast<AVExecuteProc>(ASCallbackCreate(g_extension, reinterpret_cast<void*>(&RunCommand))), nullptr);
  AVMenuAddMenuItem(extensions, item, APPEND_MENUITEM);
  AVMenuItemRelease(item);
  AVMenuRelease(extensions);
  return 1;
}

ASBool Handshake(ASUns32, void* data) {
  PIHandshakeData* h = static_cast<PIHandshakeData*>(data);
  h->extensionName = ASAtomFromString("QvTest:UiPlugin");
  h->initCallback = reinterpret_cast<void*>(&Init);
  return 1;
}

ASBool Setup(ASUns32, void* data) {
  PISetupData* s = static_cast<PISetupData*>(data);
  g_extension = s->extensionID;
  gCoreHFT = s->coreHFT;
  gAcroViewHFT = ASExtensionMgrGetHFT(ASAtomFromString("AcroView"), 0x00060000);
  s->handshakeCallback = reinterpret_cast<void*>(&Handshake);
  return gAcroViewHFT != nullptr ? 1 : 0;
}

}  // namespace

QV_IMPLEMENT_MODULE_ENTRIES()

extern "C" __attribute__((visibility("default"))) bool PlugInMain(ASUns32, ASUns32* handshakeVersion,
                                                                   PISetupSDKProcType* setupProc, void*) {
  *handshakeVersion = HANDSHAKE_VERSION;
  *setupProc = &Setup;
  return true;
}
