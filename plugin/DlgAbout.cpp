#include "plugin/DlgAbout.h"

#include "platform/hostapi/ModuleVersion.h"
#include "plugin/ProcessingLog.h"
#include "resources/resource.h"

// The version the About box shows; exported under QV_MODULE_VERSION_NAME for the host to print.
extern "C" __attribute__((visibility("default"))) const char QvModuleVersion[] = "2.5";

BEGIN_MESSAGE_MAP(CDlgAbout, CDialog)
END_MESSAGE_MAP()

CDlgAbout::CDlgAbout(CWnd* pParent) : CDialog(IDD_ABOUT, pParent) {}

CDlgAbout::~CDlgAbout() = default;

void CDlgAbout::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ABOUT_STATUS, m_status);
  DDX_Text(pDX, IDC_ABOUT_VERSION, m_version);
}

BOOL CDlgAbout::OnInitDialog() {
  CDialog::OnInitDialog();
  m_version.Format("Version %s, Build date: %s, 64-bit", QvModuleVersion, kPluginBuildDate);
  UpdateData(FALSE);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDlgAdvancedOptions, CDialog)
END_MESSAGE_MAP()

CDlgAdvancedOptions::CDlgAdvancedOptions(CWnd* pParent) : CDialog(IDD_ADVANCED_OPTIONS, pParent) {}

CDlgAdvancedOptions::~CDlgAdvancedOptions() = default;

void CDlgAdvancedOptions::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPTION_CHECK, m_executeInSteps);
}

BOOL CDlgAdvancedOptions::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}
