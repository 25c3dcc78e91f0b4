#include "tools/AutoRenameJob.h"

#include <ctime>

#include "foundation/CabinetAccess.h"
#include "foundation/FileNames.h"
#include "foundation/FileOperations.h"
#include "foundation/MachineFacts.h"
#include "foundation/SafeFileNames.h"
#include "foundation/ShellRun.h"
#include "foundation/StringEscaping.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostCalls.h"
#include "tools/FileNameBuilder.h"
#include "tools/ToolAlerts.h"

namespace {

const int kCellWidth = 350;
const COLORREF kInputBack = 0xFFE8E8;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kBadBack = 0x3232FF;
const int kMaxNameLength = 240;

CSpreadsheetColumn Cell(const CStringW& text, bool readOnly, COLORREF back, COLORREF fore) {
  CSpreadsheetColumn cell;
  cell.Text = text;
  cell.Width = kCellWidth;
  cell.ReadOnly = readOnly ? 1 : 0;
  cell.BackColor = back;
  cell.TextColor = fore;
  return cell;
}

// The interpreter expands "%" even inside quotes; names built from documents may hold one.
CString EscapeForBatch(const CString& text) {
  CString escaped = text;
  escaped.Replace("%", "%%");
  return escaped;
}

// A proposed name cut to what a folder entry holds, its extension kept when it has the input's.
void FitNameKeepingExtension(CStringW& name, const CStringW& extension) {
  CStringW title = name, tail;
  if (RemoveOwnExtensionW(title, extension)) tail = u"." + extension;
  if (FitFileTitleW(title, tail)) name = title + tail;
}

CString BuildDateText() {
  // __DATE__ is "Mmm dd yyyy" with a blank before a one-digit day.
  CString date(__DATE__);
  date.Replace("  ", " ");
  return date;
}

}  // namespace

CAutoRenameJob::CAutoRenameJob() { Reset(); }

bool CAutoRenameJob::SetFiles(const CStringWArray& files) {
  m_files.Copy(files);
  return true;
}

bool CAutoRenameJob::SetRules(const CFileNamePartArray& components) {
  m_components = components;
  return true;
}

void CAutoRenameJob::Reset() {
  m_renamed.RemoveAll();
  m_notRenamed.RemoveAll();
  m_processed = 0;
  m_skipped = 0;
  m_failed = 0;
}

bool CAutoRenameJob::MakeNewName(int recordIndex, CSpreadsheetRow& row, void* context) {
  return context != nullptr && static_cast<CAutoRenameJob*>(context)->Propose(recordIndex, row);
}

bool CAutoRenameJob::RenameFile(int, CSpreadsheetRow& row, void* context) {
  return context != nullptr && static_cast<CAutoRenameJob*>(context)->Rename(row);
}

bool CAutoRenameJob::Propose(int recordIndex, CSpreadsheetRow& row) {
  row.RemoveAll();
  if (recordIndex < 0 || recordIndex >= m_files.GetSize()) return false;
  const CStringW& input = m_files[recordIndex];
  CStringW built, error;
  BuildOutputFilename(recordIndex, input, m_components, false, built, error, nullptr, false);
  row.Add(Cell(input, true, kInputBack, 0));
  CStringW name = GetFileNameW(built);
  name.Trim();
  // A name without the document's part would be wrong: propose none, and say why when the row is renamed.
  if (!error.IsEmpty()) {
    name.Empty();
    m_unreadable.SetAt(input, error);
  }
  if (UseReplaceRules) ApplyRenameRuleList(m_rules, name);
  ChangeCaseW(name, TextCase);
  const int maxLength = MaxFilename < 0 ? 0 : MaxFilename;
  if (name.GetLength() > maxLength) name.Truncate(maxLength);
  FitNameKeepingExtension(name, GetFileExtensionW(input));
  CStringW newPath = GetFolderWithSlashW(built) + name;
  if (!OverwriteExisting && FileExistsW(newPath)) MakeUniqueFileNameParenW(newPath);
  const bool empty = name.IsEmpty();
  if (empty) newPath.Empty();
  row.Add(Cell(GetFileNameW(newPath), false, empty ? kBadBack : kWhite, empty ? kWhite : 0));
  return true;
}

bool CAutoRenameJob::Rename(CSpreadsheetRow& row) {
  if (row.GetSize() > 2 || row.GetSize() < 2) return false;
  ++m_processed;
  const CStringW input = row[0].Text;
  CStringW folder = GetFolderWithSlashW(input);
  if (MoveOnSuccess) folder = OutputFolder + u"\\";
  RemoveDoubleBackslashesW(folder);
  const CStringW extension = GetFileExtensionW(input);
  CStringW title = GetFileTitleW(row[1].Text);
  TidyFileTitleW(title, extension);
  title.Trim();
  // A name typed in the grid, or built from a document, is one file name inside the target folder.
  MakeSafeFileNameW(title, kMaxNameLength, u"");
  CStringW message, reason;
  if (title.IsEmpty() && m_unreadable.Lookup(input, reason)) {
    ++m_skipped;
    message.Format(u"%s has been skipped - %s", input.GetString(), reason.GetString());
    m_notRenamed.Add(message);
    return true;
  }
  if (title.IsEmpty()) {
    ++m_skipped;
    message.Format(u"%s has been skipped - no valid output filename specified", input.GetString());
    m_notRenamed.Add(message);
    return true;
  }
  const CStringW tail = u"." + extension;
  FitFileTitleW(title, tail);
  CStringW newPath = folder + title + tail;
  RemoveDoubleBackslashesW(newPath);
  if (GetFolderWithSlashW(newPath) != folder) {  // containment: nothing may lead out of the folder
    ++m_skipped;
    message.Format(u"%s has been skipped - no valid output filename specified", input.GetString());
    m_notRenamed.Add(message);
    return true;
  }
  if (!OverwriteExisting) MakeUniqueFittingFileNameW(newPath);
  DWORD error = 0;
  if (!MoveFileLongW(input, newPath, error)) {
    message.Format(u"%s failed to be renamed to %s (error code: %d) - %s", input.GetString(), newPath.GetString(),
                   static_cast<int>(error), SystemErrorTextW(error).GetString());
    m_notRenamed.Add(message);
    ++m_failed;
    return true;
  }
  message.Format(u"%s has been renamed to %s", input.GetString(), newPath.GetString());
  m_renamed.Add(message);
  if (ExecuteScript && !Script.IsEmpty()) WriteBatchFile(CString(Script), CString(input), CString(newPath));
  return true;
}

bool CAutoRenameJob::WriteBatchFile(const CString& script, const CString& inputPath, const CString& outputPath) {
  CString folder;
  if (!GetMyDocumentsFolder(folder)) return false;
  CString path = folder + "\\_batch.bat";
  RemoveDoubleBackslashes(path);
  if (FileExists(path)) MakeUniqueFileName(path);
  CString text;
  text.Format("SET OUTPUTDOCUMENT=\"%s\"\nSET INPUTDOCUMENT=\"%s\"\n", EscapeForBatch(outputPath).GetString(),
              EscapeForBatch(inputPath).GetString());
  text += script;
  CString tail;
  tail.Format("\nDEL \"%s\"\n", path.GetString());
  text += tail;
  text.Replace("\r\n", "\n");
  text.Replace("\n", "\r\n");
  const CStringW widePath(path);
  const HANDLE file = CreateFileW(widePath.GetString(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.GetString(), static_cast<DWORD>(text.GetLength()), &written, nullptr) != FALSE &&
                  written == static_cast<DWORD>(text.GetLength());
  CloseHandle(file);
  if (!ok) return false;
  ShellOpenHidden(path.GetString(), "");
  return true;
}

void CAutoRenameJob::WriteReport(CStringW& report) {
  report.Empty();
  const int notDone = m_skipped + m_failed;
  const int renamed = m_processed - notDone;
  CString question;
  question.Format(
      "%d file(s) out of %d have been renamed.\n%d document(s) have been skipped or failed.\nDo you want to open a "
      "processing log for review?",
      renamed, m_processed, notDone);
  if (!AskYesNoAlert(question.GetString())) return;
  char date[128] = "";
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr || strftime(date, sizeof date, "%c", &local) == 0) date[0] = '\0';
  CStringW line;
  report = u"FILE PROCESSING REPORT\r\n\r\n";
  line.Format(u"Software Build Date: %s\r\n", CStringW(BuildDateText()).GetString());
  report += line;
  line.Format(u"Processing Date: %s\r\n", CStringW(date).GetString());
  report += line;
  line.Format(u"Total number of input files selected: %d\r\n", m_processed);
  report += line;
  line.Format(u"Number of files renamed: %d\r\n", renamed);
  report += line;
  line.Format(u"Number of files skipped (no valid filename generated): %d\r\n", m_skipped);
  report += line;
  line.Format(u"Number of files failed (files may be locked by another application): %d\r\n\r\n", m_failed);
  report += line;
  if (m_notRenamed.GetSize() > 0) {
    report += u"List of files that were skipped or failed to be renamed:\r\n\r\n";
    for (INT_PTR i = 0; i < m_notRenamed.GetSize(); ++i) {
      line.Format(u"%d. %s\r\n", static_cast<int>(i + 1), m_notRenamed[i].GetString());
      report += line;
    }
    report += u"\r\n\r\n";
  }
  if (m_renamed.GetSize() > 0) {
    report += u"List of files that have been renamed:\r\n\r\n";
    for (INT_PTR i = 0; i < m_renamed.GetSize(); ++i) {
      line.Format(u"%d. %s\r\n", static_cast<int>(i + 1), m_renamed[i].GetString());
      report += line;
    }
  }
  report += u"\r\n------ END OF REPORT ------";
}

bool CAutoRenameJob::LoadSettings(ASCab cab) {
  CRenameSettings settings;
  const bool result = settings.Load(cab);
  ReadRenameSettings(settings, *this);
  return result;
}

bool CAutoRenameJob::SaveSettings(ASCab cab) {
  CRenameSettings settings;
  WriteRenameSettings(*this, settings);
  return settings.Save(cab);
}

bool CRenameSettings::Save(ASCab cab) const {
  ASCabMakeEmpty(cab);
  char key[32];
  for (INT_PTR i = 0; i < components.GetSize(); ++i) {
    snprintf(key, sizeof key, "NamePart%d", static_cast<int>(i));
    ASCab sub = ASCabNew();
    components[i].Save(sub);
    ASCabPutCab(cab, key, sub);
  }
  ASCabPutBool(cab, "MoveOnSuccess", MoveOnSuccess);
  PutCabStringW("OutputFolderW", cab, OutputFolder);
  ASCabPutInt(cab, "TextCase", TextCase);
  ASCabPutBool(cab, "OverwriteExisting", OverwriteExisting);
  ASCabPutInt(cab, "MaxFilename", MaxFilename);
  ASCabPutBool(cab, "UseReplaceRules", UseReplaceRules);
  ASCabPutBool(cab, "ExecuteScript", ExecuteScript);
  PutCabString("Script", cab, Script.GetString());
  ASCabPutInt(cab, "NumRenameRules", static_cast<ASInt32>(rules.GetSize()));
  for (INT_PTR i = 0; i < rules.GetSize(); ++i) {
    snprintf(key, sizeof key, "Rule%d", static_cast<int>(i));
    ASCab sub = ASCabNew();
    rules[i].Save(sub);
    ASCabPutCab(cab, key, sub);
  }
  return true;
}

bool CRenameSettings::Load(ASCab cab) {
  MoveOnSuccess = ASCabGetBool(cab, "MoveOnSuccess", false) != 0;
  if (ASCabKnown(cab, "OutputFolder"))
    OutputFolder = CStringW(GetCabString("OutputFolder", cab, ""));
  else
    OutputFolder = GetCabStringW("OutputFolderW", cab, CStringW());
  TextCase = ASCabGetInt(cab, "TextCase", 0);
  OverwriteExisting = ASCabGetBool(cab, "OverwriteExisting", false) != 0;
  MaxFilename = ASCabGetInt(cab, "MaxFilename", 100);
  UseReplaceRules = ASCabGetBool(cab, "UseReplaceRules", false) != 0;
  ExecuteScript = ASCabGetBool(cab, "ExecuteScript", false) != 0;
  Script = GetCabString("Script", cab, "");
  char key[32];
  rules.RemoveAll();
  const int ruleCount = ASCabGetInt(cab, "NumRenameRules", 0);
  const int entries = static_cast<int>(ASCabNumEntries(cab));  // the count comes from a file
  for (int i = 0; i < ruleCount && i < entries; ++i) {
    snprintf(key, sizeof key, "Rule%d", i);
    ASCab sub = ASCabKnown(cab, key) ? ASCabGetCab(cab, key) : nullptr;
    if (sub == nullptr) continue;
    CFileRenameRule rule;
    rule.Load(sub);
    rules.Add(rule);
  }
  components.RemoveAll();
  for (int i = 0;; ++i) {
    snprintf(key, sizeof key, "NamePart%d", i);
    ASCab sub = ASCabKnown(cab, key) ? ASCabGetCab(cab, key) : nullptr;
    if (sub == nullptr) break;
    CFileNamePart part;
    if (!part.Load(sub)) break;
    components.Add(part);
  }
  return components.GetSize() > 0;
}
