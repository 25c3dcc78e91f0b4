#include "tools/DlgNamingComponents.h"

#include "foundation/Clipboard.h"
#include "foundation/DialogControls.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextCleaning.h"
#include "foundation/TextFile.h"
#include "platform/hostapi/HostCalls.h"
#include "resources/RenameDialogIds.h"

namespace {

const int kMaxDigits = 40;

struct KindButton {
  int id;
  int kind;
};
// Tested in this order; the last checked one wins.
const int kRenameButtons[] = {IDC_KIND_NUMBER, 0, IDC_KIND_LETTER, 1, IDC_KIND_ORIGINAL_NAME, 7,
                              IDC_KIND_PAGE_LABEL, 3, IDC_KIND_SEARCH_TEXT, 5, IDC_KIND_AREA_TEXT, 4,
                              IDC_KIND_CUSTOM_TEXT, 6, IDC_KIND_LOOKUP, 9};
const int kOlderButtons[] = {IDC_KIND_NUMBER, 0, IDC_KIND_LETTER, 1, IDC_KIND_ORIGINAL_NAME, 7,
                             IDC_KIND_PAGE_LABEL, 3, IDC_KIND_SEARCH_TEXT, 5, IDC_KIND_AREA_TEXT, 4,
                             IDC_KIND_CUSTOM_TEXT, 6};

void OpenHelpTopic(const char* topic) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(topic), HH_DISPLAY_TOPIC);
}

}  // namespace

// --- kind choosers ---

BEGIN_MESSAGE_MAP(CDlgSelectWhatToAddToFilenameRename, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedNext)
END_MESSAGE_MAP()

CDlgSelectWhatToAddToFilenameRename::CDlgSelectWhatToAddToFilenameRename(CWnd* pParent, UINT templateId)
    : CDialog(templateId != 0 ? templateId : IDD_SELECT_WHAT_TO_ADD_RENAME, pParent) {}

const int* CDlgSelectWhatToAddToFilenameRename::Buttons(int& count) const {
  count = static_cast<int>(sizeof kRenameButtons / sizeof kRenameButtons[0]) / 2;
  return kRenameButtons;
}

BOOL CDlgSelectWhatToAddToFilenameRename::OnInitDialog() {
  CDialog::OnInitDialog();
  CreateBoldFont(GetDlgItem(IDC_KIND_NUMBER), m_boldFont, -3, "Tahoma");
  int count = 0;
  const int* buttons = Buttons(count);
  int checked = IDC_KIND_NUMBER;
  for (int i = 0; i < count; ++i) {
    CWnd* button = GetDlgItem(buttons[2 * i]);
    if (button != nullptr) button->SetFont(&m_boldFont);
    if (buttons[2 * i + 1] == m_kind) checked = buttons[2 * i];
  }
  CheckDlgButton(checked, BST_CHECKED);
  return TRUE;
}

void CDlgSelectWhatToAddToFilenameRename::OnBnClickedNext() {
  int count = 0;
  const int* buttons = Buttons(count);
  for (int i = 0; i < count; ++i)
    if (IsDlgButtonChecked(buttons[2 * i]) == BST_CHECKED) m_kind = buttons[2 * i + 1];
  EndDialog(IDOK);
}

CDlgSelectWhatToAddToFilename::CDlgSelectWhatToAddToFilename(CWnd* pParent)
    : CDlgSelectWhatToAddToFilenameRename(pParent, IDD_SELECT_WHAT_TO_ADD) {}

BOOL CDlgSelectWhatToAddToFilename::OnInitDialog() {
  CDlgSelectWhatToAddToFilenameRename::OnInitDialog();
  m_boldFont.DeleteObject();
  m_boldFont.CreateFont(-14, 0, 0, 0, 800, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
  int count = 0;
  const int* buttons = Buttons(count);
  for (int i = 0; i < count; ++i)
    if (CWnd* button = GetDlgItem(buttons[2 * i])) button->SetFont(&m_boldFont);
  return TRUE;
}

const int* CDlgSelectWhatToAddToFilename::Buttons(int& count) const {
  count = static_cast<int>(sizeof kOlderButtons / sizeof kOlderButtons[0]) / 2;
  return kOlderButtons;
}

// --- numbering ---

BEGIN_MESSAGE_MAP(CDlgFileNumberingSettings, CDialog)
  ON_BN_CLICKED(IDC_NUMBER_PAD, OnBnClickedPad)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgFileNumberingSettings::CDlgFileNumberingSettings(CWnd* pParent) : CDialog(IDD_FILE_NUMBERING, pParent) {}

void CDlgFileNumberingSettings::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NUMBER_START, m_start);
  DDX_Text(pDX, IDC_NUMBER_INCREMENT, m_increment);
  DDX_Text(pDX, IDC_NUMBER_DIGITS, m_digits);
  DDX_Check(pDX, IDC_NUMBER_PAD, m_pad);
  DDX_Check(pDX, IDC_NUMBER_SPACE, m_space);
}

BOOL CDlgFileNumberingSettings::OnInitDialog() {
  m_pad = m_digits >= 1 ? 1 : 0;
  if (m_digits > kMaxDigits) m_digits = kMaxDigits;
  CDialog::OnInitDialog();
  OnBnClickedPad();
  return TRUE;
}

void CDlgFileNumberingSettings::OnBnClickedPad() {
  if (CWnd* digits = GetDlgItem(IDC_NUMBER_DIGITS))
    digits->EnableWindow(IsDlgButtonChecked(IDC_NUMBER_PAD) == BST_CHECKED);
}

void CDlgFileNumberingSettings::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  if (m_start < 0) {
    m_start = 0;
    UpdateData(FALSE);
    AfxMessageBox("Starting number should be equal or greater then zero.");
    return;
  }
  if (!m_pad) {
    m_digits = 0;
  } else if (m_digits < 2 || m_digits > kMaxDigits) {
    m_digits = 2;
    UpdateData(FALSE);
    AfxMessageBox("Number of digits should be between 2 and 40.");
    return;
  }
  EndDialog(IDOK);
}

// --- custom text ---

BEGIN_MESSAGE_MAP(CDlgEnterCustomText, CDialog)
  ON_BN_CLICKED(IDC_CUSTOM_INSERT, OnBnClickedInsert)
END_MESSAGE_MAP()

CDlgEnterCustomText::CDlgEnterCustomText(CWnd* pParent) : CDialog(IDD_ENTER_CUSTOM_TEXT, pParent) {}

void CDlgEnterCustomText::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CUSTOM_PROPERTY, m_properties);
  DDX_Control(pDX, IDC_CUSTOM_TEXT, m_edit);
  DDX_Text(pDX, IDC_CUSTOM_TEXT, m_text);
}

namespace {
const struct {
  const char* text;
  const char* token;
} kProperties[] = {
    {"\"Title\" metadata field", "<title>"}, {"\"Subject\" metadata field", "<subject>"},
    {"\"Author\" metadata field", "<author>"}, {"Number of pages", "<pagecount>"},
    {"Current month", "<month>"}, {"Current day", "<day>"},
    {"Current hour", "<hour>"}, {"Current minute", "<minute>"},
    {"Current second", "<second>"}, {"Current year", "<year>"},
};
}  // namespace

BOOL CDlgEnterCustomText::OnInitDialog() {
  CDialog::OnInitDialog();
  for (DWORD i = 0; i < sizeof kProperties / sizeof kProperties[0]; ++i)
    AddComboItemWithData(m_properties, kProperties[i].text, i);
  SelectComboItemByData(m_properties, 0);
  return TRUE;
}

void CDlgEnterCustomText::OnBnClickedInsert() {
  DWORD data = GetSelectedComboItemData(m_properties, 0);
  if (data >= sizeof kProperties / sizeof kProperties[0]) data = 0;
  m_edit.SetFocus();
  m_edit.ReplaceSel(kProperties[data].token, TRUE);
}

// --- lookup table ---

BEGIN_MESSAGE_MAP(CDlgReplaceWithLookupTable, CDialog)
  ON_BN_CLICKED(IDC_LOOKUP_PASTE, OnBnClickedPaste)
  ON_BN_CLICKED(IDC_LOOKUP_LOAD_FILE, OnBnClickedLoadFromTextFile)
  ON_BN_CLICKED(IDC_LOOKUP_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDC_LOOKUP_HELP2, OnBnClickedHelp)
  ON_BN_CLICKED(IDC_LOOKUP_REWRITE, UpdateControls)
  ON_BN_CLICKED(IDC_LOOKUP_REPLACE_MISSING, UpdateControls)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgReplaceWithLookupTable::CDlgReplaceWithLookupTable(CWnd* pParent)
    : CDialog(IDD_REPLACE_WITH_LOOKUP_TABLE, pParent) {}

void CDlgReplaceWithLookupTable::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LOOKUP_PATTERN, m_pattern);
  DDX_Text(pDX, IDC_LOOKUP_TABLE, m_tableText);
  DDX_Text(pDX, IDC_LOOKUP_MISSING_TEXT, m_missingText);
  DDX_Text(pDX, IDC_LOOKUP_SEARCH_FOR, m_rewritePattern);
  DDX_Text(pDX, IDC_LOOKUP_REPLACE_WITH, m_rewriteReplacement);
  DDX_Check(pDX, IDC_LOOKUP_REWRITE, m_rewrite);
  DDX_Check(pDX, IDC_LOOKUP_REPLACE_MISSING, m_replaceMissing);
}

BOOL CDlgReplaceWithLookupTable::OnInitDialog() {
  m_table.ToText(m_tableText);
  m_tableText.Replace(u"\n", u"\r\n");
  m_rewrite = m_table.RewriteBeforeLookup ? 1 : 0;
  m_rewritePattern = m_table.Pattern;
  m_rewriteReplacement = m_table.Replacement;
  CDialog::OnInitDialog();
  if (CWnd* editor = GetDlgItem(IDC_LOOKUP_TABLE)) editor->SendMessage(EM_LIMITTEXT, 10000000);
  UpdateControls();
  return TRUE;
}

void CDlgReplaceWithLookupTable::UpdateControls() {
  const BOOL rewrite = IsDlgButtonChecked(IDC_LOOKUP_REWRITE) == BST_CHECKED;
  for (int id : {IDC_LOOKUP_SEARCH_FOR, IDC_LOOKUP_REPLACE_WITH})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(rewrite);
  if (CWnd* control = GetDlgItem(IDC_LOOKUP_MISSING_TEXT))
    control->EnableWindow(IsDlgButtonChecked(IDC_LOOKUP_REPLACE_MISSING) == BST_CHECKED);
}

void CDlgReplaceWithLookupTable::OnBnClickedPaste() {
  CStringW clip;
  if (!GetClipboardTextW(clip)) return;
  clip.Trim();
  CStringW text;
  GetDlgItemText(IDC_LOOKUP_TABLE, text);
  text += u"\r\n" + clip;
  CollapseBlankLinesW(text);
  SetDlgItemText(IDC_LOOKUP_TABLE, text.GetString());
}

void CDlgReplaceWithLookupTable::OnBnClickedLoadFromTextFile() {
  CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "Comma-delimited Text File (*.csv)|*.csv|Text File (*.txt)|*.txt|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  CTextFileRead file;
  if (!file.OpenW(CStringW(dialog.GetPathName()))) {
    AVAlertNote("Cannot open input file.");
    return;
  }
  CStringW collected;
  int count = 0;
  CStringW line;
  while (file.ReadLineW(line)) {
    line.Remove(u'\r');
    line.Trim();
    if (line.IsEmpty()) continue;
    collected += u"\n" + line;
    ++count;
  }
  CStringW text;
  GetDlgItemText(IDC_LOOKUP_TABLE, text);
  text += collected;
  CollapseBlankLinesW(text);
  SetDlgItemText(IDC_LOOKUP_TABLE, text.GetString());
  CString message;
  message.Format("%d line(s) of text loaded.", count);
  AfxMessageBox(message.GetString());
}

void CDlgReplaceWithLookupTable::OnBnClickedHelp() { OpenHelpTopic("LookupTable.htm"); }

void CDlgReplaceWithLookupTable::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  m_table.RewriteBeforeLookup = m_rewrite != 0;
  m_table.Pattern = m_rewritePattern;
  m_table.Replacement = m_rewriteReplacement;
  CRegularExpression re;
  if (m_pattern.IsEmpty()) {
    AVAlertNote("Please enter a search pattern");
    return;
  }
  if (!re.CompileW(m_pattern.GetString())) {
    AVAlertNote("Incorrect search pattern syntax.");
    return;
  }
  if (m_rewrite) {
    if (m_rewritePattern.IsEmpty()) {
      AVAlertNote("Please enter a search and replace pattern");
      return;
    }
    CRegularExpression rewrite;
    if (!rewrite.CompileW(m_rewritePattern.GetString())) {
      AVAlertNote("Incorrect search and replace pattern syntax.");
      return;
    }
  }
  m_table.LoadText(m_tableText);
  EndDialog(IDOK);
}

// --- regular-expression catalogue ---

BEGIN_MESSAGE_MAP(CDlgAddRegExpElement, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CDlgAddRegExpElement::CDlgAddRegExpElement(CWnd* pParent) : CDialog(IDD_ADD_REGEXP_ELEMENT, pParent) {}

void CDlgAddRegExpElement::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REGEXP_CATALOGUE, m_tree);
}

HTREEITEM CDlgAddRegExpElement::AddCatalogItem(const char* label, const char* pattern, HTREEITEM parent) {
  HTREEITEM item = m_tree.InsertItem(label, parent, TVI_LAST);
  m_catalogue.SetAt(label, pattern);
  return item;
}

BOOL CDlgAddRegExpElement::OnInitDialog() {
  CDialog::OnInitDialog();
  struct Item {
    const char* label;
    const char* pattern;
  };
  struct Group {
    Item group;
    std::initializer_list<Item> items;
  };
  const Group groups[] = {
      {{"Numbers", "\\d+"},
       {{"Single Digit", "\\d"},
        {"Two Digits", "\\d{2}"},
        {"Three Digits", "\\d{3}"},
        {"Ten Digits", "\\d{10}"},
        {"One to Three Digits", "\\d{1,3}"},
        {"One or More Digits", "\\d+"},
        {"Zero or One Digit", "\\d?"},
        {"Dollar Amount With Cents: XXXX.XX", "\\d+\\.\\d{2}"},
        {"US Phone Number With Area Code: (XXX)-XXX-XXXX", "\\(\\d{3}\\)-\\d{3}-\\d{4}"},
        {"US SSN Number: XXX-XX-XXXX", "\\d{3}-\\d{2}-\\d{4}"},
        {"US ZIP+4 Code: XXXXX-XXXX", "\\d{5}-\\d{4}"}}},
      {{"Letters", "\\w+"},
       {{"Single Letter", "[a-zA-Z]"},
        {"One or More Letters", "[a-zA-Z]+"},
        {"Single Letter, Digit or Underscore", "\\w"},
        {"One or More Letters, Digits or Underscores", "\\w+"},
        {"Single Word (No Digits Allowed)", "\\b[a-zA-Z]+\\b"},
        {"Single Word (Digits and Underscores Allowed)", "\\b\\w+\\b"}}},
      {{"Whitespace", "\\s+"},
       {{"Single Whitespace", "\\s"}, {"One or More Whitespaces", "\\s+"}, {"Zero or One Whitespace", "\\s?"}}},
      {{"Punctuation", ""},
       {{"Period Character - .", "\\."},
        {"Question Mark - ?", "\\?"},
        {"Exclamation Mark - !", "\\!"},
        {"* Character", "\\*"},
        {"Left Round Parenthesis - (", "\\("},
        {"Right Round Parenthesis - )", "\\)"},
        {"Left Square Bracket - [", "\\["},
        {"Right Square Bracket - ]", "\\]"},
        {"Left Curly Bracket - {", "\\{"},
        {"Right Curly Bracket - }", "\\}"}}},
      {{"Special Categories", ""},
       {{"Single Non-Digit Character", "\\D"},
        {"One or More Non-Digit Character", "\\D+"},
        {"Single Non-Letter/Digit Character", "\\W"},
        {"One or More Non-Letter/Digit Character", "\\W+"},
        {"Single Non-Space Character", "\\S"},
        {"One or More Non-Space Character", "\\S+"}}},
  };
  for (const Group& g : groups) {
    HTREEITEM parent = AddCatalogItem(g.group.label, g.group.pattern, TVI_ROOT);
    for (const Item& item : g.items) AddCatalogItem(item.label, item.pattern, parent);
  }
  return TRUE;
}

void CDlgAddRegExpElement::OnBnClickedOk() {
  HTREEITEM item = m_tree.GetSelectedItem();
  CString pattern;
  if (item == nullptr || !m_catalogue.Lookup(m_tree.GetItemText(item), pattern) || pattern.IsEmpty()) {
    AfxMessageBox("Please select an item from the list.");
    return;
  }
  m_pattern = pattern;
  EndDialog(IDOK);
}
