#include "plugin/DlgProtectedModeHTML.h"

#include "resources/resource.h"

BEGIN_DHTML_EVENT_MAP(CDlgProtectedModeHTML)
  DHTML_EVENT_ONCLICK("ButtonOK", OnButtonOK)
  DHTML_EVENT_ONCLICK("ButtonCancel", OnButtonCancel)
END_DHTML_EVENT_MAP()

CDlgProtectedModeHTML::CDlgProtectedModeHTML(CWnd* pParent)
    : CDHtmlDialog(IDD_PROTECTED_MODE, IDR_HTML_PROTECTED_MODE, pParent) {}

CDlgProtectedModeHTML::~CDlgProtectedModeHTML() = default;
