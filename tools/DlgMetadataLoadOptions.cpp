#include "tools/DlgMetadataLoadOptions.h"

#include "resources/MetadataDialogIds.h"

CDlgMetadataLoadOptions::CDlgMetadataLoadOptions(CWnd* pParent) : CDialogEx(IDD_METADATA_LOAD_OPTIONS, pParent) {}

CDlgMetadataLoadOptions::~CDlgMetadataLoadOptions() = default;

void CDlgMetadataLoadOptions::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_LOAD_CUSTOM_FIELDS, m_bLoadCustomFields);
  DDX_Check(pDX, IDC_LOAD_STATISTICS, m_bLoadStatistics);
  DDX_Check(pDX, IDC_LOAD_SECURITY, m_bLoadSecurity);
}
