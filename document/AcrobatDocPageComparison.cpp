// Pages that repeat earlier pages of the document: alike by word statistics, both blank, or rendered the
// same at a chosen coarseness.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/OperationScopes.h"
#include "document/PageComparison.h"
#include "document/TextSimilarity.h"
#include "foundation/DateTimeText.h"
#include "foundation/KeyedArrayMaps.h"
#include "foundation/TextEncoding.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Reports later pages that repeat an earlier one, as pairs of the earlier and the later page. The
// text route loads the normalised text of the pages into fingerprints and length buckets, then
// compares a page with those whose buckets lie near its own. The image route, taken when Mode is
// 1, groups pages by the digest of their rendered bitmap. Both routes mark the later page of a
// pair as paired, which keeps it from being reported again or leading pairs of its own. Cancelling
// makes the result false but leaves the pairs found so far.
const double kSimilarityEpsilon = 0.000001;

bool CancelRequested(ASCancelProc cancel, void* data) { return cancel && cancel(data); }

// One page of a text comparison: its label, normalised text length and fingerprint (none when the page
// could not be read).
struct ComparedPage {
  CString label;
  int length = 0;
  std::unique_ptr<CTextSimilarity> fingerprint;
  bool paired = false;
  bool Blank() const { return length == 0; }
};

// Takes a zero-based index and shows it one-based; the format must hold two integer fields,
// position first and total second.
void ShowPageCount(ProgressOperation& progress, const char* format, int index, int count) {
  CString text;
  text.Format(format, index + 1, count);
  progress.Step(index + 1);
  progress.SetText(text);
}

}  // namespace

// A page whose label is missing or cannot be converted to the ANSI code page still gets a
// printable name, so label trouble never keeps a page out of the comparison.
CString CAcrobatDoc::GetComparedPageLabel(int pageIndex) const {
  CStringW wide;
  CString label;
  if (!GetPageLabel(pageIndex, wide) || !WideToAnsi(wide.GetString(), wide.GetLength(), label)) return "Unknown";
  return label;
}

// False means that the page could not be opened. A page that yields no text still gives true, and
// an empty text then makes it a blank page for the comparison.
bool CAcrobatDoc::GetComparablePageText(int pageIndex, PDWordFinder wordFinder, CPageCompareSettings settings,
                                        CStringW& text) {
  CAcrobatPage page;
  if (!GetPage(page, pageIndex)) return false;
  const ASFixedRect noArea{};
  if (page.GetTextW(wordFinder, noArea, false, text, false, 0.5)) settings.NormalizeText(text);
  return true;
}

// The caller owns the returned object and must delete it. Null comes back without a document or
// when the page cannot be opened.
CTextSimilarity* CAcrobatDoc::CreatePageFingerprint(int pageIndex, CPageCompareSettings settings) {
  if (!m_pdDoc) return nullptr;
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  CStringW text;
  if (!GetComparablePageText(pageIndex, finder.Get(), settings, text)) return nullptr;
  auto* fingerprint = new CTextSimilarity(settings.Method);
  fingerprint->AddText(text);
  return fingerprint;
}

bool CAcrobatDoc::FindSimilarPages(CPageCompareSettings settings, CArray<CSimilarPagePair>& pairs) {
  // Emptied before the first check, so a call that fails early leaves no pairs from a previous
  // run.
  pairs.RemoveAll();
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  if (count < 2) return true;
  if (settings.Mode == 1) return FindIdenticalPageImages(settings, pairs);

  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  // Loading and comparing both step through this one range from the start.
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count + 1, "Comparing pages...");
  const ScopedWordFinder finder(NewUnicodeWordFinder(m_pdDoc));
  // At least 1, because lengths are divided by it and an allowed difference of 0 is valid.
  const int step = std::max(1, settings.AllowedLengthDifference);

  // Pages of similar length share a bucket with their neighbours, so only those are compared.
  std::vector<ComparedPage> pages(static_cast<size_t>(count));
  CKeyedDWordArrayMap buckets;
  for (int i = 0; i < count; ++i) {
    if (i % 20 == 0) ShowPageCount(progress, "Loading pages: %d out of %d pages ", i, count);
    ComparedPage& page = pages[static_cast<size_t>(i)];
    page.label = GetComparedPageLabel(i);
    CStringW text;
    // A page that cannot be opened keeps its label but has length 0, which looks blank; the
    // missing fingerprint is what tells the two apart later.
    if (!GetComparablePageText(i, finder.Get(), settings, text)) continue;
    page.length = text.GetLength();
    page.fingerprint.reset(new CTextSimilarity(settings.Method));
    page.fingerprint->AddText(text);
    // Lengths that differ by no more than step fall into the same or adjoining buckets. With step
    // 10, length 57 gives bucket 5 and is filed under 4, 5 and 6. Bucket 0 has no lower neighbour,
    // and 0 - 1 would wrap to a huge unsigned key.
    const int bucket = page.length / step;
    if (bucket > 0) buckets.Add(static_cast<ULONGLONG>(bucket - 1), static_cast<DWORD>(i));
    buckets.Add(static_cast<ULONGLONG>(bucket), static_cast<DWORD>(i));
    buckets.Add(static_cast<ULONGLONG>(bucket + 1), static_cast<DWORD>(i));
  }

  bool result = true;
  for (int i = 0; i < count && result; ++i) {
    if (i % 20 == 0) {
      ShowPageCount(progress, "Comparing pages: %d out of %d pages ", i, count);
      if (CancelRequested(cancel, cancelData)) {
        result = false;
        break;
      }
    }
    ComparedPage& first = pages[static_cast<size_t>(i)];
    // A page that could not be read takes no part.
    if (first.paired || !first.fingerprint || (settings.SkipBlankPages && first.Blank())) continue;
    const int bucket = first.length / step;
    // Used as a set: a page is filed in up to three buckets and would otherwise turn up several
    // times.
    CMap<DWORD, DWORD, DWORD, DWORD> candidateSet;
    buckets.CollectValues(static_cast<ULONGLONG>(bucket), candidateSet, true);
    buckets.CollectValues(static_cast<ULONGLONG>(bucket + 1), candidateSet, false);
    if (bucket > 0) buckets.CollectValues(static_cast<ULONGLONG>(bucket - 1), candidateSet, false);
    std::vector<int> candidates;
    POSITION pos = candidateSet.GetStartPosition();
    while (pos) {
      DWORD page = 0, unused = 0;
      candidateSet.GetNextAssoc(pos, page, unused);
      candidates.push_back(static_cast<int>(page));
    }
    // Map order is arbitrary; sorting makes the pairs come out by rising page number.
    std::sort(candidates.begin(), candidates.end());
    for (int j : candidates) {
      ComparedPage& second = pages[static_cast<size_t>(j)];
      if (j <= i || second.paired || !second.fingerprint) continue;
      // Filing and collecting both reach into neighbouring buckets, so candidates can be two
      // buckets apart. This is the exact length test.
      if (std::abs(first.length - second.length) > settings.AllowedLengthDifference) continue;
      if (settings.SkipBlankPages && second.Blank()) continue;
      CSimilarPagePair pair;
      pair.FirstPage = i;
      pair.SecondPage = j;
      pair.FirstLabel = first.label;
      pair.SecondLabel = second.label;
      if (first.Blank() || second.Blank()) {
        // A short text can pass the length test against a blank page: 7 characters against 0 with
        // 10 allowed. Such a mix is no match, while two blanks match without a word comparison.
        if (!first.Blank() || !second.Blank()) continue;
        pair.Similarity = 1.0;
        pair.Note = " Blank Page";
      } else {
        CSimilarityResult compared;
        compared.CollectDetails = true;
        // The epsilon forgives rounding: with a minimum of 0.9, a computed 0.8999999995 still
        // passes.
        if (!CTextSimilarity::Compare(*first.fingerprint, *second.fingerprint, settings.AllowedLengthDifference,
                                      settings.AllowedWordDifference, compared) ||
            compared.Similarity - settings.MinimalSimilarity < -kSimilarityEpsilon) {
          continue;
        }
        pair.DifferentWords = compared.Difference;
        pair.AllWords = compared.Union;
        pair.SharedWords = compared.Shared;
        pair.Similarity = compared.Similarity;
        CTextSimilarity::FormatReport(compared, pair.Report);
      }
      pairs.Add(pair);
      // The first page stays free to collect more matches. If pages 0, 3 and 7 are alike, the
      // pairs are 0-3 and 0-7, not 3-7.
      second.paired = true;
    }
  }
  return result;
}

bool CAcrobatDoc::FindIdenticalPageImages(CPageCompareSettings settings, CArray<CSimilarPagePair>& pairs) {
  pairs.RemoveAll();
  if (!m_pdDoc) return false;
  const int count = GetNumPages();
  if (count < 2) return true;
  void* cancelData = nullptr;
  const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
  ProgressOperation progress(GetProgressMonitor(), m_pProgressClientData, count, "Comparing pages...");
  const double coarseness = ClampDouble(settings.ImageSimilarity, 0.1, 1.0);
  // A setting of 1.0 gives reduction 1 and 0.5 gives 51; the clamp at 0.1 caps it at 91.
  const int reduction = std::max(1, static_cast<int>((1.0 - coarseness) * 100.0 + 1.0));

  std::vector<CString> labels(static_cast<size_t>(count));
  CKeyedArrayMapW digests;
  // Keeps the digest by page for the second loop; it stays empty for a page that could not be
  // opened.
  std::vector<CStringW> pageDigests(static_cast<size_t>(count));
  // The display is refreshed about every half second, however long a page takes.
  int interval = 2;
  std::chrono::steady_clock::time_point previousTick;
  for (int i = 0; i < count; ++i) {
    if (i % interval == 0) {
      ShowPageCount(progress, "Loading pages: %d out of %d pages ", i, count);
      if (CancelRequested(cancel, cancelData)) return false;
    }
    const auto tick = std::chrono::steady_clock::now();
    if (i > 0) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(tick - previousTick).count();
      // The interval follows the time of the previous round: 50 ms gives every 10th page, 700 ms
      // every page. The floor of 5 ms prevents division by zero and caps the interval at 100.
      interval = std::max(1, 500 / std::max(5, static_cast<int>(elapsed)));
    }
    previousTick = tick;
    labels[static_cast<size_t>(i)] = GetComparedPageLabel(i);
    CAcrobatPage page;
    if (!GetPage(page, i)) continue;
    CString md5;
    // A page that opens but cannot be rendered to a digest fails the whole search, whereas one
    // that does not open is passed over.
    if (!page.GetBitmapMD5(md5, reduction, 8, 8)) return false;
    pageDigests[static_cast<size_t>(i)] = CStringW(md5.GetString());
    digests.Add(pageDigests[static_cast<size_t>(i)], static_cast<DWORD>(i));
  }

  std::vector<bool> paired(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 0) ShowPageCount(progress, "Comparing pages: %d out of %d page(s) ", i, count);
    if (CancelRequested(cancel, cancelData)) return false;
    if (paired[static_cast<size_t>(i)] || pageDigests[static_cast<size_t>(i)].IsEmpty()) continue;
    const CDWordArray* same = digests.Lookup(pageDigests[static_cast<size_t>(i)]);
    for (INT_PTR k = 0; same && k < same->GetSize(); ++k) {
      const int j = static_cast<int>((*same)[k]);
      // The list for a digest contains page i itself, which this test drops along with earlier
      // pages.
      if (j <= i || paired[static_cast<size_t>(j)]) continue;
      CSimilarPagePair pair;
      pair.FirstPage = i;
      pair.SecondPage = j;
      pair.FirstLabel = labels[static_cast<size_t>(i)];
      pair.SecondLabel = labels[static_cast<size_t>(j)];
      // Equal digests carry no measured degree, so the pair reports the caller's setting as
      // passed, before clamping.
      pair.Similarity = settings.ImageSimilarity;
      pairs.Add(pair);
      paired[static_cast<size_t>(j)] = true;
    }
  }
  return true;
}
