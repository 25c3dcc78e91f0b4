#include "tools/DlgTextFromPage.h"

#include <algorithm>
#include <cstdint>

#include "document/AcrobatDoc.h"
#include "foundation/DialogControls.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "resources/RenameDialogIds.h"
#include "tools/TextSelections.h"

namespace {

const char kSection[] = "TextFromPage";
const char kUnitsValue[] = "Units";
const int kInches = 0;
const double kMaxValue = 100000.0;

const char* const kUnitLabels[] = {"Inches", "Centimeters", "Millimeters", "Points"};

}  // namespace

double RoundUnitValue(double value, int n) {
  if (n < 0) return 0.0;
  for (int i = 0; i < n; ++i) value *= 10.0;
  value += value < 0 ? -0.5 : 0.5;
  double result = static_cast<double>(static_cast<int64_t>(value));
  for (int i = 0; i < n; ++i) result /= 10.0;
  return result;
}

double PointsToUnits(double points, int unit) {
  switch (unit) {
    case 0: return RoundUnitValue(points / 72.0, 2);
    case 1: return RoundUnitValue(points * 0.0352777778, 2);
    case 2: return RoundUnitValue(points * 0.352777778, 1);
    case 3: return RoundUnitValue(points, 1);
    default: return 0.0;
  }
}

double UnitsToPoints(double value, int unit) {
  switch (unit) {
    case 0: return RoundUnitValue(value * 72.0, 1);
    case 1: return RoundUnitValue(value * 28.3464567, 1);
    case 2: return RoundUnitValue(value * 2.83464567, 1);
    case 3: return RoundUnitValue(value, 1);
    default: return 0.0;
  }
}

BEGIN_MESSAGE_MAP(CDlgTextFromPage, CDialog)
  ON_EN_CHANGE(IDC_AREA_LEFT, OnAreaChanged)
  ON_EN_CHANGE(IDC_AREA_RIGHT, OnAreaChanged)
  ON_EN_CHANGE(IDC_AREA_TOP, OnAreaChanged)
  ON_EN_CHANGE(IDC_AREA_BOTTOM, OnAreaChanged)
  ON_CBN_SELCHANGE(IDC_AREA_UNITS, OnAreaChanged)
  ON_EN_CHANGE(IDC_AREA_PAGE, OnEnChangePageNumber)
  ON_BN_CLICKED(IDC_AREA_FROM_SELECTION, OnBnClickedSetFromSelectedText)
  ON_BN_CLICKED(IDC_AREA_ZOOM_TOOL, OnBnClickedZoomTool)
  ON_BN_CLICKED(IDC_AREA_SELECT_TOOL, OnBnClickedSelectAreaTool)
  ON_BN_CLICKED(IDC_AREA_WHOLE_PAGE, OnBnClickedWholePage)
  ON_BN_CLICKED(IDOK, OnBnClickedOk)
  ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnToolTipText)
  ON_NOTIFY_EX(TTN_NEEDTEXTW, 0, OnToolTipText)
END_MESSAGE_MAP()

CDlgTextFromPage::CDlgTextFromPage(CWnd* pParent) : CDialog(IDD_TEXT_FROM_PAGE, pParent) {}

void CDlgTextFromPage::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AREA_UNITS, m_units);
  DDX_Control(pDX, IDC_AREA_PAGE_SPIN, m_pageSpin);
  DDX_Text(pDX, IDC_AREA_BOTTOM, m_bottom);
  DDV_MinMaxDouble(pDX, m_bottom, 0.0, kMaxValue);
  DDX_Text(pDX, IDC_AREA_TOP, m_top);
  DDV_MinMaxDouble(pDX, m_top, 0.0, kMaxValue);
  DDX_Text(pDX, IDC_AREA_LEFT, m_left);
  DDV_MinMaxDouble(pDX, m_left, 0.0, kMaxValue);
  DDX_Text(pDX, IDC_AREA_RIGHT, m_right);
  DDV_MinMaxDouble(pDX, m_right, 0.0, kMaxValue);
  DDX_Text(pDX, IDC_AREA_PAGE, m_pageNumber);
  DDX_Text(pDX, IDC_AREA_STATUS, m_status);
}

int CDlgTextFromPage::SelectedUnit() {
  const int index = m_units.GetCurSel();
  if (index < 0) return kInches;  // an unknown remembered unit: inches, never an all-zero area
  return static_cast<int>(m_units.GetItemData(index));
}

void CDlgTextFromPage::AreaToNumbers() {
  const int unit = SelectedUnit();
  const double left = PointsToUnits(ASFixedToFloat(m_area.left), unit);
  const double right = PointsToUnits(ASFixedToFloat(m_area.right), unit);
  const double top = PointsToUnits(ASFixedToFloat(m_area.top), unit);
  const double bottom = PointsToUnits(ASFixedToFloat(m_area.bottom), unit);
  m_left = std::min(left, right);
  m_right = std::max(left, right);
  m_top = std::min(top, bottom);
  m_bottom = std::max(top, bottom);
}

void CDlgTextFromPage::UpdateAreaFromEdits() {
  const int unit = SelectedUnit();
  const double x1 = std::min(m_left, m_right), x2 = std::max(m_left, m_right);
  const double y1 = std::min(m_top, m_bottom), y2 = std::max(m_top, m_bottom);
  m_area.left = FloatToASFixed(UnitsToPoints(x1, unit));
  m_area.right = FloatToASFixed(UnitsToPoints(x2, unit));
  m_area.top = FloatToASFixed(UnitsToPoints(y1, unit));
  m_area.bottom = FloatToASFixed(UnitsToPoints(y2, unit));
}

BOOL CDlgTextFromPage::OnInitDialog() {
  m_callerArea = m_area;
  m_callerPageNumber = m_pageNumber;
  m_refreshing = true;
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_AREA_SELECT_TOOL, BST_CHECKED);
  if (!m_title.IsEmpty()) SetWindowText(m_title.GetString());
  SetDlgItemText(IDC_AREA_MESSAGE, m_message.GetString());
  for (int code = 0; code < 4; ++code) {
    const int index = m_units.AddString(kUnitLabels[code]);
    m_units.SetItemData(index, static_cast<DWORD_PTR>(code));
  }
  CWinApp* app = AfxGetApp();
  const int remembered = app != nullptr ? static_cast<int>(app->GetProfileInt(kSection, kUnitsValue, kInches)) : kInches;
  m_units.SetCurSel(remembered >= 0 && remembered < 4 ? remembered : kInches);
  AreaToNumbers();
  m_preview.SubclassDlgItem(IDC_AREA_PREVIEW, this);
  m_pageSpin.SetBuddy(GetDlgItem(IDC_AREA_PAGE));
  if (m_noPreview || m_sampleDoc == nullptr) {
    for (int id : {IDC_AREA_PAGE_SPIN, IDC_AREA_PREVIEW, IDC_AREA_PAGE, IDC_AREA_FROM_SELECTION})
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
    m_preview.m_pageIndex = -1;
    m_noPreview = true;
  } else {
    m_preview.m_pageIndex = m_pageNumber - 1;
    m_preview.m_drawSelection = true;
    m_preview.m_tools = true;
    m_preview.m_selectionProc = &CDlgTextFromPage::SetAreaFromPreview;
    m_preview.m_selectionContext = this;
    m_preview.m_document = m_sampleDoc;
    m_pageSpin.SetRange32(1, PDDocGetNumPages(m_sampleDoc));
  }
  EnableToolTips(TRUE);
  UpdateData(FALSE);
  ShowAreaInPreview();
  UpdatePageStatus();
  m_refreshing = false;
  return TRUE;
}

void CDlgTextFromPage::OnAreaChanged() {
  if (m_refreshing) return;
  UpdateData(TRUE);
  UpdateAreaFromEdits();
  ShowAreaInPreview();
}

void CDlgTextFromPage::ShowAreaInPreview() {
  if (m_noPreview) return;
  CAcrobatDoc doc(m_sampleDoc, true);
  CAcrobatPage page;
  if (!doc.GetPage(page, m_preview.m_pageIndex)) return;
  page.ViewToPageRect(m_area, m_preview.m_selection);
  m_preview.Invalidate();
}

void CDlgTextFromPage::UpdatePageStatus() {
  bool warn = true;
  if (m_noPreview || m_sampleDoc == nullptr) {
    m_status = "No sample page preview is available. Open a sample document before using this dialog.";
  } else if (m_preview.HasTextElements()) {
    m_status = "The current sample page has searchable text elements.";
    warn = false;
  } else {
    m_status =
        "The current sample page has no searchable text elements. It is not possible to extract any text from this "
        "page.";
  }
  SetDlgItemText(IDC_AREA_STATUS, m_status.GetString());
  if (CWnd* icon = GetDlgItem(IDC_AREA_WARNING)) icon->ShowWindow(warn ? SW_SHOW : SW_HIDE);
}

void CDlgTextFromPage::OnEnChangePageNumber() {
  if (m_refreshing) return;
  UpdateData(TRUE);
  if (m_noPreview) return;
  m_preview.m_pageIndex = m_pageNumber - 1;
  m_preview.Invalidate();
  UpdatePageStatus();
}

void CDlgTextFromPage::OnBnClickedSetFromSelectedText() {
  if (m_noPreview) return;
  AVDoc view = AVAppGetActiveDoc();
  if (view == nullptr) {
    AVAlertNote("No open PDF document is available.\nPlease close this dialog, open a document in the viewer and try "
                "again.");
    return;
  }
  int pageIndex = -1;
  ASFixedRect bounds{0, 0, 0, 0};
  if (!GetTextSelectionBounds(view, pageIndex, bounds)) {
    AVAlertNote("No valid text selection is available. Close all dialogs and use \"Select Text\" tool to select "
                "text in the document view and then try again.");
    return;
  }
  // Measured on the page of the active document that holds the selection, whatever sample page is shown.
  CAcrobatDoc active(view);
  CAcrobatPage page;
  if (active.m_pdDoc == nullptr || !active.GetPage(page, pageIndex)) return;
  page.PageToViewRect(bounds, m_area);
  ShowAreaNumbers();
  ShowAreaInPreview();
}

void CDlgTextFromPage::SetAreaFromPreview(const ASFixedRect& selection, int pageIndex, void* context) {
  auto* dialog = static_cast<CDlgTextFromPage*>(context);
  if (dialog == nullptr) return;
  CAcrobatDoc doc(dialog->m_sampleDoc, true);
  CAcrobatPage page;
  if (doc.m_pdDoc == nullptr || !doc.GetPage(page, pageIndex)) return;
  page.PageToViewRect(selection, dialog->m_area);
  dialog->ShowAreaNumbers();
}

void CDlgTextFromPage::ShowAreaNumbers() {
  AreaToNumbers();
  m_refreshing = true;
  UpdateData(FALSE);
  m_refreshing = false;
}

BOOL CDlgTextFromPage::OnToolTipText(UINT, NMHDR* request, LRESULT* result) {
  static const CToolTipText kToolTips[] = {
      {IDC_AREA_ZOOM_TOOL, "Use this tool to zoom in page content"},
      {IDC_AREA_WHOLE_PAGE, "Press this button to display whole page in the preview window"},
      {IDC_AREA_SELECT_TOOL, "Use this tool to specify an area on the page"},
  };
  *result = 0;
  return AnswerToolTipRequest(request, kToolTips, sizeof kToolTips / sizeof kToolTips[0]) ? TRUE : FALSE;
}

void CDlgTextFromPage::OnBnClickedZoomTool() {
  m_preview.m_zoomTool = true;
  CheckDlgButton(IDC_AREA_SELECT_TOOL, BST_UNCHECKED);
  CheckDlgButton(IDC_AREA_ZOOM_TOOL, BST_CHECKED);
}

void CDlgTextFromPage::OnBnClickedSelectAreaTool() {
  m_preview.m_zoomTool = false;
  CheckDlgButton(IDC_AREA_SELECT_TOOL, BST_CHECKED);
  CheckDlgButton(IDC_AREA_ZOOM_TOOL, BST_UNCHECKED);
}

void CDlgTextFromPage::OnBnClickedWholePage() {
  m_preview.ShowWholePage();
  m_preview.Invalidate();
}

void CDlgTextFromPage::OnBnClickedOk() { OnOK(); }

void CDlgTextFromPage::OnOK() {
  m_refreshing = true;
  UpdateData(TRUE);
  UpdateAreaFromEdits();
  m_refreshing = false;
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, kUnitsValue, SelectedUnit());
  CDialog::OnOK();
}

void CDlgTextFromPage::OnCancel() {
  // The area and page follow the edits while the dialog is open: a cancelled dialog hands back the caller's.
  m_area = m_callerArea;
  m_pageNumber = m_callerPageNumber;
  CDialog::OnCancel();
}

bool PickTextSearchArea(CWnd* parent, PDDoc sample, ASFixedRect& area) {
  CDlgTextFromPage picker(parent);
  picker.m_area = area;
  picker.m_message = "This dialog provides a way to define location of the text that will be searched for matching "
                     "text patterns.";
  picker.m_title = "Text Search Area";
  picker.m_sampleDoc = sample;
  if (picker.DoModal() != IDOK) return false;
  area = picker.m_area;
  return true;
}
