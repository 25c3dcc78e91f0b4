// The grid model on its own: the comparators of the three column types form consistent orders, sorting
// survives any comparator, column types follow their columns, and the modified hook fires as the dialog
// expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/ui/CGridCtrl.h"
#include "tools/DlgSpreadsheet.h"

namespace {

// Checks that "a < b" (compare(a, b) < 0) is a strict weak ordering on the texts: irreflexive,
// asymmetric, transitive, and with transitive ties.
void ExpectStrictWeakOrder(PFNLVCOMPARE compare, const std::vector<std::u16string>& texts) {
  std::vector<CGridCell> cells(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) cells[i].SetText(texts[i].c_str());
  auto cmp = [&](size_t a, size_t b) {
    return compare(reinterpret_cast<LPARAM>(&cells[a]), reinterpret_cast<LPARAM>(&cells[b]), 0);
  };
  auto name = [&](size_t i) { return CString(CStringW(texts[i].c_str())).Std(); };
  const size_t n = texts.size();
  for (size_t a = 0; a < n; ++a) {
    ASSERT_EQ(0, cmp(a, a)) << name(a);
    for (size_t b = 0; b < n; ++b) {
      ASSERT_EQ(cmp(a, b), -cmp(b, a)) << name(a) << " / " << name(b);
      for (size_t c = 0; c < n; ++c) {
        if (cmp(a, b) < 0 && cmp(b, c) < 0) {
          ASSERT_LT(cmp(a, c), 0) << name(a) << " < " << name(b) << " < " << name(c);
        }
        if (cmp(a, b) == 0 && cmp(b, c) == 0) {
          ASSERT_EQ(0, cmp(a, c)) << name(a) << " ~ " << name(b) << " ~ " << name(c);
        }
      }
    }
  }
  EXPECT_EQ(0, compare(0, reinterpret_cast<LPARAM>(&cells[0]), 0)) << "a missing cell compares equal";
}

TEST(GridCtrl, ComparatorsAreConsistentOrders) {
  ExpectStrictWeakOrder(&CGridCtrl::CompareCellsNumeric,
                        {u"2", u"10", u"1,500", u"900", u"", u"abc", u"nan", u"NaN", u"inf", u"-inf", u"-3", u"1e3",
                         u"0", u"-0", u"0x10", u"1,5"});
  ExpectStrictWeakOrder(&CGridCtrl::CompareCellsText,
                        {u"file10", u"file2", u"File1", u"file01", u"", u"a", u"A", u"a b", u"ab", u"a-1", u"10",
                         u"9", u"\u00e9t\u00e9", u"Z"});
  ExpectStrictWeakOrder(&CompareCellsDate,
                        {u"12/25/2024 10:05:00", u"25/12/2024 10:05:00", u"1/2/2024 0:00:00", u"no date", u"No Date",
                         u"a", u"", u"2024/01/02 00:00:00", u"1/2/2024", u"zzz"});
}

TEST(GridCtrl, NumericAndDateComparisons) {
  struct Case {
    PFNLVCOMPARE compare;
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  const Case cases[] = {
      {&CGridCtrl::CompareCellsNumeric, u"2", u"10", -1},
      {&CGridCtrl::CompareCellsNumeric, u"1,500", u"900", 1},
      {&CGridCtrl::CompareCellsNumeric, u"abc", u"0", 0},
      {&CGridCtrl::CompareCellsNumeric, u"nan", u"-1", 1},  // no number: 0
      {&CGridCtrl::CompareCellsText, u"file2", u"file10", -1},
      {&CGridCtrl::CompareCellsText, u"FILE2", u"file2", 0},
      {&CompareCellsDate, u"12/25/2024 10:05:00", u"1/2/2025 0:00:00", -1},
      {&CompareCellsDate, u"12/25/2024 10:05:00", u"25/12/2024 10:05:00", 0},
      {&CompareCellsDate, u"12/25/2024 10:05:00", u"apple", -1},  // dates before texts
      {&CompareCellsDate, u"Apple", u"apple", 0},
  };
  for (const Case& c : cases) {
    CGridCell a, b;
    a.SetText(c.a);
    b.SetText(c.b);
    EXPECT_EQ(c.expected, c.compare(reinterpret_cast<LPARAM>(&a), reinterpret_cast<LPARAM>(&b), 0))
        << CString(CStringW(c.a)).GetString() << " / " << CString(CStringW(c.b)).GetString();
  }
}

TEST(GridCtrl, SortingSurvivesAnyComparatorAndKeepsTies) {
  CGridCtrl grid(301, 2, 1, 0);
  for (int r = 1; r < 301; ++r) {
    grid.SetItemText(r, 0, CStringW(CString(std::to_string(r % 7).c_str())).GetString());
    grid.SetRowData(r, r);
  }
  // Ties keep their order (a stable sort), in both directions.
  ASSERT_TRUE(grid.SortItems(0, TRUE));
  for (int r = 2; r < 301; ++r) {
    const bool sameKey = grid.GetItemText(r, 0) == grid.GetItemText(r - 1, 0);
    if (sameKey) {
      ASSERT_LT(grid.GetRowData(r - 1), grid.GetRowData(r)) << r;
    }
  }
  ASSERT_TRUE(grid.SortItems(0, FALSE));
  EXPECT_EQ(u"6", grid.GetItemText(1, 0).Std());
  EXPECT_EQ(6, grid.GetRowData(1));
  // Comparators that are no order at all (always "less", or by a coin) leave every row in the grid once.
  static unsigned state = 1;
  const PFNLVCOMPARE broken[] = {
      [](LPARAM, LPARAM, LPARAM) { return -1; },
      [](LPARAM, LPARAM, LPARAM) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % 3) - 1;
      },
  };
  for (PFNLVCOMPARE compare : broken) {
    ASSERT_TRUE(grid.SortItems(compare, 1, TRUE));
    std::vector<LPARAM> data;
    for (int r = 1; r < 301; ++r) data.push_back(grid.GetRowData(r));
    std::sort(data.begin(), data.end());
    for (int r = 1; r < 301; ++r) ASSERT_EQ(r, data[static_cast<size_t>(r - 1)]);
  }
  EXPECT_FALSE(grid.SortItems(5, TRUE)) << "no such column";
}

TEST(GridCtrl, ColumnTypesFollowTheirColumns) {
  CGridCtrl grid(2, 3, 1, 0);
  EXPECT_TRUE(grid.SetColumnType(1, GVCT_NUMERIC));
  EXPECT_TRUE(grid.SetColumnType(2, GVCT_DATE));
  EXPECT_FALSE(grid.SetColumnType(3, GVCT_NUMERIC));
  EXPECT_FALSE(grid.SetColumnType(0, -1));
  EXPECT_EQ(GVCT_TEXT, grid.GetColumnType(-1));
  EXPECT_EQ(GVCT_TEXT, grid.GetColumnType(9));
  EXPECT_EQ(1, grid.InsertColumn(u"new", DT_CENTER, 1));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 2}),
            (std::vector<int>{grid.GetColumnType(0), grid.GetColumnType(1), grid.GetColumnType(2), grid.GetColumnType(3)}));
  EXPECT_EQ(u"new", grid.GetItemText(0, 1).Std());
  grid.SetColumnCount(6);
  EXPECT_EQ(GVCT_TEXT, grid.GetColumnType(5));
  grid.SetColumnCount(2);
  EXPECT_EQ(GVCT_TEXT, grid.GetColumnType(2));
  grid.SetColumnCount(3);
  EXPECT_EQ(GVCT_TEXT, grid.GetColumnType(2)) << "a column made again starts as text";
}

TEST(GridCtrl, ModifiedHookAndMarks) {
  struct Call {
    int row, col;
    LPARAM user;
  };
  static std::vector<Call> calls;
  calls.clear();
  CGridCtrl grid(3, 2, 1, 0);
  grid.SetModifiedCallback(
      [](CGridCtrl*, int row, int col, LPARAM user) {
        calls.push_back({row, col, user});
        return TRUE;
      },
      77);
  grid.SetItemText(2, 1, "x");
  grid.SetModified(TRUE, 1, 0);
  grid.SetModified(FALSE, 2, 1);
  grid.SetModified(TRUE);
  grid.SetModified(FALSE);
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(2, calls[0].row);
  EXPECT_EQ(1, calls[0].col);
  EXPECT_EQ(77, calls[0].user);
  EXPECT_FALSE(grid.GetModified(1, 0)) << "cleared with the grid's flag";
  EXPECT_FALSE(grid.GetModified());
  EXPECT_FALSE(grid.SetItemText(5, 0, "beyond"));
  EXPECT_EQ(2u, calls.size());

  EXPECT_FALSE(PaintModifiedCell(nullptr, 1, 1, 0));
  EXPECT_TRUE(PaintModifiedCell(&grid, 1, 1, 0));
  EXPECT_EQ(RGB(255, 0, 0), grid.GetItemFgColour(1, 1));
  EXPECT_EQ(RGB(252, 243, 207), grid.GetItemBkColour(1, 1));
}

TEST(GridCtrl, EditabilityAndFixedCells) {
  CGridCtrl grid(3, 3, 1, 1);
  EXPECT_TRUE(grid.IsCellFixed(0, 2));
  EXPECT_TRUE(grid.IsCellFixed(2, 0));
  EXPECT_FALSE(grid.IsCellFixed(1, 1));
  EXPECT_NE(0u, grid.GetItemState(0, 1) & GVIS_FIXEDROW);
  EXPECT_TRUE(grid.IsCellEditable(1, 1));
  grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GVIS_READONLY);
  EXPECT_FALSE(grid.IsCellEditable(1, 1));
  grid.SetEditable(FALSE);
  EXPECT_FALSE(grid.IsCellEditable(2, 2));
  // The in-place editor changes only editable, non-fixed cells.
  grid.SetEditable(TRUE);
  grid.OnEndEditCell(2, 2, u"typed");
  grid.OnEndEditCell(0, 2, u"header");
  grid.OnEndEditCell(1, 1, u"read-only");
  EXPECT_EQ(u"typed", grid.GetItemText(2, 2).Std());
  EXPECT_EQ(u"", grid.GetItemText(0, 2).Std());
  EXPECT_EQ(u"", grid.GetItemText(1, 1).Std());
}

}  // namespace
