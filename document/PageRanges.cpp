#include "document/PageRanges.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "document/BookmarkInfo.h"
#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostCalls.h"

namespace {

const int kMaxContentKinds = 100;
const int kMaxRanges = 10000;

double Points(ASFixed value) { return ASFixedToFloat(value); }

ASCab NewSubCab(ASCab parent, const char* key) {
  ASCab sub = ASCabNew();
  ASCabPutCab(parent, key, sub);
  return ASCabGetCab(parent, key);
}

CString YesNo(bool yes) { return yes ? "yes" : "no"; }

int Sign(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

// --- CTextMatchCondition ---

CTextMatchCondition::CTextMatchCondition()
    : UseRegExp(false),
      WholeWords(false),
      MatchCase(false),
      PrevBreakPage(false),
      UseAreaFilter(false),
      Area{0, 0, 0, 0},
      ExcludeSeparatorPages(false),
      CombineIntoOneDocumentBasedOnText(false),
      IncludePagesBeforeFirstMatch(true),
      AllowDuplicateSplitPages(false) {}

bool CTextMatchCondition::Write(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "IncludePagesBeforeFirstMatch", IncludePagesBeforeFirstMatch);
  ASCabPutBool(cab, "CombineIntoOneDocumentBasedOnText", CombineIntoOneDocumentBasedOnText);
  ASCabPutBool(cab, "ExcludeSeparatorPages", ExcludeSeparatorPages);
  ASCabPutBool(cab, "PrevBreakPage", PrevBreakPage);
  ASCabPutBool(cab, "UseRegExp", UseRegExp);
  ASCabPutBool(cab, "AllowDuplicateSplitPages", AllowDuplicateSplitPages);
  ASCabPutBool(cab, "MatchCase", MatchCase);
  ASCabPutBool(cab, "WholeWords", WholeWords);
  PutCabStringW("Pattern", cab, Pattern);
  ASCabPutBool(cab, "UseAreaFilter", UseAreaFilter);
  ASCabPutDouble(cab, "AreaLeft", Points(Area.left));
  ASCabPutDouble(cab, "AreaRight", Points(Area.right));
  ASCabPutDouble(cab, "AreaTop", Points(Area.top));
  ASCabPutDouble(cab, "AreaBottom", Points(Area.bottom));
  return true;
}

bool CTextMatchCondition::Read(ASCab cab) {
  IncludePagesBeforeFirstMatch = ASCabGetBool(cab, "IncludePagesBeforeFirstMatch", true) != 0;
  CombineIntoOneDocumentBasedOnText = ASCabGetBool(cab, "CombineIntoOneDocumentBasedOnText", false) != 0;
  ExcludeSeparatorPages = ASCabGetBool(cab, "ExcludeSeparatorPages", false) != 0;
  PrevBreakPage = ASCabGetBool(cab, "PrevBreakPage", false) != 0;
  UseRegExp = ASCabGetBool(cab, "UseRegExp", false) != 0;
  AllowDuplicateSplitPages = ASCabGetBool(cab, "AllowDuplicateSplitPages", false) != 0;
  MatchCase = ASCabGetBool(cab, "MatchCase", false) != 0;
  WholeWords = ASCabGetBool(cab, "WholeWords", false) != 0;
  Pattern = GetCabStringW("Pattern", cab, CStringW());
  UseAreaFilter = ASCabGetBool(cab, "UseAreaFilter", false) != 0;
  Area.left = ASFloatToFixed(ASCabGetDouble(cab, "AreaLeft", 0));
  Area.right = ASFloatToFixed(ASCabGetDouble(cab, "AreaRight", 0));
  Area.top = ASFloatToFixed(ASCabGetDouble(cab, "AreaTop", 0));
  Area.bottom = ASFloatToFixed(ASCabGetDouble(cab, "AreaBottom", 0));
  return true;
}

// --- CPageQuery ---

CPageQuery::CPageQuery() : Enable(false), Target(1), ExcludeLastPage(false) {}

bool CPageQuery::IsDefined() const {
  if (Target == 2) return PageAttributeArray.GetSize() > 0;
  if (Target == 3) return !FirstPageQuery.Pattern.IsEmpty() && !LastPageQuery.Pattern.IsEmpty();
  return !FirstPageQuery.Pattern.IsEmpty();
}

bool CPageQuery::Write(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "Enable", Enable);
  ASCabPutBool(cab, "ExcludeLastPage", ExcludeLastPage);
  ASCabPutInt(cab, "Target", Target);
  const INT_PTR kinds = PageAttributeArray.GetSize();
  ASCabPutInt(cab, "NumAttributes", static_cast<ASInt32>(kinds));
  if (kinds > 0) {
    ASCab list = NewSubCab(cab, "PageAttributeArray");
    for (INT_PTR i = 0; i < kinds; ++i) ASCabPutInt(list, CabItemKey(i), static_cast<ASInt32>(PageAttributeArray[i]));
  }
  FirstPageQuery.Write(NewSubCab(cab, "FirstPageQuery"));
  LastPageQuery.Write(NewSubCab(cab, "LastPageQuery"));
  return true;
}

bool CPageQuery::Read(ASCab cab) {
  PageAttributeArray.RemoveAll();
  Enable = ASCabGetBool(cab, "Enable", false) != 0;
  ExcludeLastPage = ASCabGetBool(cab, "ExcludeLastPage", false) != 0;
  Target = ASCabGetInt(cab, "Target", 0);
  const ASInt32 kinds = ASCabGetInt(cab, "NumAttributes", 0);
  if (kinds > kMaxContentKinds) return false;
  if (kinds > 0) {
    ASCab list = ASCabGetCab(cab, "PageAttributeArray");
    if (list == nullptr) return false;
    for (ASInt32 i = 0; i < kinds; ++i) PageAttributeArray.Add(static_cast<DWORD>(ASCabGetInt(list, CabItemKey(i), 0)));
  }
  ASCab first = ASCabGetCab(cab, "FirstPageQuery");
  if (first == nullptr) return false;
  FirstPageQuery.Read(first);
  ASCab last = ASCabGetCab(cab, "LastPageQuery");
  if (last == nullptr) return false;
  LastPageQuery.Read(last);
  return true;
}

// --- CRangeOfPages ---

CRangeOfPages::CRangeOfPages() {
  ClearPages();
  SetDefaults();
}

void CRangeOfPages::SetDefaults() {
  TransparencyLevel = 50;
  WatermarkBehindText = true;
  WatermarkFontSize = 45;
  PadToEvenNumberOfPages = false;
}

void CRangeOfPages::ClearPages() {
  StartPage = NumPages = Options = 0;
  FirstPage = LastPage = NumActualPages = Step = 0;
}

void CRangeOfPages::SetPages(int startPage, int pageCount, int options) {
  ClearPages();
  if (startPage >= 0) StartPage = startPage;
  if (pageCount > 0) NumPages = pageCount;
  Options = options;
  ComputeActualPages();
}

void CRangeOfPages::ComputeActualPages() {
  if (Options & RANGE_FROM_LAST) {
    NumActualPages = std::abs(StartPage - LastPage);
    Step = 1;
    return;
  }
  if ((Options & RANGE_ODD_PAGES) && (Options & RANGE_EVEN_PAGES)) Options &= ~(RANGE_ODD_PAGES | RANGE_EVEN_PAGES);
  long long first = StartPage + 1LL;
  if ((Options & RANGE_EVEN_PAGES) && first % 2 != 0) ++first;
  if ((Options & RANGE_ODD_PAGES) && first % 2 == 0) ++first;
  const int step = (Options & (RANGE_ODD_PAGES | RANGE_EVEN_PAGES)) ? 2 : 1;
  const long long end = static_cast<long long>(StartPage) + NumPages;
  Step = step;
  if (end >= first) {
    const long long last = end - ((end - first) % step);
    FirstPage = static_cast<int>(first - 1);
    LastPage = static_cast<int>(last - 1);
    NumActualPages = (step + LastPage - FirstPage) / step;
  } else {
    FirstPage = static_cast<int>(first);
    LastPage = static_cast<int>(end);
    NumActualPages = 0;
  }
}

int CRangeOfPages::GetSourcePage(int position, int numPages) const {
  if (Options & RANGE_FROM_LAST) {
    const int start = numPages - FirstPage - 1;
    if (start < 0 || start >= numPages || position < 0 || position >= NumActualPages) return -1;
    return start + position < numPages ? start + position : -1;
  }
  if (Step == 0 || position < 0 || position >= NumActualPages) return -1;
  return (Options & RANGE_REVERSE) ? LastPage - position * Step : FirstPage + position * Step;
}

int CRangeOfPages::FindPage(int page, int numPages) const {
  if (Options & RANGE_FROM_LAST) {
    const int start = numPages - FirstPage - 1;
    if (start < 0 || start >= numPages) return -1;
    const int d = page - start;
    return d >= 0 && d < NumActualPages ? d : -1;
  }
  if (page < FirstPage || page > LastPage || Step == 0) return -1;
  const int d = (Options & RANGE_REVERSE) ? LastPage - page : page - FirstPage;
  return d % Step == 0 ? d / Step : -1;
}

bool CRangeOfPages::HasEndpointWithin(const CRangeOfPages& other) const {
  auto within = [&](int page) { return page >= other.FirstPage && page <= other.LastPage; };
  return within(FirstPage) || within(LastPage);
}

bool CRangeOfPages::Write(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutInt(cab, "StartPage", StartPage);
  ASCabPutInt(cab, "NumPages", NumPages);
  ASCabPutInt(cab, "Options", Options);
  PutCabString("Watermark", cab, Watermark);
  PutCabString("SubTitle", cab, SubTitle);
  ASCabPutInt(cab, "FirstPage", FirstPage);
  ASCabPutInt(cab, "LastPage", LastPage);
  ASCabPutInt(cab, "NumActualPages", NumActualPages);
  ASCabPutInt(cab, "Step", Step);
  ASCabPutInt(cab, "TransparencyLevel", TransparencyLevel);
  ASCabPutInt(cab, "WatermarkFontSize", WatermarkFontSize);
  ASCabPutBool(cab, "WatermarkBehindText", WatermarkBehindText);
  ASCabPutBool(cab, "PadToEvenNumberOfPages", PadToEvenNumberOfPages);
  Query.Write(NewSubCab(cab, "Query"));
  return true;
}

bool CRangeOfPages::Read(ASCab cab) {
  StartPage = ASCabGetInt(cab, "StartPage", 0);
  NumPages = ASCabGetInt(cab, "NumPages", 0);
  Options = ASCabGetInt(cab, "Options", 0);
  Watermark = GetCabString("Watermark", cab, "");
  SubTitle = GetCabString("SubTitle", cab, "");
  FirstPage = ASCabGetInt(cab, "FirstPage", 0);
  LastPage = ASCabGetInt(cab, "LastPage", 0);
  NumActualPages = ASCabGetInt(cab, "NumActualPages", 0);
  Step = ASCabGetInt(cab, "Step", 0);
  TransparencyLevel = ASCabGetInt(cab, "TransparencyLevel", 50);
  WatermarkFontSize = ASCabGetInt(cab, "WatermarkFontSize", 45);
  WatermarkBehindText = ASCabGetBool(cab, "WatermarkBehindText", true) != 0;
  PadToEvenNumberOfPages = ASCabGetBool(cab, "PadToEvenNumberOfPages", false) != 0;
  ASCab query = ASCabGetCab(cab, "Query");
  return query != nullptr && Query.Read(query);
}

bool CRangeOfPages::WriteToCab(ASCab cab, const char* key) const { return Write(NewSubCab(cab, key)); }

bool CRangeOfPages::ReadFromCab(ASCab cab, const char* key) {
  ClearPages();
  ASCab sub = ASCabGetCab(cab, key);
  return sub != nullptr && Read(sub);
}

// --- CGroupOfPageRanges ---

CGroupOfPageRanges::CGroupOfPageRanges() {}

CGroupOfPageRanges::CGroupOfPageRanges(const CGroupOfPageRanges& other) { Copy(other); }

CGroupOfPageRanges& CGroupOfPageRanges::operator=(const CGroupOfPageRanges& other) {
  if (&other != this) Copy(other);
  return *this;
}

CGroupOfPageRanges::~CGroupOfPageRanges() {}

void CGroupOfPageRanges::Reset() {
  Ranges.RemoveAll();
  Filename.Empty();
  Title.Empty();
}

void CGroupOfPageRanges::Copy(const CGroupOfPageRanges& other) {
  Reset();
  Filename = other.Filename;
  Title = other.Title;
  AppendRanges(other.Ranges);
  Properties = other.Properties;
}

void CGroupOfPageRanges::AddRange(int startPage, int pageCount, int options) {
  CRangeOfPages range;
  range.SetPages(startPage, pageCount, options);
  Ranges.Add(range);
}

bool CGroupOfPageRanges::AppendRanges(const CRangeOfPagesArray& ranges) {
  for (INT_PTR i = 0; i < ranges.GetSize(); ++i) Ranges.Add(ranges[i]);
  return true;
}

bool CGroupOfPageRanges::SetRange(int index, const CRangeOfPagesArray& ranges) {
  if (index < 0) return false;
  if (index >= Ranges.GetSize()) return AppendRanges(ranges);
  for (INT_PTR i = 0; i < ranges.GetSize(); ++i) Ranges.InsertAt(index + i, ranges[i]);
  return true;
}

bool CGroupOfPageRanges::RemoveRange(int index) {
  if (index < 0 || index >= Ranges.GetSize()) return false;
  Ranges.RemoveAt(index);
  return true;
}

bool CGroupOfPageRanges::RemoveRangesTouching(const CGroupOfPageRanges& other) {
  for (INT_PTR i = Ranges.GetSize() - 1; i >= 0; --i) {
    for (INT_PTR j = 0; j < other.Ranges.GetSize(); ++j) {
      if (Ranges[i].HasEndpointWithin(other.Ranges[j])) {
        Ranges.RemoveAt(i);
        break;
      }
    }
  }
  return true;
}

bool CGroupOfPageRanges::RemoveRangesTouching(const CRangeOfPages& range) {
  for (INT_PTR i = Ranges.GetSize() - 1; i >= 0; --i) {
    if (Ranges[i].HasEndpointWithin(range)) Ranges.RemoveAt(i);
  }
  return true;
}

int CGroupOfPageRanges::GetFirstPage() const { return Ranges.GetSize() ? Ranges[0].FirstPage : 0; }

int CGroupOfPageRanges::GetLastPage() const { return Ranges.GetSize() ? Ranges[Ranges.GetSize() - 1].LastPage : 0; }

int CGroupOfPageRanges::GetTotalPages() const {
  int total = 0;
  for (INT_PTR i = 0; i < Ranges.GetSize(); ++i) total += Ranges[i].NumPages;
  return total;
}

int CGroupOfPageRanges::GetSourcePage(int position, int numPages) const {
  int n = position;
  for (INT_PTR i = 0; i < Ranges.GetSize(); ++i) {
    if (n < 0) return -1;
    const int page = Ranges[i].GetSourcePage(n, numPages);
    if (page != -1) return page;
    n -= Ranges[i].NumActualPages;
  }
  return -1;
}

int CGroupOfPageRanges::FindPage(int page, int numPages) const {
  int passed = 0;
  for (INT_PTR i = 0; i < Ranges.GetSize(); ++i) {
    const int position = Ranges[i].FindPage(page, numPages);
    if (position != -1) return passed + position;
    passed += Ranges[i].NumActualPages;
  }
  return -1;
}

void CGroupOfPageRanges::MergeAdjacentRanges() {
  if (Ranges.GetSize() < 2) return;
  INT_PTR previous = 0;
  for (INT_PTR i = 1; i < Ranges.GetSize();) {
    CRangeOfPages& prev = Ranges[previous];
    const CRangeOfPages& range = Ranges[i];
    const bool mergeable = range.Options == prev.Options && !(range.Options & RANGE_FROM_LAST) &&
                           (!(range.Options & RANGE_WATERMARK) || range.Watermark.CompareNoCase(prev.Watermark) == 0) &&
                           range.StartPage == prev.StartPage + prev.NumPages;
    if (!mergeable) {
      previous = i++;
      continue;
    }
    prev.SetPages(prev.StartPage, prev.NumPages + range.NumPages, range.Options);
    Ranges.RemoveAt(i);
  }
}

void CGroupOfPageRanges::SortRanges() {
  std::vector<CRangeOfPages> sorted(Ranges.GetData(), Ranges.GetData() + Ranges.GetSize());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CRangeOfPages& a, const CRangeOfPages& b) { return CompareRangesByPages(a, b) < 0; });
  for (size_t i = 0; i < sorted.size(); ++i) Ranges[static_cast<INT_PTR>(i)] = sorted[i];
  for (INT_PTR i = 0; i + 1 < Ranges.GetSize();) {
    if (Ranges[i].FirstPage == Ranges[i + 1].FirstPage) {
      Ranges.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

CString CGroupOfPageRanges::GetPageSpanName() const {
  if (Ranges.GetSize() == 0) return "NoPages";
  CString name;
  name.Format("From_%d_To_%d", GetFirstPage() + 1, GetLastPage() + 1);
  return name;
}

bool CGroupOfPageRanges::GetProperty(const char* key, CString& value) const {
  return Properties.Lookup(key, value) != 0;
}

bool CGroupOfPageRanges::HasProperty(const char* key) const { return Properties.PLookup(key) != nullptr; }

void CGroupOfPageRanges::SetProperty(const char* key, const char* value) { Properties[key] = value ? value : ""; }

namespace {

bool IsYes(const CGroupOfPageRanges& group, const char* key) {
  CString value;
  return group.GetProperty(key, value) && value.CompareNoCase("yes") == 0;
}

}  // namespace

void CGroupOfPageRanges::SetCopyRequested(bool yes) { SetProperty("docprops:copy", YesNo(yes)); }
bool CGroupOfPageRanges::IsCopyRequested() const { return IsYes(*this, "docprops:copy"); }
void CGroupOfPageRanges::SetOverwriteAllowed(bool yes) { SetProperty("docprops:overwrite", YesNo(yes)); }
bool CGroupOfPageRanges::IsOverwriteAllowed() const { return IsYes(*this, "docprops:overwrite"); }
void CGroupOfPageRanges::SetAuthor(const char* text) { SetProperty("docprops:author", text); }
bool CGroupOfPageRanges::GetAuthor(CString& text) const { return GetProperty("docprops:author", text); }
void CGroupOfPageRanges::SetKeywords(const char* text) { SetProperty("docprops:keywords", text); }
bool CGroupOfPageRanges::GetKeywords(CString& text) const { return GetProperty("docprops:keywords", text); }
void CGroupOfPageRanges::SetSubject(const char* text) { SetProperty("docprops:subject", text); }
bool CGroupOfPageRanges::GetSubject(CString& text) const { return GetProperty("docprops:subject", text); }
void CGroupOfPageRanges::SetTitleProperty(const char* text) { SetProperty("docprops:title", text); }
bool CGroupOfPageRanges::GetTitleProperty(CString& text) const { return GetProperty("docprops:title", text); }
void CGroupOfPageRanges::SetEmailUIRequested(bool yes) { SetProperty("email:gui", YesNo(yes)); }
bool CGroupOfPageRanges::IsEmailUIRequested() const { return IsYes(*this, "email:gui"); }
void CGroupOfPageRanges::SetEmailEnabled(bool yes) { SetProperty("email:enable", YesNo(yes)); }
bool CGroupOfPageRanges::IsEmailEnabled() const { return IsYes(*this, "email:enable"); }
void CGroupOfPageRanges::SetEmailTo(const char* text) { SetProperty("email:to", text); }
bool CGroupOfPageRanges::GetEmailTo(CString& text) const { return GetProperty("email:to", text); }
void CGroupOfPageRanges::SetEmailCc(const char* text) { SetProperty("email:cc", text); }
bool CGroupOfPageRanges::GetEmailCc(CString& text) const { return GetProperty("email:cc", text); }
void CGroupOfPageRanges::SetEmailBcc(const char* text) { SetProperty("email:bcc", text); }
bool CGroupOfPageRanges::GetEmailBcc(CString& text) const { return GetProperty("email:bcc", text); }
void CGroupOfPageRanges::SetEmailOnlyTo(const char* text) { SetProperty("email:onlyto", text); }
bool CGroupOfPageRanges::GetEmailOnlyTo(CString& text) const { return GetProperty("email:onlyto", text); }
void CGroupOfPageRanges::SetEmailSubject(const char* text) { SetProperty("email:subject", text); }
bool CGroupOfPageRanges::GetEmailSubject(CString& text) const { return GetProperty("email:subject", text); }
void CGroupOfPageRanges::SetEmailBody(const char* text) { SetProperty("email:body", text); }
bool CGroupOfPageRanges::GetEmailBody(CString& text) const { return GetProperty("email:body", text); }

bool CGroupOfPageRanges::Write(ASCab cab) const {
  ASCabMakeEmpty(cab);
  PutCabStringW("FilenameW", cab, Filename);
  PutCabStringW("TitleW", cab, Title);
  ASCabPutInt(cab, "NumRanges", static_cast<ASInt32>(Ranges.GetSize()));
  for (INT_PTR i = 0; i < Ranges.GetSize(); ++i) {
    CString key;
    key.Format("Range%d", static_cast<int>(i));
    Ranges[i].WriteToCab(cab, key);
  }
  PutCabStringMap("Properties", cab, Properties);
  return true;
}

void CGroupOfPageRanges::Read(ASCab cab) {
  Reset();
  if (ASCabKnown(cab, "Filename")) {
    Filename = CStringW(GetCabString("Filename", cab, ""));
    Title = CStringW(GetCabString("Title", cab, ""));
  } else {
    Filename = GetCabStringW("FilenameW", cab, CStringW());
    Title = GetCabStringW("TitleW", cab, CStringW());
  }
  const ASInt32 count = ASCabGetInt(cab, "NumRanges", 0);
  if (count > kMaxRanges) return;
  for (ASInt32 i = 0; i < count; ++i) {
    CString key;
    key.Format("Range%d", static_cast<int>(i));
    CRangeOfPages range;
    if (!range.ReadFromCab(cab, key)) return;
    Ranges.Add(range);
  }
  GetCabStringMap("Properties", cab, Properties);
}

bool CGroupOfPageRanges::WriteToCab(ASCab cab, const char* key) const { return Write(NewSubCab(cab, key)); }

void CGroupOfPageRanges::ReadFromCab(ASCab cab, const char* key) {
  Reset();
  ASCab sub = ASCabGetCab(cab, key);
  if (sub != nullptr) Read(sub);
}

// --- free functions ---

bool FindOutputDocumentForPage(const CGroupOfPageRangesArray& groups, int page, int numPages, int& position,
                               int& index) {
  const int preferred = index;
  int holder = -1;
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    const int at = groups[i].FindPage(page, numPages);
    if (at == -1) continue;
    position = at;
    holder = static_cast<int>(i);
    if (holder == preferred) break;
  }
  index = holder;
  return holder != -1;
}

int CompareRangesByPages(const CRangeOfPages& a, const CRangeOfPages& b) {
  const int first = Sign(a.FirstPage, b.FirstPage);
  return first != 0 ? first : Sign(a.LastPage, b.LastPage);
}

int CompareBookmarkInfoByPage(const CBookmarkInfo& a, const CBookmarkInfo& b) {
  const int page = Sign(a.StartPage, b.StartPage);
  return page != 0 ? page : Sign(a.Serial, b.Serial);
}

bool IsPageAnchorToken(const CString& text) {
  if (text.IsEmpty()) return false;
  for (const char* prefix : {"last", "b:", "d:", "l:"}) {
    if (text.Left(static_cast<int>(strlen(prefix))) == prefix) return true;
  }
  for (int i = 0; i < text.GetLength(); ++i) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool ParsePageRangeToken(const CString& token, CString& first, CString& last) {
  CString trimmed = token;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return false;
  first.Empty();
  last.Empty();
  CStringArray parts;
  for (int start = 0; start <= trimmed.GetLength();) {
    int dash = trimmed.Find('-', start);
    if (dash < 0) dash = trimmed.GetLength();
    if (dash > start) parts.Add(trimmed.Mid(start, dash - start));
    start = dash + 1;
  }
  if (parts.GetSize() >= 2) {
    CString a = parts[0], b = parts[1];
    a.Trim();
    b.Trim();
    if (!IsPageAnchorToken(a) || !IsPageAnchorToken(b)) return false;
    first = a;
    last = b;
    return true;
  }
  if (!IsPageAnchorToken(trimmed)) return false;
  first = trimmed;
  return true;
}

void CHighlightText::LoadFromCab(ASCab parent, const char* key) {
  ASCab sub = ASCabGetCab(parent, key);
  if (sub == nullptr) return;
  Text = GetCabStringW("Text", sub, CStringW());
  Note = GetCabStringW("Note", sub, CStringW());
  PageNum = ASCabGetInt(sub, "PageNum", 0);
  Color = ASCabGetInt(sub, "Color", 255);
}

void LoadHighlightTextList(ASCab parent, const char* key, CHighlightTextArray& items) {
  ASCab list = ASCabGetCab(parent, key);
  if (list == nullptr) return;
  for (INT_PTR n = 0;; ++n) {
    const CabItemKey itemKey(n);
    if (!ASCabKnown(list, itemKey)) break;
    CHighlightText item;
    item.LoadFromCab(list, itemKey);
    items.Add(item);
  }
}
