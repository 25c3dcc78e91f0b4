#include "plugin/DlgEditLookupTable.h"

#include "foundation/Filename.h"
#include "foundation/StringParser.h"
#include "resources/SecurityDialogIds.h"

BEGIN_MESSAGE_MAP(CDlgEditLookupTable, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgEditLookupTable::CDlgEditLookupTable(CWnd* pParent) : CDialog(IDD_EDIT_LOOKUP_TABLE, pParent) {}

CDlgEditLookupTable::~CDlgEditLookupTable() = default;

void CDlgEditLookupTable::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LOOKUP_TABLE_TEXT, m_text);
  DDX_Control(pDX, IDC_LOOKUP_TABLE_TEXT, m_textEdit);
}

BOOL CDlgEditLookupTable::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pFileMapping != nullptr) m_text = FormatTable(*m_pFileMapping);
  m_textEdit.SetLimitText(kMaxTextLength);
  UpdateData(FALSE);
  return TRUE;
}

void CDlgEditLookupTable::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  if (m_pFileMapping != nullptr) ParseTable(m_text, *m_pFileMapping);
  EndDialog(IDOK);
}

CString CDlgEditLookupTable::QuoteField(const CString& field) {
  // The reader opens quoting at any quote, even mid-field, and splits at any comma outside quotes.
  if (field.Find(',') < 0 && field.Find('"') < 0) return field;
  CString quoted(field);
  quoted.Replace("\"", "\"\"");
  return "\"" + quoted + "\"";
}

CString CDlgEditLookupTable::FormatTable(const CMapStringToString& table) {
  CString text;
  POSITION pos = table.GetStartPosition();
  while (pos != nullptr) {
    CString name;
    CString password;
    table.GetNextAssoc(pos, name, password);
    text += QuoteField(name) + ", " + QuoteField(password) + "\r\n";
  }
  return text;
}

void CDlgEditLookupTable::ParseTable(const CString& text, CMapStringToString& table) {
  table.RemoveAll();
  const CStringW wide(text);
  const WCHAR* chars = wide.GetString();
  const int length = wide.GetLength();
  CStringParser parser;
  int start = 0;
  while (start < length) {
    int end = start;
    while (end < length && chars[end] != u'\r' && chars[end] != u'\n') ++end;
    if (end > start) {
      const CStringW line(chars + start, end - start);
      if (parser.Parse(line.GetString(), g_ParseOptionsComma) >= 2) {
        CString name(CStringW(parser.GetField(0)));
        CString password(CStringW(parser.GetField(1)));
        name.Trim();
        password.Trim();
        name.MakeLower();
        CFilename cleaned(name);
        cleaned.MakeValidName();
        name = cleaned.GetPath();
        name.TrimRight();  // the cut to a valid length may end in blanks, which the next reading would trim
        if (!name.IsEmpty() && !password.IsEmpty()) table.SetAt(name, password);
      }
    }
    start = end + 1;
  }
}
