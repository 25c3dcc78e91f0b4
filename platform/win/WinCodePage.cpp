/*
 * Converts between narrow and wide text for a handful of code pages. Both conversions reduce the
 * code page number to a Kind, check arguments and flags, build the whole result in a local string
 * and pass it to Finish, which either reports the size or copies. UTF-8 goes through the Utf
 * functions; the single-byte pages go through ByteToWide and WideToByte, one unit at a time. There
 * is no shared state, and a failure returns 0 with the last error set.
 */
#include "platform/win/WinCodePage.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The conversion to use; several code page numbers share Utf8.
enum class Kind { Utf8, Win1252, Latin1, Ascii, Unknown };

Kind KindOf(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP:
    case CP_UTF8:
      return Kind::Utf8;
    case 1252:
      return Kind::Win1252;
    case 28591:
      return Kind::Latin1;
    case 20127:
      return Kind::Ascii;
    default:
      return Kind::Unknown;
  }
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes (mapped to the C1 control of the same value).
constexpr char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Latin-1 bytes equal their code points. For ASCII, a high byte gives U+FFFD, which the caller
// reads as untranslatable; the other two tables never produce that value. In Windows-1252, 0x80
// gives U+20AC and 0x81, which is unassigned, gives U+0081.
char16_t ByteToWide(Kind k, unsigned char b) {
  if (b < 0x80 || k == Kind::Latin1) return b;
  if (k == Kind::Ascii) return 0xFFFD;
  if (b < 0xA0) return k1252High[b - 0x80] ? k1252High[b - 0x80] : b;
  return b;
}

// The single byte for a UTF-16 unit, or -1 when the code page has none.
int WideToByte(Kind k, char16_t c) {
  if (c < 0x80) return c;
  if (k == Kind::Ascii) return -1;
  if (k == Kind::Latin1) return c < 0x100 ? c : -1;
  if (c >= 0xA0 && c < 0x100) return c;
  // Reverse search of the table, including the unassigned bytes, so that each byte survives a
  // round trip: U+20AC is found at index 0 and gives 0x80, U+0081 at index 1 gives 0x81.
  for (int i = 0; i < 32; ++i)
    if (k1252High[i] == c || (k1252High[i] == 0 && c == 0x80 + i)) return 0x80 + i;
  return -1;
}

// A size of 0 is a query and leaves dst alone. Otherwise the result must fit whole: nothing is
// written when it is too long, and an exact fit is accepted. No terminator is added; one is
// present only if the input length covered it.
int Finish(const std::u16string& out, LPWSTR dst, int cch) {
  if (cch == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cch)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(char16_t));
  return static_cast<int>(out.size());
}

int Finish(const std::string& out, LPSTR dst, int cb) {
  if (cb == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cb)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cb, LPWSTR dst, int cch) {
  const Kind k = KindOf(codePage);
  if (k == Kind::Unknown) return QvFail(ERROR_INVALID_PARAMETER);
  if (!src || cb == 0 || cch < 0 || (cch > 0 && !dst) || cb < -1) return QvFail(ERROR_INVALID_PARAMETER);
  if ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)) return QvFail(ERROR_INVALID_FLAGS);
  // Tests the number, not the Kind: CP_ACP converts as UTF-8 too but still accepts the other known
  // flags.
  if (codePage == CP_UTF8 && (flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS))) return QvFail(ERROR_INVALID_FLAGS);
  if (flags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS))
    return QvFail(ERROR_INVALID_FLAGS);
  // With -1 the terminator becomes part of the input, so "ab" has length 3 and the result includes
  // its own terminator.
  const size_t len = cb == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cb);
  const std::string_view in(src, len);
  std::u16string out;
  if (k == Kind::Utf8) {
    if ((flags & MB_ERR_INVALID_CHARS) && !QvUtf8IsValid(in)) return QvFail(ERROR_NO_UNICODE_TRANSLATION);
    out = QvUtf8ToUtf16(in);
  } else {
    out.reserve(len);
    for (unsigned char b : in) {
      const char16_t c = ByteToWide(k, b);
      if (c == 0xFFFD && (flags & MB_ERR_INVALID_CHARS)) return QvFail(ERROR_NO_UNICODE_TRANSLATION);
      out += c;
    }
  }
  return Finish(out, dst, cch);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cch, LPSTR dst, int cb, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  const Kind k = KindOf(codePage);
  if (k == Kind::Unknown) return QvFail(ERROR_INVALID_PARAMETER);
  if (!src || cch == 0 || cb < 0 || (cb > 0 && !dst) || cch < -1) return QvFail(ERROR_INVALID_PARAMETER);
  // These limits hold for the explicit UTF-8 number only. CP_ACP and its aliases may pass a
  // default character, which the piecewise conversion below uses.
  if (codePage == CP_UTF8) {
    if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return QvFail(ERROR_INVALID_FLAGS);
    if (defaultChar || usedDefaultChar) return QvFail(ERROR_INVALID_PARAMETER);
  }
  if (flags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                  WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS))
    return QvFail(ERROR_INVALID_FLAGS);
  size_t len = 0;
  if (cch == -1) {
    while (src[len]) ++len;
    ++len;
  } else {
    len = static_cast<size_t>(cch);
  }
  const std::u16string_view in(src, len);
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  BOOL used = FALSE;
  std::string out;
  if (k == Kind::Utf8) {
    // Well-formed input needs no replacement, so it is converted in one go and used stays FALSE.
    if (QvUtf16IsValid(in)) {
      out = QvUtf16ToUtf8(in);
    } else {
      if (strict) return QvFail(ERROR_NO_UNICODE_TRANSLATION);
      // Convert piecewise so that each lone surrogate becomes the default character.
      const std::string def = defaultChar ? std::string(defaultChar, defaultChar[0] ? 1 : 0) : std::string("\xEF\xBF\xBD");
      // Start of the stretch not yet converted. For A, D800, B the loop writes "A" and the default
      // character at index 1 and sets run to 2; the call after the loop writes "B".
      size_t run = 0;
      for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // A proper pair stays inside the current stretch, to be converted as one character.
        if (high && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
          ++i;
          continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
          out += QvUtf16ToUtf8(in.substr(run, i - run));
          out += def;
          used = TRUE;
          run = i + 1;
        }
      }
      out += QvUtf16ToUtf8(in.substr(run));
    }
  } else {
    const char def = defaultChar ? defaultChar[0] : '?';
    out.reserve(len);
    for (size_t i = 0; i < in.size(); ++i) {
      const int b = WideToByte(k, in[i]);
      if (b >= 0) {
        out += static_cast<char>(b);
        continue;
      }
      if (strict) return QvFail(ERROR_NO_UNICODE_TRANSLATION);
      out += def;
      used = TRUE;
      // A surrogate pair is one character, so it yields one default character and its low half is
      // skipped.
      if (in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ++i;
    }
  }
  const int n = Finish(out, dst, cb);
  // A result of 0 leaves the caller's flag untouched.
  if (n && usedDefaultChar) *usedDefaultChar = used;
  return n;
}

UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }
BOOL IsValidCodePage(UINT codePage) { return codePage != CP_ACP && codePage != CP_OEMCP && KindOf(codePage) != Kind::Unknown; }
