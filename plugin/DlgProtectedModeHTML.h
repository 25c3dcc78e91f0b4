// The notice shown when the host runs in Protected Mode: an HTML page whose OK and Cancel elements close it.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgProtectedModeHTML : public CDHtmlDialog {
 public:
  explicit CDlgProtectedModeHTML(CWnd* pParent = nullptr);
  ~CDlgProtectedModeHTML() override;

  DECLARE_DHTML_EVENT_MAP()
};
