/*
 * Implements the members of the string template and instantiates them for char and char16_t,
 * backed by one heap std::basic_string per object. Const members read through Str(), which yields
 * a shared empty string while the pointer is null; changing members go through Mut(), which
 * allocates on first use. Text of the other width handed in by a caller passes through AssignOther
 * or AppendOther to the Convert overloads. Bad lengths and indexes throw in the access and buffer
 * members, while extraction, insertion and deletion clamp them. After writing through a pointer
 * from GetBuffer, a caller uses ReleaseBuffer to set the length again.
 */
#include "platform/mfc/CStringT.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/mfc/CException.h"
#include "platform/mfc/StringResources.h"
#include "platform/win/WinCodePage.h"

// A null pointer counts as zero units, which lets the converting constructors and operators pass
// one on without a test of their own.
size_t QvStrLen(const char* s) { return s ? std::char_traits<char>::length(s) : 0; }
size_t QvStrLen(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

namespace {

// Conversions through the ANSI code page (UTF-8).
// Plain ASCII, the common case, needs no code-page conversion.
template <typename From, typename To>
bool ConvertAscii(const From* src, size_t n, std::basic_string<To>& out) {
  // The check covers the whole source before out is touched, so a false return leaves out as the
  // caller cleared it. A negative char becomes a huge unsigned value and fails the test too.
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned>(src[i]) >= 0x80) return false;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<To>(src[i]);
  return true;
}

// Leaves out empty when n is 0 or the conversion fails. The output is cleared first, so appending
// needs a separate string, as in AppendOther.
void Convert(const char16_t* src, size_t n, std::string& out) {
  out.clear();
  if (n == 0 || ConvertAscii(src, n, out)) return;
  // The first call has no buffer and only returns the size needed; the second fills that many
  // units. Because n is given explicitly, NULs inside the text are converted too and no terminator
  // is counted.
  const int need = WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return;
  out.resize(static_cast<size_t>(need));
  WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(n), &out[0], need, nullptr, nullptr);
}

void Convert(const char* src, size_t n, std::u16string& out) {
  out.clear();
  if (n == 0 || ConvertAscii(src, n, out)) return;
  // The size is in UTF-16 units here: the three UTF-8 bytes of U+20AC need one, a four-byte
  // sequence needs two.
  const int need = MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(n), nullptr, 0);
  if (need <= 0) return;
  out.resize(static_cast<size_t>(need));
  MultiByteToWideChar(CP_ACP, 0, src, static_cast<int>(n), &out[0], need);
}

// Bytes of multi-byte UTF-8 sequences never match, so trimming white space cannot cut a character
// apart. It also means that a no-break space stays in narrow text, while the wide overload counts
// it as white space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsSpace(char16_t c) { return u_isUWhiteSpace(c) != 0; }

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// One unit maps to one unit, so the length is kept; halves of surrogate pairs have no mapping and
// stay as they are.
char16_t ToUpper(char16_t c) { return static_cast<char16_t>(u_toupper(c)); }
char16_t ToLower(char16_t c) { return static_cast<char16_t>(u_tolower(c)); }

// Code of a unit for ordering: narrow bytes compare as unsigned.
unsigned Code(char c) { return static_cast<unsigned char>(c); }
unsigned Code(char16_t c) { return c; }

// When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives -1.
// Ignoring case folds to lower case, which also affects order: '_' (0x5F) sorts after 'A' (0x41)
// with case, but before it without, as 'A' is then 0x61.
template <typename X>
int CompareUnits(const X* a, size_t na, const X* b, size_t nb, bool noCase) {
  const size_t n = std::min(na, nb);
  for (size_t i = 0; i < n; ++i) {
    const unsigned ca = Code(noCase ? ToLower(a[i]) : a[i]);
    const unsigned cb = Code(noCase ? ToLower(b[i]) : b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The set ends at its NUL, so a NUL unit in the text is never a member. A null set has no members:
// SpanIncluding then returns nothing, SpanExcluding the whole string, and the trims remove
// nothing.
template <typename X>
bool InSet(X c, const X* set) {
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

void Reverse(std::string& s) {
  // Whole UTF-8 sequences are kept in order, as the multi-byte reversal of the C runtime does.
  std::string out(s.size(), '\0');
  // i walks the source forward while end walks the output backward. For the bytes 61 C3 A9, 61
  // lands at index 2, then C3 A9 is copied as a pair to index 0, giving C3 A9 61.
  size_t i = 0, end = s.size();
  while (i < s.size()) {
    size_t len = 1;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte takes along at most three continuation bytes. A stray continuation byte moves
    // alone, so each source byte is copied exactly once even in malformed text.
    if (c >= 0xC0) {
      while (i + len < s.size() && len < 4 && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    }
    end -= len;
    std::copy(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + len),
              out.begin() + static_cast<std::ptrdiff_t>(end));
    i += len;
  }
  s.swap(out);
}

void Reverse(std::u16string& s) { std::reverse(s.begin(), s.end()); }

// Resource text is UTF-16, so the narrow string converts it and the wide one copies it; LoadString
// selects the overload by the type of its own string.
void AssignResource(std::string& s, const std::u16string& text) { Convert(text.data(), text.size(), s); }
void AssignResource(std::u16string& s, const std::u16string& text) { s = text; }

}  // namespace

template <typename X>
CStringT<X>::CStringT(PCYSTR psz) {
  AssignOther(psz, QvStrLen(psz));
}

template <typename X>
CStringT<X>::CStringT(const unsigned char* psz) : CStringT(reinterpret_cast<const char*>(psz)) {}

// A zero length accepts a null pointer and allocates nothing.
template <typename X>
CStringT<X>::CStringT(PCXSTR pch, int nLength) {
  if (nLength < 0 || (!pch && nLength > 0)) AfxThrowInvalidArgException();
  if (nLength > 0) Mut().assign(pch, static_cast<size_t>(nLength));
}

template <typename X>
CStringT<X>::CStringT(PCYSTR pch, int nLength) {
  if (nLength < 0 || (!pch && nLength > 0)) AfxThrowInvalidArgException();
  AssignOther(pch, static_cast<size_t>(nLength));
}

template <typename X>
CStringT<X>::CStringT(XCHAR ch, int nRepeat) {
  if (nRepeat > 0) Mut().assign(static_cast<size_t>(nRepeat), ch);
}

// The character is converted once and the result appended nRepeat times, as it can take several
// units: U+00E9 repeated three times gives six bytes in a narrow string.
template <typename X>
CStringT<X>::CStringT(YCHAR ch, int nRepeat) {
  if (nRepeat <= 0) return;
  const CStringT one(&ch, 1);
  for (int i = 0; i < nRepeat; ++i) Mut() += one.Str();
}

template <typename X>
CStringT<X>::CStringT(const CStringT<YCHAR>& other) {
  AssignOther(other.GetString(), static_cast<size_t>(other.GetLength()));
}

template <typename X>
CStringT<X>& CStringT<X>::operator=(PCXSTR psz) {
  if (!psz)
    Empty();
  else
    Mut().assign(psz);  // safe when psz points into this string
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator=(PCYSTR psz) {
  AssignOther(psz, QvStrLen(psz));
  return *this;
}

// The temporary copies or converts, depending on the width, and is then moved in; null gives an
// empty string.
template <typename X>
CStringT<X>& CStringT<X>::operator=(const unsigned char* psz) {
  return *this = CStringT(psz);
}

template <typename X>
CStringT<X>& CStringT<X>::operator=(XCHAR ch) {
  Mut().assign(1, ch);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator=(YCHAR ch) {
  AssignOther(&ch, 1);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator=(const CStringT<YCHAR>& other) {
  AssignOther(other.GetString(), static_cast<size_t>(other.GetLength()));
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator+=(PCYSTR psz) {
  AppendOther(psz, QvStrLen(psz));
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator+=(YCHAR ch) {
  AppendOther(&ch, 1);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::operator+=(const CStringT<YCHAR>& other) {
  AppendOther(other.GetString(), static_cast<size_t>(other.GetLength()));
  return *this;
}

template <typename X>
void CStringT<X>::AssignOther(PCYSTR pch, size_t nLength) {
  if (!pch || nLength == 0) {
    // Empty() clears an allocated string but keeps the object, so an empty string does not always
    // have a null pointer.
    Empty();
    return;
  }
  Convert(pch, nLength, Mut());
}

template <typename X>
void CStringT<X>::AppendOther(PCYSTR pch, size_t nLength) {
  if (!pch || nLength == 0) return;
  // Convert clears its output, so the new text needs a string of its own before it can be
  // appended.
  StdString tail;
  Convert(pch, nLength, tail);
  Mut() += tail;
}

// operator[] passes -1 for an index that does not fit an int, which ends in this throw.
template <typename X>
X CStringT<X>::GetAt(int iChar) const {
  if (iChar < 0 || iChar >= GetLength()) AfxThrowInvalidArgException();
  return Str()[static_cast<size_t>(iChar)];
}

template <typename X>
void CStringT<X>::SetAt(int iChar, XCHAR ch) {
  if (iChar < 0 || iChar >= GetLength()) AfxThrowInvalidArgException();
  Mut()[static_cast<size_t>(iChar)] = ch;
}

template <typename X>
void CStringT<X>::SetString(PCXSTR psz) {
  *this = psz;
}

template <typename X>
void CStringT<X>::SetString(PCXSTR pch, int nLength) {
  if (nLength < 0 || (!pch && nLength > 0)) AfxThrowInvalidArgException();
  if (nLength == 0)
    Empty();
  else
    Mut().assign(pch, static_cast<size_t>(nLength));
}

template <typename X>
void CStringT<X>::Append(PCXSTR pch, int nLength) {
  if (nLength < 0 || (!pch && nLength > 0)) AfxThrowInvalidArgException();
  if (nLength > 0) Mut().append(pch, static_cast<size_t>(nLength));
}

// Only shortens: a length above the current one throws instead of padding.
template <typename X>
void CStringT<X>::Truncate(int nNewLength) {
  if (nNewLength < 0 || nNewLength > GetLength()) AfxThrowInvalidArgException();
  Mut().resize(static_cast<size_t>(nNewLength));
}

// Reserves capacity only; length and text stay as they are, and zero or less is ignored.
template <typename X>
void CStringT<X>::Preallocate(int nLength) {
  if (nLength > 0) Mut().reserve(static_cast<size_t>(nLength));
}

template <typename X>
CStringT<X> CStringT<X>::Left(int nCount) const {
  nCount = std::max(0, std::min(nCount, GetLength()));
  return CStringT(Str().data(), nCount);
}

// Passes the whole length as the count and lets the other overload cut it down: Mid(2) of "hello"
// asks for 5 units and gets 5 - 2 = 3.
template <typename X>
CStringT<X> CStringT<X>::Mid(int iFirst) const {
  return Mid(iFirst, GetLength());
}

// A negative start becomes 0 without shortening the count, so Mid(-2, 3) of "hello" is "hel".
template <typename X>
CStringT<X> CStringT<X>::Mid(int iFirst, int nCount) const {
  const int len = GetLength();
  iFirst = std::max(0, iFirst);
  nCount = std::max(0, nCount);
  if (iFirst >= len) return CStringT();
  // Comparing with len - iFirst, instead of adding start and count, keeps a huge count from
  // overflowing.
  nCount = std::min(nCount, len - iFirst);
  return CStringT(Str().data() + iFirst, nCount);
}

template <typename X>
CStringT<X> CStringT<X>::Right(int nCount) const {
  const int len = GetLength();
  nCount = std::max(0, std::min(nCount, len));
  return CStringT(Str().data() + (len - nCount), nCount);
}

template <typename X>
CStringT<X> CStringT<X>::SpanIncluding(PCXSTR pszCharSet) const {
  size_t n = 0;
  while (n < Str().size() && InSet(Str()[n], pszCharSet)) ++n;
  return Left(static_cast<int>(n));
}

template <typename X>
CStringT<X> CStringT<X>::SpanExcluding(PCXSTR pszCharSet) const {
  size_t n = 0;
  while (n < Str().size() && !InSet(Str()[n], pszCharSet)) ++n;
  return Left(static_cast<int>(n));
}

// iStart carries the position between calls. With "a,,b" and ",", the first call returns "a" and
// sets 2, the second skips the comma there, returns "b" and sets 5, and the third returns an empty
// string and sets -1. The caller has to stop then, since passing -1 back in throws.
template <typename X>
CStringT<X> CStringT<X>::Tokenize(PCXSTR pszTokens, int& iStart) const {
  if (iStart < 0) AfxThrowInvalidArgException();
  const int len = GetLength();
  if (!pszTokens || !*pszTokens) {
    // No delimiters: the rest is one token. The class library leaves iStart as it was here, which makes
    // a caller's loop endless; moving it to the end ends the loop at the next call.
    if (iStart < len) {
      const CStringT rest = Mid(iStart);
      iStart = len;
      return rest;
    }
  } else if (iStart < len) {
    int from = iStart;
    while (from < len && InSet(Str()[static_cast<size_t>(from)], pszTokens)) ++from;
    if (from < len) {
      int until = from;
      while (until < len && !InSet(Str()[static_cast<size_t>(until)], pszTokens)) ++until;
      // Steps past the delimiter. If the token ran to the end this is len + 1, which the iStart <
      // len tests treat as the end.
      iStart = until + 1;
      return Mid(from, until - from);
    }
  }
  iStart = -1;
  return CStringT();
}

template <typename X>
int CStringT<X>::Find(XCHAR ch, int iStart) const {
  if (iStart < 0 || iStart >= GetLength()) return -1;
  const size_t at = Str().find(ch, static_cast<size_t>(iStart));
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

// Unlike the search for a single unit, a start equal to the length is allowed, so an empty pszSub
// is found at the very end: Find("", 5) in "hello" returns 5.
template <typename X>
int CStringT<X>::Find(PCXSTR pszSub, int iStart) const {
  if (!pszSub || iStart < 0 || iStart > GetLength()) return -1;
  const size_t at = Str().find(pszSub, static_cast<size_t>(iStart));
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename X>
int CStringT<X>::ReverseFind(XCHAR ch) const {
  const size_t at = Str().rfind(ch);
  return at == StdString::npos ? -1 : static_cast<int>(at);
}

template <typename X>
int CStringT<X>::FindOneOf(PCXSTR pszCharSet) const {
  for (size_t i = 0; i < Str().size(); ++i)
    if (InSet(Str()[i], pszCharSet)) return static_cast<int>(i);
  return -1;
}

template <typename X>
int CStringT<X>::Replace(XCHAR chOld, XCHAR chNew) {
  if (chOld == chNew) return 0;
  int count = 0;
  for (auto& c : Mut()) {
    if (c == chOld) {
      c = chNew;
      ++count;
    }
  }
  return count;
}

template <typename X>
int CStringT<X>::Replace(PCXSTR pszOld, PCXSTR pszNew) {
  const size_t oldLen = QvStrLen(pszOld);
  // An empty search text would match without advancing, and the loop below would never end.
  if (oldLen == 0) return 0;
  const StdString from(pszOld, oldLen);
  const StdString to(pszNew ? pszNew : StdString());  // copies: the arguments may point into this string
  size_t at = Mut().find(from);
  if (at == StdString::npos) return 0;
  StdString out;
  out.reserve(Mut().size());
  size_t done = 0;
  int count = 0;
  // The search resumes behind each match in the unchanged source, so inserted text is not searched
  // again and matches do not overlap: replacing "aa" by "a" in "aaa" gives "aa" and a count of 1.
  for (; at != StdString::npos; at = Mut().find(from, done)) {
    out.append(Mut(), done, at - done);
    out += to;
    done = at + oldLen;
    ++count;
  }
  out.append(Mut(), done, StdString::npos);
  Mut().swap(out);
  return count;
}

template <typename X>
int CStringT<X>::Remove(XCHAR ch) {
  const size_t before = Mut().size();
  // std::remove packs the kept units to the front and returns their new end; the erase drops the
  // leftover tail.
  Mut().erase(std::remove(Mut().begin(), Mut().end(), ch), Mut().end());
  return static_cast<int>(before - Mut().size());
}

template <typename X>
int CStringT<X>::Insert(int iIndex, XCHAR ch) {
  iIndex = std::max(0, std::min(iIndex, GetLength()));
  Mut().insert(static_cast<size_t>(iIndex), 1, ch);
  return GetLength();
}

// A negative index inserts at the front and one past the end appends. The result is the new
// length, also when nothing was inserted.
template <typename X>
int CStringT<X>::Insert(int iIndex, PCXSTR psz) {
  iIndex = std::max(0, std::min(iIndex, GetLength()));
  if (psz && *psz) {
    // A copy, as psz may point into the buffer that the insert shifts or reallocates.
    const StdString text(psz);
    Mut().insert(static_cast<size_t>(iIndex), text);
  }
  return GetLength();
}

// Returns the length that remains, not the number removed: Delete(3, 10) on "hello" erases min(10,
// 2) = 2 units and returns 3.
template <typename X>
int CStringT<X>::Delete(int iIndex, int nCount) {
  const int len = GetLength();
  iIndex = std::max(0, iIndex);
  if (nCount > 0 && iIndex < len) Mut().erase(static_cast<size_t>(iIndex), static_cast<size_t>(std::min(nCount, len - iIndex)));
  return GetLength();
}

// With the end trimmed first, the front trim has fewer units to move down.
template <typename X>
CStringT<X>& CStringT<X>::Trim() {
  return TrimRight().TrimLeft();
}

template <typename X>
CStringT<X>& CStringT<X>::Trim(XCHAR chTarget) {
  return TrimRight(chTarget).TrimLeft(chTarget);
}

template <typename X>
CStringT<X>& CStringT<X>::Trim(PCXSTR pszTargets) {
  return TrimRight(pszTargets).TrimLeft(pszTargets);
}

template <typename X>
CStringT<X>& CStringT<X>::TrimLeft() {
  // Counting first and erasing once moves the remaining text a single time.
  size_t n = 0;
  while (n < Mut().size() && IsSpace(Mut()[n])) ++n;
  Mut().erase(0, n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::TrimLeft(XCHAR chTarget) {
  size_t n = 0;
  while (n < Mut().size() && Mut()[n] == chTarget) ++n;
  Mut().erase(0, n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::TrimLeft(PCXSTR pszTargets) {
  size_t n = 0;
  while (n < Mut().size() && InSet(Mut()[n], pszTargets)) ++n;
  Mut().erase(0, n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::TrimRight() {
  // The n > 0 test comes first, so a string made up of white space shrinks to empty without a read
  // before its start.
  size_t n = Mut().size();
  while (n > 0 && IsSpace(Mut()[n - 1])) --n;
  Mut().resize(n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::TrimRight(XCHAR chTarget) {
  size_t n = Mut().size();
  while (n > 0 && Mut()[n - 1] == chTarget) --n;
  Mut().resize(n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::TrimRight(PCXSTR pszTargets) {
  size_t n = Mut().size();
  while (n > 0 && InSet(Mut()[n - 1], pszTargets)) --n;
  Mut().resize(n);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::MakeUpper() {
  for (auto& c : Mut()) c = ToUpper(c);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::MakeLower() {
  for (auto& c : Mut()) c = ToLower(c);
  return *this;
}

template <typename X>
CStringT<X>& CStringT<X>::MakeReverse() {
  Reverse(Mut());
  return *this;
}

// For a null psz the length is 0, so the substitute pointer is not read. A psz ends at its first
// NUL, whereas NULs inside this string count as units.
template <typename X>
int CStringT<X>::Compare(PCXSTR psz) const {
  return CompareUnits(Str().data(), Str().size(), psz ? psz : StdString().c_str(), QvStrLen(psz), false);
}

template <typename X>
int CStringT<X>::Compare(const CStringT& s) const {
  return CompareUnits(Str().data(), Str().size(), s.Str().data(), s.Str().size(), false);
}

template <typename X>
int CStringT<X>::CompareNoCase(PCXSTR psz) const {
  static const XCHAR empty = 0;
  return CompareUnits(Str().data(), Str().size(), psz ? psz : &empty, QvStrLen(psz), true);
}

// An empty string gets its storage here, and the pointer then refers to the terminator. It holds
// only until the text is reallocated or replaced.
template <typename X>
X* CStringT<X>::GetBuffer() {
  return &Mut()[0];
}

// Raises the real length, not just the capacity, and fills with NULs, which is how
// ReleaseBuffer(-1) finds the end of the text: "abc" after GetBuffer(10) has length 10, and goes
// back to 3 if nothing is written.
template <typename X>
X* CStringT<X>::GetBuffer(int nMinBufferLength) {
  if (nMinBufferLength < 0) AfxThrowInvalidArgException();
  if (static_cast<size_t>(nMinBufferLength) > Mut().size()) Mut().resize(static_cast<size_t>(nMinBufferLength));
  return &Mut()[0];
}

template <typename X>
X* CStringT<X>::GetBufferSetLength(int nLength) {
  if (nLength < 0) AfxThrowInvalidArgException();
  Mut().resize(static_cast<size_t>(nLength));
  return &Mut()[0];
}

// An explicit length may not exceed the current size, which GetBuffer has set, because units
// beyond it were not part of the buffer.
template <typename X>
void CStringT<X>::ReleaseBuffer(int nNewLength) {
  if (nNewLength < 0) {
    nNewLength = static_cast<int>(std::char_traits<X>::length(Mut().c_str()));
  } else if (static_cast<size_t>(nNewLength) > Mut().size()) {
    AfxThrowInvalidArgException();
  }
  Mut().resize(static_cast<size_t>(nNewLength));
}

// The arguments may point into this string's own text, so that text stays untouched until the
// formatting is done.
template <typename X>
void CStringT<X>::FormatV(PCXSTR pszFormat, va_list args) {
  StdString out;
  QvFormatAppendV<X>(out, pszFormat, args);
  Mut().swap(out);
}

template <typename X>
void CStringT<X>::AppendFormatV(PCXSTR pszFormat, va_list args) {
  StdString out;
  QvFormatAppendV<X>(out, pszFormat, args);
  Mut() += out;
}

template <typename X>
BOOL CStringT<X>::LoadString(UINT nID) {
  std::u16string text;
  if (!QvFindStringResource(nID, text)) return FALSE;
  AssignResource(Mut(), text);
  return TRUE;
}

// Built on first use, so strings used during the construction of other static objects find it
// ready.
template <typename X>
const typename CStringT<X>::StdString& CStringT<X>::EmptyStd() {
  static const StdString empty;
  return empty;
}

// The member definitions above are visible only in this source, so both widths are generated here;
// the header's extern template declarations rely on it.
template class CStringT<char>;
template class CStringT<char16_t>;
