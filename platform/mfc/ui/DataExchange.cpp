#include "platform/mfc/ui/DataExchange.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "platform/mfc/ui/AfxMessageBox.h"
#include "platform/mfc/ui/CWnd.h"
#include "platform/win/Utf.h"

CUserException::~CUserException() = default;

void AfxThrowUserException() { throw new CUserException; }

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (h == nullptr) AfxThrowNotSupportedException();  // a data-exchange line names a control the template lacks
  m_idLastControl = static_cast<UINT>(nIDC);
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl != 0) {
    HWND last = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl));
    if (last != nullptr) {
      ::SetFocus(last);
      if (m_bEditLastControl) ::SendMessageA(last, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

namespace {

std::string WindowText(HWND h) {
  int n = ::GetWindowTextLengthA(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowTextA(h, &s[0], n + 1);
  s.resize(static_cast<size_t>(got));
  return s;
}

// Sets the text only when it differs, so that loading unchanged data sends no change notification.
void SetTextIfChanged(HWND h, const std::string& text) {
  if (WindowText(h) != text) ::SetWindowTextA(h, text.c_str());
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A whole text as one integer, blanks around it allowed.
bool ParseInteger(const std::string& text, long long minVal, long long maxVal, long long* out) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  size_t end = i;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return false;
  errno = 0;
  long long v = std::strtoll(text.substr(start, end - start).c_str(), nullptr, 10);
  if (errno == ERANGE || v < minVal || v > maxVal) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& text, double* out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> std::ws >> v;
  if (in.fail()) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  *out = v;
  return true;
}

std::string FormatReal(double v, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(digits) << v;
  return out.str();
}

[[noreturn]] void FailWith(CDataExchange* pDX, UINT prompt, const std::string& a1 = std::string(),
                           const std::string& a2 = std::string()) {
  CStringA text = AfxFormatPrompt(prompt, a1.c_str(), a2.c_str());
  AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION, prompt);
  pDX->Fail();
}

template <typename T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal, UINT prompt) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseInteger(WindowText(h), minVal, maxVal, &v)) FailWith(pDX, prompt);
    value = static_cast<T>(v);
  } else {
    SetTextIfChanged(h, std::to_string(value));
  }
}

template <typename T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(WindowText(h), &v)) FailWith(pDX, AFX_IDP_PARSE_REAL);
    value = static_cast<T>(v);
  } else {
    SetTextIfChanged(h, FormatReal(static_cast<double>(value), digits));
  }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CStringA& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    std::string s = WindowText(h);
    value = CStringA(s.c_str(), static_cast<int>(s.size()));
  } else {
    SetTextIfChanged(h, std::string(value.GetString(), static_cast<size_t>(value.GetLength())));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CStringW& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    std::u16string s = QvUtf8ToUtf16(WindowText(h));
    value = CStringW(s.c_str(), static_cast<int>(s.size()));
  } else {
    SetTextIfChanged(h, QvUtf16ToUtf8(std::u16string(value.GetString(), static_cast<size_t>(value.GetLength()))));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  ExchangeInteger(pDX, nIDC, value, 0, UINT32_MAX, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, DBL_DIG); }

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, FLT_DIG); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
  } else {
    if (value < 0 || value > 2) value = 0;  // out-of-range data loads as unchecked
    ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from the first button to the next control that starts a group.
  int index = 0;
  for (HWND h = first; h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP) != 0) break;
    DWORD type = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
    if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CStringA& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // A drop-down list has no edit part: the text is the selected item's.
    std::string s = WindowText(h);
    value = CStringA(s.c_str(), static_cast<int>(s.size()));
  } else if (::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
    ::SetWindowTextA(h, value.GetString());
  }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CStringA& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    std::string s = WindowText(h);
    value = CStringA(s.c_str(), static_cast<int>(s.size()));
    return;
  }
  LRESULT i = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  if (i == CB_ERR) {
    ::SetWindowTextA(h, value.GetString());
  } else {
    ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    index = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CStringA& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    LRESULT i = ::SendMessageA(h, LB_GETCURSEL, 0, 0);
    value.Empty();
    if (i == LB_ERR) return;
    LRESULT n = ::SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
    value = CStringA(s.c_str(), static_cast<int>(n));
  } else {
    ::SendMessageA(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd != nullptr) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDV_MaxChars(CDataExchange* pDX, const CStringA& value, int nChars) {
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    FailWith(pDX, AFX_IDP_PARSE_STRING_SIZE, std::to_string(nChars));
  }
  if (!pDX->m_bSaveAndValidate && pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    ::SendDlgItemMessageA(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl), EM_LIMITTEXT,
                          static_cast<WPARAM>(nChars), 0);
  }
}

void DDV_MaxChars(CDataExchange* pDX, const CStringW& value, int nChars) {
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    FailWith(pDX, AFX_IDP_PARSE_STRING_SIZE, std::to_string(nChars));
  }
  if (!pDX->m_bSaveAndValidate && pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    ::SendDlgItemMessageA(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl), EM_LIMITTEXT,
                          static_cast<WPARAM>(nChars), 0);
  }
}

namespace {

template <typename T>
void MinMaxInteger(CDataExchange* pDX, T value, T minVal, T maxVal) {
  // Data out of range when loading is left as it is; only what the user confirms is validated.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  FailWith(pDX, AFX_IDP_PARSE_INT_RANGE, std::to_string(minVal), std::to_string(maxVal));
}

void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int digits) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  FailWith(pDX, AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, digits), FormatReal(maxVal, digits));
}

}  // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMaxInteger(pDX, value, minVal, maxVal); }

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  MinMaxInteger(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG);
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG);
}
