#include "plugin/ProgressMonitor.h"

#include "resources/resource.h"

void PumpProgressMessages() {
  MSG msg{};
  for (int n = 0; n < 101 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageA(&msg);
}

CDlgProgressMonitor::CDlgProgressMonitor(UINT nIDTemplate) : CDialog(nIDTemplate, nullptr), m_templateId(nIDTemplate) {}

CDlgProgressMonitor::~CDlgProgressMonitor() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CDlgProgressMonitor::CreateModeless() {
  if (!Create(m_templateId, nullptr)) return FALSE;
  SendDlgItemMessage(IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, m_rangeMax);
  SendDlgItemMessage(IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(m_position));
  SetDlgItemText(IDC_PROGRESS_HEADING, m_heading.GetString());
  SetDlgItemText(IDC_PROGRESS_STATUS, "");
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CDlgProgressMonitor::SetRange(int maximum) {
  m_rangeMax = maximum;
  SendDlgItemMessage(IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, maximum);
  PumpProgressMessages();
}

void CDlgProgressMonitor::SetPosition(int position) {
  m_position = position;
  SendDlgItemMessage(IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(position));
  PumpProgressMessages();
}

void CDlgProgressMonitor::SetHeading(const char* text) {
  m_heading = text;
  SetDlgItemText(IDC_PROGRESS_HEADING, text);
  PumpProgressMessages();
}

void CDlgProgressMonitor::SetStatus(const char* text) {
  SetDlgItemText(IDC_PROGRESS_STATUS, text);
  PumpProgressMessages();
}

CCustomMonitor::~CCustomMonitor() { delete m_dialog; }

bool CCustomMonitor::HasDialog() const { return m_dialog != nullptr && ::IsWindow(m_dialog->m_hWnd); }

void CCustomMonitor::CreateDialog() {
  delete m_dialog;
  m_dialog = new CDlgProgressMonitor(IDD_PROGRESS_MONITOR);
  m_dialog->CreateModeless();
}

int CCustomMonitor::Show() {
  if (!HasDialog()) return 0;
  QvDialogRestart(m_dialog->m_hWnd);
  return m_dialog->ShowWindow(SW_SHOW);
}

int CCustomMonitor::Hide() {
  if (!HasDialog()) return 0;
  return m_dialog->ShowWindow(SW_HIDE);
}

int CCustomMonitor::SetText(const char* text) {
  if (!HasDialog()) return 0;
  m_dialog->SetStatus(text);
  return 1;
}

int CCustomMonitor::SetSubText(const char* text) {
  if (!HasDialog()) return 0;
  m_dialog->SetHeading(text);
  return 1;
}

int CCustomMonitor::SetDuration(unsigned int n) {
  if (!HasDialog()) return 0;
  m_dialog->SetRange(static_cast<int>(n));
  return 1;
}

int CCustomMonitor::SetCurrValue(unsigned int n) {
  if (!HasDialog()) return 0;
  m_dialog->SetPosition(static_cast<int>(n));
  return 1;
}

bool CCustomMonitor::IsCancelled() {
  if (m_dialog == nullptr) return false;
  PumpProgressMessages();
  return !HasDialog() || !m_dialog->IsWindowVisible();
}
