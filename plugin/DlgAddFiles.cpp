#include "plugin/DlgAddFiles.h"

#include <string>
#include <unordered_set>

#include "foundation/FileChoosers.h"
#include "foundation/FolderWalk.h"
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"
#include "plugin/DlgResults.h"
#include "resources/resource.h"

namespace {

// Entries are compared as the file system compares names: exactly, so that "Report.pdf" and "report.pdf"
// are two files here.
std::u16string EntryKey(const CStringW& entry) { return entry.Std(); }

CStringWArray PdfFilesIn(const CStringW& folder) {
  CStringWArray files;
  FindFilesW(folder.GetString(), u"*.pdf", files, true);
  return files;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAddFiles, CDialog)
  ON_BN_CLICKED(IDC_ADD_FILES, OnBnClickedAddFiles)
  ON_BN_CLICKED(IDC_ADD_FOLDER, OnBnClickedAddFolder)
  ON_BN_CLICKED(IDC_REMOVE, OnBnClickedRemove)
  ON_BN_CLICKED(IDC_REMOVE_ALL, OnBnClickedRemoveAll)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
  ON_NOTIFY(NM_CLICK, IDC_FILE_LIST, OnListClick)
END_MESSAGE_MAP()

CDlgAddFiles::CDlgAddFiles(CWnd* pParent) : CDialog(IDD_ADD_FILES, pParent) {}

CDlgAddFiles::~CDlgAddFiles() = default;

void CDlgAddFiles::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ADD_FILES, m_addFilesButton);
  DDX_Control(pDX, IDOK, m_okButton);
  DDX_Control(pDX, IDC_FILE_LIST, m_list);
  DDX_Control(pDX, IDC_REMOVE, m_removeButton);
  DDX_Control(pDX, IDC_FILE_COUNT, m_countLine);
  DDX_Text(pDX, IDC_FILE_COUNT, m_countText);
  DDX_Control(pDX, IDC_ADD_FILES_PROMPT, m_promptLine);
  DDX_Control(pDX, IDC_ADD_FOLDER, m_addFolderButton);
  DDX_Control(pDX, IDC_REMOVE_ALL, m_removeAllButton);
}

BOOL CDlgAddFiles::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect button;
  m_addFilesButton.GetWindowRect(&button);
  const int iconSize = button.Height() < 49 ? 16 : 32;  // a large-font screen gets the large icons
  m_images.Create(iconSize, iconSize, ILC_MASK, 1, 1);
  m_images.Add(LoadPluginIcon(IDI_PDF_FILE));
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  if (!m_prompt.IsEmpty()) m_promptLine.SetWindowText(m_prompt.GetString());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                          LVS_EX_ONECLICKACTIVATE | LVS_EX_INFOTIP);
  CRect list;
  m_list.GetWindowRect(&list);
  m_list.InsertColumn(0, "File", LVCFMT_LEFT, list.Width() - 1);
  RefreshList();
  return TRUE;
}

CStringW CDlgAddFiles::FolderEntry(const CStringW& folder, int count) {
  CStringW entry;
  entry.Format(u"FOLDER: <%s> (%d files)", folder.GetString(), count);
  return entry;
}

void CDlgAddFiles::RefreshList() {
  int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  m_list.DeleteAllItems();
  for (int i = 0; i < static_cast<int>(m_entries.GetSize()); ++i) {
    CString text(m_entries.GetAt(i));
    m_list.InsertItem(i, text.GetString(), 0);
  }
  const int rows = m_list.GetItemCount();
  if (selected >= rows) selected = rows - 1;
  m_list.SetFocus();
  if (selected >= 0) {
    m_list.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(selected, FALSE);
    m_list.SetSelectionMark(selected);
  }
  m_list.Invalidate();
  m_countText.Format("%d items(s) have been selected for processing.", static_cast<int>(m_entries.GetSize()));
  m_countLine.SetWindowText(m_countText.GetString());
  UpdateButtons();
}

void CDlgAddFiles::UpdateButtons() {
  m_okButton.EnableWindow(m_list.GetItemCount() > 0);
  m_removeButton.EnableWindow(m_list.GetSelectedCount() > 0);
  m_removeAllButton.EnableWindow(m_entries.GetSize() > 0);
}

bool CDlgAddFiles::AddEntry(const CStringW& entry) {
  const std::u16string key = EntryKey(entry);
  for (int i = 0; i < static_cast<int>(m_entries.GetSize()); ++i) {
    if (EntryKey(m_entries.GetAt(i)) == key) return false;
  }
  m_entries.Add(entry);
  return true;
}

void CDlgAddFiles::OnBnClickedAddFiles() {
  CStringWArray chosen;
  if (!SelectPdfFiles(u"Select PDF Files", chosen, nullptr)) return;
  std::unordered_set<std::u16string> present;
  for (int i = 0; i < static_cast<int>(m_entries.GetSize()); ++i) present.insert(EntryKey(m_entries.GetAt(i)));
  for (int i = 0; i < static_cast<int>(chosen.GetSize()); ++i) {
    if (present.insert(EntryKey(chosen.GetAt(i))).second) m_entries.Add(chosen.GetAt(i));
  }
  RefreshList();
}

void CDlgAddFiles::OnBnClickedAddFolder() {
  CStringW folder;
  if (!ChooseFolderW(u"Select input folder", folder)) return;
  CStringWArray files = PdfFilesIn(folder);
  AddEntry(FolderEntry(folder, static_cast<int>(files.GetSize())));
  RefreshList();
}

void CDlgAddFiles::OnBnClickedRemove() {
  for (int i = m_list.GetItemCount() - 1; i >= 0; --i) {
    if ((m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0 && i < static_cast<int>(m_entries.GetSize()))
      m_entries.RemoveAt(i);
  }
  RefreshList();
}

void CDlgAddFiles::OnBnClickedRemoveAll() {
  if (!AVAlertConfirm("Do you want to clear input file list?")) return;
  m_entries.RemoveAll();
  RefreshList();
}

void CDlgAddFiles::ExpandEntries(const CStringWArray& entries, CStringWArray& files) {
  CRegularExpression folderPattern;
  folderPattern.CompileW(u"FOLDER: [<]([^>]+)[>]");
  std::unordered_set<std::u16string> added;
  auto append = [&](const CStringW& path) {
    if (added.insert(EntryKey(path)).second) files.Add(path);
  };
  for (int i = 0; i < static_cast<int>(entries.GetSize()); ++i) {
    const CStringW& entry = entries.GetAt(i);
    CStringW folder;
    if (folderPattern.GetGroupW(entry.GetString(), 0, 1, folder)) {
      CStringWArray found = PdfFilesIn(folder);
      for (int k = 0; k < static_cast<int>(found.GetSize()); ++k) append(found.GetAt(k));
    } else {
      append(entry);
    }
  }
}

void CDlgAddFiles::OnBnClickedOk() {
  CStringWArray entries;
  entries.Copy(m_entries);
  m_entries.RemoveAll();
  ExpandEntries(entries, m_entries);
  EndDialog(IDOK);
}

void CDlgAddFiles::OnListClick(NMHDR*, LRESULT* pResult) {
  UpdateButtons();
  if (pResult != nullptr) *pResult = 0;
}

BEGIN_MESSAGE_MAP(CDlgSetFileTypes, CDialogEx)
  ON_BN_CLICKED(IDC_OPTION_CHECK, OnBnClickedProcessOnly)
END_MESSAGE_MAP()

CDlgSetFileTypes::CDlgSetFileTypes(CWnd* pParent) : CDialogEx(IDD_SET_FILE_TYPES, pParent) {}

CDlgSetFileTypes::~CDlgSetFileTypes() = default;

void CDlgSetFileTypes::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPTION_CHECK, m_processOnlyTheseTypes);
  DDX_Control(pDX, IDC_FILE_TYPES, m_extensionsEdit);
  DDX_Text(pDX, IDC_FILE_TYPES, m_extensions);
}

BOOL CDlgSetFileTypes::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_extensionsEdit.EnableWindow(m_processOnlyTheseTypes != 0);
  return TRUE;
}

void CDlgSetFileTypes::OnBnClickedProcessOnly() {
  m_extensionsEdit.EnableWindow(IsDlgButtonChecked(IDC_OPTION_CHECK) == BST_CHECKED);
}

bool ChooseInputFiles(const char* prompt, CStringWArray& files) {
  CDlgAddFiles dialog(nullptr);
  dialog.m_prompt = prompt;
  if (dialog.DoModal() != IDOK) return false;
  files.Copy(dialog.m_entries);
  return true;
}
