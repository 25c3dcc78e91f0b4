#include "platform/mfc/ui/CDHtmlDialog.h"

#include <cstring>
#include <string>

#include "platform/mfc/ui/ResourceTables.h"
#include "platform/win/WinUiAnswers.h"

CDHtmlDialog::CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_nHtmlResID(nHtmlResID) {}

CDHtmlDialog::~CDHtmlDialog() = default;

const DHtmlEventMapEntry* CDHtmlDialog::GetDHtmlEventMap() const {
  static const DHtmlEventMapEntry entries[] = {{nullptr, nullptr}};
  return entries;
}

BOOL CDHtmlDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  const QvRawResource* page = QvFindRawResource(m_nHtmlResID, "HTML");
  QvUiRecord r;
  r.kind = "html";
  r.title = std::to_string(m_nHtmlResID);
  r.text = page != nullptr ? std::string(reinterpret_cast<const char*>(page->data), page->size) : std::string();
  r.answer = page != nullptr ? "shown" : "no such page";
  QvUiRecordShown(r);
  return TRUE;
}

LRESULT CDHtmlDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != QVM_HTMLCLICK) return CDialog::WindowProc(message, wParam, lParam);
  const char* element = reinterpret_cast<const char*>(lParam);
  if (element == nullptr) return FALSE;
  for (const DHtmlEventMapEntry* e = GetDHtmlEventMap(); e->elementId != nullptr; ++e) {
    if (std::strcmp(e->elementId, element) == 0) {
      (this->*e->handler)(nullptr);
      return TRUE;
    }
  }
  return FALSE;
}

HRESULT CDHtmlDialog::OnButtonOK(IHTMLElement*) {
  OnOK();
  return S_OK;
}

HRESULT CDHtmlDialog::OnButtonCancel(IHTMLElement*) {
  OnCancel();
  return S_OK;
}
