#include "search/SearchSettings.h"

#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/DelimitedTextReader.h"
#include "foundation/FileNames.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextFile.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const char kNumItems[] = "NumItems";
const WCHAR kTab = u'\t';

CStringW TermsField(const CStringW& text) {
  CStringW field = text;
  EscapeCsvFieldW(field, kTab);
  return field;
}

}  // namespace

CSearchSettings::CSearchSettings() : AppendReport(0), OverwriteReport(0), CreateReport(0) {}

CSearchSettings::~CSearchSettings() = default;

bool CSearchSettings::LoadFromCab(ASCab cab) {
  if (!cab) return false;
  Rules.RemoveAll();
  const int count = ASCabGetInt(cab, kNumItems, 0);
  AppendReport = ASCabGetBool(cab, "AppendReport", false) ? 1 : 0;
  OverwriteReport = ASCabGetBool(cab, "OverwriteReport", false) ? 1 : 0;
  CreateReport = ASCabGetBool(cab, "CreateReport", true) ? 1 : 0;
  ReportFile = GetCabString("ReportFile", cab, "");
  for (int i = 0; i < count; ++i) {
    CString key;
    key.Format("%d", i);
    if (ASCabGetType(cab, key) != kASValueCabinet) continue;
    CTextSearchRule rule;
    rule.LoadFromCab(ASCabGetCab(cab, key));
    Rules.Add(rule);
  }
  return true;
}

bool CSearchSettings::SaveToCab(ASCab cab) const {
  if (!cab) return false;
  for (INT_PTR i = 0; i < Rules.GetSize(); ++i) {
    CString key;
    key.Format("%d", static_cast<int>(i));
    Rules[i].SaveToSubCab(key, cab);
  }
  ASCabPutInt(cab, kNumItems, static_cast<ASInt32>(Rules.GetSize()));
  ASCabPutBool(cab, "AppendReport", AppendReport != 0);
  ASCabPutBool(cab, "OverwriteReport", OverwriteReport != 0);
  ASCabPutBool(cab, "CreateReport", CreateReport != 0);
  PutCabString("ReportFile", cab, ReportFile);
  return true;
}

bool CSearchSettings::LoadFromFile(const CString& path) {
  if (path.IsEmpty()) return false;
  ASCab cab = LoadCabFromFile(path);
  if (!cab) return false;
  const bool loaded = LoadFromCab(cab);
  ASCabDestroy(cab);
  return loaded;
}

bool CSearchSettings::SaveToFile(const CString& path) const {
  if (path.IsEmpty()) return false;
  ASCab cab = ASCabNew();
  if (!cab) return false;
  SaveToCab(cab);
  const bool saved = SaveCabToFile(path, cab);
  ASCabDestroy(cab);
  return saved;
}

bool CSearchSettings::ExportTerms(const CStringW& path) const {
  try {
    CTextFileWrite file;
    if (!file.Open(path, TEXTFILE_UTF8, false)) return false;
    file.WriteLine(u"Quorvanta Search Terms:");
    for (INT_PTR i = 0; i < Rules.GetSize(); ++i) {
      const CTextSearchRule& rule = Rules[i];
      CStringW line = TermsField(rule.RegExp);
      if (rule.PageRange.PageSelection != 0) {
        line += kTab;
        line += TermsField(CStringW(rule.PageRange.FirstPageExpression));
        line += kTab;
        line += TermsField(CStringW(rule.PageRange.LastPageExpression));
      }
      file.WriteLine(line);
    }
    return file.Close() != 0;
  } catch (const CTextFileException&) {
    return false;
  }
}

bool CSearchSettings::ImportTerms(const CString& path, int& added) {
  added = 0;
  const WCHAR separator = GetFileExtension(path).CompareNoCase("txt") == 0 ? kTab : u',';
  CDelimitedTextReader reader;
  if (!reader.Open(path, separator)) return false;
  CStringWArray fields;
  try {
    while (reader.ReadRecord(fields)) {
      if (fields.IsEmpty() || fields[0].IsEmpty()) continue;
      CTextSearchRule rule;
      rule.RegExp = fields[0];
      if (fields.GetSize() > 2) {
        rule.PageRange.FirstPageExpression = CString(fields[1]);
        rule.PageRange.LastPageExpression = CString(fields[2]);
        rule.PageRange.PageSelection = 2;
      }
      if (fields.GetSize() > 3) rule.Description = fields[3];
      if (fields.GetSize() > 4) {
        rule.ActionCode = fields[4];
        rule.ActionCode.Trim();
        rule.ExecuteCode = !rule.ActionCode.IsEmpty();
      }
      Rules.Add(rule);
      ++added;
    }
  } catch (const CTextFileException&) {
    // A read that fails part way keeps the records read so far.
  }
  return true;
}
