#include "search/SearchAndCopyJob.h"

#include <vector>

#include "document/AcrobatDoc.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextFile.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/Windows.h"

namespace {

// The compiler's build date with the day's padding blank dropped ("Mar  7 2025" -> "Mar 7 2025").
CString CompiledDate() {
  CString date(__DATE__);
  date.Replace("  ", " ");
  return date;
}

// A JavaScript string literal in single quotes.
CStringW SingleQuoted(const CStringW& text) {
  CStringW out(u"'");
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == u'\\' || text[i] == u'\'') out += u'\\';
    out += text[i];
  }
  out += u'\'';
  return out;
}

// Opens the file for writing as it stands (made when missing) and closes it again: whether it can be
// written, and whether this made it.
bool CanWriteFile(const CStringW& path, bool& made) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  const HANDLE file = CreateFileW(longPath, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  made = GetLastError() != ERROR_ALREADY_EXISTS;
  CloseHandle(file);
  return true;
}

bool IsFormulaStart(WCHAR c) { return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r'; }

}  // namespace

CSearchAndCopyJob::CSearchAndCopyJob() : BuildDate(CompiledDate()) {}

CSearchAndCopyJob::~CSearchAndCopyJob() = default;

void CSearchAndCopyJob::LoadSettings(ASCab cab) {
  if (cab) Settings.LoadFromCab(cab);
}

bool CSearchAndCopyJob::ProcessDocument(PDDoc pdDoc) {
  if (!pdDoc) return false;
  CAcrobatDoc doc(pdDoc, true);
  const bool searched = doc.SearchText(Settings.Rules, false);
  const CStringW path = CStringW(doc.GetFilePath());
  const CStringW title = GetFileTitleW(path);
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r) {
    const CTextSearchRule& rule = Settings.Rules[r];
    if (!rule.ExecuteCode && !rule.CopyFile) continue;
    bool found = false;
    for (INT_PTR m = 0; m < rule.Matches.GetSize() && !found; ++m)
      found = rule.Matches[m].Source.CompareNoCase(path) == 0;
    if (!found) continue;
    const int number = static_cast<int>(r) + 1;
    if (rule.ExecuteCode) {
      const CStringW script = u"var originalFileName = " + SingleQuoted(title) + u"; " + rule.ActionCode;
      if (doc.ExecuteJavaScriptW(script) != kAVCommandDone) {
        CStringW error;
        error.Format(u"Error occured while executed JavaScript code for rule %d, document: %s", number, path.GetString());
        Errors.Add(error);
      }
    }
    if (rule.CopyFile && !rule.CopyFolder.IsEmpty()) {
      CStringW target = rule.CopyFolder + rule.Prefix + title + rule.Suffix + u".pdf";
      MakeUniqueFileNameParenW(target);
      DWORD error = 0;
      if (FileExistsW(target) || !CopyFileLongW(path, target, error)) {
        CStringW text;
        text.Format(u"Error occured while copying file for rule %d, document: %s", number, path.GetString());
        Errors.Add(text);
      }
    }
  }
  return searched;
}

bool CSearchAndCopyJob::ProcessFile(const CStringW& path) {
  if (!FileExistsW(path)) return false;
  CAcrobatDoc doc;
  if (!doc.OpenW(path)) return false;
  const bool processed = ProcessDocument(doc.m_pdDoc);
  doc.Close();
  return processed;
}

bool CSearchAndCopyJob::FindFirstMatchingRule(PDDoc pdDoc, CString& description) {
  description.Empty();
  if (!pdDoc || Settings.Rules.IsEmpty()) return false;
  CAcrobatDoc doc(pdDoc, true);
  // Matches accumulate over the documents a job searches: only those this search adds count for it.
  std::vector<INT_PTR> before(static_cast<size_t>(Settings.Rules.GetSize()));
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r)
    before[static_cast<size_t>(r)] = Settings.Rules[r].Matches.GetSize();
  if (!doc.SearchText(Settings.Rules, false)) return false;
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r) {
    if (Settings.Rules[r].Matches.GetSize() > before[static_cast<size_t>(r)]) {
      description = CString(Settings.Rules[r].Description);
      return true;
    }
  }
  return false;
}

int CSearchAndCopyJob::ClearMatches() {
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r) Settings.Rules[r].Matches.RemoveAll();
  return static_cast<int>(Settings.Rules.GetSize());
}

CStringW CSearchAndCopyJob::CsvField(const CStringW& text) {
  CStringW field = text;
  const bool formula = !field.IsEmpty() && IsFormulaStart(field[0]);
  if (formula) field = u"'" + field;
  EscapeCsvFieldW(field, u',');
  if (formula && field[0] != u'"') field = u"\"" + field + u"\"";
  return field;
}

bool CSearchAndCopyJob::WriteReport(CStringW& reportPath, CStringW& csvPath) {
  reportPath.Empty();
  csvPath.Empty();
  if (!Settings.CreateReport || Settings.ReportFile.IsEmpty()) return true;
  CStringW report = CStringW(Settings.ReportFile);
  if (!Settings.AppendReport && !Settings.OverwriteReport) MakeUniqueFileNameParenW(report);
  const CStringW csv = report + u".csv";
  const bool append = Settings.AppendReport != 0;
  // Both files must open before either is emptied: a table that cannot be written leaves the text report
  // as it was (and makes no new one).
  bool reportMade = false, csvMade = false;
  if (!CanWriteFile(report, reportMade)) {
    Errors.Add(u"Cannot open the search report file: " + report);
    return false;
  }
  if (!CanWriteFile(csv, csvMade)) {
    if (reportMade) DeleteFileLongW(report);
    Errors.Add(u"Cannot open the search report file: " + csv);
    return false;
  }
  try {
    CTextFileWrite text, table;
    if (!text.Open(report, TEXTFILE_UTF8, append)) {
      Errors.Add(u"Cannot open the search report file: " + report);
      return false;
    }
    if (!table.Open(csv, TEXTFILE_UTF8, append)) {
      Errors.Add(u"Cannot open the search report file: " + csv);
      return false;
    }
    WriteTextReport(text);
    WriteCsvReport(table);
    if (!text.Close() || !table.Close()) {
      Errors.Add(u"Cannot write the search report file: " + report);
      return false;
    }
  } catch (const CTextFileException&) {
    Errors.Add(u"Cannot write the search report file: " + report);
    return false;
  }
  reportPath = report;
  csvPath = csv;
  return true;
}

void CSearchAndCopyJob::WriteTextReport(CTextFileWrite& file) const {
  const time_t now = Clock ? Clock() : time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char when[128] = {0};
  strftime(when, sizeof when, "%A, %B %d, %Y %H:%M:%S", &local);
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  CStringW line;
  file.WriteLine(u"Quorvanta Text Search Report");
  line.Format(u"Processing date and time: %s", CStringW(CString(when)).GetString());
  file.WriteLine(line);
  line.Format(u"Software build date: %s, Adobe Acrobat version: %d.%d ", CStringW(BuildDate).GetString(), major, minor);
  file.WriteLine(line);
  file.WriteLine(u"");
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r) {
    const CTextSearchRule& rule = Settings.Rules[r];
    line.Format(u"Search text: %s, Number of matches: %d", rule.RegExp.GetString(),
                static_cast<int>(rule.Matches.GetSize()));
    file.WriteLine(line);
    for (INT_PTR m = 0; m < rule.Matches.GetSize(); ++m) {
      const CFindTextEntryW& entry = rule.Matches[m];
      line.Format(u"\tFile: %s, Page: %d, Text found: %s", entry.Source.GetString(), entry.Page + 1,
                  entry.FoundText.GetString());
      file.WriteLine(line);
    }
    file.WriteLine(u"");
  }
  for (INT_PTR e = 0; e < Errors.GetSize(); ++e) file.WriteLine(Errors[e]);
}

void CSearchAndCopyJob::WriteCsvReport(CTextFileWrite& file) const {
  file.WriteLine(u"File,Page,Text");
  CStringW line;
  for (INT_PTR r = 0; r < Settings.Rules.GetSize(); ++r) {
    const CTextSearchRule& rule = Settings.Rules[r];
    for (INT_PTR m = 0; m < rule.Matches.GetSize(); ++m) {
      const CFindTextEntryW& entry = rule.Matches[m];
      line.Format(u"%s,%d,%s", CsvField(entry.Source).GetString(), entry.Page + 1,
                  CsvField(entry.FoundText).GetString());
      file.WriteLine(line);
    }
  }
}
