// Narrow page text of a document through the host's older word finder: expression matches over a page
// span, the whole document's text and the text inside a list of areas.
#include <memory>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "foundation/KeyTextTable.h"
#include "foundation/RegularExpression.h"
#include "page/AcrobatPage.h"

bool CAcrobatDoc::FindRegexListInPages(int firstPage, int lastPage, const ASFixedRect* area, bool matchCase,
                                       bool wholeWords, bool appendAnnotText, const CStringArray& expressions,
                                       CArray<CFindTextEntry, const CFindTextEntry&>& results) const {
  results.RemoveAll();
  if (!m_pdDoc) return false;
  const ScopedWordFinder finder(NewNarrowWordFinder(m_pdDoc));
  // Compiled once for the span; empty and broken expressions stay null and keep the others' indexes.
  std::vector<std::unique_ptr<CRegularExpression>> compiled;
  for (INT_PTR k = 0; k < expressions.GetSize(); ++k) {
    auto expression = std::make_unique<CRegularExpression>();
    if (expressions[k].IsEmpty() || !expression->CreateForSearch(expressions[k], true, matchCase, wholeWords)) {
      expression.reset();
    }
    compiled.push_back(std::move(expression));
  }
  const ASFixedRect noArea{};
  for (int p = firstPage; p <= lastPage; ++p) {
    CAcrobatPage page;
    CString text;
    if (!GetPage(page, p) ||
        !page.GetText(finder.Get(), area ? *area : noArea, area != nullptr, text, appendAnnotText) ||
        text.IsEmpty()) {
      continue;
    }
    for (INT_PTR k = 0; k < expressions.GetSize(); ++k) {
      if (!compiled[static_cast<size_t>(k)]) continue;
      CStringArray found;
      compiled[static_cast<size_t>(k)]->FindAll(text, found);
      for (INT_PTR m = 0; m < found.GetSize(); ++m) {
        if (found[m].IsEmpty()) continue;
        CFindTextEntry entry;
        entry.Page = p;
        entry.Text = found[m];
        entry.Source = expressions[k];
        entry.Index = static_cast<int>(k);
        results.Add(entry);
      }
    }
  }
  return true;
}

bool CAcrobatDoc::FindRegexInPages(int firstPage, int lastPage, const ASFixedRect* area, bool matchCase,
                                   bool wholeWords, bool appendAnnotText, const char* expression,
                                   CArray<CFindTextEntry, const CFindTextEntry&>& results) const {
  if (!expression) return false;
  CStringArray expressions;
  expressions.Add(CString(expression));
  return FindRegexListInPages(firstPage, lastPage, area, matchCase, wholeWords, appendAnnotText, expressions, results);
}

bool CAcrobatDoc::GetDocumentText(CString& text, const ASFixedRect* area, bool useArea, bool appendAnnotText,
                                  const CString& separator) {
  text.Empty();
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count,
                             GetTableString("IDS_SEARCHING_PAGES_", ""));
  const ScopedWordFinder finder(NewNarrowWordFinder(m_pdDoc));
  const ASFixedRect noArea{};
  for (int p = 0; p < count; ++p) {
    progress.Step(p);
    CAcrobatPage page;
    if (!GetPage(page, p)) continue;
    CString pageText;
    page.GetText(finder.Get(), area ? *area : noArea, useArea && area, pageText, appendAnnotText);
    if (p > 0) text += separator;
    text += pageText;
  }
  return true;
}

bool CAcrobatDoc::GetTextInAreas(int pageIndex, const CArray<ASFixedRect, const ASFixedRect&>& areas, CString& text,
                                 bool appendAnnotText) const {
  text.Empty();
  CAcrobatPage page;
  if (!m_pdDoc || pageIndex < 0 || pageIndex >= GetNumPages() || !GetPage(page, pageIndex)) return false;
  const ScopedWordFinder finder(NewNarrowWordFinder(m_pdDoc));
  return page.GetTextInRect(finder.Get(), areas, true, text, appendAnnotText);
}
