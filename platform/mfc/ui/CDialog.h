// Dialogs built from their templates (ResourceTables.h). DoModal never waits for a person: after
// OnInitDialog it hands the dialog to the driver registered for its class or template id
// (platform/win/WinUiAnswers.h), which works the controls so that the dialog's own handlers run; a dialog
// that no driver ends is cancelled through its Cancel command. Every dialog shown is recorded.
#pragma once

#include "platform/mfc/ui/CWnd.h"

class QV_MFC_API CDialog : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modal: the dialog's result (IDOK, IDCANCEL, or what EndDialog was given); -1 when the template or one
  // of its control classes is missing.
  virtual INT_PTR DoModal();
  // Modeless: the dialog is created (hidden unless its template says visible) and stays until destroyed.
  using CWnd::Create;
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void NextDlgCtrl() const {}
  void PrevDlgCtrl() const {}
  void SetDefID(UINT nID) { m_nDefID = nID; }
  DWORD GetDefID() const { return MAKELONG(m_nDefID, 0x534B); }
  void MapDialogRect(LPRECT lpRect) const;

  UINT m_nIDHelp = 0;  // the template id
  CWnd* m_pParentWnd = nullptr;

  // The class name recorded and used to find a driver (the dynamic type's name, e.g. "CDlgAddFiles").
  std::string DriverClassName() const;

 protected:
  LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
  BOOL BuildFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool modal);

  int m_nModalResult = -1;
  UINT m_nDefID = IDOK;
  bool m_modal = false;
};

class QV_MFC_API CDialogEx : public CDialog {
 public:
  CDialogEx() = default;
  explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
  ~CDialogEx() override;
  void SetBackgroundColor(COLORREF color, BOOL = TRUE) { m_backgroundColor = color; }

 protected:
  COLORREF m_backgroundColor = 0;
};

// Dialog units to pixels for the dialogs' fonts (base units 6 by 13 pixels: 8-point dialog fonts).
QV_MFC_API void QvDialogUnitsToPixels(RECT* rect);
