// The commands of the spreadsheet dialog's "Edit" menu and the grid's clipboard: what they change, what
// they leave alone, what they report and what they remember for the next time.
#include <gtest/gtest.h>

#include "SpreadsheetHost.h"
#include "foundation/Clipboard.h"
#include "tools/DlgAddMetadataFields.h"
#include "tools/DlgDocumentDescription.h"
#include "tools/DlgSearchAndReplace.h"

namespace {

class SpreadsheetEditing : public SpreadsheetHost {};

Records Documents() {
  Records records;
  records.rows.push_back(MetadataRow(u"a.pdf", u"draft report", u"!draft notes", u"Ann"));
  records.rows.push_back(MetadataRow(u"b.pdf", u"draft", u"draft", u"draft", false));
  records.rows.push_back(MetadataRow(u"c.pdf", u"Final", u"draft", u"draft"));
  return records;
}

template <class Dialog>
Dialog* DialogOf(HWND h) {
  return dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(h));
}

std::string ComboText(HWND dialog, int id) {
  HWND combo = ::GetDlgItem(dialog, id);
  const LRESULT selected = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char text[256] = {};
  if (selected >= 0) ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  return text;
}

TEST_F(SpreadsheetEditing, SearchAndReplaceInOneFieldOrInAll) {
  Records records = Documents();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    // The first time: "All Fields", empty texts; the list offers the columns that are not read-only.
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [&](HWND d) {
      EXPECT_EQ("All Fields", ComboText(d, IDC_SEARCH_FIELDS));
      EXPECT_EQ(7, ::SendMessageA(::GetDlgItem(d, IDC_SEARCH_FIELDS), CB_GETCOUNT, 0, 0));
      EXPECT_EQ("", QvUiText(d, IDC_FIND_TEXT));
      EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(::GetDlgItem(d, IDC_USE_REGEX), BM_GETCHECK, 0, 0));
      // A plain text starting with "!" is looked for as it is, in the one field chosen.
      EXPECT_TRUE(QvUiSelectText(d, IDC_SEARCH_FIELDS, "Subject"));
      QvUiType(d, IDC_FIND_TEXT, "!draft");
      QvUiType(d, IDC_REPLACE_TEXT, "memo");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ("1 metadata record(s) have been modified.", LastText("messagebox"));
    EXPECT_EQ(u"memo notes", Cell(dlg, 1, 2));
    EXPECT_EQ(u"draft", Cell(dlg, 3, 2)) << "\"!draft\" is no negated search for \"draft\"";
    EXPECT_TRUE(dlg.m_Grid.GetModified(1, 2));
    EXPECT_EQ(RGB(255, 0, 0), dlg.m_Grid.GetItemFgColour(1, 2));

    // A custom column, and then every editable cell of every field: two cells of c.pdf count two.
    QvUiQueueDialogAnswer("CDlgAddMetadataFields", [](HWND d) {
      QvUiType(d, IDC_CUSTOM_FIELD_NAMES, "Status");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_ADD_CUSTOM_METADATA_FIELDS);
    TypeInCell(dlg, 1, 7, "draft pending");
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [&](HWND d) {
      EXPECT_EQ("Subject", ComboText(d, IDC_SEARCH_FIELDS)) << "remembered";
      EXPECT_EQ("!draft", QvUiText(d, IDC_FIND_TEXT));
      EXPECT_EQ("memo", QvUiText(d, IDC_REPLACE_TEXT));
      EXPECT_EQ(7, ::SendMessageA(::GetDlgItem(d, IDC_SEARCH_FIELDS), CB_GETCOUNT, 0, 0)) << "no custom columns";
      QvUiSelect(d, IDC_SEARCH_FIELDS, 0);
      QvUiType(d, IDC_FIND_TEXT, "DRAFT");
      QvUiType(d, IDC_REPLACE_TEXT, "final");
      QvUiSetCheck(d, IDC_WHOLE_WORDS, true);
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ("4 metadata record(s) have been modified.", LastText("messagebox"));
    EXPECT_EQ(u"final report", Cell(dlg, 1, 1));
    EXPECT_EQ(u"final pending", Cell(dlg, 1, 7));
    EXPECT_EQ(u"final", Cell(dlg, 3, 2));
    EXPECT_EQ(u"final", Cell(dlg, 3, 3));
    EXPECT_EQ(u"draft", Cell(dlg, 2, 1)) << "a non-editable file is never changed";

    // An invalid pattern keeps the dialog open; a result that would empty a cell changes nothing.
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [&](HWND d) {
      QvUiSetCheck(d, IDC_USE_REGEX, true);
      QvUiSetCheck(d, IDC_WHOLE_WORDS, false);
      QvUiType(d, IDC_FIND_TEXT, "(final");
      QvUiClick(d, IDOK);
      EXPECT_EQ("The regular expression entered is invalid. Please verify expression syntax.",
                LastText("messagebox"));
      INT_PTR result = 0;
      EXPECT_FALSE(::QvDialogEnded(d, &result));
      QvUiType(d, IDC_FIND_TEXT, "^fin(al)$");
      QvUiType(d, IDC_REPLACE_TEXT, "");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ("0 metadata record(s) have been modified.", LastText("messagebox"));
    EXPECT_EQ(u"final", Cell(dlg, 3, 2));

    // A pattern with groups in the template; then an empty search text, which changes nothing.
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [&](HWND d) {
      EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(d, IDC_USE_REGEX), BM_GETCHECK, 0, 0));
      QvUiSelectText(d, IDC_SEARCH_FIELDS, "Author");
      QvUiType(d, IDC_FIND_TEXT, "^(\\w)nn$");
      QvUiType(d, IDC_REPLACE_TEXT, "\\1nna");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ(u"Anna", Cell(dlg, 1, 3));
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [](HWND d) {
      QvUiType(d, IDC_FIND_TEXT, "");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ("0 metadata record(s) have been modified.", LastText("messagebox"));

    // Cancel changes nothing and says nothing.
    const size_t boxes = Shown("messagebox").size();
    QvUiQueueDialogAnswer("CDlgSearchAndReplace", [](HWND d) {
      QvUiType(d, IDC_FIND_TEXT, "final");
      QvUiClick(d, IDCANCEL);
    });
    Command(dlg, ID_SEARCH_AND_REPLACE);
    EXPECT_EQ(boxes, Shown("messagebox").size());
    EXPECT_EQ(u"final report", Cell(dlg, 1, 1));
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ((std::vector<int>{0, 2}), records.saveOrder);
  EXPECT_EQ("Status", records.saved[0].at(7).first);
  EXPECT_EQ(u"final pending", records.saved[0].at(7).second);
}

TEST_F(SpreadsheetEditing, OneDescriptionForEveryDocument) {
  Records records = Documents();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    QvUiQueueDialogAnswer("CDlgDocumentDescription", [](HWND d) {
      for (int id : {IDC_DESCRIPTION_TITLE, IDC_DESCRIPTION_SUBJECT, IDC_DESCRIPTION_AUTHOR, IDC_DESCRIPTION_KEYWORDS}) {
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, id))) << id;
      }
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SET_DOCUMENTS_DESCRIPTION);
    EXPECT_EQ("0 out of 3 document(s) have been updated.\n", LastText("messagebox"));
    EXPECT_FALSE(dlg.m_Grid.GetModified(1, 1));

    QvUiQueueDialogAnswer("CDlgDocumentDescription", [](HWND d) {
      QvUiSetCheck(d, IDC_LEAVE_TITLE, false);
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDC_DESCRIPTION_TITLE)));
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_DESCRIPTION_SUBJECT)));
      QvUiType(d, IDC_DESCRIPTION_TITLE, "Annual Report");
      QvUiSetCheck(d, IDC_LEAVE_KEYWORDS, false);
      QvUiType(d, IDC_DESCRIPTION_KEYWORDS, "finance; 2024");
      QvUiType(d, IDC_DESCRIPTION_AUTHOR, "not typed: the box is disabled");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SET_DOCUMENTS_DESCRIPTION);
    EXPECT_EQ("2 out of 3 document(s) have been updated.\n", LastText("messagebox"));
    EXPECT_EQ((std::vector<std::u16string>{u"Annual Report", u"draft", u"Annual Report"}), ColumnTexts(dlg, 1));
    EXPECT_EQ((std::vector<std::u16string>{u"finance; 2024", u"", u"finance; 2024"}), ColumnTexts(dlg, 4));
    EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"draft", u"draft"}), ColumnTexts(dlg, 3));
    EXPECT_TRUE(dlg.m_Grid.GetModified(3, 4));
    EXPECT_FALSE(dlg.m_Grid.GetModified(3, 2));

    // Remembered; setting a value a cell already has still counts the row.
    QvUiQueueDialogAnswer("CDlgDocumentDescription", [](HWND d) {
      EXPECT_EQ("Annual Report", QvUiText(d, IDC_DESCRIPTION_TITLE));
      EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(::GetDlgItem(d, IDC_LEAVE_TITLE), BM_GETCHECK, 0, 0));
      EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(d, IDC_LEAVE_SUBJECT), BM_GETCHECK, 0, 0));
      QvUiSetCheck(d, IDC_LEAVE_KEYWORDS, true);
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SET_DOCUMENTS_DESCRIPTION);
    EXPECT_EQ("2 out of 3 document(s) have been updated.\n", LastText("messagebox"));

    const size_t boxes = Shown("messagebox").size();
    QvUiQueueDialogAnswer("CDlgDocumentDescription", [](HWND d) { QvUiClick(d, IDCANCEL); });
    Command(dlg, ID_SET_DOCUMENTS_DESCRIPTION);
    EXPECT_EQ(boxes, Shown("messagebox").size());
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ((std::vector<int>{0, 2}), records.saveOrder);
}

TEST_F(SpreadsheetEditing, DescriptionFollowsItsColumnsWhenColumnsAreInsertedBeforeThem) {
  // Without a "Producer" column added columns go first: the remembered columns move along.
  Records records;
  records.rows.push_back({{u"a.pdf", "Filename", true}, {u"old", "Title"}});
  CDlgSpreadsheet dlg;
  dlg.m_columns.Add(Column(u"Filename", 100, false, true));
  dlg.m_columns.Add(Column(u"Title"));
  Run(dlg, records, [&](HWND h) {
    EXPECT_EQ(0, dlg.AddColumn(u"  Added  "));
    EXPECT_EQ((std::vector<std::u16string>{u"Added", u"Filename", u"Title"}), Headers(dlg));
    EXPECT_EQ(0, dlg.AddColumn(u"added"));
    EXPECT_EQ(4, dlg.m_columns.GetSize()) << "the definition is appended either way";
    QvUiQueueDialogAnswer("CDlgDocumentDescription", [](HWND d) {
      QvUiSetCheck(d, IDC_LEAVE_TITLE, false);
      QvUiType(d, IDC_DESCRIPTION_TITLE, "new");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_SET_DOCUMENTS_DESCRIPTION);
    EXPECT_EQ(u"new", Cell(dlg, 1, 2));
    EXPECT_EQ(u"", Cell(dlg, 1, 0));
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(SpreadsheetEditing, CustomFieldsGoAfterProducerInReverseOrder) {
  Records records = Documents();
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    QvUiQueueDialogAnswer("CDlgAddMetadataFields", [](HWND d) {
      QvUiType(d, IDC_CUSTOM_FIELD_NAMES, "Department\r\nreviewer; Department ,title\n\n  \nStatus");
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_ADD_CUSTOM_METADATA_FIELDS);
    EXPECT_EQ((std::vector<std::u16string>{u"Filename", u"Title", u"Subject", u"Author", u"Keywords", u"Creator",
                                           u"Producer", u"Status", u"reviewer", u"Department"}),
              Headers(dlg));
    EXPECT_EQ(250, dlg.m_Grid.GetColumnWidth(9));
    EXPECT_EQ(RGB(132, 132, 132), dlg.m_Grid.GetItemBkColour(0, 9));
    EXPECT_TRUE(dlg.m_Grid.IsCellEditable(2, 9));
    EXPECT_EQ(7, dlg.m_columns.GetSize()) << "not among the definitions";

    // More than 100 names: nothing is added.
    std::string many;
    for (int i = 0; i < 101; ++i) many += "F" + std::to_string(i) + "\n";
    QvUiQueueDialogAnswer("CDlgAddMetadataFields", [&many](HWND d) {
      QvUiType(d, IDC_CUSTOM_FIELD_NAMES, many);
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_ADD_CUSTOM_METADATA_FIELDS);
    EXPECT_EQ("Cannot add more than 100 fields.", LastText("alert"));
    EXPECT_EQ(10, dlg.m_Grid.GetColumnCount());

    // Up to 199 columns the dialog opens, and 100 names all land; from 200 on it does not open.
    for (int i = 0; dlg.m_Grid.GetColumnCount() < 199; ++i) dlg.AddColumn(CStringW(("G" + std::to_string(i)).c_str()));
    many.clear();
    for (int i = 0; i < 100; ++i) many += "H" + std::to_string(i) + ";";
    QvUiQueueDialogAnswer("CDlgAddMetadataFields", [&many](HWND d) {
      QvUiType(d, IDC_CUSTOM_FIELD_NAMES, many);
      QvUiClick(d, IDOK);
    });
    Command(dlg, ID_ADD_CUSTOM_METADATA_FIELDS);
    EXPECT_EQ(299, dlg.m_Grid.GetColumnCount());
    const size_t dialogs = Shown("dialog").size();
    Command(dlg, ID_ADD_CUSTOM_METADATA_FIELDS);
    EXPECT_EQ("Cannot add more than 200 fields.", LastText("alert"));
    EXPECT_EQ(dialogs, Shown("dialog").size());
    QvUiClick(h, IDCANCEL);
  });
}

TEST_F(SpreadsheetEditing, CopyAndPasteThroughTheClipboard) {
  Records records = Documents();
  records.rows.push_back(MetadataRow(u"d.pdf", u"Delta"));
  CDlgSpreadsheet dlg;
  dlg.m_columns.Copy(MetadataColumns());
  Run(dlg, records, [&](HWND h) {
    CGridCtrl& grid = dlg.m_Grid;
    // Whole rows are selected (list mode): a.pdf's row is copied as tab-separated text.
    grid.SendMessage(QVM_USERSELECT, MAKEWPARAM(1, 2), 0);
    grid.SendMessage(WM_COPY);
    CStringW copied;
    ASSERT_TRUE(GetClipboardTextW(copied));
    EXPECT_EQ(u"a.pdf\tdraft report\t!draft notes\tAnn\t\tWriter\tEngine 1.0", copied.Std());

    // Pasted over c.pdf's row: the read-only file name stays, the rest is taken and marked.
    grid.SendMessage(QVM_USERSELECT, MAKEWPARAM(3, 4), 0);
    grid.SendMessage(WM_PASTE);
    EXPECT_EQ(u"c.pdf", Cell(dlg, 3, 0));
    EXPECT_EQ(u"draft report", Cell(dlg, 3, 1));
    EXPECT_EQ(u"Ann", Cell(dlg, 3, 3));
    EXPECT_TRUE(grid.GetModified(3, 1));
    EXPECT_FALSE(grid.GetModified(3, 5)) << "a cell pasted with its own text is not changed";

    // Text from elsewhere, two lines of two fields, pasted from a cell on: the non-editable row is skipped,
    // the second line lands in the next row, and nothing goes beyond the grid.
    ASSERT_TRUE(SetClipboardText("T1\tS1\r\nT2\tS2\r\nT3\tS3\tX\tX\tX\tX\tX\tX\r\n", h));
    grid.SetListMode(FALSE);
    grid.SetSelectedRange(2, 1, 2, 1);
    grid.SendMessage(WM_PASTE);
    EXPECT_EQ((std::vector<std::u16string>{u"draft report", u"draft", u"T2", u"T3"}), ColumnTexts(dlg, 1));
    EXPECT_EQ((std::vector<std::u16string>{u"!draft notes", u"draft", u"S2", u"S3"}), ColumnTexts(dlg, 2));
    EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"draft", u"Ann", u"X"}), ColumnTexts(dlg, 3));
    EXPECT_EQ(u"X", Cell(dlg, 4, 6));
    QvUiClick(h, IDOK);
  });
  EXPECT_EQ((std::vector<int>{2, 3}), records.saveOrder);
}

}  // namespace
