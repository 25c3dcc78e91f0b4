#include "plugin/DlgCreateBatchFile.h"

#include <cstring>

#include "foundation/CabFile.h"
#include "foundation/FileChoosers.h"
#include "foundation/FileNames.h"
#include "foundation/FolderWalk.h"
#include "foundation/MachineFacts.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinSystem.h"
#include "plugin/DlgAddFiles.h"
#include "plugin/Gate.h"
#include "plugin/ProcessingLog.h"
#include "plugin/QuorvantaApp.h"
#include "plugin/WorkflowSequence.h"
#include "resources/BatchFileDialogIds.h"

namespace {

// Values kept while the host runs.
int g_progressValue = 1;
int g_minimizedValue = 0;
int g_fileTypeFilter = 0;
CString g_allowedExtensions = "pdf";
int g_subfoldersValue = 1;

const char kInstructionsUrl[] = "https://www.zendrik.example/quorvanta/tutorials";
const char kWebSiteUrl[] = "https://www.zendrik.example/";
const char kNoLogText[] = "The Quorvanta log file does not exist.";

struct FinalActionItem {
  const char* text;
  int code;
};
const FinalActionItem kFinalActions[] = {
    {"Do nothing", 0},
    {"Copy to a different folder (overwrite existing files)", 1},
    {"Copy to a different folder (create multiple versions)", 8},
    {"Move to a different folder (do not overwrite)", 2},
    {"Move to a different folder (overwrite existing files)", 6},
    {"Move to a different folder (create multiple versions)", 7},
    {"Delete document from disk", 3},
    {"Execute application", 5},
};

// SET "NAME=value": the quotes keep "&", "^" and blanks inside the value; "%" is doubled because the
// command interpreter expands it even there.
CString SetLine(const char* name, const CString& value) {
  CString escaped = value;
  escaped.Replace("%", "%%");
  CString line;
  line.Format("SET \"%s=%s\"\r\n", name, escaped.GetString());
  return line;
}

CString YesNo(bool yes) { return yes ? "yes" : "no"; }

bool LogAvailable() {
  CString path = GetLogPath();
  return IsLogOpen() || (!path.IsEmpty() && FileExists(path));
}

CString HostProgramPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return CString(path);
}

}  // namespace

CString BuildBatchFileText(const CBatchFileOptions& o) {
  CString text = SetLine("QUORVANTASEQU", o.sequencePath);
  CString code;
  code.Format("%d", o.finalAction);
  text += SetLine("QUORVANTAFINAL", code);
  text += SetLine("QUORVANTADEST", o.destination);
  // The batch file's own arguments: expanded when it runs, so they stay unescaped.
  text += "SET \"QUORVANTAALTPATH=%1\"\r\n";
  text += "SET \"QUORVANTAALTOUTPUTPATH=%2\"\r\n";
  text += SetLine("QUORVANTANOPROGRESS", YesNo(!o.showProgress));
  text += SetLine("QUORVANTAFILEEXT", o.allowedExtensions);
  text += SetLine("QUORVANTANOSUBFOLDERS", YesNo(!o.subfolders));
  if (o.executeInSteps) text += SetLine("EXECUTEINSTEPS", "yes");
  CString host;
  host.Format("\"%s\" /n", o.hostProgram.GetString());
  if (o.minimized) host += " /h";
  return text + host;
}

BEGIN_MESSAGE_MAP(CDlgCreateBatchFile, CDialog)
  ON_BN_CLICKED(IDC_CREATE_BATCH_FILE, OnBnClickedCreateBatchFile)
  ON_BN_CLICKED(IDC_BROWSE_SEQUENCE, OnBnClickedBrowseSequence)
  ON_BN_CLICKED(IDC_BROWSE_DESTINATION, OnBnClickedBrowseDestination)
  ON_BN_CLICKED(IDC_TASK_SCHEDULER, OnBnClickedTaskScheduler)
  ON_BN_CLICKED(IDC_BATCH_FILE_TYPES, OnBnClickedFileTypes)
  ON_BN_CLICKED(IDC_VIEW_LOG, OnBnClickedViewLog)
  ON_BN_CLICKED(IDC_CLEAR_LOG, OnBnClickedClearLog)
  ON_BN_CLICKED(IDC_BATCH_HELP, OnBnClickedHelp)
  ON_BN_CLICKED(IDC_PATH_INFO, OnBnClickedPathInfo)
  ON_CBN_SELCHANGE(IDC_FINAL_ACTION, OnCbnSelchangeFinalAction)
  ON_BN_CLICKED(IDOK, OnBnClickedClose)
END_MESSAGE_MAP()

CDlgCreateBatchFile::CDlgCreateBatchFile(CWnd* pParent) : CDialog(IDD_CREATE_BATCH_FILE, pParent) {
  g_progressValue = 1;
  g_minimizedValue = 0;
}

CDlgCreateBatchFile::~CDlgCreateBatchFile() = default;

void CDlgCreateBatchFile::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEQUENCE_LIST, m_sequenceList);
  DDX_Control(pDX, IDC_FINAL_ACTION, m_finalActionList);
  DDX_Text(pDX, IDC_DESTINATION, m_destination);
  DDX_Control(pDX, IDC_BROWSE_DESTINATION, m_browseDestination);
  DDX_Control(pDX, IDC_SHOW_PROGRESS, m_progressBox);
  DDX_Control(pDX, IDC_START_MINIMIZED, m_minimizedBox);
  DDX_Control(pDX, IDC_SEQUENCE_GROUP, m_groups[0]);
  DDX_Control(pDX, IDC_FINAL_ACTION_GROUP, m_groups[1]);
  DDX_Control(pDX, IDC_OPTIONS_GROUP, m_groups[2]);
  DDX_Check(pDX, IDC_SHOW_PROGRESS, g_progressValue);
  DDX_Check(pDX, IDC_START_MINIMIZED, g_minimizedValue);
  DDX_Check(pDX, IDC_DISABLE_LOGGING, m_disableLogging);
  DDX_Check(pDX, IDC_PROCESS_SUBFOLDERS, m_subfolders);
}

BOOL CDlgCreateBatchFile::OnInitDialog() {
  CDialog::OnInitDialog();
  CQuorvantaApp* app = GetQuorvantaApp();
  m_disableLogging = app != nullptr && !app->m_loggingEnabled ? 1 : 0;
  m_subfolders = g_subfoldersValue;
  for (const FinalActionItem& item : kFinalActions) {
    const int index = m_finalActionList.AddString(item.text);
    m_finalActionList.SetItemData(index, static_cast<DWORD_PTR>(item.code));
  }
  FindSequenceFolders(*this);
  m_finalActionList.SetCurSel(0);
  m_sequenceList.SetCurSel(0);

  LOGFONTA font{};
  if (CFont* dialogFont = GetFont()) dialogFont->GetLogFont(&font);
  font.lfWeight = FW_BOLD;
  std::strncpy(font.lfFaceName, "Tahoma", sizeof font.lfFaceName - 1);
  m_groupFont.CreateFontIndirect(&font);
  for (CStatic& group : m_groups) group.SetFont(&m_groupFont);

  m_instructionsLink.SubclassDlgItem(IDC_INSTRUCTIONS_LINK, this);
  m_instructionsLink.SetURL(kInstructionsUrl);
  m_instructionsLink.UpdateTooltip("Open list of online tutorials in the browser window");
  m_webSiteLink.SubclassDlgItem(IDC_WEB_SITE_LINK, this);
  m_webSiteLink.SetURL(kWebSiteUrl);
  m_webSiteLink.UpdateTooltip("Open the Zendrik web site in the browser window");

  UpdateControls();
  UpdateData(FALSE);
  return TRUE;
}

void CDlgCreateBatchFile::AddSequenceFile(const CString& path) {
  const INT_PTR index = m_sequencePaths.Add(path);
  const int item = m_sequenceList.AddString(GetFileTitle(path));
  m_sequenceList.SetItemData(item, static_cast<DWORD_PTR>(index));
}

void CDlgCreateBatchFile::UpdateControls() {
  const int selected = m_finalActionList.GetCurSel();
  const int code = selected >= 0 ? static_cast<int>(m_finalActionList.GetItemData(selected)) : 0;
  m_browseDestination.EnableWindow(code != 0 && code != 3);
  const bool scheduler = IsDlgButtonChecked(IDC_TASK_SCHEDULER) == BST_CHECKED;
  m_progressBox.EnableWindow(!scheduler);
  m_minimizedBox.EnableWindow(!scheduler);
}

void CDlgCreateBatchFile::OnBnClickedTaskScheduler() {
  g_progressValue = 0;
  g_minimizedValue = 1;
  UpdateData(FALSE);
  UpdateControls();
}

void CDlgCreateBatchFile::OnCbnSelchangeFinalAction() { UpdateControls(); }

void CDlgCreateBatchFile::OnBnClickedCreateBatchFile() {
  UpdateData(TRUE);
  const int action = m_finalActionList.GetCurSel();
  if (action < 0) {
    AfxMessageBox("Please select final action.");
    return;
  }
  const int code = static_cast<int>(m_finalActionList.GetItemData(action));
  const int sequence = m_sequenceList.GetCurSel();
  if (sequence < 0) {
    AfxMessageBox("Please select a batch sequence.");
    return;
  }
  CBatchFileOptions options;
  options.sequencePath = m_sequencePaths[static_cast<INT_PTR>(m_sequenceList.GetItemData(sequence))];
  CString title;
  m_sequenceList.GetText(sequence, title);
  bool runOptimizer = false;
  if (!ReadSequenceOptimizerFlag(options.sequencePath, runOptimizer)) {
    AfxMessageBox("Error reading a batch sequence file. Please verify that input batch sequence is not corrupt.");
    return;
  }
  if (code != 0 && code != 3 && m_destination.IsEmpty()) {
    AfxMessageBox("Please select a destination folder or a filename.");
    return;
  }
  options.finalAction = code;
  options.destination = m_destination;
  options.showProgress = g_progressValue != 0;
  options.allowedExtensions = g_fileTypeFilter != 0 ? g_allowedExtensions : CString();
  options.subfolders = m_subfolders != 0;
  options.executeInSteps = m_executeInSteps;
  options.hostProgram = HostProgramPath();
  options.minimized = g_minimizedValue != 0;

  CFileDialog save(FALSE, "*.bat", "Quorvanta " + title, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                   "Batch File (*.bat)|*.bat||", this);
  if (save.DoModal() != IDOK) return;
  const CString text = BuildBatchFileText(options);
  try {
    CFile file(save.GetPathName(), CFile::modeCreate | CFile::modeWrite);
    file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    AfxMessageBox("Error writing output file.");
    return;
  }
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  if (runOptimizer && major < 8)
    AVAlertNote("This batch sequence is using \"PDF Optimizer\" options that are not supported by Quorvanta plug-in in "
                "Adobe Acrobat prior version 8. No PDF optimization will be performed when executing this batch "
                "file.");
}

void CDlgCreateBatchFile::OnBnClickedBrowseSequence() {
  CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                   "Acrobat Batch Sequence (*.sequ)|*.sequ||", this);
  if (open.DoModal() != IDOK) return;
  const CString path = open.GetPathName();
  for (INT_PTR i = 0; i < m_sequencePaths.GetSize(); ++i) {
    if (m_sequencePaths[i] == path) {
      AfxMessageBox("This file is already in the batch sequences list.");
      return;
    }
  }
  AddSequenceFile(path);
}

void CDlgCreateBatchFile::OnBnClickedBrowseDestination() {
  UpdateData(TRUE);
  const int selected = m_finalActionList.GetCurSel();
  const int code = selected >= 0 ? static_cast<int>(m_finalActionList.GetItemData(selected)) : 0;
  if (code == 1 || code == 2 || code == 6 || code == 7 || code == 8) {
    CString folder = m_destination;
    if (ChooseFolder("", folder)) m_destination = folder;
  } else if (code == 5) {
    CFileDialog open(TRUE, nullptr, m_destination, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Batch File (*.bat)|*.bat|Executable File (*.exe)|*.exe|All Files (*.*)|*.*||", this);
    if (open.DoModal() == IDOK) m_destination = open.GetPathName();
  }
  UpdateData(FALSE);
}

void CDlgCreateBatchFile::OnBnClickedFileTypes() {
  CDlgSetFileTypes dialog(this);
  dialog.m_processOnlyTheseTypes = g_fileTypeFilter;
  dialog.m_extensions = g_allowedExtensions;
  if (dialog.DoModal() != IDOK) return;
  g_fileTypeFilter = dialog.m_processOnlyTheseTypes;
  g_allowedExtensions = dialog.m_extensions;
}

void CDlgCreateBatchFile::OnBnClickedViewLog() {
  if (LogAvailable()) {
    ShellExecuteA(nullptr, "open", GetLogPath(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  CQuorvantaApp* app = GetQuorvantaApp();
  if (app == nullptr || app->m_loggingEnabled)
    AVAlertNote(kNoLogText);
  else
    AVAlertNote("The Quorvanta log file does not exist.\nPlease uncheck \"Disable Logging\" option to enabled "
                "processing log.");
}

void CDlgCreateBatchFile::OnBnClickedClearLog() {
  if (!LogAvailable()) {
    AVAlertNote(kNoLogText);
    return;
  }
  if (AVAlertConfirm("Do you really want to remove all records from plug-in's log file?")) ClearLog();
}

void CDlgCreateBatchFile::OnBnClickedHelp() {
  if (CWinApp* app = AfxGetApp()) app->HtmlHelp(0, HH_DISPLAY_TOC);
}

void CDlgCreateBatchFile::OnBnClickedPathInfo() {
  static const char kTopic[] = "PathInfo.htm";
  if (CWinApp* app = AfxGetApp()) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(kTopic), HH_DISPLAY_TOPIC);
}

void CDlgCreateBatchFile::OnBnClickedClose() {
  UpdateData(TRUE);
  if (CQuorvantaApp* app = GetQuorvantaApp()) app->m_loggingEnabled = m_disableLogging == 0;
  g_subfoldersValue = m_subfolders;
  EndDialog(IDOK);
}

void FindSequenceFiles(const CString& folder, CStringArray& files) {
  FindFiles(folder, "*.sequ", files, false);
  CStringArray subfolders;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(folder + "\\*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
      subfolders.Add(folder + "\\" + name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  for (INT_PTR i = 0; i < subfolders.GetSize(); ++i) FindSequenceFiles(subfolders[i], files);
}

void FindSequenceFolders(CDlgCreateBatchFile& dialog) {
  ASInt16 major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  CString appData, programs, documents;
  GetAppDataFolder(appData);
  GetProgramFilesFolder(programs);
  GetMyDocumentsFolder(documents);
  CString versioned, versionedProgram;
  versioned.Format("\\Adobe\\Acrobat\\%d.0\\Sequences", major);
  versionedProgram.Format("\\Adobe\\Acrobat %d.0\\Acrobat\\Sequences", major);
  const CString folders[] = {appData + versioned,
                             programs + versionedProgram,
                             documents + "\\Adobe\\Acrobat\\Sequences",
                             appData + "\\Adobe\\Acrobat\\2015\\Sequences",
                             programs + "\\Adobe\\Acrobat 2015\\Acrobat\\Sequences",
                             appData + "\\Adobe\\Acrobat\\DC\\Sequences",
                             programs + "\\Adobe\\Acrobat DC\\Acrobat\\Sequences",
                             appData + "\\Adobe\\Acrobat\\2017\\Sequences",
                             programs + "\\Adobe\\Acrobat 2017\\Acrobat\\Sequences"};
  CStringArray files;
  for (const CString& folder : folders) FindSequenceFiles(folder, files);
  dialog.m_sequencePaths.RemoveAll();
  for (INT_PTR i = 0; i < files.GetSize(); ++i) dialog.AddSequenceFile(files[i]);
}

bool ReadSequenceOptimizerFlag(const CString& path, bool& runOptimizer) {
  runOptimizer = false;
  CCabFile cab;
  if (cab.Load(path)) {
    CCabFile output(true);
    if (!cab.GetCab("Output", output)) return false;
    runOptimizer = output.GetBool("RunPDFOptimizer", false);
    return true;
  }
  CSEQUSequence workflow;
  return workflow.LoadFromFile(path);
}

void DoCreateBatchFileCommand(void*) {
  if (!VerifyHostForCommand()) return;
  CDlgCreateBatchFile dialog(nullptr);
  dialog.DoModal();
}
