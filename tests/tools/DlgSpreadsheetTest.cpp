// The spreadsheet dialog worked as a user works it: records loaded into rows, cells edited, rows sorted,
// the dialog resized, and Apply handing the changed rows back with the index of their record.
#include <gtest/gtest.h>

#include "SpreadsheetHost.h"

namespace {

class DlgSpreadsheet : public SpreadsheetHost {};

std::string Title(HWND h) {
  char text[256] = {};
  ::GetWindowTextA(h, text, sizeof text);
  return text;
}

Records ThreeFiles() {
  Records records;
  records.rows.push_back(MetadataRow(u"a.pdf", u"Alpha", u"first"));
  records.rows.push_back(MetadataRow(u"b.pdf", u"Beta", u"second", u"", false));
  records.rows.push_back(MetadataRow(u"c.pdf", u"Gamma", u"third", u"Ann"));
  return records;
}

TEST_F(DlgSpreadsheet, LoadsRecordsAndAppliesTheEditedRows) {
  Records records = ThreeFiles();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  const INT_PTR result = Run(dlg, records, [&](HWND h) {
    EXPECT_EQ(1, dlg.m_nTitleColumn);
    EXPECT_EQ(4, dlg.m_nKeywordsColumn);
    EXPECT_EQ((std::vector<std::u16string>{u"Filename", u"Title", u"Subject", u"Author", u"Keywords", u"Creator",
                                           u"Producer"}),
              Headers(dlg));
    EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}), ColumnTexts(dlg, 1));
    EXPECT_EQ("Edit Metadata - 3 record(s)", Title(h));
    EXPECT_EQ("Apply", QvUiText(h, IDOK));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_LEGEND_EDITABLE)));
    EXPECT_TRUE((::GetWindowLongA(h, GWL_STYLE) & WS_MAXIMIZE) != 0) << "shown maximized";
    // Loading marks nothing as modified; read-only cells are the file names and the non-editable file.
    for (int r = 1; r <= 3; ++r) {
      for (int c = 0; c < 7; ++c) EXPECT_FALSE(dlg.m_Grid.GetModified(r, c)) << r << "," << c;
      EXPECT_FALSE(dlg.m_Grid.IsCellEditable(r, 0));
    }
    EXPECT_TRUE(dlg.m_Grid.IsCellEditable(1, 1));
    EXPECT_FALSE(dlg.m_Grid.IsCellEditable(2, 1));
    EXPECT_EQ(RGB(255, 255, 80), dlg.m_Grid.GetItemBkColour(2, 3));
    EXPECT_EQ(RGB(132, 132, 132), dlg.m_Grid.GetItemBkColour(0, 3));
    // The menu bar.
    CMenu* bar = dlg.GetMenu();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(2, bar->GetMenuItemCount());
    CStringA text;
    bar->GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_STREQ("Edit", text.GetString());
    ASSERT_NE(nullptr, bar->GetSubMenu(1));
    EXPECT_EQ(static_cast<UINT>(ID_ADD_CUSTOM_METADATA_FIELDS), bar->GetSubMenu(1)->GetMenuItemID(3));
    bar->GetMenuString(ID_UPDATE_RECORDS_FROM_SPREADSHEET, text, MF_BYCOMMAND);
    EXPECT_STREQ("Update Records From Spreadsheet...", text.GetString());

    // A user edits Gamma's subject; a non-editable cell refuses the typing.
    TypeInCell(dlg, 3, 2, "edited");
    TypeInCell(dlg, 2, 1, "refused");
    EXPECT_EQ(u"edited", Cell(dlg, 3, 2));
    EXPECT_EQ(u"Beta", Cell(dlg, 2, 1));
    EXPECT_TRUE(dlg.m_Grid.GetModified(3, 2));
    EXPECT_EQ(RGB(255, 0, 0), dlg.m_Grid.GetItemFgColour(3, 2));
    EXPECT_EQ(RGB(252, 243, 207), dlg.m_Grid.GetItemBkColour(3, 2));
    EXPECT_EQ(0xFFFFFFu, dlg.m_Grid.GetItemBkColour(3, 1));
    EXPECT_TRUE(QvUiClick(h, IDOK));
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), records.loaded);
  ASSERT_EQ((std::vector<int>{2}), records.saveOrder);
  const auto& cells = records.saved[2];
  ASSERT_EQ(7u, cells.size());
  EXPECT_EQ("Filename", cells[0].first);
  EXPECT_EQ(u"c.pdf", cells[0].second);
  EXPECT_EQ("Subject", cells[2].first);
  EXPECT_EQ(u"edited", cells[2].second);
  EXPECT_EQ(u"Ann", cells[3].second);
  EXPECT_EQ((std::vector<bool>{true, false, false, false, false, false, false}), records.savedReadOnly[2]);
}

TEST_F(DlgSpreadsheet, ApplyPassesEveryRowOrOnlyTheModifiedOnes) {
  for (bool onlyModified : {true, false}) {
    SCOPED_TRACE(onlyModified);
    Records records = ThreeFiles();
    CDlgSpreadsheet dlg;
    dlg.m_columns.Copy(MetadataColumns());
    dlg.m_bOnlyModifiedRows = onlyModified;
    dlg.m_strOkText = u"Rename";
    dlg.m_bShowLegend = true;
    dlg.m_bStartMaximized = false;
    dlg.m_nMenuId = 0;
    EXPECT_EQ(IDOK, Run(dlg, records, [&](HWND h) {
                EXPECT_EQ("Rename", QvUiText(h, IDOK));
                EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, IDC_LEGEND_NON_EDITABLE_TEXT)));
                EXPECT_EQ(nullptr, dlg.GetMenu());
                EXPECT_TRUE((::GetWindowLongA(h, GWL_STYLE) & WS_MAXIMIZE) == 0);
                QvUiClick(h, IDOK);
              }));
    const std::vector<int> expected = onlyModified ? std::vector<int>() : std::vector<int>{0, 1, 2};
    EXPECT_EQ(expected, records.saveOrder);
  }
}

TEST_F(DlgSpreadsheet, CancelSavesNothingAndHiddenApplyCannotBePressed) {
  Records records = ThreeFiles();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  dlg.m_bHideOkButton = true;
  dlg.m_strCancelText = u"Close";
  EXPECT_EQ(IDCANCEL, Run(dlg, records, [&](HWND h) {
              TypeInCell(dlg, 1, 1, "changed");
              EXPECT_FALSE(QvUiClick(h, IDOK));
              EXPECT_EQ("Close", QvUiText(h, IDCANCEL));
              QvUiClick(h, IDCANCEL);
            }));
  EXPECT_TRUE(records.saveOrder.empty());
}

TEST_F(DlgSpreadsheet, CellsArePlacedByKeyOrByPosition) {
  struct Case {
    bool addUnknown;
    CellSpec cell;
    std::vector<std::u16string> headers;  // after loading
    int column;                           // where the text landed; -1 nowhere
  };
  const std::vector<std::u16string> base = {u"Filename", u"Title", u"Producer", u"Pages"};
  const Case cases[] = {
      {true, {u"t", "TITLE"}, base, 1},  // a title differing in case still takes the cell
      {false, {u"t", "title"}, base, 1},
      {true, {u"x", "Department"}, {u"Filename", u"Title", u"Producer", u"Department", u"Pages"}, 3},
      {true, {u"x", "Department", true}, base, -1},  // read-only and unknown: dropped
      {false, {u"x", "Department"}, base, 1},        // unknown, option off: the cell's own position (1)
      {false, {u"x", ""}, base, 1},
      {true, {u"x", ""}, {u"Filename", u"Title", u"Producer", u"", u"Pages"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.key + (c.addUnknown ? " add" : " position"));
    Records records;
    records.rows.push_back({{u"a.pdf", "Filename", true}, c.cell});
    CDlgSpreadsheet dlg;
    dlg.m_columns.Add(Column(u"Filename", 100, false, true));
    dlg.m_columns.Add(Column(u"Title"));
    dlg.m_columns.Add(Column(u"Producer"));
    dlg.m_columns.Add(Column(u"Pages", 50, true, true));
    dlg.m_bAddUnknownColumns = c.addUnknown;
    Run(dlg, records, [&](HWND h) {
      EXPECT_EQ(c.headers, Headers(dlg));
      for (int col = 1; col < dlg.m_Grid.GetColumnCount(); ++col) {
        EXPECT_EQ(col == c.column ? c.cell.text : u"", Cell(dlg, 1, col)) << col;
      }
      if (c.column >= 0) {
        EXPECT_EQ(c.cell.readOnly, !dlg.m_Grid.IsCellEditable(1, c.column));
      }
      EXPECT_EQ(GVCT_NUMERIC, dlg.m_Grid.GetColumnType(dlg.FindColumn(CStringW(u"pages"))));
      QvUiClick(h, IDCANCEL);
    });
  }
}

TEST_F(DlgSpreadsheet, CellsBeyondTheLastColumnAreIgnored) {
  Records records;
  records.rows.push_back({{u"a.pdf"}, {u"b"}, {u"c"}});
  CDlgSpreadsheet dlg;
  dlg.m_columns.Add(Column(u"Filename"));
  dlg.m_columns.Add(Column(u"Title"));
  dlg.m_bAddUnknownColumns = false;
  Run(dlg, records, [&](HWND h) {
    EXPECT_EQ(2, dlg.m_Grid.GetColumnCount());
    EXPECT_EQ(u"a.pdf", Cell(dlg, 1, 0));
    EXPECT_EQ(u"b", Cell(dlg, 1, 1));
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(DlgSpreadsheet, SortsByEachColumnTypeAndKeepsRecordsWithTheirRows) {
  Records records;
  const char16_t* names[] = {u"file10", u"file2", u"File1", u"file9"};
  const char16_t* sizes[] = {u"1,500", u"900", u"10", u"2"};
  const char16_t* dates[] = {u"12/25/2024 10:05:00", u"no date", u"1/2/2024 0:00:00", u"2/1/2024 0:00:00"};
  for (int i = 0; i < 4; ++i) {
    records.rows.push_back({{names[i], "Filename", true}, {sizes[i], "File Size", true}, {dates[i], "Modified"}});
  }
  CDlgSpreadsheet dlg;
  dlg.m_columns.Add(Column(u"Filename", 100, false, true));
  dlg.m_columns.Add(Column(u"File Size", 50, true, true));
  dlg.m_columns.Add(Column(u"Modified"));
  dlg.m_bOnlyModifiedRows = false;
  Run(dlg, records, [&](HWND h) {
    CGridCtrl& grid = dlg.m_Grid;
    grid.SetColumnType(2, GVCT_DATE);
    grid.SortItems(0, TRUE);
    EXPECT_EQ((std::vector<std::u16string>{u"File1", u"file2", u"file9", u"file10"}), ColumnTexts(dlg, 0));
    grid.SortItems(1, TRUE);
    EXPECT_EQ((std::vector<std::u16string>{u"2", u"10", u"900", u"1,500"}), ColumnTexts(dlg, 1));
    grid.SortItems(1, FALSE);
    EXPECT_EQ((std::vector<std::u16string>{u"1,500", u"900", u"10", u"2"}), ColumnTexts(dlg, 1));
    grid.SortItems(2, TRUE);
    EXPECT_EQ((std::vector<std::u16string>{u"1/2/2024 0:00:00", u"2/1/2024 0:00:00", u"12/25/2024 10:05:00",
                                           u"no date"}),
              ColumnTexts(dlg, 2));

    // Header clicks: ascending, then descending on the same column, then ascending on another.
    const int headerY = grid.GetRowHeight(0) / 2;
    const int firstX = grid.GetColumnWidth(0) / 2;
    auto click = [&](int x) {
      grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, headerY));
      grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, headerY));
    };
    click(firstX);
    EXPECT_EQ(0, grid.GetSortColumn());
    EXPECT_TRUE(grid.GetSortAscending());
    EXPECT_EQ((std::vector<std::u16string>{u"File1", u"file2", u"file9", u"file10"}), ColumnTexts(dlg, 0));
    click(firstX);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ((std::vector<std::u16string>{u"file10", u"file9", u"file2", u"File1"}), ColumnTexts(dlg, 0));
    click(grid.GetColumnWidth(0) + 5);
    EXPECT_EQ(1, grid.GetSortColumn());
    EXPECT_TRUE(grid.GetSortAscending());
    QvUiClick(h, IDOK);
  });
  // Every row went back with the record it was loaded from.
  ASSERT_EQ(4u, records.saved.size());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(names[i], records.saved[i].at(0).second) << i;
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), records.saveOrder) << "display order, by size";
}

TEST_F(DlgSpreadsheet, ResizingKeepsTheButtonsAtTheBottomRight) {
  Records records = ThreeFiles();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  dlg.m_bShowLegend = true;
  Run(dlg, records, [&](HWND h) {
    for (const SIZE size : {SIZE{1000, 700}, SIZE{1600, 900}}) {
      ::MoveWindow(h, 0, 0, size.cx, size.cy, TRUE);
      dlg.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
      CRect ok, cancel, grid, swatch, text;
      dlg.m_btnOk.GetWindowRect(&ok);
      dlg.m_btnCancel.GetWindowRect(&cancel);
      dlg.m_Grid.GetWindowRect(&grid);
      ::GetWindowRect(::GetDlgItem(h, IDC_LEGEND_EDITABLE), &swatch);
      ::GetWindowRect(::GetDlgItem(h, IDC_LEGEND_EDITABLE_TEXT), &text);
      EXPECT_EQ(size.cx - 10, cancel.right);
      EXPECT_EQ(size.cy - 10, cancel.bottom);
      EXPECT_EQ(cancel.left - 10, ok.right);
      EXPECT_EQ(ok.top, cancel.top);
      EXPECT_EQ(10, grid.left);
      EXPECT_EQ(size.cx - 20, grid.Width());
      EXPECT_EQ(size.cy - 30 - ok.Height(), grid.Height());
      EXPECT_EQ(10, swatch.left);
      EXPECT_EQ(swatch.right + 10, text.left);
      EXPECT_EQ(ok.top, swatch.top);
      int total = 0;
      for (int c = 0; c < dlg.m_Grid.GetColumnCount(); ++c) total += dlg.m_Grid.GetColumnWidth(c);
      EXPECT_EQ(grid.Width(), total) << "the columns fill the grid";
    }
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(DlgSpreadsheet, CancelledLoadingLeavesRowsEmptyAndNeverSavesThem) {
  Records records = ThreeFiles();
  records.rows.push_back(MetadataRow(u"d.pdf", u"Delta"));
  // The user presses Cancel in the progress window while the second record loads.
  HWND progress = nullptr;
  QvUiSetDialogDriver("CDlgProgressMonitor", [&progress](HWND w) { progress = w; });
  records.onLoad = [&progress](int record) {
    if (record == 1 && progress != nullptr) ::PostMessageA(::GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
  };
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  dlg.m_bOnlyModifiedRows = false;
  Run(dlg, records, [&](HWND h) {
    EXPECT_EQ("Edit Metadata - 4 record(s)", Title(h));
    EXPECT_EQ((std::vector<std::u16string>{u"a.pdf", u"b.pdf", u"", u""}), ColumnTexts(dlg, 0));
    TypeInCell(dlg, 4, 1, "typed into an empty row");
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ((std::vector<int>{0, 1}), records.loaded);
  EXPECT_EQ((std::vector<int>{0, 1}), records.saveOrder);
}

TEST_F(DlgSpreadsheet, WithoutALoadCallbackOnlyTheHeaderIsShown) {
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  dlg.m_strTitle = u"Review";
  QvUiSetDialogDriver(IDD_SPREADSHEET, [&](HWND h) {
    EXPECT_EQ(1, dlg.m_Grid.GetRowCount());
    EXPECT_EQ("Review - 0 record(s)", Title(h));
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
}

}  // namespace
