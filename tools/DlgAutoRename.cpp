#include "tools/DlgAutoRename.h"

#include "document/AcrobatDoc.h"
#include "foundation/CabFile.h"
#include "foundation/DialogControls.h"
#include "foundation/FileChoosers.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"
#include "resources/RenameDialogIds.h"
#include "tools/AutoRenameJob.h"
#include "tools/DlgAutoRenameOptions.h"
#include "tools/DlgNamingComponents.h"
#include "tools/DlgTextFromPage.h"
#include "tools/DlgTextSearch.h"
#include "tools/ToolAlerts.h"

namespace {

const char kHelpTopic[] = "RenamingPDFFiles.htm";
// The maker's page of step-by-step tutorials.
const char kTutorialsUrl[] = "https://www.zendrik.example/quorvanta/tutorials/";
const char kRuleExplanation[] =
    "Enter a search expression to create a renaming rule. If the document matches the rule, then all filenaming "
    "components below it are used to name the file.";
const char kSettingsFilter[] = "Document Naming Settings (*.docren)|*.docren; *.docren|All Files (*.*)|*.*||";
const COLORREF kLinkColour = 0x800000;
const COLORREF kHoverColour = 0x3E3E3E;

const CToolTipText kToolTips[] = {
    {IDC_RENAME_ADD, "Click to add a new filename component"},
    {IDC_RENAME_ADD_RULE, "Click to add a new rule"},
    {IDC_RENAME_MOVE_UP, "Move current component up in the list"},
    {IDC_RENAME_MOVE_DOWN, "Move current component down in the list"},
    {IDC_RENAME_SAVE_SETTINGS, "Save current settings into a file"},
    {IDC_RENAME_LOAD_SETTINGS, "Load settings from a previously saved file"},
    {IDC_RENAME_EDIT, "Click to edit a currently selected component"},
    {IDC_RENAME_REMOVE, "Click to remove currently selected component"},
    {IDC_RENAME_REMOVE_ALL, "Click to remove all components and clear the list"},
    {IDC_RENAME_OPTIONS, "Click to edit processing options"},
    {IDC_RENAME_DUPLICATE, "Click to duplicate a currently selected component"},
};

void Enable(CWnd* dialog, int id, bool enable) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

bool EditPageArea(CFileNamePart& part) {
  CDlgTextFromPage picker(nullptr);
  picker.m_area = part.PageRect;
  picker.m_pageNumber = part.PageNumber + 1;
  picker.m_message =
      "This dialog provides a way to define location of the text that will be used as part of the output file "
      "name. Quorvanta automatically extracts text located in the specified area and appends it to the output "
      "file name.";
  AVAlertNote("Press OK button to select a sample PDF file for defining an area where to extract text.");
  CStringW path;
  if (!SelectPdfFile(u"Select PDF File", path, nullptr)) return false;
  CAcrobatDoc doc;
  if (!doc.OpenW(path)) {
    AVAlertNote("Cannot open selected PDF document.\nMake sure it is not password-protected.");
    return false;
  }
  if (!doc.CanExtractText())
    AVAlertNote(
        "Document access permissions do not allow text extraction from this document.\nYou still can use this "
        "document to define an area on the page.");
  picker.m_sampleDoc = doc.m_pdDoc;
  const bool ok = picker.DoModal() == IDOK;
  doc.Close();
  if (!ok) return false;
  part.PageRect = picker.m_area;
  part.PageNumber = picker.m_pageNumber - 1;
  return true;
}

bool EditSearch(CFileNamePart& part, bool rule) {
  CDlgTextSearch dialog(nullptr);
  dialog.m_condition = part.SearchQuery;
  if (rule) {
    dialog.m_description = kRuleExplanation;
    dialog.m_title = "Renaming Rule";
    dialog.m_condition.UseRegExp = false;
  } else {
    dialog.m_description = "Enter a search expression to use for finding text to add to the output filename.";
    dialog.m_condition.UseRegExp = true;
    dialog.m_regexOnly = true;
  }
  dialog.m_pageFlag = true;
  dialog.m_pageNumber = part.PageNumber + 1;
  if (dialog.DoModal() != IDOK) return false;
  part.SearchQuery = dialog.m_condition;
  part.PageNumber = dialog.m_pageNumber - 1;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgAutoRename, CDialog)
  ON_BN_CLICKED(IDC_RENAME_ADD, OnBnClickedAddComponent)
  ON_BN_CLICKED(IDC_RENAME_ADD_RULE, OnBnClickedAddRule)
  ON_BN_CLICKED(IDC_RENAME_MOVE_UP, OnBnClickedMoveUp)
  ON_BN_CLICKED(IDC_RENAME_MOVE_DOWN, OnBnClickedMoveDown)
  ON_BN_CLICKED(IDC_RENAME_EDIT, OnBnClickedEdit)
  ON_BN_CLICKED(IDC_RENAME_DUPLICATE, OnBnClickedDuplicate)
  ON_BN_CLICKED(IDC_RENAME_REMOVE, OnBnClickedRemove)
  ON_BN_CLICKED(IDC_RENAME_REMOVE_ALL, OnBnClickedRemoveAll)
  ON_BN_CLICKED(IDC_RENAME_SAVE_SETTINGS, OnBnClickedSaveSettings)
  ON_BN_CLICKED(IDC_RENAME_LOAD_SETTINGS, OnBnClickedLoadSettings)
  ON_BN_CLICKED(IDC_RENAME_MOVE_ON_SUCCESS, OnBnClickedMoveOnSuccess)
  ON_BN_CLICKED(IDC_RENAME_SELECT_FOLDER, OnBnClickedSelectOutputFolder)
  ON_BN_CLICKED(IDC_RENAME_OPTIONS, OnBnClickedOptions)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
  ON_NOTIFY(TVN_SELCHANGED, IDC_RENAME_COMPONENTS, OnTvnSelchangedComponents)
  ON_NOTIFY(NM_DBLCLK, IDC_RENAME_COMPONENTS, OnTvnDblclkComponents)
  ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipNeedText)
  ON_NOTIFY_EX(TTN_NEEDTEXTW, 0, OnToolTipNeedText)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAutoRename::CDlgAutoRename(CWnd* pParent) : CDialog(IDD_AUTO_RENAME, pParent) {}

BOOL CDlgAutoRename::OnToolTipNeedText(UINT, NMHDR* request, LRESULT* result) {
  *result = 0;
  return AnswerToolTipRequest(request, kToolTips, sizeof kToolTips / sizeof kToolTips[0]) ? TRUE : FALSE;
}

CDlgAutoRename::~CDlgAutoRename() {
  if (m_settingsCab != nullptr) ASCabDestroy(m_settingsCab);
}

void CDlgAutoRename::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RENAME_COMPONENTS, m_tree);
  DDX_Check(pDX, IDC_RENAME_MOVE_ON_SUCCESS, MoveOnSuccess);
}

BOOL CDlgAutoRename::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableToolTips(TRUE);
  CreateBoldFont(GetDlgItem(IDC_RENAME_GROUP_INFO), m_headingFont, 0, "Tahoma");
  for (int id : {IDC_RENAME_GROUP_INFO, IDC_RENAME_GROUP_COMPOSE})
    if (CWnd* group = GetDlgItem(id)) group->SetFont(&m_headingFont);
  m_helpLink.SubclassDlgItem(IDC_RENAME_HELP_LINK, this);
  m_helpLink.SetURL(kHelpTopic);
  m_helpLink.UpdateTooltip("Click to open a help topic that explains how to use this operation");
  m_tutorialsLink.SubclassDlgItem(IDC_RENAME_TUTORIALS_LINK, this);
  m_tutorialsLink.SetURL(kTutorialsUrl);
  m_tutorialsLink.UpdateTooltip("Click to visit online collection of step-by-step tutorials");
  for (CHyperLink* link : {&m_helpLink, &m_tutorialsLink}) {
    link->SetUnderline(1);
    link->SetColours(kLinkColour, kLinkColour, kHoverColour);
  }
  ShowOutputFolder();
  FillTree();
  UpdateControls();
  return TRUE;
}

// --- settings ---

bool CDlgAutoRename::LoadSettings(ASCab cab) {
  CRenameSettings settings;
  const bool result = settings.Load(cab);
  ReadRenameSettings(settings, *this);
  return result;
}

bool CDlgAutoRename::SaveSettings(ASCab cab) {
  if (m_hWnd != nullptr) {
    UpdateData(TRUE);
    m_components.RemoveAll();
    TreeToComponents(m_tree.GetRootItem(), m_components);
  }
  CRenameSettings settings;
  WriteRenameSettings(*this, settings);
  return settings.Save(cab);
}

bool CDlgAutoRename::DescribeSettings(CStringW& text) {
  CStringW line;
  text = u"Settings Description:\n";
  line.Format(u"Maximum file name length: %d (characters)\n", MaxFilename);
  text += line;
  line.Format(u"Number of filenaming components: %d\n", static_cast<int>(m_components.GetSize()));
  text += line;
  for (INT_PTR i = 0; i < m_components.GetSize(); ++i) {
    line.Format(u"   %d: %s\n", static_cast<int>(i + 1), m_components[i].DescribeLong().GetString());
    text += line;
  }
  line.Format(u"Number of search and replace rules: %d\n", static_cast<int>(m_rules.GetSize()));
  text += line;
  for (INT_PTR i = 0; i < m_rules.GetSize(); ++i) {
    line.Format(u"   %d: %s\n", static_cast<int>(i + 1), DescribeCleanupRule(m_rules[i]).GetString());
    text += line;
  }
  return true;
}

void CDlgAutoRename::OpenHelpTopic() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->HtmlHelp(reinterpret_cast<DWORD_PTR>(kHelpTopic), HH_DISPLAY_TOPIC);
}

// --- the tree ---

CFileNamePart* CDlgAutoRename::ItemComponent(HTREEITEM item) const {
  return item != nullptr ? reinterpret_cast<CFileNamePart*>(m_tree.GetItemData(item)) : nullptr;
}

HTREEITEM CDlgAutoRename::InsertComponent(const CFileNamePart& part, HTREEITEM parent, HTREEITEM after) {
  HTREEITEM item = m_tree.InsertItem(CString(part.DescribeLong()).GetString(), parent, after);
  auto* own = new CFileNamePart(part);
  own->Childs.RemoveAll();  // the child items hold the children
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(own));
  for (INT_PTR i = 0; i < part.Childs.GetSize(); ++i) InsertComponent(part.Childs[i], item, TVI_LAST);
  m_tree.Expand(item, TVE_EXPAND);
  return item;
}

void CDlgAutoRename::SetItemComponent(HTREEITEM item, const CFileNamePart& part) {
  delete ItemComponent(item);
  auto* own = new CFileNamePart(part);
  own->Childs.RemoveAll();
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(own));
  m_tree.SetItemText(item, CString(part.DescribeLong()).GetString());
}

void CDlgAutoRename::TreeToComponents(HTREEITEM first, CFileNamePartArray& parts) const {
  for (HTREEITEM item = first; item != nullptr; item = m_tree.GetNextSiblingItem(item)) {
    CFileNamePart part = *ItemComponent(item);
    part.Childs.RemoveAll();
    TreeToComponents(m_tree.GetChildItem(item), part.Childs);
    parts.Add(part);
  }
}

void CDlgAutoRename::DeleteItem(HTREEITEM item) {
  for (HTREEITEM child = m_tree.GetChildItem(item); child != nullptr;) {
    HTREEITEM next = m_tree.GetNextSiblingItem(child);
    DeleteItem(child);
    child = next;
  }
  delete ItemComponent(item);
  m_tree.SetItemData(item, 0);
  m_tree.DeleteItem(item);
}

void CDlgAutoRename::ClearTree() {
  for (HTREEITEM item = m_tree.GetRootItem(); item != nullptr; item = m_tree.GetRootItem()) DeleteItem(item);
}

void CDlgAutoRename::FillTree() {
  ClearTree();
  for (INT_PTR i = 0; i < m_components.GetSize(); ++i) InsertComponent(m_components[i], TVI_ROOT, TVI_LAST);
  m_tree.SelectItem(m_tree.GetRootItem());
}

void CDlgAutoRename::UpdateControls() {
  HTREEITEM selected = m_tree.GetSelectedItem();
  const bool any = m_tree.GetCount() > 0;
  Enable(this, IDC_RENAME_MOVE_UP, selected != nullptr && m_tree.GetPrevSiblingItem(selected) != nullptr);
  Enable(this, IDC_RENAME_MOVE_DOWN, selected != nullptr && m_tree.GetNextSiblingItem(selected) != nullptr);
  for (int id : {IDC_RENAME_EDIT, IDC_RENAME_DUPLICATE, IDC_RENAME_REMOVE}) Enable(this, id, selected != nullptr);
  for (int id : {IDC_RENAME_SAVE_SETTINGS, IDC_RENAME_REMOVE_ALL, IDOK}) Enable(this, id, any);
  Enable(this, IDC_RENAME_SELECT_FOLDER, IsDlgButtonChecked(IDC_RENAME_MOVE_ON_SUCCESS) == BST_CHECKED);
}

void CDlgAutoRename::ShowOutputFolder() {
  if (CWnd* edit = GetDlgItem(IDC_RENAME_OUTPUT_FOLDER)) SetRichEditTextW(*edit, OutputFolder.GetString());
}

// --- commands ---

bool CDlgAutoRename::EditComponent(CFileNamePart& part) {
  switch (part.FileConstructionMode) {
    case kNamePartNumber: {
      CDlgFileNumberingSettings dialog(nullptr);
      dialog.m_start = part.StartingNumber;
      dialog.m_increment = part.IncrementBy;
      dialog.m_digits = part.NumPadWithZeroes;
      dialog.m_space = part.AddSpaceInFront ? 1 : 0;
      if (dialog.DoModal() != IDOK) return false;
      part.StartingNumber = dialog.m_start;
      part.IncrementBy = dialog.m_increment;
      part.NumPadWithZeroes = dialog.m_digits;
      part.AddSpaceInFront = dialog.m_space != 0;
      return true;
    }
    case kNamePartLetter:
    case kNamePartPageLabel: return true;
    case kNamePartAreaText: return EditPageArea(part);
    case kNamePartSearchText: return EditSearch(part, false);
    case kNamePartCustomText: {
      CDlgEnterCustomText dialog(nullptr);
      dialog.m_text = part.CustomTextW;
      if (dialog.DoModal() != IDOK) return false;
      part.CustomTextW = dialog.m_text;
      return true;
    }
    case kNamePartOriginalName: part.FileConstructionMode = kNamePartOriginalName; return true;
    case kNamePartRule: return EditSearch(part, true);
    case kNamePartLookup: {
      CDlgReplaceWithLookupTable dialog(nullptr);
      dialog.m_pattern = part.SearchQuery.Pattern;
      dialog.m_table.Copy(part.LookupTable);
      dialog.m_replaceMissing = part.ReplaceMissingValues ? 1 : 0;
      dialog.m_missingText = part.MissingValuesText;
      if (dialog.DoModal() != IDOK) return false;
      part.SearchQuery.Pattern = dialog.m_pattern;
      part.LookupTable.Copy(dialog.m_table);
      part.ReplaceMissingValues = dialog.m_replaceMissing != 0;
      part.MissingValuesText = dialog.m_missingText;
      return true;
    }
    default: return false;
  }
}

void CDlgAutoRename::OnBnClickedAddComponent() {
  CDlgSelectWhatToAddToFilenameRename chooser(nullptr);
  chooser.m_kind = kNamePartOriginalName;
  if (chooser.DoModal() != IDOK) return;
  CFileNamePart part;
  part.FileConstructionMode = chooser.m_kind;
  if (!EditComponent(part)) return;
  HTREEITEM selected = m_tree.GetSelectedItem();
  HTREEITEM item;
  if (selected != nullptr && ItemComponent(selected)->FileConstructionMode == kNamePartRule) {
    item = InsertComponent(part, selected, TVI_LAST);
    m_tree.Expand(selected, TVE_EXPAND);
  } else if (selected != nullptr) {
    HTREEITEM parent = m_tree.GetParentItem(selected);
    item = InsertComponent(part, parent != nullptr ? parent : TVI_ROOT, selected);
  } else {
    item = InsertComponent(part, TVI_ROOT, TVI_LAST);
  }
  m_tree.SelectItem(item);
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedAddRule() {
  CDlgTextSearch dialog(nullptr);
  dialog.m_description = kRuleExplanation;
  dialog.m_title = "Renaming Rule";
  dialog.m_pageFlag = true;
  dialog.m_pageNumber = 1;
  if (dialog.DoModal() != IDOK) return;
  CFileNamePart part;
  part.FileConstructionMode = kNamePartRule;
  part.SearchQuery = dialog.m_condition;
  part.PageNumber = dialog.m_pageNumber - 1;
  HTREEITEM selected = m_tree.GetSelectedItem();
  HTREEITEM parent = selected != nullptr ? m_tree.GetParentItem(selected) : nullptr;
  HTREEITEM item = InsertComponent(part, parent != nullptr ? parent : TVI_ROOT, TVI_LAST);
  m_tree.SelectItem(item);
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedEdit() {
  HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected != nullptr) {
    CFileNamePart part = *ItemComponent(selected);
    if (EditComponent(part)) SetItemComponent(selected, part);
  }
  UpdateControls();
}

void CDlgAutoRename::OnTvnDblclkComponents(NMHDR*, LRESULT* result) {
  OnBnClickedEdit();
  if (result != nullptr) *result = 0;
}

void CDlgAutoRename::OnTvnSelchangedComponents(NMHDR*, LRESULT* result) {
  UpdateControls();
  if (result != nullptr) *result = 0;
}

void CDlgAutoRename::OnBnClickedDuplicate() {
  HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected == nullptr) {
    AVAlertNote("Please select a component to duplicate.");
    return;
  }
  CFileNamePartArray copy;
  HTREEITEM parent = m_tree.GetParentItem(selected);
  CFileNamePart part = *ItemComponent(selected);
  TreeToComponents(m_tree.GetChildItem(selected), part.Childs);
  HTREEITEM item = InsertComponent(part, parent != nullptr ? parent : TVI_ROOT, selected);
  m_tree.SelectItem(item);
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedRemove() {
  HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected == nullptr) {
    AfxMessageBox("Please select a filename component you want to delete.");
    return;
  }
  HTREEITEM previous = m_tree.GetPrevSiblingItem(selected);
  DeleteItem(selected);
  m_tree.SelectItem(previous != nullptr ? previous : m_tree.GetRootItem());
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedRemoveAll() {
  if (!AskYesNoAlert("Do you reall want to clear all filename components?")) return;
  ClearTree();
  m_components.RemoveAll();
  UpdateControls();
}

void CDlgAutoRename::ExchangeWithSibling(bool up) {
  HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected == nullptr) return;
  HTREEITEM neighbour = up ? m_tree.GetPrevSiblingItem(selected) : m_tree.GetNextSiblingItem(selected);
  if (neighbour == nullptr) return;
  // Rebuild the moved component with its children after (down) or before (up) its neighbour.
  CFileNamePart part = *ItemComponent(selected);
  TreeToComponents(m_tree.GetChildItem(selected), part.Childs);
  HTREEITEM parent = m_tree.GetParentItem(selected);
  HTREEITEM after = up ? m_tree.GetPrevSiblingItem(neighbour) : neighbour;
  DeleteItem(selected);
  HTREEITEM item = InsertComponent(part, parent != nullptr ? parent : TVI_ROOT, after != nullptr ? after : TVI_FIRST);
  m_tree.SelectItem(item);
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedMoveUp() { ExchangeWithSibling(true); }
void CDlgAutoRename::OnBnClickedMoveDown() { ExchangeWithSibling(false); }

void CDlgAutoRename::OnBnClickedOptions() {
  CDlgAutoRenameOptions dialog(nullptr);
  dialog.m_textCase = TextCase;
  dialog.m_rules.Copy(m_rules);
  dialog.m_overwriteExisting = OverwriteExisting ? 1 : 0;
  dialog.m_maxFilename = MaxFilename;
  dialog.m_useReplaceRules = UseReplaceRules ? 1 : 0;
  dialog.m_executeScript = ExecuteScript ? 1 : 0;
  dialog.m_script = Script;
  if (dialog.DoModal() != IDOK) return;
  TextCase = dialog.m_textCase;
  m_rules.Copy(dialog.m_rules);
  OverwriteExisting = dialog.m_overwriteExisting != 0;
  MaxFilename = dialog.m_maxFilename;
  UseReplaceRules = dialog.m_useReplaceRules != 0;
  ExecuteScript = dialog.m_executeScript != 0;
  Script = dialog.m_script;
}

void CDlgAutoRename::OnBnClickedMoveOnSuccess() { UpdateControls(); }

void CDlgAutoRename::OnBnClickedSelectOutputFolder() {
  UpdateData(TRUE);
  CStringW folder = OutputFolder;
  if (!ChooseFolderW(u"Select output folder", folder)) return;
  OutputFolder = folder;
  ShowOutputFolder();
}

void CDlgAutoRename::OnBnClickedLoadSettings() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kSettingsFilter);
  if (dialog.DoModal() != IDOK) return;
  ASCab cab = LoadCabFromFile(dialog.GetPathName());
  if (cab == nullptr) {
    AVAlertNote("An error occured while trying to read settings from selected file.");
  } else {
    ClearTree();
    m_components.RemoveAll();
    LoadSettings(cab);
    ShowOutputFolder();
    UpdateData(FALSE);
    FillTree();
    ASCabDestroy(cab);
  }
  UpdateControls();
}

void CDlgAutoRename::OnBnClickedSaveSettings() {
  if (m_tree.GetCount() == 0) return;
  CFileDialog dialog(FALSE, "docren", "File Naming Settings", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kSettingsFilter);
  if (dialog.DoModal() != IDOK) return;
  ASCab cab = ASCabNew();
  SaveSettings(cab);
  SaveCabToFile(dialog.GetPathName(), cab);
  ASCabDestroy(cab);
}

void CDlgAutoRename::OnBnClickedOk() {
  if (m_settingsCab == nullptr) m_settingsCab = ASCabNew();
  SaveSettings(m_settingsCab);
  if (MoveOnSuccess) {
    if (OutputFolder.IsEmpty()) {
      AVAlertNote("Please select an output folder to move files after renaming.");
      return;
    }
    if (!FolderExistsW(OutputFolder)) {
      AVAlertNote("The selected output folder does not exist.\nPlease select a different folder.");
      return;
    }
  }
  EndDialog(IDOK);
}

void CDlgAutoRename::OnDestroy() {
  CDialog::OnDestroy();
  ClearTree();
}
