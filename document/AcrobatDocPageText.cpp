// Page text of a document: pattern matches in a page range, text in an area, Bates text, permission
// tests, labels made from page text, and the output-document list keyed by search text.
#include <memory>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/PageText.h"
#include "document/TextSearchRule.h"
#include "foundation/ProgressPump.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Words count as inside an area at this overlap.
const double kAreaOverlap = 0.5;

}  // namespace

bool CAcrobatDoc::FindTextMatches(int firstPage, int lastPage, const ASFixedRect* area, bool includeAnnotText,
                                  const CSearchStringArray& terms, CFindTextEntryWArray& matches) const {
  matches.RemoveAll();
  if (!m_pdDoc) return false;
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  // Each term compiled once; a term that does not compile is left out.
  std::vector<std::unique_ptr<CRegularExpression>> expressions;
  for (INT_PTR t = 0; t < terms.GetSize(); ++t) {
    auto expression = std::make_unique<CRegularExpression>();
    if (terms[t].Text.IsEmpty() ||
        !expression->CreateForSearchW(terms[t].Text, true, terms[t].MatchCase, terms[t].WholeWords)) {
      expression.reset();
    }
    expressions.push_back(std::move(expression));
  }
  const ASFixedRect noArea{};
  for (int p = firstPage; p <= lastPage; ++p) {
    CAcrobatPage page;
    CStringW text;
    if (!GetPage(page, p) ||
        !page.GetTextW(finder.Get(), area ? *area : noArea, area != nullptr, text, includeAnnotText, kAreaOverlap) ||
        text.IsEmpty()) {
      continue;
    }
    for (INT_PTR t = 0; t < terms.GetSize(); ++t) {
      if (!expressions[static_cast<size_t>(t)]) continue;
      CStringWArray found;
      expressions[static_cast<size_t>(t)]->FindAllW(text, found);
      for (INT_PTR m = 0; m < found.GetSize(); ++m) {
        CFindTextEntryW entry;
        entry.Page = p;
        entry.FoundText = found[m];
        entry.Source = terms[t].Text;
        entry.TermIndex = static_cast<int>(t);
        entry.TermData = terms[t].UserData;
        matches.Add(entry);
      }
    }
  }
  return true;
}

bool CAcrobatDoc::GetTextInAreaW(int pageIndex, const ASFixedRect* area, CStringW& text, bool includeAnnotText) const {
  text.Empty();
  CAcrobatPage page;
  if (!m_pdDoc || pageIndex < 0 || pageIndex >= GetNumPages() || !GetPage(page, pageIndex)) return false;
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  const ASFixedRect noArea{};
  return page.GetTextW(finder.Get(), area ? *area : noArea, area != nullptr, text, includeAnnotText, kAreaOverlap);
}

bool CAcrobatDoc::GetTextInArea(int pageIndex, const ASFixedRect* area, CString& text, bool includeAnnotText) const {
  text.Empty();
  CAcrobatPage page;
  if (!m_pdDoc || pageIndex < 0 || pageIndex >= GetNumPages() || !GetPage(page, pageIndex)) return false;
  const ScopedWordFinder finder(NewNarrowWordFinder(m_pdDoc));
  const ASFixedRect noArea{};
  return page.GetText(finder.Get(), area ? *area : noArea, area != nullptr, text, includeAnnotText);
}

bool CAcrobatDoc::GetBatesText(int pageIndex, CStringW& text) const {
  text.Empty();
  CAcrobatPage page;
  if (!m_pdDoc || !GetPage(page, pageIndex)) return false;
  CString bates;
  const bool found = page.GetBatesText(bates);
  text = CStringW(bates);
  return found;
}

bool CAcrobatDoc::CanExtractText() const { return m_pdDoc && PermRequestPage(5) == 0; }

bool CAcrobatDoc::CanModifyDocument() const { return m_pdDoc && PermRequestDoc(4) == 0; }

bool CanModifyDocumentFile(const CStringW& path) {
  CAcrobatDoc doc;
  return doc.OpenW(path) && doc.CanModifyDocument();
}

bool MergePageTextSelections(const CPageTextSelection& a, const CPageTextSelection& b, CPageTextSelection& merged) {
  if (a.Page != b.Page) return false;
  const bool sameLine = a.TopLeft.v == b.TopLeft.v && a.BottomLeft.v == b.BottomLeft.v;
  const bool sameColumn = a.TopLeft.h == b.TopLeft.h && a.BottomRight.h == b.BottomRight.h;
  if (!sameLine && !sameColumn) return false;
  merged.Page = a.Page;
  merged.TopLeft = a.TopLeft;
  merged.BottomLeft = a.BottomLeft;
  merged.TopRight = b.TopRight;
  merged.BottomRight = b.BottomRight;
  return true;
}

bool CAcrobatDoc::LabelPagesFromText(const CPageLabelRule& rule, CStringWArray& unmatched) {
  unmatched.RemoveAll();
  if (!m_pdDoc) return false;
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  CRegularExpression pattern;
  if (!pattern.CreateForSearchW(rule.Pattern, true, rule.MatchCase, rule.WholeWords)) return false;
  const int count = GetNumPages();
  bool labelled = true;
  {
    const ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count, "Searching document text...");
    StepProgress(0);
    void* cancelData = nullptr;
    const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
    DURING
      CStringWArray existing;
      if (rule.KeepExistingLabels) {
        existing.SetSize(count);
        for (int i = 0; i < count; ++i) GetPageLabel(i, existing[i]);
      }
      CFixedRectArray areas;
      areas.Add(rule.Area);
      for (int i = 0; i < count; ++i) {
        StepProgress(i + 1);
        if (cancel != nullptr && cancel(cancelData)) ASRaise(ASRegisterErrorString(1, kCanceledByUserText));
        CAcrobatPage page;
        CStringW text;
        if (GetPage(page, i)) page.GetTextInRectW(finder.Get(), areas, rule.UseArea > 0, text, false, kAreaOverlap);
        CStringW match;
        int position = 0, length = 0;
        if (!pattern.FindW(text, 0, 0, position, length, match)) {
          CStringW number;
          number.Format(u"%d", i + 1);
          SetPageLabel(i, number);
          CStringW trimmed = text;
          if (trimmed.Trim().IsEmpty()) number += u" (search area is blank)";
          unmatched.Add(number);
          continue;
        }
        CStringW label = rule.Prefix + match.Trim() + rule.Suffix;
        if (rule.RemoveSpaces) label.Remove(u' ');
        if (rule.KeepExistingLabels) label = existing[i] + label;
        SetPageLabel(i, label);
      }
    HANDLER
      labelled = false;
    END_HANDLER
  }
  return labelled;
}

bool AddSearchTextPageRange(CGroupOfPageRangesArray& groups, int firstPage, int lastPage, int pageCount,
                            const char* searchText, bool joinSameText) {
  if (firstPage < 0 || lastPage < 0 || firstPage >= pageCount || lastPage >= pageCount || lastPage < firstPage) {
    return false;
  }
  CString text;
  if (searchText != nullptr && reinterpret_cast<ULONG_PTR>(searchText) < 0x10000) {
    text.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(searchText)));
  } else if (searchText != nullptr) {
    text = searchText;
  }
  if (joinSameText && !text.IsEmpty()) {
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
      CString value;
      if (groups[i].GetProperty("SearchText", value) && value == text) {
        groups[i].AddRange(firstPage, lastPage - firstPage + 1, RANGE_ODD_PAGES | RANGE_EVEN_PAGES);
        return true;
      }
    }
  }
  CGroupOfPageRanges group;
  group.AddRange(firstPage, lastPage - firstPage + 1, RANGE_ODD_PAGES | RANGE_EVEN_PAGES);
  group.SetProperty("SearchText", text);
  groups.Add(group);
  return true;
}
