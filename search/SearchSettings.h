// CSearchSettings: the settings of a search-and-copy run (the rules, and the report options) and their
// forms: the settings cabinet (the batch command's parameters; serialised, a ".pdfsearch" file) and the
// search-terms text file exchanged with other programs.
//
// Cabinet: one sub-cabinet per rule under "0", "1", ...; "NumItems"; "AppendReport", "OverwriteReport",
// "CreateReport" (booleans); "ReportFile" (text). Terms file: UTF-8 with mark, CR LF; the header
// "Quorvanta Search Terms:", then per rule its expression and, for a page range, the first and last page
// expressions, separated by tabs. Fields holding a tab, a quote or a line break are quoted (inner quotes
// doubled), so that the delimited reader gives them back whole.
#pragma once

#include "document/TextSearchRule.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CSearchSettings {
 public:
  CSearchSettings();
  virtual ~CSearchSettings();

  // False for a null cabinet (settings untouched); otherwise the rules are replaced.
  bool LoadFromCab(ASCab cab);
  bool SaveToCab(ASCab cab) const;
  bool LoadFromFile(const CString& path);
  bool SaveToFile(const CString& path) const;

  // The terms file; false when it cannot be written.
  bool ExportTerms(const CStringW& path) const;
  // Appends a rule per record after the header (tab-separated for ".txt", else comma-separated): expression,
  // first page, last page, description, script. False when the file does not open.
  bool ImportTerms(const CString& path, int& added);

  CTextSearchRuleArray Rules;
  int AppendReport;
  int OverwriteReport;
  CString ReportFile;
  int CreateReport;
};
