// The class library's string: CStringA holds narrow text (UTF-8, char), CStringW wide text (UTF-16,
// char16_t); CString is the narrow one. Values, not references: copies are independent.
// Conversions between the widths go through the ANSI code page, which is UTF-8 on this system.
// Positions and lengths count units of the string's own width. Narrow case operations are ASCII-only;
// wide ones map each UTF-16 unit with Unicode simple case mapping. Neither depends on the process locale.
#pragma once

#include <string>
#include <type_traits>

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/StringFormat.h"

template <typename BaseType>
class CStringT;

typedef CStringT<char> CStringA;
typedef CStringT<char16_t> CStringW;
typedef CStringA CString;

template <typename BaseType>
class QV_MFC_API CStringT {
 public:
  typedef BaseType XCHAR;
  typedef XCHAR* PXSTR;
  typedef const XCHAR* PCXSTR;
  typedef std::conditional_t<std::is_same_v<BaseType, char>, char16_t, char> YCHAR;
  typedef YCHAR* PYSTR;
  typedef const YCHAR* PCYSTR;
  typedef std::basic_string<XCHAR> StdString;

  CStringT() = default;
  CStringT(const CStringT& s) : m_p(s.IsEmpty() ? nullptr : new StdString(*s.m_p)) {}
  CStringT(CStringT&& s) noexcept : m_p(s.m_p) { s.m_p = nullptr; }
  CStringT(PCXSTR psz) { if (psz && *psz) m_p = new StdString(psz); }  // null is the empty string
  CStringT(PCYSTR psz);                                          // converted
  CStringT(const unsigned char* psz);                            // narrow bytes
  CStringT(PCXSTR pch, int nLength);                             // nLength units, NULs included
  CStringT(PCYSTR pch, int nLength);                             // nLength units of the other width
  explicit CStringT(XCHAR ch, int nRepeat = 1);
  explicit CStringT(YCHAR ch, int nRepeat = 1);
  CStringT(const CStringT<YCHAR>& other);                        // converted
  ~CStringT() { delete m_p; }

  CStringT& operator=(const CStringT& s) {
    if (s.IsEmpty())
      Empty();
    else if (&s != this)
      Mut() = *s.m_p;
    return *this;
  }
  CStringT& operator=(CStringT&& s) noexcept {
    if (&s != this) {
      delete m_p;
      m_p = s.m_p;
      s.m_p = nullptr;
    }
    return *this;
  }
  CStringT& operator=(PCXSTR psz);
  CStringT& operator=(PCYSTR psz);
  CStringT& operator=(const unsigned char* psz);
  CStringT& operator=(XCHAR ch);
  CStringT& operator=(YCHAR ch);
  CStringT& operator=(const CStringT<YCHAR>& other);

  CStringT& operator+=(const CStringT& s) { Mut() += s.Str(); return *this; }
  CStringT& operator+=(PCXSTR psz) { if (psz) Mut() += psz; return *this; }
  CStringT& operator+=(PCYSTR psz);
  CStringT& operator+=(XCHAR ch) { Mut() += ch; return *this; }
  CStringT& operator+=(YCHAR ch);
  CStringT& operator+=(const CStringT<YCHAR>& other);

  // Access.
  int GetLength() const { return m_p ? static_cast<int>(m_p->size()) : 0; }
  bool IsEmpty() const { return !m_p || m_p->empty(); }
  void Empty() { if (m_p) m_p->clear(); }
  PCXSTR GetString() const { return Str().c_str(); }
  operator PCXSTR() const { return Str().c_str(); }
  XCHAR GetAt(int iChar) const;                 // CInvalidArgException outside 0..GetLength()-1
  void SetAt(int iChar, XCHAR ch);              // likewise
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
  XCHAR operator[](I iChar) const {
    if constexpr (std::is_signed_v<I>) {
      const long long i = static_cast<long long>(iChar);
      return GetAt(i < 0 || i > 0x7fffffffLL ? -1 : static_cast<int>(i));
    } else {
      return GetAt(static_cast<unsigned long long>(iChar) > 0x7fffffffULL ? -1 : static_cast<int>(iChar));
    }
  }
  void SetString(PCXSTR psz);
  void SetString(PCXSTR pch, int nLength);
  void Append(PCXSTR psz) { if (psz) Mut() += psz; }
  void Append(PCXSTR pch, int nLength);
  void Append(const CStringT& s) { Mut() += s.Str(); }
  void AppendChar(XCHAR ch) { Mut() += ch; }
  void Truncate(int nNewLength);
  void Preallocate(int nLength);
  void FreeExtra() { if (m_p) m_p->shrink_to_fit(); }
  int GetAllocLength() const { return m_p ? static_cast<int>(m_p->capacity()) : 0; }

  // Extraction. Positions and counts are clamped to the string.
  CStringT Left(int nCount) const;
  CStringT Mid(int iFirst) const;
  CStringT Mid(int iFirst, int nCount) const;
  CStringT Right(int nCount) const;
  CStringT SpanIncluding(PCXSTR pszCharSet) const;
  CStringT SpanExcluding(PCXSTR pszCharSet) const;
  // The next token after iStart, skipping leading delimiters; iStart becomes -1 (and the result empty)
  // when no token is left. A negative iStart raises CInvalidArgException.
  CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

  // Searching; -1 when not found or iStart is beyond the end.
  int Find(XCHAR ch, int iStart = 0) const;
  int Find(PCXSTR pszSub, int iStart = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR pszCharSet) const;

  // Changing; the counts returned are those of the class library.
  int Replace(XCHAR chOld, XCHAR chNew);
  int Replace(PCXSTR pszOld, PCXSTR pszNew);
  int Remove(XCHAR ch);
  int Insert(int iIndex, XCHAR ch);
  int Insert(int iIndex, PCXSTR psz);
  int Delete(int iIndex, int nCount = 1);
  CStringT& Trim();
  CStringT& Trim(XCHAR chTarget);
  CStringT& Trim(PCXSTR pszTargets);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR chTarget);
  CStringT& TrimLeft(PCXSTR pszTargets);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR chTarget);
  CStringT& TrimRight(PCXSTR pszTargets);
  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();

  // Comparing: code-unit order (narrow bytes as unsigned, which is code point order for UTF-8).
  // Collate is the C locale's collation, which is the same order.
  int Compare(PCXSTR psz) const;
  int Compare(const CStringT& s) const;
  int CompareNoCase(PCXSTR psz) const;
  int Collate(PCXSTR psz) const { return Compare(psz); }
  int CollateNoCase(PCXSTR psz) const { return CompareNoCase(psz); }

  // Direct buffer access. GetBuffer(n) gives room for at least n units plus the terminator and keeps the
  // text; ReleaseBuffer(-1) takes the length up to the first NUL. GetBufferSetLength(n) sets the length.
  PXSTR GetBuffer();
  PXSTR GetBuffer(int nMinBufferLength);
  PXSTR GetBufferSetLength(int nLength);
  void ReleaseBuffer(int nNewLength = -1);
  void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }

  // Formatting (see StringFormat.h for the conversion rules). String objects may be passed directly.
  template <typename... Args>
  void Format(PCXSTR pszFormat, const Args&... args) {
    const QvFormatArg list[sizeof...(Args) + 1] = {QvMakeFormatArg(args)...};
    StdString out;
    QvFormatAppend<XCHAR>(out, pszFormat, list, sizeof...(Args));
    Mut().swap(out);
  }
  template <typename... Args>
  void AppendFormat(PCXSTR pszFormat, const Args&... args) {
    const QvFormatArg list[sizeof...(Args) + 1] = {QvMakeFormatArg(args)...};
    StdString out;
    QvFormatAppend<XCHAR>(out, pszFormat, list, sizeof...(Args));
    Mut() += out;
  }
  void FormatV(PCXSTR pszFormat, va_list args);
  void AppendFormatV(PCXSTR pszFormat, va_list args);

  // The string resource nID of the module (see StringResources.h); FALSE, and the string unchanged, when
  // there is none.
  BOOL LoadString(UINT nID);

  // The text as a standard string (for code of this system that talks to standard interfaces).
  const StdString& Std() const { return Str(); }

  // Operators.
  friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, XCHAR b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(XCHAR a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend bool operator==(const CStringT& a, const CStringT& b) { return a.Str() == b.Str(); }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
  friend bool operator==(const CStringT& a, XCHAR b) { return a.GetLength() == 1 && a.Str()[0] == b; }
  friend bool operator==(XCHAR a, const CStringT& b) { return b == a; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
  friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
  friend bool operator!=(PCXSTR a, const CStringT& b) { return !(b == a); }
  friend bool operator!=(const CStringT& a, XCHAR b) { return !(a == b); }
  friend bool operator!=(XCHAR a, const CStringT& b) { return !(b == a); }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
  friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
  friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
  friend bool operator<=(PCXSTR a, const CStringT& b) { return b.Compare(a) >= 0; }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
  friend bool operator>=(PCXSTR a, const CStringT& b) { return b.Compare(a) <= 0; }

 private:
  void AssignOther(PCYSTR pch, size_t nLength);
  void AppendOther(PCYSTR pch, size_t nLength);

  // One pointer, null for the empty string: the object holds no pointer into itself, so arrays of strings
  // (and records holding them) may be moved byte by byte, as the C runtime's qsort does.
  const StdString& Str() const { return m_p ? *m_p : EmptyStd(); }
  StdString& Mut() {
    if (!m_p) m_p = new StdString();
    return *m_p;
  }
  static const StdString& EmptyStd();

  StdString* m_p = nullptr;
};

extern template class QV_MFC_API CStringT<char>;
extern template class QV_MFC_API CStringT<char16_t>;
static_assert(sizeof(CStringA) == sizeof(void*) && sizeof(CStringW) == sizeof(void*), "a string is one pointer");

inline QvFormatArg QvMakeFormatArg(const CStringA& s) {
  QvFormatArg arg;
  arg.kind = QvFormatArg::kNarrow, arg.a = s.GetString();
  return arg;
}
inline QvFormatArg QvMakeFormatArg(const CStringW& s) {
  QvFormatArg arg;
  arg.kind = QvFormatArg::kWide, arg.w = s.GetString();
  return arg;
}

// The units of a null-terminated narrow or wide text (a null pointer has none).
QV_MFC_API size_t QvStrLen(const char* s);
QV_MFC_API size_t QvStrLen(const char16_t* s);
