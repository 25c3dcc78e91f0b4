// Dialog data exchange and validation. Loading (UpdateData(FALSE)) puts member values into controls;
// saving (UpdateData(TRUE)) reads and validates them. A value that does not parse or validate shows the
// class library's message box, puts the focus on the control (its text selected in an edit) and makes
// UpdateData return FALSE, so the dialog stays open.
#pragma once

#include "platform/mfc/CException.h"
#include "platform/mfc/CStringT.h"
#include "platform/win/WinWindow.h"

class CWnd;

// Thrown by a failing exchange; UpdateData catches it.
class QV_MFC_API CUserException : public CSimpleException {
 public:
  CUserException() = default;
  ~CUserException() override;
};
[[noreturn]] QV_MFC_API void AfxThrowUserException();

class QV_MFC_API CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  UINT m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

  // The control's window, remembered as the one a failure refers to.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  [[noreturn]] void Fail();
};

QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, CStringA& value);
QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, CStringW& value);
QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
QV_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
QV_MFC_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
QV_MFC_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
QV_MFC_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
QV_MFC_API void DDX_CBString(CDataExchange* pDX, int nIDC, CStringA& value);
QV_MFC_API void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CStringA& value);
QV_MFC_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
QV_MFC_API void DDX_LBString(CDataExchange* pDX, int nIDC, CStringA& value);
// Binds a control object to the control (once: a bound object is left alone).
QV_MFC_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

QV_MFC_API void DDV_MaxChars(CDataExchange* pDX, const CStringA& value, int nChars);
QV_MFC_API void DDV_MaxChars(CDataExchange* pDX, const CStringW& value, int nChars);
QV_MFC_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
QV_MFC_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
QV_MFC_API void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
QV_MFC_API void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
