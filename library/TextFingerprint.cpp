#include "library/TextFingerprint.h"

#include <algorithm>

#include "foundation/RegularExpression.h"
#include "library/StopWords.h"
#include "platform/win/Windows.h"

namespace {

const char16_t kBuiltInHeaderPattern[] =
    u"(((From[ ]?:|To[ ]?:|Subject[ ]?:|CC[ ]?:|BCC[ ]?:|Sent[ ]?:|Date[ ]?:)[^\\n]+\\n)+)";
const char16_t kBuiltInSeparatorPattern[] = u"(-+Original Message-+)";

// Options recorded in the cache header's reserved bytes: a cache built otherwise is rebuilt.
const DWORD kOptionsRecorded = 0x80000000u;
const DWORD kOptionIncludeExtras = 0x01;
const DWORD kOptionStripHeaders = 0x02;
const DWORD kOptionMarkRemovedBlocks = 0x04;
const DWORD kOptionNormalizeText = 0x08;
const DWORD kOptionKeepCase = 0x10;
const DWORD kOptionSkipStopWords = 0x20;

DWORD HashText(const CStringW& text) {
  DWORD h = 2166136261u;
  for (int i = 0; i < text.GetLength(); ++i) h = (h ^ text[i]) * 16777619u;
  return h;
}

void PutLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool IsWordBreak(WCHAR c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

CTextFingerprintSettings& CTextFingerprint::Settings() {
  static CTextFingerprintSettings settings;
  return settings;
}

CTextFingerprint::CTextFingerprint() {
  const CTextFingerprintSettings& s = Settings();
  HeaderPattern = s.CustomHeaderPattern.IsEmpty() ? CStringW(kBuiltInHeaderPattern) : s.CustomHeaderPattern;
  SeparatorPattern = s.CustomSeparatorPattern.IsEmpty() ? CStringW(kBuiltInSeparatorPattern) : s.CustomSeparatorPattern;
}

CTextFingerprint::~CTextFingerprint() = default;

void CTextFingerprint::Clear() {
  Bits.ClearAll();
  PageCount = 0;
  TextLength = 0;
}

void CTextFingerprint::NormalizeFingerprintText(CStringW& text) {
  LPWSTR p = text.GetBuffer();
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i)
    if (!iswalnum(p[i])) p[i] = u' ';
  text.ReleaseBuffer(length);
  while (text.Replace(u"  ", u" ") > 0) {
  }
}

bool CTextFingerprint::AddText(const CStringW& input) {
  const CTextFingerprintSettings& s = Settings();
  CStringW text = input;
  CStringW expression = s.StripHeaders ? HeaderPattern : CStringW();
  if (!SeparatorPattern.IsEmpty()) expression = expression.IsEmpty() ? SeparatorPattern : expression + u"|" + SeparatorPattern;
  CRegularExpression blocks;
  CStringW replaced;
  if (!expression.IsEmpty() && blocks.CompileW(expression) &&
      blocks.ReplaceW(s.MarkRemovedBlocks ? u" XYZW " : u" ", text, replaced))
    text = replaced;
  if (s.NormalizeText) NormalizeFingerprintText(text);
  if (!s.KeepCase) text.MakeLower();
  TextLength += text.GetLength();
  if (!s.SkipStopWords)
    ClearStopWords();
  else
    EnsureStopWords();

  CStringWArray words;
  for (int i = 0; i < text.GetLength();) {
    while (i < text.GetLength() && IsWordBreak(text[i])) ++i;
    const int start = i;
    while (i < text.GetLength() && !IsWordBreak(text[i])) ++i;
    if (i == start) continue;
    const CStringW word = text.Mid(start, i - start);
    if (!IsStopWord(word)) words.Add(word);
  }
  if (words.GetSize() == 1) {
    Bits.SetWord(words[0]);
  } else {
    for (INT_PTR k = 0; k + 1 < words.GetSize(); ++k) Bits.SetWord(words[k] + u" " + words[k + 1] + u" ");
  }
  return true;
}

bool CTextFingerprint::AddPageTexts(const CString& path, int pageCount, const FingerprintPageTextProc& pageText,
                                    const CStringW& separator, FingerprintProgressProc progress, void* progressData) {
  Clear();
  PageCount = pageCount;
  CStringW gathered;
  bool completed = true;
  for (int page = 0; page < pageCount; ++page) {
    if (progress && !progress(path, page, pageCount, progressData)) {
      completed = false;
      break;
    }
    CStringW text;
    if (!pageText(page, text)) continue;
    if (page > 0 && !separator.IsEmpty()) text = separator + text;
    gathered += text;
  }
  AddText(gathered);
  return completed;
}

double CTextFingerprint::Overlap(const CTextFingerprint& a, const CTextFingerprint& b) {
  ULONGLONG here = 0;
  ULONGLONG both = 0;
  return a.Bits.OverlapRatio(b.Bits, here, both);
}

double CTextFingerprint::Compare(const CTextFingerprint& a, const CTextFingerprint& b, bool& aIsSmaller, bool& bIsSmaller) {
  const ULONGLONG countA = a.Bits.CountSetBits();
  const ULONGLONG countB = b.Bits.CountSetBits();
  aIsSmaller = countA <= countB;
  bIsSmaller = !aIsSmaller;
  const CTextFingerprintSettings& s = Settings();
  if ((s.RequireEqualPageCount && a.PageCount != b.PageCount) || (s.RequireEqualLength && a.TextLength != b.TextLength))
    return 0.0;
  return aIsSmaller ? Overlap(a, b) : Overlap(b, a);
}

DWORD CTextFingerprint::CacheOptions() const {
  const CTextFingerprintSettings& s = Settings();
  DWORD options = kOptionsRecorded;
  if (m_includeExtras) options |= kOptionIncludeExtras;
  if (s.StripHeaders) options |= kOptionStripHeaders;
  if (s.MarkRemovedBlocks) options |= kOptionMarkRemovedBlocks;
  if (s.NormalizeText) options |= kOptionNormalizeText;
  if (s.KeepCase) options |= kOptionKeepCase;
  if (s.SkipStopWords) options |= kOptionSkipStopWords;
  return options;
}

void CTextFingerprint::MakeCacheHeader(BYTE* header) const {
  std::fill(header, header + kCacheHeaderSize, 0);
  PutLE32(header, kCacheTag);
  PutLE32(header + 4, static_cast<DWORD>(PageCount));
  PutLE32(header + 8, static_cast<DWORD>(TextLength));
  PutLE32(header + 12, CacheOptions());
  PutLE32(header + 16, HashText(HeaderPattern + u"\n" + SeparatorPattern));
}

bool CTextFingerprint::SaveToFile(const CString& path) const {
  BYTE header[kCacheHeaderSize];
  MakeCacheHeader(header);
  return Bits.SaveToFileWithHeader(path, header, kCacheHeaderSize);
}
