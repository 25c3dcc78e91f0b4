/*
 * Funnels the three forms of message box call into one MessageBoxA call. The ID form gets its text
 * from AfxFormatPrompt and the wide form converts to UTF-8; both then go through the narrow form,
 * which adds the caption and default icon.
 */
#include "platform/mfc/ui/AfxMessageBox.h"

#include "platform/mfc/StringResources.h"
#include "platform/mfc/ui/CWinApp.h"
#include "platform/win/Utf.h"

namespace {

// An icon the caller chose is kept. Otherwise OK boxes get the exclamation mark and yes/no boxes
// the question mark; other button sets stay without an icon.
UINT WithDefaultIcon(UINT nType) {
  if ((nType & MB_ICONMASK) != 0) return nType;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
      return nType | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return nType | MB_ICONQUESTION;
    default:
      return nType;
  }
}

// Fallback texts for AfxFormatPrompt; null means the ID has none.
const char* BuiltInPrompt(UINT id) {
  switch (id) {
    case AFX_IDP_PARSE_INT:
      return "Please enter an integer.";
    case AFX_IDP_PARSE_REAL:
      return "Please enter a number.";
    case AFX_IDP_PARSE_INT_RANGE:
      return "Please enter an integer between %1 and %2.";
    case AFX_IDP_PARSE_REAL_RANGE:
      return "Please enter a number between %1 and %2.";
    case AFX_IDP_PARSE_STRING_SIZE:
      return "Please enter no more than %1 characters.";
    case AFX_IDP_PARSE_RADIO_BUTTON:
      return "Please select a button.";
    case AFX_IDP_PARSE_BYTE:
      return "Please enter an integer between 0 and 255.";
    case AFX_IDP_PARSE_UINT:
      return "Please enter a positive integer.";
    default:
      return nullptr;
  }
}

}  // namespace

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  // Gives an empty string, never null, when there is no application object or it has no name.
  return app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  return ::MessageBoxA(nullptr, lpszText, AfxGetAppName(), WithDefaultIcon(nType));
}

int AfxMessageBox(const char16_t* lpszText, UINT nType, UINT nIDHelp) {
  std::string text = lpszText != nullptr ? QvUtf16ToUtf8(lpszText) : std::string();
  return AfxMessageBox(text.c_str(), nType, nIDHelp);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CStringA text = AfxFormatPrompt(nIDPrompt);
  return AfxMessageBox(text.GetString(), nType, nIDHelp);
}

CStringA AfxFormatPrompt(UINT nIDPrompt, LPCSTR arg1, LPCSTR arg2) {
  CStringA text;
  std::u16string loaded;
  // The string table comes first, so an entry there replaces the built-in prompt of the same ID.
  // An ID found in neither gives an empty text.
  if (QvFindStringResource(nIDPrompt, loaded)) {
    text = CStringA(QvUtf16ToUtf8(loaded).c_str());
  } else if (BuiltInPrompt(nIDPrompt) != nullptr) {
    text = BuiltInPrompt(nIDPrompt);
  }
  std::string s = text.GetString();
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A single pass over the prompt, so a "%1" inside an argument is not expanded again. "between
    // %1 and %2" with "1" and "9" gives "between 1 and 9"; a null argument just removes its
    // marker, and other '%' signs stay.
    if (s[i] == '%' && i + 1 < s.size() && (s[i + 1] == '1' || s[i + 1] == '2')) {
      LPCSTR arg = s[i + 1] == '1' ? arg1 : arg2;
      if (arg != nullptr) out += arg;
      ++i;
    } else {
      out += s[i];
    }
  }
  return CStringA(out.c_str());
}
