// How the output files of a merge or split are named: base name, folder, automatic prefix, suffix
// components, renaming rules and switches. The merge and split settings records store it themselves.
#pragma once

#include "document/FileNamePart.h"
#include "document/FileRenameRule.h"
#include "platform/mfc/Mfc.h"

class COutputNamingSettings {
 public:
  COutputNamingSettings();
  COutputNamingSettings(const COutputNamingSettings& other);
  COutputNamingSettings& operator=(const COutputNamingSettings& other);

  void Reset();
  CStringW DescribePrefix() const;
  // Copies suffix component n; false when there is none.
  bool GetSuffix(int n, CFileNamePart& part) const;

  bool UseInputFolder;
  bool OverwriteExistingFiles;
  CStringW OutputFolder;
  CStringW BaseFilename;
  int FileAutoPrefix;
  bool CreateFolders;
  bool UseParentBookmarkTitles;
  bool UseBookmarkTitlesToNameFiles;
  int PageNumber;
  int TextCase;
  int MaxLength;
  bool RemoveNonAlphaNumericChars;
  bool UseRenamingRules;
  CFileRenameRuleArray m_rules;
  CFileNamePartArray m_suffixes;
};

// Every rule of the settings applied in order; always true.
bool ApplyRenameRules(const COutputNamingSettings& settings, CStringW& name);
