#include "plugin/DlgSecuritySettings.h"

#include "plugin/DlgEditLookupTable.h"
#include "resources/SecurityDialogIds.h"

namespace {

const char kHelpTopic[] = "SecuritySettings.htm";

// "All" changes: allow-all, or every change permission kept (allow-all is then off because printing or
// copying is restricted).
bool AllowsAllChanges(const CSecuritySettings& s) {
  return s.AllowAll || (s.CanEdit && s.CanEditNotes && s.CanAssemble && s.CanCreateTemplates && s.CanFillForms);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSecuritySettings, CDialog)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
  ON_BN_CLICKED(IDC_REQUIRE_OPEN_PASSWORD, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_RESTRICT_PERMISSIONS, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_USE_LOOKUP_TABLE, OnBnClickedCheck)
  ON_BN_CLICKED(IDC_EDIT_LOOKUP_TABLE, OnBnClickedEditTable)
  ON_BN_CLICKED(IDC_SECURITY_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDC_SECURITY_LEARN_MORE, OnBnClickedHelp)
END_MESSAGE_MAP()

CDlgSecuritySettings::CDlgSecuritySettings(CWnd* pParent) : CDialog(IDD_SECURITY_SETTINGS, pParent) {}

CDlgSecuritySettings::~CDlgSecuritySettings() = default;

void CDlgSecuritySettings::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPEN_PASSWORD, m_openPasswordEdit);
  DDX_Control(pDX, IDC_OPEN_PASSWORD_REPEAT, m_openPasswordRepeatEdit);
  DDX_Control(pDX, IDC_PERM_PASSWORD, m_permPasswordEdit);
  DDX_Control(pDX, IDC_PERM_PASSWORD_REPEAT, m_permPasswordRepeatEdit);
  DDX_Control(pDX, IDC_ALLOW_CHANGES, m_changesCombo);
  DDX_Control(pDX, IDC_ALLOW_PRINTING, m_printingCombo);
  DDX_Check(pDX, IDC_ALLOW_COPYING, m_canCopy);
  DDX_Text(pDX, IDC_OPEN_PASSWORD, m_openPassword);
  DDX_Text(pDX, IDC_OPEN_PASSWORD_REPEAT, m_openPasswordRepeat);
  DDX_Text(pDX, IDC_PERM_PASSWORD, m_permPassword);
  DDX_Text(pDX, IDC_PERM_PASSWORD_REPEAT, m_permPasswordRepeat);
  DDX_Check(pDX, IDC_REQUIRE_OPEN_PASSWORD, m_requireOpenPassword);
  DDX_Check(pDX, IDC_RESTRICT_PERMISSIONS, m_restrict);
  DDX_Control(pDX, IDC_EDIT_LOOKUP_TABLE, m_editTableButton);
  DDX_Check(pDX, IDC_USE_LOOKUP_TABLE, m_useLookupTable);
  DDX_Control(pDX, IDC_USE_LOOKUP_TABLE, m_useLookupTableButton);
}

BOOL CDlgSecuritySettings::OnInitDialog() {
  CDialog::OnInitDialog();
  m_requireOpenPassword = m_settings.Password.IsEmpty() ? 0 : 1;
  m_restrict = m_settings.PermPassword.IsEmpty() ? 0 : 1;
  m_useLookupTable = (m_settings.UseFileMapping && m_requireOpenPassword) ? 1 : 0;

  m_printingCombo.ResetContent();
  m_printingCombo.SetItemData(m_printingCombo.AddString("None"), kPrintNone);
  m_printingCombo.SetItemData(m_printingCombo.AddString("Low Resolution (150 dpi)"), kPrintLowRes);
  m_printingCombo.SetItemData(m_printingCombo.AddString("High Resolution"), kPrintHighRes);
  m_permPassword = m_settings.PermPassword;
  m_permPasswordRepeat = m_settings.PermPassword;
  m_openPassword = m_settings.Password;
  m_openPasswordRepeat = m_settings.Password;
  m_canCopy = m_settings.CanCopy ? 1 : 0;
  SelectByData(m_printingCombo, !m_settings.CanPrint ? kPrintNone : (m_settings.HiResPrinting ? kPrintHighRes : kPrintLowRes));

  m_changesCombo.ResetContent();
  m_changesCombo.SetItemData(m_changesCombo.AddString("All"), kChangesAll);
  m_changesCombo.SetItemData(m_changesCombo.AddString("None"), kChangesNone);
  m_changesCombo.SetItemData(m_changesCombo.AddString("Filling Forms and Signing Only"), kChangesFormsOnly);
  SelectByData(m_changesCombo, AllowsAllChanges(m_settings)
                                   ? kChangesAll
                                   : (m_settings.CanFillForms ? kChangesFormsOnly : kChangesNone));

  UpdateData(FALSE);
  UpdateControls();
  return TRUE;
}

int CDlgSecuritySettings::SelectedData(const CComboBox& combo, int none) {
  const int index = combo.GetCurSel();
  if (index < 0) return none;
  return static_cast<int>(combo.GetItemData(index));
}

void CDlgSecuritySettings::SelectByData(CComboBox& combo, int data) {
  for (int i = 0; i < combo.GetCount(); ++i) {
    if (static_cast<int>(combo.GetItemData(i)) == data) {
      combo.SetCurSel(i);
      return;
    }
  }
}

void CDlgSecuritySettings::UpdateControls() {
  m_requireOpenPassword = IsDlgButtonChecked(IDC_REQUIRE_OPEN_PASSWORD) == BST_CHECKED ? 1 : 0;
  m_restrict = IsDlgButtonChecked(IDC_RESTRICT_PERMISSIONS) == BST_CHECKED ? 1 : 0;
  const bool useTable = IsDlgButtonChecked(IDC_USE_LOOKUP_TABLE) == BST_CHECKED;
  m_permPasswordEdit.EnableWindow(m_restrict);
  m_permPasswordRepeatEdit.EnableWindow(m_restrict);
  m_changesCombo.EnableWindow(m_restrict);
  m_printingCombo.EnableWindow(m_restrict);
  m_openPasswordEdit.EnableWindow(m_requireOpenPassword);
  m_openPasswordRepeatEdit.EnableWindow(m_requireOpenPassword);
  m_editTableButton.EnableWindow(useTable && m_requireOpenPassword);
  m_useLookupTableButton.EnableWindow(m_requireOpenPassword);
}

void CDlgSecuritySettings::OnBnClickedCheck() { UpdateControls(); }

void CDlgSecuritySettings::OnBnClickedOk() {
  if (!UpdateData(TRUE)) return;
  m_openPassword.Trim();
  m_openPasswordRepeat.Trim();
  m_permPassword.Trim();
  m_permPasswordRepeat.Trim();

  // Checked before the record changes, so that a refusal leaves it as it was.
  if (m_requireOpenPassword) {
    if (m_openPassword != m_openPasswordRepeat) {
      AfxMessageBox("Document \"open\" passwords do not match. Please verify and try again.");
      return;
    }
    if (m_openPassword.IsEmpty()) {
      AfxMessageBox("Please specify a document \"open\" password.");
      return;
    }
  }
  if (m_restrict) {
    if (m_permPassword != m_permPasswordRepeat) {
      AfxMessageBox("Document \"access permissions\" passwords do not match. Please verify and try again.");
      return;
    }
    if (m_permPassword.IsEmpty()) {
      AfxMessageBox("Please specify a document \"access permissions\" password.");
      return;
    }
  }
  if (!m_requireOpenPassword && !m_restrict) {
    AfxMessageBox("Please specify security settings.");
    return;
  }

  m_settings.Reset();
  m_settings.PasswordProtect = m_requireOpenPassword || m_restrict;
  // The table gives open passwords: with the open password switched off (the box then greyed but maybe
  // still ticked) it must not put one on the listed files.
  m_settings.UseFileMapping = m_useLookupTable && m_requireOpenPassword;
  m_settings.Password = m_requireOpenPassword ? m_openPassword : CString();
  if (m_restrict) {
    m_settings.PermPassword = m_permPassword;
    m_settings.CanCopy = m_canCopy != 0;
    switch (SelectedData(m_printingCombo, kPrintNone)) {
      case kPrintLowRes:
        m_settings.CanPrint = true;
        m_settings.HiResPrinting = false;
        break;
      case kPrintHighRes:
        m_settings.CanPrint = true;
        m_settings.HiResPrinting = true;
        break;
      default:
        m_settings.CanPrint = false;
        break;
    }
    const int changes = SelectedData(m_changesCombo, kChangesNone);
    if (changes == kChangesAll) {
      // Allow-all overrides every flag: only when printing and copying are not restricted either,
      // otherwise "All" changes would quietly allow printing and copying too.
      m_settings.AllowAll = m_settings.CanPrint && m_settings.HiResPrinting && m_settings.CanCopy;
    } else {
      m_settings.AllowAll = false;
      m_settings.CanEdit = false;
      m_settings.CanEditNotes = false;
      m_settings.CanAssemble = false;
      m_settings.CanCreateTemplates = false;
      m_settings.CanFillForms = changes == kChangesFormsOnly;
    }
  } else {
    m_settings.PermPassword.Empty();
  }
  EndDialog(IDOK);
}

void CDlgSecuritySettings::OnBnClickedEditTable() {
  CDlgEditLookupTable dlg(this);
  dlg.m_pFileMapping = &m_settings.FileMapping;
  dlg.DoModal();
}

void CDlgSecuritySettings::OnBnClickedHelp() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(kHelpTopic), HH_DISPLAY_TOPIC);
}
