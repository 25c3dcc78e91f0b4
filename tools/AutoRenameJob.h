// One run of the rename command: proposes a new name per input file in the review grid, renames the rows
// the user confirms (never replacing a file, never leaving the target folder), optionally hands each
// renamed file to the user's batch script, and writes the processing report.
#pragma once

#include "document/FileNamePart.h"
#include "document/FileRenameRule.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "tools/SpreadsheetColumn.h"

class CAutoRenameJob {
 public:
  CAutoRenameJob();

  bool SetFiles(const CStringWArray& files);
  bool SetRules(const CFileNamePartArray& components);
  void Reset();

  // The review grid's load-row and save-row callbacks; the context is the job.
  static bool MakeNewName(int recordIndex, CSpreadsheetRow& row, void* context);
  static bool RenameFile(int recordIndex, CSpreadsheetRow& row, void* context);

  // A temporary batch file in the documents folder that sets OUTPUTDOCUMENT and INPUTDOCUMENT, runs the
  // script and deletes itself; started hidden, not waited for.
  bool WriteBatchFile(const CString& script, const CString& inputPath, const CString& outputPath);
  // Asks whether to show the report; its text, or empty on No.
  void WriteReport(CStringW& report);

  bool LoadSettings(ASCab cab);
  bool SaveSettings(ASCab cab);

  CStringWArray m_files;
  CStringWArray m_renamed;
  CStringWArray m_notRenamed;
  CFileNamePartArray m_components;
  bool MoveOnSuccess = false;
  CStringW OutputFolder;
  int TextCase = 0;
  CFileRenameRuleArray m_rules;
  bool OverwriteExisting = false;
  int MaxFilename = 120;
  bool UseReplaceRules = false;
  bool ExecuteScript = false;
  CStringW Script;
  int m_processed = 0;
  int m_skipped = 0;
  int m_failed = 0;
  // Input files whose document a component needed but could not open, with the reason.
  CMapStringWToStringW m_unreadable;

 private:
  bool Propose(int recordIndex, CSpreadsheetRow& row);
  bool Rename(CSpreadsheetRow& row);
};

// The rename settings cabinet ("AutoRenameFiles.cfg", ".docren" files): the options and rules of a run and
// its top-level components under "NamePart0", "NamePart1", ...
struct CRenameSettings {
  CFileNamePartArray components;
  bool MoveOnSuccess = false;
  CStringW OutputFolder;
  int TextCase = 0;
  bool OverwriteExisting = false;
  int MaxFilename = 120;
  bool UseReplaceRules = false;
  bool ExecuteScript = false;
  CString Script;
  CFileRenameRuleArray rules;

  // Empties the cabinet and writes every value.
  bool Save(ASCab cab) const;
  // True when at least one component was read; MaxFilename is 100 when the cabinet lacks it.
  bool Load(ASCab cab);
};

// The options of a run between the settings record and a holder of the same members (the job, the rename
// dialog): MoveOnSuccess, OutputFolder, TextCase, OverwriteExisting, MaxFilename, UseReplaceRules,
// ExecuteScript, Script, m_rules and m_components.
template <class Holder>
void ReadRenameSettings(const CRenameSettings& settings, Holder& holder) {
  holder.MoveOnSuccess = settings.MoveOnSuccess;
  holder.OutputFolder = settings.OutputFolder;
  holder.TextCase = settings.TextCase;
  holder.OverwriteExisting = settings.OverwriteExisting;
  holder.MaxFilename = settings.MaxFilename;
  holder.UseReplaceRules = settings.UseReplaceRules;
  holder.ExecuteScript = settings.ExecuteScript;
  holder.Script = decltype(holder.Script)(settings.Script);
  holder.m_rules.Copy(settings.rules);
  holder.m_components = settings.components;
}

template <class Holder>
void WriteRenameSettings(const Holder& holder, CRenameSettings& settings) {
  settings.MoveOnSuccess = holder.MoveOnSuccess != 0;
  settings.OutputFolder = holder.OutputFolder;
  settings.TextCase = holder.TextCase;
  settings.OverwriteExisting = holder.OverwriteExisting;
  settings.MaxFilename = holder.MaxFilename;
  settings.UseReplaceRules = holder.UseReplaceRules;
  settings.ExecuteScript = holder.ExecuteScript;
  settings.Script = CString(holder.Script);
  settings.rules.Copy(holder.m_rules);
  settings.components = holder.m_components;
}
