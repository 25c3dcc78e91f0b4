// Dialogs that show an HTML page resource. The page is not rendered: the dialog records which page it
// would show, and its event map binds element clicks (by element id) to handlers, which drivers reach with
// QvUiHtmlClick.
#pragma once

#include "platform/mfc/ui/CDialog.h"
#include "platform/win/WinError.h"

struct IHTMLElement;
class CDHtmlDialog;

struct DHtmlEventMapEntry {
  const char* elementId;  // null ends the map
  HRESULT (CDHtmlDialog::*handler)(IHTMLElement*);
};

#define DECLARE_DHTML_EVENT_MAP() \
 protected:                       \
  const DHtmlEventMapEntry* GetDHtmlEventMap() const override;

#define BEGIN_DHTML_EVENT_MAP(theClass)                                  \
  const DHtmlEventMapEntry* theClass::GetDHtmlEventMap() const {          \
    using ThisClass [[maybe_unused]] = theClass;                          \
    static const DHtmlEventMapEntry entries[] = {
#define DHTML_EVENT_ONCLICK(elementId, memberFxn) \
  {elementId, static_cast<HRESULT (CDHtmlDialog::*)(IHTMLElement*)>(&ThisClass::memberFxn)},
#define END_DHTML_EVENT_MAP() \
  {nullptr, nullptr}};        \
  return entries;             \
  }

class QV_MFC_API CDHtmlDialog : public CDialog {
 public:
  CDHtmlDialog() = default;
  CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID = 0, CWnd* pParentWnd = nullptr);
  ~CDHtmlDialog() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  HRESULT OnButtonOK(IHTMLElement* pElement);
  HRESULT OnButtonCancel(IHTMLElement* pElement);

  UINT m_nHtmlResID = 0;

 protected:
  virtual const DHtmlEventMapEntry* GetDHtmlEventMap() const;
};
