#include "library/TextFingerprint.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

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

// The expression of removed blocks, compiled and studied; null when it does not compile. Unstudied, the
// search tries every position of the text and costs milliseconds on a text of a few thousand words; studied,
// it skips to where a header or separator can start. The expression changes only with the settings, so the
// last one made is kept for the texts that follow (the plug-in runs on one thread).
CRegularExpression* BlockExpression(const CStringW& expression) {
  static CRegularExpression compiled;
  static CStringW compiledFrom;
  static bool compiles = false;
  if (compiledFrom.IsEmpty() || compiledFrom != expression) {
    compiledFrom = expression;
    compiles = compiled.CompileW(expression);
    if (compiles) compiled.Study();
  }
  return compiles ? &compiled : nullptr;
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
  // Every character that is not a letter or digit becomes a blank, and every run of blanks one blank.
  const int length = text.GetLength();
  std::u16string out;
  out.reserve(static_cast<size_t>(length));
  bool blank = false;
  for (int i = 0; i < length; ++i) {
    const WCHAR c = text[i];
    const bool alnum = c < 0x80 ? std::isalnum(static_cast<unsigned char>(c)) != 0 : iswalnum(c) != 0;
    if (alnum) {
      out += c;
      blank = false;
    } else if (!blank) {
      out += u' ';
      blank = true;
    }
  }
  text = CStringW(out.data(), static_cast<int>(out.size()));
}

bool CTextFingerprint::AddText(const CStringW& input) {
  const CTextFingerprintSettings& s = Settings();
  CStringW text = input;
  CStringW expression = s.StripHeaders ? HeaderPattern : CStringW();
  if (!SeparatorPattern.IsEmpty()) expression = expression.IsEmpty() ? SeparatorPattern : expression + u"|" + SeparatorPattern;
  CRegularExpression* blocks = expression.IsEmpty() ? nullptr : BlockExpression(expression);
  CStringW replaced;
  if (blocks && blocks->ReplaceW(s.MarkRemovedBlocks ? u" XYZW " : u" ", text, replaced)) text = replaced;
  if (s.NormalizeText) NormalizeFingerprintText(text);
  if (!s.KeepCase) text.MakeLower();
  TextLength += text.GetLength();
  if (!s.SkipStopWords)
    ClearStopWords();
  else
    EnsureStopWords();

  // Words as spans of the text; words longer than every stop word need no lookup.
  const int longestStopWord = GetLongestStopWord();
  const LPCWSTR p = text.GetString();
  const int length = text.GetLength();
  std::vector<std::pair<int, int>> words;
  for (int i = 0; i < length;) {
    while (i < length && IsWordBreak(p[i])) ++i;
    const int start = i;
    while (i < length && !IsWordBreak(p[i])) ++i;
    if (i == start) continue;
    if (i - start <= longestStopWord && IsStopWord(CStringW(p + start, i - start))) continue;
    words.emplace_back(start, i - start);
  }
  if (words.size() == 1) {
    Bits.SetWordN(p + words[0].first, words[0].second);
    return true;
  }
  // The hash of "first second " made without the text: the hash goes on from the first word's.
  const WCHAR blank = u' ';
  for (size_t k = 0; k + 1 < words.size(); ++k) {
    WORD h = HashWordN(p + words[k].first, words[k].second);
    h = HashWordContinue(h, &blank, 1);
    h = HashWordContinue(h, p + words[k + 1].first, words[k + 1].second);
    h = HashWordContinue(h, &blank, 1);
    Bits.SetBits(h, 1, 1);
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
