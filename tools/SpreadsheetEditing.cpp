// The editing commands of the spreadsheet dialog's "Edit" menu: search and replace in one field or all,
// one description for every document, and custom metadata columns. Cells they change go through the
// grid's text setter, so they are marked and painted as modified and Apply passes their rows on.
#include "foundation/RegularExpression.h"
#include "platform/hostapi/HostCalls.h"
#include "tools/DlgAddMetadataFields.h"
#include "tools/DlgDocumentDescription.h"
#include "tools/DlgSearchAndReplace.h"
#include "tools/DlgSpreadsheet.h"

namespace {

// What the two dialogs showed last; kept while the host runs, shared by every spreadsheet dialog.
struct SearchAndReplaceChoices {
  CStringW field;
  CStringW search;
  CStringW replace;
  int matchCase = FALSE;
  int wholeWords = FALSE;
  int useRegex = FALSE;
};

struct DescriptionChoices {
  CString texts[4];
  int leave[4] = {TRUE, TRUE, TRUE, TRUE};
};

SearchAndReplaceChoices& LastSearch() {
  static SearchAndReplaceChoices choices;
  return choices;
}

DescriptionChoices& LastDescription() {
  static DescriptionChoices choices;
  return choices;
}

const int kMaxColumns = 200;
const int kMaxNewFields = 100;

}  // namespace

void CDlgSpreadsheet::OnSearchAndReplace() {
  SearchAndReplaceChoices& last = LastSearch();
  CDlgSearchAndReplace dlg(this);
  for (int i = 0; i < m_columns.GetSize(); ++i) {
    if (!m_columns[i].ReadOnly) dlg.m_fields.Add(m_columns[i].Text);
  }
  dlg.m_strField = last.field;
  dlg.m_strSearch = last.search;
  dlg.m_strReplace = last.replace;
  dlg.m_bMatchCase = last.matchCase;
  dlg.m_bWholeWords = last.wholeWords;
  dlg.m_bUseRegex = last.useRegex;
  if (dlg.DoModal() != IDOK) return;
  last.field = dlg.m_strField;
  last.field.Trim();
  last.search = dlg.m_strSearch;
  last.replace = dlg.m_strReplace;
  last.matchCase = dlg.m_bMatchCase;
  last.wholeWords = dlg.m_bWholeWords;
  last.useRegex = dlg.m_bUseRegex;

  CRegularExpression re;
  re.CreateForSearchW(last.search, last.useRegex != FALSE, last.matchCase != FALSE, last.wholeWords != FALSE);
  int changed = 0;
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    for (int c = 0; c < m_Grid.GetColumnCount(); ++c) {
      if (!m_Grid.IsCellEditable(r, c)) continue;
      if (!last.field.IsEmpty() && m_Grid.GetItemText(0, c) != last.field) continue;
      const CStringW text = m_Grid.GetItemText(r, c);
      CStringW result;
      if (re.ReplaceW(last.replace, text, result) && result != text) {
        m_Grid.SetItemText(r, c, result.GetString());
        ++changed;
      }
    }
  }
  if (changed > 0) RedrawGrid();
  ShowCount("%d metadata record(s) have been modified.", changed, MB_ICONINFORMATION);
}

void CDlgSpreadsheet::OnSetDocumentsDescription() {
  DescriptionChoices& last = LastDescription();
  CDlgDocumentDescription dlg(this);
  CString* texts[] = {&dlg.m_strTitle, &dlg.m_strSubject, &dlg.m_strAuthor, &dlg.m_strKeywords};
  int* leave[] = {&dlg.m_bLeaveTitle, &dlg.m_bLeaveSubject, &dlg.m_bLeaveAuthor, &dlg.m_bLeaveKeywords};
  for (int i = 0; i < 4; ++i) {
    *texts[i] = last.texts[i];
    *leave[i] = last.leave[i];
  }
  if (dlg.DoModal() != IDOK) return;
  for (int i = 0; i < 4; ++i) {
    last.texts[i] = *texts[i];
    last.leave[i] = *leave[i];
  }

  const int columns[] = {m_nTitleColumn, m_nSubjectColumn, m_nAuthorColumn, m_nKeywordsColumn};
  int updated = 0;
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    bool rowUpdated = false;
    for (int i = 0; i < 4; ++i) {
      if (last.leave[i] || columns[i] < 0 || !m_Grid.IsCellEditable(r, columns[i])) continue;
      m_Grid.SetItemText(r, columns[i], last.texts[i].GetString());
      rowUpdated = true;
    }
    if (rowUpdated) ++updated;
  }
  RedrawGrid();
  CString message;
  message.Format("%d out of %d document(s) have been updated.\n", updated, m_Grid.GetRowCount() - 1);
  AfxMessageBox(message, MB_ICONINFORMATION);
}

void CDlgSpreadsheet::OnAddCustomMetadataFields() {
  if (m_Grid.GetColumnCount() >= kMaxColumns) {
    AVAlertNote("Cannot add more than 200 fields.");
    return;
  }
  CDlgAddMetadataFields dlg(this);
  if (dlg.DoModal() != IDOK) return;
  if (dlg.m_names.GetSize() > kMaxNewFields) {
    AVAlertNote("Cannot add more than 100 fields.");
    return;
  }
  const int position = FindColumn(CStringW(u"Producer")) + 1;
  for (int i = 0; i < dlg.m_names.GetSize(); ++i) {
    CStringW name = dlg.m_names[i];
    name.Trim();
    // A blank name would make a column without a title.
    if (name.IsEmpty() || FindColumn(name) >= 0) continue;
    InsertColumnAt(position, AddedColumnDefinition(name));
  }
}
