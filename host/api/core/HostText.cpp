#include "host/api/core/HostText.h"

#include <cstring>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/PdfDocEncoding.h"
#include "platform/win/Utf.h"

namespace host {

ASText NewText(const std::u16string& text) { return new _t_ASTextRec{text, std::string()}; }

const std::u16string& TextValue(ASText text) {
  if (!text) throw host::Error(genErrBadParm);
  return text->text;
}

void SetTextValue(ASText text, std::u16string value) {
  if (!text) throw host::Error(genErrBadParm);
  text->text = std::move(value);
}

namespace {

ASText Checked(ASText text) {
  if (!text) throw host::Error(genErrBadParm);
  return text;
}

// The text of `len` units (or up to the terminator when len < 0) in one of the Unicode formats.
std::u16string FromUnicode(const ASUTF16Val* value, ASUnicodeFormat format, ASInt32 len) {
  if (!value) return std::u16string();
  switch (format) {
    case kUTF8: {
      const char* bytes = reinterpret_cast<const char*>(value);
      size_t n = len < 0 ? std::strlen(bytes) : static_cast<size_t>(len);
      return QvUtf8ToUtf16(std::string_view(bytes, n));
    }
    case kUTF32BigEndian:
    case kUTF32HostEndian: {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value);
      std::u16string out;
      for (size_t i = 0; len < 0 || i < static_cast<size_t>(len); ++i) {
        uint32_t cp;
        if (format == kUTF32BigEndian) {
          cp = (uint32_t(bytes[4 * i]) << 24) | (uint32_t(bytes[4 * i + 1]) << 16) | (uint32_t(bytes[4 * i + 2]) << 8) |
               bytes[4 * i + 3];
        } else {
          std::memcpy(&cp, bytes + 4 * i, 4);
        }
        if (len < 0 && cp == 0) break;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
          cp -= 0x10000;
          out += static_cast<char16_t>(0xD800 + (cp >> 10));
          out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
          out += static_cast<char16_t>(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
        }
      }
      return out;
    }
    case kUTF16BigEndian: {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value);
      std::u16string out;
      for (size_t i = 0; len < 0 || i < static_cast<size_t>(len); ++i) {
        char16_t unit = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        if (len < 0 && unit == 0) break;
        out += unit;
      }
      return out;
    }
    default: {  // host order
      const char16_t* units = reinterpret_cast<const char16_t*>(value);
      if (len >= 0) return std::u16string(units, static_cast<size_t>(len));
      return std::u16string(units);
    }
  }
}

// A zero-terminated copy in host memory.
template <typename T>
T* HostCopy(const void* data, size_t bytes, size_t terminatorBytes) {
  char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(bytes + terminatorBytes)));
  if (!copy) throw host::Error(genErrNoMemory);
  if (bytes) std::memcpy(copy, data, bytes);
  std::memset(copy + bytes, 0, terminatorBytes);
  return reinterpret_cast<T*>(copy);
}

}  // namespace
}  // namespace host

namespace host {
namespace api {

using host::Checked;

ASText ASTextNew() { return host::NewText(); }
void ASTextDestroy(ASText str) { delete str; }
ASText ASTextDup(ASText str) { return host::NewText(host::TextValue(str)); }
void ASTextMakeEmpty(ASText str) { Checked(str)->text.clear(); }
void ASTextCopy(ASText dst, ASText src) { Checked(dst)->text = host::TextValue(src); }
ASBool ASTextIsEmpty(ASText str) { return !str || str->text.empty(); }

ASText ASTextFromScriptText(const char* str, ASScript) {
  return host::NewText(str ? QvUtf8ToUtf16(str) : std::u16string());
}
ASText ASTextFromEncoded(const char* str, ASHostEncoding) { return ASTextFromScriptText(str, kASRomanScript); }
ASText ASTextFromUnicode(const ASUTF16Val* ucsValue, ASUnicodeFormat format) {
  return host::NewText(host::FromUnicode(ucsValue, format, -1));
}
ASText ASTextFromSizedUnicode(const ASUTF16Val* ucsValue, ASUnicodeFormat format, ASInt32 len) {
  return host::NewText(host::FromUnicode(ucsValue, format, len < 0 ? 0 : len));
}
ASText ASTextFromPDText(const char* pdText) {
  return host::NewText(host::PdfTextToUtf16(pdText, host::PdfTextLength(pdText)));
}
ASText ASTextFromSizedPDText(const char* pdText, ASInt32 length) {
  return host::NewText(host::PdfTextToUtf16(pdText, length < 0 ? 0 : static_cast<size_t>(length)));
}

void ASTextSetScriptText(ASText str, const char* text, ASScript) {
  Checked(str)->text = text ? QvUtf8ToUtf16(text) : std::u16string();
}
void ASTextSetEncoded(ASText str, const char* text, ASHostEncoding) { ASTextSetScriptText(str, text, kASRomanScript); }
void ASTextSetUnicode(ASText str, const ASUTF16Val* ucsValue, ASUnicodeFormat format) {
  Checked(str)->text = host::FromUnicode(ucsValue, format, -1);
}
// The length is in bytes, two per UTF-16 unit; an odd last byte is ignored.
void ASTextSetSizedUnicode(ASText str, const ASUTF16Val* ucsValue, ASUnicodeFormat format, ASInt32 len) {
  Checked(str)->text = host::FromUnicode(ucsValue, format, len < 0 ? 0 : len / 2);
}
void ASTextSetPDText(ASText str, const char* pdText) {
  Checked(str)->text = host::PdfTextToUtf16(pdText, host::PdfTextLength(pdText));
}
void ASTextSetSizedPDText(ASText str, const char* pdText, ASInt32 length) {
  Checked(str)->text = host::PdfTextToUtf16(pdText, length < 0 ? 0 : static_cast<size_t>(length));
}

const char* ASTextGetScriptText(ASText str, ASScript) {
  Checked(str)->narrow = QvUtf16ToUtf8(str->text);
  return str->narrow.c_str();
}
const char* ASTextGetEncoded(ASText str, ASHostEncoding) { return ASTextGetScriptText(str, kASRomanScript); }
const ASUTF16Val* ASTextGetUnicode(ASText str) {
  return reinterpret_cast<const ASUTF16Val*>(Checked(str)->text.c_str());
}

ASUTF16Val* ASTextGetUnicodeCopy(ASText str, ASUnicodeFormat format) {
  const std::u16string& text = host::TextValue(str);
  switch (format) {
    case kUTF8: {
      std::string narrow = QvUtf16ToUtf8(text);
      return host::HostCopy<ASUTF16Val>(narrow.data(), narrow.size(), 1);
    }
    case kUTF16BigEndian: {
      std::string bytes;
      for (char16_t ch : text) {
        bytes += static_cast<char>(ch >> 8);
        bytes += static_cast<char>(ch & 0xFF);
      }
      return host::HostCopy<ASUTF16Val>(bytes.data(), bytes.size(), 2);
    }
    case kUTF32BigEndian:
    case kUTF32HostEndian: {
      std::u32string wide;
      for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
          cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (format == kUTF32BigEndian)
          cp = ((cp & 0xFF) << 24) | ((cp & 0xFF00) << 8) | ((cp >> 8) & 0xFF00) | (cp >> 24);
        wide += cp;
      }
      return host::HostCopy<ASUTF16Val>(wide.data(), wide.size() * 4, 4);
    }
    default:
      return host::HostCopy<ASUTF16Val>(text.data(), text.size() * 2, 2);
  }
}

char* ASTextGetPDTextCopy(ASText str, ASInt32* len) {
  std::string pdText = host::Utf16ToPdfText(host::TextValue(str));
  if (len) *len = static_cast<ASInt32>(pdText.size());
  return host::HostCopy<char>(pdText.data(), pdText.size(), 2);
}

// The narrow host encoding is UTF-8 and holds every text.
ASHostEncoding ASTextGetBestEncoding(ASText, ASHostEncoding) { return nullptr; }
ASHostEncoding ASScriptToHostEncoding(ASScript) { return nullptr; }

ASInt32 ASTextCmp(ASText a, ASText b) {
  int c = host::TextValue(a).compare(host::TextValue(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void ASTextCat(ASText to, ASText from) { Checked(to)->text += host::TextValue(from); }

// PDF text to narrow host text. At most outHostStrSize - 1 bytes, whole characters only, then a zero;
// answers the bytes written without the zero.
ASInt32 PDXlateToHostEx(const char* inPDStr, ASUns32 inPDStrSize, char* outHostStr, ASUns32 outHostStrSize) {
  if (!inPDStr || !outHostStr || outHostStrSize == 0) return 0;
  std::string narrow = QvUtf16ToUtf8(host::PdfTextToUtf16(inPDStr, inPDStrSize));
  size_t n = narrow.size();
  if (n > outHostStrSize - 1) {
    n = outHostStrSize - 1;
    while (n > 0 && (static_cast<unsigned char>(narrow[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(outHostStr, narrow.data(), n);
  outHostStr[n] = '\0';
  return static_cast<ASInt32>(n);
}

// Narrow host text to PDF text: PDFDocEncoding (characters without a code become '?'), or with
// bUseUnicode FE FF and UTF-16BE. Never more than outPDStrSize bytes, whole characters only; a zero
// follows when there is room. Answers the bytes written without the zero.
ASInt32 PDXlateToPDFDocEncEx(ASBool bUseUnicode, const char* inHostStr, ASUns32 inHostStrSize, char* outPDStr,
                             ASUns32 outPDStrSize) {
  if (!inHostStr || !outPDStr || outPDStrSize == 0) return 0;
  std::u16string text = QvUtf8ToUtf16(std::string_view(inHostStr, inHostStrSize));
  std::string pd;
  size_t whole = 0;  // bytes of whole characters
  if (bUseUnicode) {
    pd = host::Utf16ToPdfText(text, true);
    whole = pd.size() > outPDStrSize ? outPDStrSize : pd.size();
    if (whole < pd.size()) {
      whole = whole < 2 ? 0 : 2 + ((whole - 2) & ~size_t(1));
      // a high surrogate whose partner does not fit goes too
      if (whole >= 4) {
        unsigned char hi = static_cast<unsigned char>(pd[whole - 2]);
        if (hi >= 0xD8 && hi < 0xDC) whole -= 2;
      }
    }
  } else {
    for (char16_t ch : text) {
      unsigned char code;
      pd += static_cast<char>(host::UnicodeToPdfDoc(ch, code) ? code : '?');
    }
    whole = pd.size() > outPDStrSize ? outPDStrSize : pd.size();
  }
  std::memcpy(outPDStr, pd.data(), whole);
  if (whole < outPDStrSize) outPDStr[whole] = '\0';
  return static_cast<ASInt32>(whole);
}

}  // namespace api
}  // namespace host
