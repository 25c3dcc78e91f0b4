// The control objects are thin: their out-of-line destructors anchor their type information here.
#include <strings.h>

#include "platform/mfc/ui/CButton.h"
#include "platform/mfc/ui/CComboBox.h"
#include "platform/mfc/ui/CEdit.h"
#include "platform/mfc/ui/CListBox.h"
#include "platform/mfc/ui/CListCtrl.h"
#include "platform/mfc/ui/CProgressCtrl.h"
#include "platform/mfc/ui/CRichEditCtrl.h"
#include "platform/mfc/ui/CSpinButtonCtrl.h"
#include "platform/mfc/ui/CStatic.h"
#include "platform/mfc/ui/CToolTipCtrl.h"
#include "platform/mfc/ui/CTreeCtrl.h"

CButton::~CButton() = default;
CComboBox::~CComboBox() = default;
CEdit::~CEdit() = default;
CListBox::~CListBox() = default;
CListCtrl::~CListCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;
CRichEditCtrl::~CRichEditCtrl() = default;
CSpinButtonCtrl::~CSpinButtonCtrl() = default;
CStatic::~CStatic() = default;
CToolTipCtrl::~CToolTipCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

CWnd* QvNewWindowObjectFor(HWND hWnd) {
  char name[64] = {};
  ::GetClassNameA(hWnd, name, sizeof name);
  // The object matches the control, so that code casting GetDlgItem's answer to the control class it
  // knows the control to be holds a real object of that class.
  struct Maker {
    const char* className;
    CWnd* (*make)();
  };
  static const Maker makers[] = {
      {WC_BUTTONA, [] { return static_cast<CWnd*>(new CButton); }},
      {WC_STATICA, [] { return static_cast<CWnd*>(new CStatic); }},
      {WC_EDITA, [] { return static_cast<CWnd*>(new CEdit); }},
      {WC_COMBOBOXA, [] { return static_cast<CWnd*>(new CComboBox); }},
      {WC_LISTBOXA, [] { return static_cast<CWnd*>(new CListBox); }},
      {WC_LISTVIEWA, [] { return static_cast<CWnd*>(new CListCtrl); }},
      {WC_TREEVIEWA, [] { return static_cast<CWnd*>(new CTreeCtrl); }},
      {RICHEDIT_CLASSA, [] { return static_cast<CWnd*>(new CRichEditCtrl); }},
      {RICHEDIT_CLASSW, [] { return static_cast<CWnd*>(new CRichEditCtrl); }},
      {"RICHEDIT50W", [] { return static_cast<CWnd*>(new CRichEditCtrl); }},
      {UPDOWN_CLASSA, [] { return static_cast<CWnd*>(new CSpinButtonCtrl); }},
      {PROGRESS_CLASSA, [] { return static_cast<CWnd*>(new CProgressCtrl); }},
      {TOOLTIPS_CLASSA, [] { return static_cast<CWnd*>(new CToolTipCtrl); }},
  };
  for (const Maker& m : makers) {
    if (strcasecmp(m.className, name) == 0) return m.make();
  }
  return new CWnd;
}
