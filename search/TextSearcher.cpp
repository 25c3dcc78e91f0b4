#include "search/TextSearcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/ExtensionIdentifier.h"
#include "foundation/FixedGeometry.h"
#include "foundation/RegularExpression.h"
#include "foundation/StringEscaping.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const WCHAR kTab = 9;
const WCHAR kLineFeed = 10;
const WCHAR kSpace = 32;
const ASUns16 kCharIgnorable = 0x40;  // in the word's text, not in the page text
const ASUns16 kCharMultiUnit = 0x80;  // written as several UTF-16 units
const ASUns16 kAttrSpaceAfter = 0x0800;
const ASUns16 kAttrLastOnLine = 0x8000;
const ASUns16 kAttrLeadingPunct = 0x40;
const ASUns16 kAttrTrailingPunct = 0x80;

double Points(ASFixed value) { return static_cast<double>(value) / 65536.0; }

// The separators written after a word: a space for white space after it; at the end of its line a line
// feed, or a space unless one was written.
template <typename Emit>
void EmitWordBreaks(ASUns16 attributes, bool newlineAtLineEnd, Emit emit) {
  const bool space = (attributes & kAttrSpaceAfter) != 0;
  if (space) emit(kSpace);
  if (attributes & kAttrLastOnLine) {
    if (newlineAtLineEnd) {
      emit(kLineFeed);
    } else if (!space) {
      emit(kSpace);
    }
  }
}

}  // namespace

bool CLocationFilter::Matches(const ASFixedQuad& quad, double tolerance) const {
  ASFixedRect box;
  GetQuadBoundingFixedRect(quad, box);
  if (tolerance >= 1.0) return FixedRectContainsRect(box, Rect);
  return GetFixedRectOverlapRatio(box, Rect) >= tolerance;
}

void CSearchHit::GetBoundingRect(ASFixedRect& rect) const {
  ClearFixedRect(rect);
  for (INT_PTR i = 0; i < Quads.GetSize(); ++i) {
    ASFixedRect box;
    GetQuadBoundingFixedRect(Quads[i], box);
    if (i == 0) {
      rect = box;
    } else {
      UnionFixedRect(rect, box, rect);
    }
  }
}

bool CSearchHit::GetText(int first, int last, CStringW& out) const {
  out.Empty();
  for (int i = std::max(first, 0); i <= last && i < Chars.GetSize(); ++i) out += Chars[i].Character;
  return !out.IsEmpty();
}

CTextSearcher::CTextSearcher()
    : MatchCase(false),
      WholeWords(true),
      NewlineAtLineEnd(false),
      WholeLines(false),
      TabsAtGaps(false),
      PositionOrder(false),
      UseExclusions(false),
      AreaTolerance(1.0),
      m_document(nullptr),
      m_pageNumber(-1),
      m_pageRotation(0),
      m_previousWordBox{},
      m_wordFinder(nullptr),
      m_wordProc(nullptr),
      m_wordListProc(nullptr),
      m_clientData(nullptr) {
  m_terms.InitHashTable(kTermBuckets);
}

CTextSearcher::~CTextSearcher() { EndSearch(); }

bool CTextSearcher::BeginSearch(PDDoc document, ASUns16 wordFinderFlags) {
  EndSearch();
  if (!document) return false;
  m_document = document;
  m_wordProc =
      reinterpret_cast<PDWordProc>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&TextSearcherWordProc)));
  DURING
    m_wordFinder = PDDocCreateWordFinderUCS(document, WF_LATEST_VERSION, wordFinderFlags, nullptr);
  HANDLER
    m_wordFinder = nullptr;
  END_HANDLER
  // Handles of the term map's entries, so that a hit finds its code without a second lookup.
  for (const CMapStringWToStringW::CPair* pair = m_terms.PGetFirstAssoc(); pair; pair = m_terms.PGetNextAssoc(pair)) {
    CStringW key = pair->key;
    if (!MatchCase) MakeLowerInvariant(key);
    m_keywords.SetTerm(key, const_cast<CMapStringWToStringW::CPair*>(pair));
  }
  m_keywords.Build();
  return true;
}

bool CTextSearcher::EndSearch() {
  if (m_pageNumber >= 0 || m_page.GetPage()) ReleasePageWords(m_pageNumber);
  if (m_wordFinder) {
    DURING
      PDWordFinderDestroy(m_wordFinder);
    HANDLER
    END_HANDLER
  }
  m_wordFinder = nullptr;
  m_document = nullptr;
  m_clientData = nullptr;
  m_keywords.Reset();
  return true;
}

void CTextSearcher::SearchPage(int pageNumber) {
  if (!m_document || !m_wordFinder) return;
  DURING
    LoadPage(pageNumber, PositionOrder);
  HANDLER
  END_HANDLER
}

void CTextSearcher::LoadPage(int pageNumber, bool positionOrder) {
  ResetPageText();
  m_page.Attach(PDDocAcquirePage(m_document, pageNumber));
  m_pageNumber = pageNumber;
  m_pageRotation = static_cast<ASInt16>(PDPageGetRotate(m_page.GetPage()));
  m_charIndex.SetSize(0, kCharIndexStep);
  PDWord first = nullptr;
  PDWord* positionTable = nullptr;
  ASInt32 count = 0;
  PDWordFinderAcquireWordList(m_wordFinder, pageNumber, &first, &positionTable, nullptr, &count);
  if (!m_wordProc) return;
  for (ASInt32 i = 0; i < count; ++i) {
    PDWord word = positionOrder && positionTable ? positionTable[i] : PDWordFinderGetNthWord(m_wordFinder, i);
    m_wordProc(m_wordFinder, word, pageNumber, this);
  }
}

bool CTextSearcher::ReleasePageWords(int pageNumber) {
  ResetPageText();
  if (m_wordFinder && pageNumber >= 0) {
    DURING
      PDWordFinderReleaseWordList(m_wordFinder, pageNumber);
    HANDLER
    END_HANDLER
  }
  m_page.Close();
  m_pageRotation = 0;
  m_pageNumber = -1;
  return true;
}

void CTextSearcher::ResetPageText() {
  m_pageText = CStringW();
  m_charIndex.RemoveAll();
}

void CTextSearcher::Append(WCHAR c, PDWord word, ASInt32 position) {
  m_pageText += c;
  CWordCharIndex entry;
  entry.Word = word;
  entry.Position = word ? position : 0;
  entry.Character = word ? c : 0;
  m_charIndex.Add(entry);
}

void CTextSearcher::OnWord(PDWordFinder wordFinder, PDWord word) {
  int first = 0, last = -1;
  if (!FontCriteria.GetMatchingCharRange(wordFinder, word, first, last)) return;
  const ASUns16 attributes = PDWordGetAttr(word);
  if (TabsAtGaps && IsTabGap(word)) Append(kTab, nullptr, 0);
  CStringW text;
  GetWordText(word, 0, text);
  const int length = std::max<ASInt32>(PDWordGetLength(word), 0);
  std::vector<ASUns16> types(static_cast<size_t>(length) + 1, 0);
  PDWordGetCharacterTypes(word, types.data(), length);
  const LPCWSTR units = text.GetString();
  const int unitCount = text.GetLength();
  auto inRange = [&](int p) { return p >= first && (last < 0 || p < last); };
  int p = 0, t = 0;
  while (p < length) {
    ASInt32 charIndex = 0, width = 0;
    if (!PDWordGetCharAtOffset(word, p, &charIndex, &width) || width <= 0) break;
    const ASUns16 type = types[static_cast<size_t>(p)];
    if (type & kCharIgnorable) {
      t += 1;
    } else if (type & kCharMultiUnit) {
      const int u = width / 2;
      for (int k = 0; k < u; ++k) {
        if (inRange(p) && t + k < unitCount) Append(units[t + k], word, p);
      }
      t += u;
    } else {
      if (inRange(p) && t < unitCount) Append(units[t], word, p);
      t += 1;
    }
    p += width;
  }
  EmitWordBreaks(attributes, NewlineAtLineEnd, [this](WCHAR c) { Append(c, nullptr, 0); });
}

ASBool TextSearcherWordProc(PDWordFinder wordFinder, PDWord word, ASInt32, void* clientData) {
  if (clientData) static_cast<CTextSearcher*>(clientData)->OnWord(wordFinder, word);
  return true;
}

bool CTextSearcher::PageTextEndsLine() const {
  return m_pageNumber < 0 || m_pageText.IsEmpty() || m_pageText[m_pageText.GetLength() - 1] == kLineFeed;
}

bool CTextSearcher::IsTabGap(PDWord word) {
  ASFixedQuad firstQuad{}, lastQuad{};
  bool haveFirst = false, haveLast = false;
  DURING
    const ASInt16 count = PDWordGetNumQuads(word);
    if (count > 0) {
      haveFirst = PDWordGetNthQuad(word, 0, &firstQuad) != 0;
      haveLast = PDWordGetNthQuad(word, static_cast<ASInt16>(count - 1), &lastQuad) != 0;
    }
  HANDLER
    haveFirst = haveLast = false;
  END_HANDLER
  if (!haveFirst) return false;
  ASFixedRect box;
  GetQuadBoundingFixedRect(firstQuad, box);
  bool gap = false;
  if (!PageTextEndsLine() && m_pageRotation == 0) {
    const double height = std::fabs(Points(box.top) - Points(box.bottom));
    const double horizontal = GetHorizontalGap(m_previousWordBox, box);
    const double dy = std::fabs(Points(m_previousWordBox.bottom) - Points(box.bottom));
    gap = (horizontal > height && dy <= 0.1 * height) || dy > 0.1 * height;
  }
  if (haveLast) GetQuadBoundingFixedRect(lastQuad, m_previousWordBox);
  return gap;
}

bool CTextSearcher::IsQuadInAreas(const ASFixedQuad& quad, const CLocationFilterArray& areas, int& index) const {
  index = 0;
  if (areas.IsEmpty()) return true;
  bool result = false;
  for (INT_PTR i = 0; i < areas.GetSize(); ++i) {
    const CLocationFilter& filter = areas[i];
    const bool matches = filter.Matches(quad, AreaTolerance);
    if (filter.Include) {
      if (matches) {
        index = static_cast<int>(i);
        return true;
      }
      result = false;
    } else {
      if (matches) return false;
      result = true;
      index = static_cast<int>(i);
    }
  }
  return result;
}

bool CTextSearcher::BuildHit(int first, int last, const CLocationFilterArray& areas, CSearchHit& hit) {
  hit.Chars.RemoveAll();
  hit.Quads.RemoveAll();
  hit.Start = hit.Length = hit.SearchOffset = 0;
  hit.WordFinder = m_wordFinder;
  int firstKept = -1, lastKept = -1;
  for (int k = std::max(first, 0); k <= last && k < m_charIndex.GetSize(); ++k) {
    const CWordCharIndex& entry = m_charIndex[k];
    if (!entry.Word) {
      if (lastKept >= 0 && lastKept == k - 1) {
        lastKept = k;
        hit.Chars.Add(entry);
      }
      continue;
    }
    ASFixedQuad quad;
    if (!PDWordGetCharQuad(entry.Word, entry.Position, &quad)) {
      if (firstKept < 0) firstKept = k;
      lastKept = k;
      continue;
    }
    int index = 0;
    if (!IsQuadInAreas(quad, areas, index)) continue;
    hit.Quads.Add(quad);
    hit.Chars.Add(entry);
    if (firstKept < 0) firstKept = k;
    lastKept = k;
  }
  if (firstKept < 0) return false;
  hit.Start = firstKept;
  hit.Length = lastKept - firstKept + 1;
  return !IsExcluded(m_pageText.Mid(hit.Start, hit.Length));
}

template <typename FindNext, typename Report>
bool CTextSearcher::ReportMatchRuns(const CLocationFilterArray& areas, FindNext findNext, Report report) {
  bool ok = true;
  DURING
    const int textLength = m_pageText.GetLength();
    int from = 0, position = -1, length = 0;
    while (from <= textLength && findNext(from, position, length)) {
      CSearchHit hit;
      hit.WordFinder = m_wordFinder;
      std::vector<int> kept, areaIndex;
      bool haveRead = false;
      ASFixedQuad lastRead{};
      for (int k = std::max(position, 0); k <= position + length - 1 && k < m_charIndex.GetSize(); ++k) {
        const CWordCharIndex& entry = m_charIndex[k];
        if (!entry.Word) {
          if (!kept.empty() && kept.back() == k - 1) {
            const ASFixedQuad previous = hit.Quads[hit.Quads.GetSize() - 1];
            kept.push_back(k);
            areaIndex.push_back(areaIndex.back());
            hit.Quads.Add(previous);
          }
          continue;
        }
        ASFixedQuad quad;
        if (!PDWordGetCharQuad(entry.Word, entry.Position, &quad)) {
          kept.push_back(k);
          areaIndex.push_back(-1);
          hit.Quads.Add(haveRead ? lastRead : ASFixedQuad{});
          continue;
        }
        haveRead = true;
        lastRead = quad;
        int index = 0;
        if (!IsQuadInAreas(quad, areas, index)) continue;
        kept.push_back(k);
        areaIndex.push_back(index);
        hit.Quads.Add(quad);
        hit.Chars.Add(entry);
      }
      // Runs end where positions jump or the area changes between two placed characters.
      size_t runStart = 0;
      for (size_t i = 1; i <= kept.size(); ++i) {
        const bool ends = i == kept.size() || kept[i] - kept[i - 1] > 1 ||
                          (areaIndex[i] != areaIndex[i - 1] && areaIndex[i] >= 0 && areaIndex[i - 1] >= 0);
        if (!ends) continue;
        hit.Start = kept[runStart];
        hit.Length = kept[i - 1] - kept[runStart] + 1;
        hit.SearchOffset = from;
        const CStringW text = m_pageText.Mid(hit.Start, hit.Length);
        report(hit, text);
        runStart = i;
      }
      from = position + length;
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool CTextSearcher::FindQuadsOnPage(CRegularExpression& expression, int, SearchHitProc callback,
                                    const CLocationFilterArray& areas, void* clientData) {
  if (!m_document || !m_wordFinder || !callback) return false;
  if (m_pageText.IsEmpty()) return true;
  m_clientData = clientData;
  return ReportMatchRuns(
      areas,
      [&](int from, int& position, int& length) { return expression.FindW(m_pageText, from, 0, position, length); },
      [&](CSearchHit& hit, const CStringW& text) { callback(m_page, hit, text, u"", m_pageText, clientData); });
}

bool CTextSearcher::FindQuadsOnPageWithGroups(CRegularExpression& expression, int, SearchHitGroupsProc callback,
                                              const CLocationFilterArray& areas, const CStringWArray& groupNames,
                                              void* clientData) {
  if (!m_document || !m_wordFinder || !callback) return false;
  if (m_pageText.IsEmpty()) return true;
  m_clientData = clientData;
  CMapStringWToStringW groups;
  return ReportMatchRuns(
      areas,
      [&](int from, int& position, int& length) {
        CStringW matched;
        return expression.FindNamedGroupsW(m_pageText, from, 0, position, length, matched, groupNames, groups);
      },
      [&](CSearchHit& hit, const CStringW& text) { callback(m_page, hit, text, u"", m_pageText, groups, clientData); });
}

void GetWordTextWithBreaks(PDWord word, CStringW& out, bool newlineAtLineEnd, bool raw) {
  out.Empty();
  const ASUns16 attributes = PDWordGetAttr(word);
  if (raw && (attributes & (kAttrLeadingPunct | kAttrTrailingPunct))) {
    char buffer[512] = {0};
    PDWordGetString(word, buffer, sizeof buffer - 1);
    out = CStringW(CString(buffer));
  } else {
    GetWordText(word, 0, out);
  }
  EmitWordBreaks(attributes, newlineAtLineEnd, [&out](WCHAR c) { out += c; });
}
