#include "document/OutputNamingSettings.h"

COutputNamingSettings::COutputNamingSettings() { Reset(); }

COutputNamingSettings::COutputNamingSettings(const COutputNamingSettings& other) { *this = other; }

COutputNamingSettings& COutputNamingSettings::operator=(const COutputNamingSettings& other) {
  if (this == &other) return *this;
  UseInputFolder = other.UseInputFolder;
  OverwriteExistingFiles = other.OverwriteExistingFiles;
  OutputFolder = other.OutputFolder;
  BaseFilename = other.BaseFilename;
  FileAutoPrefix = other.FileAutoPrefix;
  CreateFolders = other.CreateFolders;
  UseParentBookmarkTitles = other.UseParentBookmarkTitles;
  UseBookmarkTitlesToNameFiles = other.UseBookmarkTitlesToNameFiles;
  PageNumber = other.PageNumber;
  TextCase = other.TextCase;
  MaxLength = other.MaxLength;
  RemoveNonAlphaNumericChars = other.RemoveNonAlphaNumericChars;
  UseRenamingRules = other.UseRenamingRules;
  m_rules.Copy(other.m_rules);
  m_suffixes = other.m_suffixes;
  return *this;
}

void COutputNamingSettings::Reset() {
  UseInputFolder = false;
  OverwriteExistingFiles = true;
  OutputFolder.Empty();
  BaseFilename = u"Doc";
  FileAutoPrefix = 1;
  CreateFolders = false;
  UseParentBookmarkTitles = false;
  UseBookmarkTitlesToNameFiles = true;
  PageNumber = 0;
  TextCase = 0;
  MaxLength = 100;
  RemoveNonAlphaNumericChars = false;
  UseRenamingRules = false;
  m_rules.RemoveAll();
  m_suffixes.RemoveAll();
}

CStringW COutputNamingSettings::DescribePrefix() const {
  static const char16_t* const kNames[] = {u"None",
                                           u"Input filename",
                                           u"Today's date",
                                           u"Document's title metadata",
                                           u"Document's author metadata",
                                           u"Creation date",
                                           u"Today's date (Day-Month-Year)",
                                           u"Today's date (Month-Year)",
                                           u"Today's date (Year)",
                                           u"Windows user name",
                                           u"Computer name",
                                           u"Today's date and time)",
                                           u"Number of pages (4 digits)",
                                           u"Auto-incrementing number",
                                           u"Bates numbers range",
                                           u"Bates number (first page)",
                                           u"Auto-incrementing number (with leading zeroes)"};
  const int count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  if (FileAutoPrefix < 0 || FileAutoPrefix >= count) return u"Unknown filename prefix";
  return kNames[FileAutoPrefix];
}

bool COutputNamingSettings::GetSuffix(int n, CFileNamePart& part) const {
  if (n < 0 || n >= m_suffixes.GetSize()) return false;
  part = m_suffixes[n];
  return true;
}

bool ApplyRenameRules(const COutputNamingSettings& settings, CStringW& name) {
  ApplyRenameRuleList(settings.m_rules, name);
  return true;
}
