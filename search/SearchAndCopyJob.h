// CSearchAndCopyJob: the search-and-copy work on one document. Loads the rules and report options, searches
// the document with every rule, and for each rule that found text in it runs the rule's script on the
// document and copies the document's file into the rule's folder under a free name; then writes the search
// report (a text report and a CSV table beside it) with the errors met.
//
// Report texts: the local time of the run (Clock) and the plug-in's build date (BuildDate) can be set, so
// that a report can be compared byte for byte.
#pragma once

#include <ctime>
#include <functional>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "search/SearchSettings.h"

class CTextFileWrite;

class CSearchAndCopyJob {
 public:
  CSearchAndCopyJob();
  ~CSearchAndCopyJob();

  // The parameters cabinet; a missing one leaves the defaults.
  void LoadSettings(ASCab cab);
  // The result of the document's text search; false for a null document.
  bool ProcessDocument(PDDoc doc);
  // Opens the file, processes it and closes it; false when it is missing or does not open.
  bool ProcessFile(const CStringW& path);
  // The Description of the first rule, in rule order, that finds text in the document; false (and an empty
  // text) without a document or rules, or when no rule finds anything in it.
  bool FindFirstMatchingRule(PDDoc doc, CString& description);
  // Empties every rule's matches; the number of rules.
  int ClearMatches();
  // Nothing (true, both paths empty) unless a report is wanted. False, with the reason in Errors, when
  // either file cannot be opened or written.
  bool WriteReport(CStringW& reportPath, CStringW& csvPath);

  // A CSV field of the table: quoted where needed, and a text a spreadsheet would take for a formula
  // ("=", "+", "-", "@", tab, CR first) kept as text by an apostrophe inside the quotes.
  static CStringW CsvField(const CStringW& text);

  CSearchSettings Settings;
  CStringWArray Errors;
  std::function<time_t()> Clock;  // the time of the run; the system clock when empty
  CString BuildDate;              // "Mar 17 2025"

 private:
  void WriteTextReport(CTextFileWrite& file) const;
  void WriteCsvReport(CTextFileWrite& file) const;
};
