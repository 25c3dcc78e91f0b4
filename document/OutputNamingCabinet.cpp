#include "document/OutputNamingCabinet.h"

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// The highest automatic prefix kind; larger stored values are unknown kinds and read as none.
const int kLastPrefixKind = 16;

CString NumberedKey(const char* format, INT_PTR i) {
  CString key;
  key.Format(format, static_cast<int>(i));
  return key;
}

}  // namespace

bool SaveOutputNamingSettings(const COutputNamingSettings& settings, ASCab cab) {
  ASCabMakeEmpty(cab);
  PutCabStringW("BaseFilenameW", cab, settings.BaseFilename);
  PutCabStringW("OutPutFolderW", cab, settings.OutputFolder);
  ASCabPutInt(cab, "FileAutoPrefix", settings.FileAutoPrefix);
  ASCabPutBool(cab, "CreateFolders", settings.CreateFolders);
  ASCabPutBool(cab, "UseInputFolder", settings.UseInputFolder);
  ASCabPutBool(cab, "OverwriteExistingFiles", settings.OverwriteExistingFiles);
  ASCabPutBool(cab, "RemoveNonAlphaNumericChars", settings.RemoveNonAlphaNumericChars);
  ASCabPutBool(cab, "UseRenamingRules", settings.UseRenamingRules);
  ASCabPutBool(cab, "UseBookmarkTitlesToNameFiles", settings.UseBookmarkTitlesToNameFiles);
  ASCabPutInt(cab, "PageNumber", settings.PageNumber);
  ASCabPutInt(cab, "TextCase", settings.TextCase);
  ASCabPutInt(cab, "MaxLength", settings.MaxLength);
  ASCabPutBool(cab, "UseParentBookmarkTitles", settings.UseParentBookmarkTitles);

  ASCabPutInt(cab, "NumFileSuffixes", static_cast<ASInt32>(settings.m_suffixes.GetSize()));
  for (INT_PTR i = 0; i < settings.m_suffixes.GetSize(); ++i) {
    ASCab sub = ASCabNew();
    if (settings.m_suffixes[i].Save(sub))
      ASCabPutCab(cab, NumberedKey("FileSuffix%d", i), sub);
    else
      ASCabDestroy(sub);
  }
  ASCabPutInt(cab, "NumRenameRules", static_cast<ASInt32>(settings.m_rules.GetSize()));
  for (INT_PTR i = 0; i < settings.m_rules.GetSize(); ++i) {
    ASCab sub = ASCabNew();
    if (settings.m_rules[i].Save(sub))
      ASCabPutCab(cab, NumberedKey("Rule%d", i), sub);
    else
      ASCabDestroy(sub);
  }
  return true;
}

void LoadOutputNamingSettings(COutputNamingSettings& settings, ASCab cab) {
  settings.BaseFilename.Empty();
  if (ASCabKnown(cab, "BaseFilename")) {
    settings.BaseFilename = CStringW(GetCabString("BaseFilename", cab, ""));
    settings.OutputFolder = CStringW(GetCabString("OutPutFolder", cab, ""));
  } else {
    settings.BaseFilename = GetCabStringW("BaseFilenameW", cab, CStringW());
    settings.OutputFolder = GetCabStringW("OutPutFolderW", cab, CStringW());
  }
  settings.FileAutoPrefix = ASCabGetInt(cab, "FileAutoPrefix", 0);
  if (settings.FileAutoPrefix > kLastPrefixKind) settings.FileAutoPrefix = 0;
  settings.OverwriteExistingFiles = ASCabGetBool(cab, "OverwriteExistingFiles", true) != 0;
  settings.UseInputFolder = ASCabGetBool(cab, "UseInputFolder", false) != 0;
  settings.CreateFolders = ASCabGetBool(cab, "CreateFolders", false) != 0;
  settings.TextCase = ASCabGetInt(cab, "TextCase", 0);
  settings.PageNumber = ASCabGetInt(cab, "PageNumber", 0);
  settings.MaxLength = ASCabGetInt(cab, "MaxLength", 100);
  settings.RemoveNonAlphaNumericChars = ASCabGetBool(cab, "RemoveNonAlphaNumericChars", false) != 0;
  settings.UseParentBookmarkTitles = ASCabGetBool(cab, "UseParentBookmarkTitles", false) != 0;
  settings.UseRenamingRules = ASCabGetBool(cab, "UseRenamingRules", false) != 0;
  settings.UseBookmarkTitlesToNameFiles = ASCabGetBool(cab, "UseBookmarkTitlesToNameFiles", true) != 0;

  settings.m_suffixes.RemoveAll();
  const INT_PTR suffixes = GetCabNumberedCount(cab, "NumFileSuffixes", "FileSuffix");
  if (ASCabGetInt(cab, "NumFileSuffixes", 0) < 1) {
    if (ASCabKnown(cab, "SearchQuery")) {
      CFileNamePart part;
      if (part.Load(cab)) settings.m_suffixes.Add(part);
    }
  } else {
    for (INT_PTR i = 0; i < suffixes; ++i) {
      ASCab sub = ASCabGetCab(cab, NumberedKey("FileSuffix%d", i));
      if (!sub) continue;
      CFileNamePart part;
      part.Load(sub);
      settings.m_suffixes.Add(part);
    }
  }

  settings.m_rules.RemoveAll();
  const INT_PTR rules = GetCabNumberedCount(cab, "NumRenameRules", "Rule");
  for (INT_PTR i = 0; i < rules; ++i) {
    ASCab sub = ASCabGetCab(cab, NumberedKey("Rule%d", i));
    if (!sub) continue;
    CFileRenameRule rule;
    rule.Load(sub);
    settings.m_rules.Add(rule);
  }
}

void SaveOutputSecurityAndNaming(const CSecuritySettings& security, const COutputNamingSettings& naming, ASCab cab) {
  ASCab securityCab = ASCabNew();
  security.Save(securityCab);
  ASCabPutCab(cab, "SecuritySettings", securityCab);
  ASCab namingCab = ASCabNew();
  SaveOutputNamingSettings(naming, namingCab);
  ASCabPutCab(cab, "FilenameSettings", namingCab);
}

bool LoadOutputSecurityAndNaming(CSecuritySettings& security, COutputNamingSettings& naming, ASCab cab) {
  const ASCab securityCab = ASCabGetCab(cab, "SecuritySettings");
  if (!securityCab) return false;
  security.Load(securityCab);
  const ASCab namingCab = ASCabGetCab(cab, "FilenameSettings");
  if (!namingCab) return false;
  LoadOutputNamingSettings(naming, namingCab);
  return true;
}
