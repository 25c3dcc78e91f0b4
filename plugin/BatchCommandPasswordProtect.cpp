#include "plugin/BatchCommandPasswordProtect.h"

#include "document/AcrobatDoc.h"
#include "foundation/CabinetAccess.h"
#include "foundation/SecuritySettings.h"
#include "plugin/DlgSecuritySettings.h"

CBatchCommandPasswordProtect gPasswordProtectCommand;

namespace {

QV_BATCH_COMMAND_PROCS(PasswordProtect, gPasswordProtectCommand);

}  // namespace

CBatchCommandPasswordProtect::CBatchCommandPasswordProtect() { SetTitles("Password Protect Documents"); }

CBatchCommandPasswordProtect::~CBatchCommandPasswordProtect() = default;

bool CBatchCommandPasswordProtect::InitDefaultParams() {
  CSecuritySettings defaults;
  defaults.Save(EmptyDefaultParams());
  return true;
}

bool CBatchCommandPasswordProtect::ValidateParams(ASCab) { return true; }

void CBatchCommandPasswordProtect::DescribeParams(ASCab params, ASCab desc) {
  CSecuritySettings settings;
  settings.Load(params);
  PutCabString("1", desc,
               settings.Password.IsEmpty() ? "No document opening password specified"
                                           : "Require a password to open the document");
  PutCabString("2", desc,
               settings.PermPassword.IsEmpty() ? "No document access password specified"
                                               : "Restrict editing or printing of the document");
}

int CBatchCommandPasswordProtect::ShowSettingsDialog(ASCab& cab) {
  if (!cab) return 0;
  CDlgSecuritySettings dialog(nullptr);
  dialog.m_settings.Load(cab);
  if (dialog.DoModal() == IDOK) dialog.m_settings.Save(cab);
  // A cancelled dialog leaves the cabinet as it came: the parameters are stored unchanged.
  return 1;
}

bool CBatchCommandPasswordProtect::ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) {
  CSecuritySettings settings;
  settings.Load(params);
  CAcrobatDoc document(doc, true);
  document.m_pProgressMonitor = monitor;
  document.m_pProgressClientData = cmd;
  if (document.ApplySecurity(settings)) return true;
  const CStringW path(document.GetFilePath());
  if (document.PermRequestDoc(PDPermReqOprSecure) != PDPermReqGranted) {
    m_strFailure = u"The permissions of the document do not allow its security to be changed: " + path;
  } else if (document.m_arrMessages.GetSize() > 0) {
    m_strFailure = document.m_arrMessages.GetAt(document.m_arrMessages.GetSize() - 1) + u" " + path;
  } else {
    m_strFailure = u"The password security could not be applied to the document: " + path;
  }
  return false;
}

void RegisterPasswordProtectCommand() {
  gPasswordProtectCommand.RegisterHandler("ZNDK_QuorvantaPasswordProtectCommand", PasswordProtectProcs);
}

void ReleasePasswordProtectCommand() { gPasswordProtectCommand.Clear(); }
