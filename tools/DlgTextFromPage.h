// "Extract Text From Page": the page-area picker. The user types the four edges in a unit of choice, draws
// the area on a preview of a sample page, or takes the bounds of the host's text selection. The area is
// in the page's view space (points, origin at the top left of the crop box as displayed, y downwards).
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "tools/PageViewControl.h"

// Unit codes of the picker: 0 inches, 1 centimetres, 2 millimetres, 3 points; other codes convert to 0.
double PointsToUnits(double points, int unit);
double UnitsToPoints(double value, int unit);
// Halves away from zero at n decimals; 0.0 for n < 0.
double RoundUnitValue(double value, int n);

class CDlgTextFromPage : public CDialog {
 public:
  explicit CDlgTextFromPage(CWnd* pParent = nullptr);

  ASFixedRect m_area{0, 0, 0, 0};
  CString m_title;
  bool m_noPreview = false;
  PDDoc m_sampleDoc = nullptr;
  CString m_message;
  int m_pageNumber = 1;  // 1-based

  double m_left = 0.0;
  double m_top = 0.0;
  double m_right = 0.0;
  double m_bottom = 0.0;
  CComboBox m_units;
  CPageViewControl m_preview;
  CSpinButtonCtrl m_pageSpin;
  CString m_status;

  void UpdateAreaFromEdits();
  void ShowAreaInPreview();
  void UpdatePageStatus();
  // The preview's selection callback (page-space rectangle, page index, the dialog).
  static void SetAreaFromPreview(const ASFixedRect& selection, int pageIndex, void* context);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int SelectedUnit();
  void AreaToNumbers();
  // AreaToNumbers, and the edits refreshed without running OnAreaChanged.
  void ShowAreaNumbers();
  afx_msg void OnAreaChanged();
  afx_msg void OnEnChangePageNumber();
  afx_msg void OnBnClickedSetFromSelectedText();
  afx_msg void OnBnClickedZoomTool();
  afx_msg void OnBnClickedSelectAreaTool();
  afx_msg void OnBnClickedWholePage();
  afx_msg void OnBnClickedOk();
  // A tooltip's request for the text of a tool button known by its window.
  afx_msg BOOL OnToolTipText(UINT id, NMHDR* request, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_refreshing = false;
  ASFixedRect m_callerArea{0, 0, 0, 0};  // as the caller set them, for Cancel
  int m_callerPageNumber = 1;
};

// The picker as the text search dialogs open it ("Text Search Area"), the sample document when given; on
// OK the picked rectangle replaces `area` and the result is true.
bool PickTextSearchArea(CWnd* parent, PDDoc sample, ASFixedRect& area);
