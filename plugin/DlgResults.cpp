#include "plugin/DlgResults.h"

#include "foundation/TextFile.h"
#include "resources/resource.h"

HICON LoadPluginIcon(UINT id) {
  const QvRawResource* icon = QvFindRawResource(id, "ICON");
  return icon != nullptr ? reinterpret_cast<HICON>(const_cast<QvRawResource*>(icon)) : nullptr;
}

namespace {

// The system's horizontal scroll arrow width (SM_CXHSCROLL at 96 dots per inch).
const int kScrollArrowWidth = 17;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgErrorReport, CDialog)
END_MESSAGE_MAP()

CDlgErrorReport::CDlgErrorReport(CWnd* pParent) : CDialog(IDD_ERROR_REPORT, pParent) {}

CDlgErrorReport::~CDlgErrorReport() = default;

void CDlgErrorReport::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PROBLEM_PROMPT, m_prompt);
  DDX_Control(pDX, IDC_PROBLEM_LIST, m_list);
  DDX_Control(pDX, IDC_PROBLEM_PROMPT, m_promptControl);
}

BOOL CDlgErrorReport::OnInitDialog() {
  CDialog::OnInitDialog();
  m_images.Create(16, 16, ILC_MASK, 2, 1);
  m_images.Add(LoadPluginIcon(IDI_PROBLEM_WARNING));
  m_images.Add(LoadPluginIcon(IDI_PROBLEM_ERROR));
  m_list.SetImageList(&m_images, LVSIL_SMALL);

  CRect rect;
  m_list.GetWindowRect(&rect);
  const int width = rect.Width();
  m_list.InsertColumn(0, " Description", LVCFMT_LEFT, width - 200 - 80 - (kScrollArrowWidth + 4));
  m_list.InsertColumn(1, " File Name", LVCFMT_LEFT, 200);
  m_list.InsertColumn(2, " File Number", LVCFMT_LEFT, 80);

  for (int i = 0; i < static_cast<int>(m_problems.GetSize()); ++i) {
    const CProblemDescription& p = m_problems.GetAt(i);
    int row = m_list.InsertItem(i, p.m_message.GetString(), p.m_isError ? 1 : 0);
    m_list.SetItemText(row, 1, p.m_fileName.GetString());
    CString number;
    number.Format("%d", p.m_fileNumber);
    m_list.SetItemText(row, 2, number.GetString());
  }

  m_boldFont.CreateFont(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
  m_promptControl.SetFont(&m_boldFont);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDlgPlainReport, CDialog)
  ON_BN_CLICKED(IDC_REPORT_SAVE, OnBnClickedSave)
END_MESSAGE_MAP()

CDlgPlainReport::CDlgPlainReport(CWnd* pParent) : CDialog(IDD_PLAIN_REPORT, pParent) {}

CDlgPlainReport::~CDlgPlainReport() = default;

void CDlgPlainReport::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REPORT_TEXT, m_richEdit);
}

BOOL CDlgPlainReport::OnInitDialog() {
  CDialog::OnInitDialog();
  m_richEdit.SetWindowText(m_reportText.GetString());
  return TRUE;
}

bool CDlgPlainReport::SaveReportText(const CStringW& path, const CStringW& text) {
  try {
    CTextFileWrite file(path, TEXTFILE_UTF8, false);
    if (!file.IsOpen()) return false;
    CStringW crlf = text;
    crlf.Replace(u"\r\n", u"\n");  // a CR LF given already stays one line end
    crlf.Replace(u"\n", u"\r\n");
    file.WriteW(crlf.GetString());
    file.Close();
  } catch (const CTextFileException&) {
    return false;
  }
  return true;
}

void CDlgPlainReport::OnBnClickedSave() {
  CFileDialog dialog(FALSE, "txt", "Report.txt", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     "Text Document (*.txt)|*.txt; *.txt|All Files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  SaveReportText(CStringW(dialog.GetPathName()), m_reportText);
}
