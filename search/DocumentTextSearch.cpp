#include "search/DocumentTextSearch.h"

#include <algorithm>
#include <memory>

#include "document/AcrobatDoc.h"
#include "foundation/ProgressPump.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const ASUns16 kWordFinderFlags = 4;
// The host word finder collects state over a long document: a fresh one every so many pages.
const int kPagesPerWordFinder = 15;
const int kPagesPerProgressUpdate = 4;

void SetMonitorText(ASProgressMonitor monitor, void* data, const CStringW& text) {
  if (!monitor || !monitor->setText) return;
  ASText hostText = StringToASTextW(text);
  monitor->setText(hostText, data);
  ASTextDestroy(hostText);
}

// The rule's area as a filter of page space, when the rule has one and the page opens.
void MakeAreaFilter(const CTextSearchRule& rule, const CAcrobatDoc& doc, int pageIndex, CLocationFilterArray& areas) {
  areas.RemoveAll();
  if (!rule.UseArea) return;
  CAcrobatPage page;
  if (!doc.GetPage(page, pageIndex)) return;
  CLocationFilter filter;
  filter.Include = true;
  if (page.ViewToPageRect(rule.Area, filter.Rect)) areas.Add(filter);
}

}  // namespace

bool SearchTextMatchProc(CAcrobatPage& page, CSearchHit& hit, LPCWSTR hitText, LPCWSTR, const CStringW&,
                         void* clientData) {
  auto* context = static_cast<CTextSearchMatchContext*>(clientData);
  if (!context || !context->Rule) return true;
  CTextSearchRule& rule = *context->Rule;
  if (rule.FontFilter.IsActive()) {
    PDWord previous = nullptr;
    for (INT_PTR i = 0; i < hit.Chars.GetSize(); ++i) {
      const PDWord word = hit.Chars[i].Word;
      if (!word || word == previous) continue;
      previous = word;
      if (!rule.FontFilter.MatchesWord(hit.WordFinder, word)) return true;
    }
  }
  CFindTextEntryW entry;
  entry.Page = page.GetPageNumber();
  entry.FoundText = hitText;
  entry.Source = context->Source;
  hit.GetBoundingRect(entry.BoundingRect);
  if (!rule.Format.IsEmpty()) {
    CStringW formatted;
    if (rule.Expression.ReplaceW(rule.Format, hitText, formatted)) entry.FoundText = formatted;
  }
  rule.Matches.Add(entry);
  return !rule.StopSearchOnMatch;
}

bool CAcrobatDoc::SearchText(CTextSearchRuleArray& rules, bool newlineAtLineEnd) {
  if (!m_pdDoc || rules.IsEmpty()) return false;
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
    CTextSearchRule& rule = rules[r];
    rule.ResolvePageRange(*this);
    rule.Expression.CreateForSearchW(rule.RegExp, rule.UseRegExp, rule.MatchCase, rule.WholeWords);
    CStringW format;
    if (GetFormatDirective(rule.RegExp, format)) rule.Format = format;
  }

  auto searcher = std::make_unique<CTextSearcher>();
  ASProgressMonitor monitor = GetProgressMonitor();
  void* monitorData = m_pProgressClientData;
  const int first = 0;
  const int last = GetNumPages() - 1;
  const int shownCount = std::max(last - first + 1, 1);
  const CStringW source = CStringW(GetFilePath());
  bool ok = true;
  DURING
    if (monitor) {
      if (monitor->beginOperation) monitor->beginOperation(monitorData);
      if (monitor->setDuration) monitor->setDuration(shownCount, monitorData);
      SetMonitorText(monitor, monitorData, u"Searching text...");
    }
    searcher->MatchCase = true;
    searcher->WholeWords = false;
    searcher->NewlineAtLineEnd = newlineAtLineEnd;
    searcher->BeginSearch(m_pdDoc, kWordFinderFlags);
    for (int p = first; p <= last; ++p) {
      if (p % kPagesPerProgressUpdate == 0) {
        UpdateProgress(monitor, p - first + 1, monitorData);
        if (monitor && monitor->setText) {
          CStringW text;
          text.Format(u"Processing page %d out of %d", p - first + 1, shownCount);
          SetMonitorText(monitor, monitorData, text);
        }
      }
      if (p > 0 && p % kPagesPerWordFinder == 0) {
        searcher->EndSearch();
        searcher->BeginSearch(m_pdDoc, kWordFinderFlags);
      }
      bool loaded = false;
      for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
        CTextSearchRule& rule = rules[r];
        if (!rule.IsPageIncluded(p)) continue;
        if (!loaded) {
          searcher->SearchPage(p);
          loaded = true;
        }
        CLocationFilterArray areas;
        MakeAreaFilter(rule, *this, p, areas);
        const INT_PTR before = rule.Matches.GetSize();
        if (rule.Expression.IsCompiled()) {
          CTextSearchMatchContext context;
          context.Rule = &rule;
          context.Source = source;
          searcher->FindQuadsOnPage(rule.Expression, p, &SearchTextMatchProc, areas, &context);
        }
        if (rule.StopSearchOnMatch && rule.Matches.GetSize() > before) break;
      }
      if (loaded) searcher->ReleasePageWords(p);
    }
  HANDLER
    ok = false;
  END_HANDLER
  searcher->EndSearch();
  if (monitor && monitor->endOperation) monitor->endOperation(monitorData);
  return ok;
}
