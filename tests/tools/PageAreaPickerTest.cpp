// The page-area picker and its page preview on real PDFs written by the tests: unit conversions and their
// rounding, the remembered unit, the preview drawn into its bitmap, drags that become area numbers (also on
// a page turned by 90), the zoom tool, and the text-search dialog's area texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "NamingPdf.h"
#include "ToolTipRequests.h"
#include "host/ui/PageViews.h"
#include "platform/win/WinUiAnswers.h"
#include "resources/RenameDialogIds.h"
#include "tools/DlgTextFromPage.h"
#include "tools/DlgTextSearch.h"

namespace {

using pagetest::Box;
using pagetest::Fx;
using pagetest::Page;
using pagetest::Pt;

class PageAreaPickerTest : public PageHost {
 protected:
  void SetUp() override {
    QvUiReset();
    ASSERT_NE(AfxGetApp(), nullptr);
    AfxGetApp()->WriteProfileInt("TextFromPage", "Units", 0);
  }
  void TearDown() override { QvUiSetDialogDriver(IDD_TEXT_FROM_PAGE, nullptr); }
  INT_PTR Run(CDlgTextFromPage& dlg, const std::function<void(HWND)>& driver) {
    QvUiSetDialogDriver(IDD_TEXT_FROM_PAGE, driver);
    return dlg.DoModal();
  }
  static void Drag(CWnd& control, int x1, int y1, int x2, int y2) {
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, y1));
    control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x1 + x2) / 2, (y1 + y2) / 2));
    control.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, y2));
    control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
  }
  // The preview drawn into its bitmap; the colour at a pixel.
  static COLORREF PixelAt(CPageViewControl& preview, int x, int y) {
    CClientDC dc(&preview);
    preview.DrawPreview(dc, preview.m_zoomRect);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&preview.m_pageBitmap);
    const COLORREF colour = memory.GetPixel(x, y);
    memory.SelectObject(old);
    return colour;
  }
  static bool IsDark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }
};

TEST_F(PageAreaPickerTest, UnitConversionsRoundAsShown) {
  const struct {
    double points;
    int unit;
    double shown;
    double back;
  } cases[] = {
      {72, 0, 1.0, 72.0},       {144, 0, 2.0, 144.0},   {100, 1, 3.53, 100.1}, {100, 2, 35.3, 100.1},
      {100.04, 3, 100.0, 100.0}, {-36, 0, -0.5, -36.0},  {100, 7, 0.0, 0.0},     {100, -1, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(PointsToUnits(c.points, c.unit), c.shown) << c.points << " " << c.unit;
    EXPECT_DOUBLE_EQ(UnitsToPoints(c.shown, c.unit), c.back) << c.points << " " << c.unit;
  }
  EXPECT_DOUBLE_EQ(RoundUnitValue(1.005, -1), 0.0);
  EXPECT_DOUBLE_EQ(RoundUnitValue(-2.25, 1), -2.3);
  EXPECT_DOUBLE_EQ(RoundUnitValue(1e12 + 0.4, 0), 1e12);  // beyond 32 bits
}

TEST_F(PageAreaPickerTest, TypedAreaWithoutSampleDocumentAndTheRememberedUnit) {
  CDlgTextFromPage dlg;
  dlg.m_area = pagetest::Rect(144, 108, 72, 36);  // edges swapped on purpose
  dlg.m_message = "Explanation";
  const INT_PTR result = Run(dlg, [&](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_AREA_STATUS),
              "No sample page preview is available. Open a sample document before using this dialog.");
    EXPECT_EQ(QvUiText(h, IDC_AREA_MESSAGE), "Explanation");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_AREA_PAGE)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_AREA_FROM_SELECTION)));
    EXPECT_EQ(dlg.m_preview.m_pageIndex, -1);
    EXPECT_DOUBLE_EQ(dlg.m_left, 1.0);
    EXPECT_DOUBLE_EQ(dlg.m_right, 2.0);
    EXPECT_DOUBLE_EQ(dlg.m_top, 0.5);
    EXPECT_DOUBLE_EQ(dlg.m_bottom, 1.5);
    // The numbers stay and are read in the new unit.
    EXPECT_TRUE(QvUiSelectText(h, IDC_AREA_UNITS, "Points"));
    EXPECT_TRUE(QvUiType(h, IDC_AREA_TOP, "3.26"));
    EXPECT_TRUE(QvUiClick(h, IDOK));
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_DOUBLE_EQ(Pt(dlg.m_area.left), 1.0);
  EXPECT_DOUBLE_EQ(Pt(dlg.m_area.right), 2.0);
  EXPECT_NEAR(Pt(dlg.m_area.top), 1.5, 1e-4);  // typed 3.26 and the bottom's 1.5 swap: the smaller is top
  EXPECT_NEAR(Pt(dlg.m_area.bottom), 3.3, 1e-4);
  EXPECT_EQ(AfxGetApp()->GetProfileInt("TextFromPage", "Units", -5), 3u);

  // Millimetres remembered; Cancel stores nothing and hands back the area and page it was given, however
  // the edits changed them meanwhile.
  AfxGetApp()->WriteProfileInt("TextFromPage", "Units", 2);
  CDlgTextFromPage cancelled;
  cancelled.m_area = pagetest::Rect(10, 20, 30, 40);
  cancelled.m_pageNumber = 3;
  Run(cancelled, [&](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_AREA_UNITS), "Millimeters");
    QvUiSelectText(h, IDC_AREA_UNITS, "Points");
    QvUiType(h, IDC_AREA_LEFT, "5");
    EXPECT_NE(cancelled.m_area.left, pagetest::Rect(10, 20, 30, 40).left);  // the edits change the area at once
    QvUiClick(h, IDCANCEL);
  });
  EXPECT_EQ(AfxGetApp()->GetProfileInt("TextFromPage", "Units", -5), 2u);
  const ASFixedRect given = pagetest::Rect(10, 20, 30, 40);
  EXPECT_TRUE(cancelled.m_area.left == given.left && cancelled.m_area.top == given.top &&
              cancelled.m_area.right == given.right && cancelled.m_area.bottom == given.bottom);
  EXPECT_EQ(cancelled.m_pageNumber, 3);
}

TEST_F(PageAreaPickerTest, UnknownRememberedUnitFallsBackToInches) {
  AfxGetApp()->WriteProfileInt("TextFromPage", "Units", 9);
  CDlgTextFromPage dlg;
  dlg.m_area = pagetest::Rect(72, 36, 144, 108);
  Run(dlg, [&](HWND h) {
    EXPECT_EQ(QvUiText(h, IDC_AREA_UNITS), "Inches");
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(Pt(dlg.m_area.right), 144.0);
  EXPECT_EQ(Pt(dlg.m_area.bottom), 108.0);
  EXPECT_EQ(AfxGetApp()->GetProfileInt("TextFromPage", "Units", -5), 0u);
}

TEST_F(PageAreaPickerTest, PreviewDrawsThePageAndADragBecomesTheArea) {
  // A black box at view (100, 50)-(200, 100) on an upright letter page; page 2 only an image-free box-less
  // page without text.
  PageDocument& doc = OpenPages({Page(Box(100, 692, 100, 50) + pagetest::Line(1, 12, 300, 700, "Text")), Page("")});
  CDlgTextFromPage dlg;
  dlg.m_sampleDoc = doc.m_pdDoc;
  const INT_PTR result = Run(dlg, [&](HWND h) {
    CPageViewControl& preview = dlg.m_preview;
    EXPECT_EQ(QvUiText(h, IDC_AREA_STATUS), "The current sample page has searchable text elements.");
    CRect client;
    preview.GetClientRect(&client);
    const double scale = std::min(client.Width() / 612.0, client.Height() / 792.0);
    EXPECT_TRUE(IsDark(PixelAt(preview, static_cast<int>(150 * scale), static_cast<int>(75 * scale))));
    EXPECT_FALSE(IsDark(PixelAt(preview, static_cast<int>(150 * scale), static_cast<int>(300 * scale))));
    // A drag over the box, in each unit: the numbers are the box rounded as the unit keeps them.
    const struct {
      const char* unit;
      int decimals;
      double factor;
    } units[] = {{"Inches", 2, 1 / 72.0}, {"Centimeters", 2, 0.0352777778}, {"Millimeters", 1, 0.352777778},
                 {"Points", 1, 1.0}};
    for (const auto& u : units) {
      ASSERT_TRUE(QvUiSelectText(h, IDC_AREA_UNITS, u.unit));
      const int x1 = static_cast<int>(std::lround(100 * scale)), y1 = static_cast<int>(std::lround(50 * scale));
      const int x2 = static_cast<int>(std::lround(200 * scale)), y2 = static_cast<int>(std::lround(100 * scale));
      Drag(preview, x1, y1, x2, y2);
      const double step = std::pow(10.0, -u.decimals);
      const double expected[] = {x1 / scale, y1 / scale, x2 / scale, y2 / scale};
      const double shown[] = {dlg.m_left, dlg.m_top, dlg.m_right, dlg.m_bottom};
      for (int i = 0; i < 4; ++i) {
        // the placement matrix is fixed point: a tenth of a point of slack
        EXPECT_NEAR(shown[i], expected[i] * u.factor, step / 2 + 0.1 * u.factor) << u.unit << " " << i;
        EXPECT_NEAR(shown[i] / step, std::round(shown[i] / step), 1e-6) << u.unit << " " << i;  // rounded
      }
    }
    // A 1-by-1 drag leaves the selection and still sets the area from it.
    const ASFixedRect before = preview.m_selection;
    Drag(preview, 10, 10, 11, 11);
    EXPECT_EQ(preview.m_selection.left, before.left);
    EXPECT_EQ(preview.m_selection.top, before.top);
    // The zoom tool enlarges the dragged part and leaves the area alone.
    QvUiClick(h, IDC_AREA_ZOOM_TOOL);
    const double left = dlg.m_left;
    Drag(preview, static_cast<int>(100 * scale), static_cast<int>(50 * scale), static_cast<int>(200 * scale),
         static_cast<int>(100 * scale));
    EXPECT_DOUBLE_EQ(dlg.m_left, left);
    EXPECT_TRUE(IsDark(PixelAt(preview, client.Width() / 2, 5)));  // the box fills the control's width now
    QvUiClick(h, IDC_AREA_WHOLE_PAGE);
    EXPECT_FALSE(IsDark(PixelAt(preview, client.Width() / 2, 5)));
    QvUiClick(h, IDC_AREA_SELECT_TOOL);
    // The second page has no text; a number beyond the document shows the last page.
    QvUiType(h, IDC_AREA_PAGE, "2");
    EXPECT_EQ(QvUiText(h, IDC_AREA_STATUS),
              "The current sample page has no searchable text elements. It is not possible to extract any text from "
              "this page.");
    QvUiType(h, IDC_AREA_PAGE, "9");
    PixelAt(preview, 0, 0);
    EXPECT_EQ(preview.m_pageIndex, 1);
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_pageNumber, 9);
  EXPECT_NEAR(Pt(dlg.m_area.left), 100.0, 1.0);
  EXPECT_NEAR(Pt(dlg.m_area.right), 200.0, 1.0);
}

TEST_F(PageAreaPickerTest, TurnedPageShowsItsDisplayedTopLeftFirst) {
  // Page turned by 90: the box lies at the page's bottom-left corner, which is the displayed top left.
  PageDocument& doc = OpenPages({Page(Box(0, 0, 100, 50), 90)});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASFixedRect view;
  ASSERT_TRUE(page.PageToViewRect(pagetest::Rect(0, 50, 100, 0), view));
  CDlgTextFromPage dlg;
  dlg.m_sampleDoc = doc.m_pdDoc;
  Run(dlg, [&](HWND h) {
    CPageViewControl& preview = dlg.m_preview;
    CRect client;
    preview.GetClientRect(&client);
    const double scale = std::min(client.Width() / 792.0, client.Height() / 612.0);
    const double cx = (Pt(view.left) + Pt(view.right)) / 2, cy = (Pt(view.top) + Pt(view.bottom)) / 2;
    EXPECT_LT(cx, 60.0);
    EXPECT_LT(cy, 110.0);
    EXPECT_TRUE(IsDark(PixelAt(preview, static_cast<int>(cx * scale), static_cast<int>(cy * scale))));
    QvUiSelectText(h, IDC_AREA_UNITS, "Points");
    Drag(preview, 0, 0, static_cast<int>(std::lround(Pt(view.right) * scale)),
         static_cast<int>(std::lround(Pt(view.bottom) * scale)));
    EXPECT_NEAR(dlg.m_left, 0.0, 0.05);
    EXPECT_NEAR(dlg.m_top, 0.0, 0.05);
    EXPECT_NEAR(dlg.m_right, Pt(view.right), 2.0);
    EXPECT_NEAR(dlg.m_bottom, Pt(view.bottom), 2.0);
    QvUiClick(h, IDOK);
  });
}

// "Set From Selected Text": the bounds of the active view's text selection, measured on the page that
// holds it (turned by 90 here) whatever sample page is shown; without a view or without a selection a
// note says what is missing and the area stays as it was.
TEST_F(PageAreaPickerTest, SetFromSelectedTextMeasuresTheSelectionOnItsOwnPage) {
  AfxGetApp()->WriteProfileInt("TextFromPage", "Units", 3);
  PageDocument& sample = OpenPages({Page(pagetest::Line(1, 12, 72, 700, "Sample"))}, "sample.pdf");
  PageDocument& active =
      OpenPages({Page(""), Page(""), Page(pagetest::Line(1, 12, 72, 72, "Invoice 42"), 90)}, "active.pdf");
  const char kNoView[] =
      "No open PDF document is available.\nPlease close this dialog, open a document in the viewer and try again.";
  const char kNoSelection[] =
      "No valid text selection is available. Close all dialogs and use \"Select Text\" tool to select text in the "
      "document view and then try again.";
  auto countOf = [](const std::string& text) {
    int n = 0;
    for (const QvUiRecord& r : QvUiJournal()) n += r.text == text;
    return n;
  };
  // The area each dialog hands back on OK after clicking the button once.
  auto pick = [&](PDDoc sampleDoc) {
    CDlgTextFromPage dlg;
    dlg.m_sampleDoc = sampleDoc;
    dlg.m_area = pagetest::Rect(10, 20, 30, 40);
    Run(dlg, [&](HWND h) {
      QvUiClick(h, IDC_AREA_FROM_SELECTION);
      QvUiClick(h, IDOK);
    });
    EXPECT_EQ(dlg.m_pageNumber, 1);
    return std::vector<double>{Pt(dlg.m_area.left), Pt(dlg.m_area.top), Pt(dlg.m_area.right), Pt(dlg.m_area.bottom)};
  };
  const std::vector<double> unchanged{10, 20, 30, 40};

  EXPECT_EQ(pick(sample.m_pdDoc), unchanged);
  EXPECT_EQ(countOf(kNoView), 1);
  AVDoc view = AVDocOpenFromPDDoc(active.m_pdDoc, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(pick(sample.m_pdDoc), unchanged);
  EXPECT_EQ(countOf(kNoSelection), 1);

  // Words at page x 72 to 144, y 70 to 84 of the third page; that page is shown turned by 90, so its
  // bottom edge is the displayed left edge and its left edge the displayed top.
  auto fx = [](double v) { return FloatToASFixed(v); };
  const ASFixedQuad words{{fx(72), fx(84)}, {fx(144), fx(84)}, {fx(72), fx(70)}, {fx(144), fx(70)}};
  host::ui::SetTextSelection(view, 2, {words}, false);
  const std::vector<double> area = pick(sample.m_pdDoc);
  const std::vector<double> displayed{70, 72, 84, 144};
  ASSERT_EQ(area.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(area[i], displayed[i], 0.05) << i;
  // Without a sample page the button is off: nothing is taken.
  EXPECT_EQ(pick(nullptr), unchanged);
  EXPECT_EQ(countOf(kNoView) + countOf(kNoSelection), 2);
  AVDocClose(view, true);
}

// The tool buttons' tooltips, asked for by the button's window; other tools are left to the tooltip.
TEST_F(PageAreaPickerTest, ToolButtonsExplainThemselvesInTheirTooltips) {
  PageDocument& doc = OpenPages({Page(pagetest::Line(1, 12, 72, 700, "Sample"))});
  CDlgTextFromPage dlg;
  dlg.m_sampleDoc = doc.m_pdDoc;
  Run(dlg, [&](HWND h) {
    const struct {
      int id;
      const char* text;
    } cases[] = {{IDC_AREA_ZOOM_TOOL, "Use this tool to zoom in page content"},
                 {IDC_AREA_WHOLE_PAGE, "Press this button to display whole page in the preview window"},
                 {IDC_AREA_SELECT_TOOL, "Use this tool to specify an area on the page"},
                 {IDC_AREA_FROM_SELECTION, "(none)"},
                 {IDC_AREA_UNITS, "(none)"}};
    for (const auto& c : cases) {
      EXPECT_EQ(tooltiptest::ToolTipOf(h, c.id), c.text) << c.id;
      EXPECT_EQ(tooltiptest::ToolTipOf(h, c.id, tooltiptest::Request::Wide), c.text) << c.id;
    }
    EXPECT_EQ(tooltiptest::ToolTipOf(h, IDC_AREA_ZOOM_TOOL, tooltiptest::Request::ById), "(none)");
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(PageAreaPickerTest, DeviceToPageRectSaturates) {
  CPageViewControl preview;
  preview.m_windowToPage = ASFixedMatrix{Fx(1), 0, 0, Fx(1), 0, 0};
  ASFixedRect page;
  preview.DeviceToPageRect(CRect(-40000, 10, 40000, 20), page);
  EXPECT_EQ(static_cast<unsigned>(page.left), 0x80000000u);
  EXPECT_EQ(page.right, 0x7FFFFFFF);
  EXPECT_EQ(Pt(std::min(page.top, page.bottom)), 10.0);
}

TEST_F(PageAreaPickerTest, SearchDialogShowsAreaInThreeUnits) {
  const struct {
    double points;
    const char* text;
  } cases[] = {{72, "72 pt / 25 mm / 1.00 in"}, {144, "144 pt / 50 mm / 2.00 in"}, {36, "36 pt / 12 mm / 0.50 in"},
               {108, "108 pt / 38 mm / 1.50 in"}, {0.96, "1 pt / 0 mm / 0.01 in"}, {0.94, "0 pt / 0 mm / 0.01 in"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(CDlgTextSearch::DescribeArea(Fx(c.points)).GetString()), c.text);
}

TEST_F(PageAreaPickerTest, SearchDialogChecksThePageAndHandsBackItsCondition) {
  CDlgTextSearch dlg;
  dlg.m_condition.Pattern = u"INV";
  dlg.m_condition.ExcludeSeparatorPages = true;
  dlg.m_regexOnly = true;
  dlg.m_pageFlag = true;
  QvUiSetDialogDriver(IDD_ADD_REGEXP_ELEMENT, [](HWND h) {
    QvUiClick(h, IDOK);               // nothing chosen: refused
    QvUiSelect(h, IDC_REGEXP_CATALOGUE, 0);  // "Numbers"
    QvUiClick(h, IDOK);
  });
  QvUiSetDialogDriver(IDD_TEXT_SEARCH, [&](HWND h) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_SEARCH_USE_REGEX)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_SEARCH_COMBINE)));
    QvUiClick(h, IDC_SEARCH_ADD_ITEM);
    EXPECT_EQ(QvUiText(h, IDC_SEARCH_EXPRESSION), "INV\\d+");
    QvUiType(h, IDC_SEARCH_PAGE, "0");
    QvUiClick(h, IDOK);  // refused
    QvUiType(h, IDC_SEARCH_PAGE, "2");
    QvUiClick(h, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  QvUiSetDialogDriver(IDD_TEXT_SEARCH, nullptr);
  QvUiSetDialogDriver(IDD_ADD_REGEXP_ELEMENT, nullptr);
  EXPECT_EQ(std::string(CString(dlg.m_condition.Pattern).GetString()), "INV\\d+");
  EXPECT_TRUE(dlg.m_condition.UseRegExp);
  EXPECT_FALSE(dlg.m_condition.ExcludeSeparatorPages);
  EXPECT_EQ(dlg.m_pageNumber, 2);
  int refusals = 0;
  for (const QvUiRecord& r : QvUiJournal())
    refusals += r.text == "Page number should be greater than zero." || r.text == "Please select an item from the list.";
  EXPECT_EQ(refusals, 2);
}

}  // namespace
