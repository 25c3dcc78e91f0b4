#include "host/engine/core/PdfDocEncoding.h"

#include "platform/win/Utf.h"

namespace host {
namespace {

// Codes 0x18..0x1F and 0x80..0xA0 differ from Latin-1; codes without a character keep their value.
const char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
const char16_t kHigh[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
                            0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
                            0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC};

}  // namespace

char16_t PdfDocToUnicode(unsigned char code) {
  if (code >= 0x18 && code <= 0x1F) return kLow[code - 0x18];
  if (code >= 0x80 && code <= 0xA0) return kHigh[code - 0x80];
  return code;
}

bool UnicodeToPdfDoc(char16_t ch, unsigned char& code) {
  if (ch < 0x18 || (ch >= 0x20 && ch < 0x80) || (ch > 0xA0 && ch <= 0xFF)) {
    code = static_cast<unsigned char>(ch);
    return true;
  }
  for (int i = 0; i < 8; ++i)
    if (kLow[i] == ch) {
      code = static_cast<unsigned char>(0x18 + i);
      return true;
    }
  for (int i = 0; i < 33; ++i)
    if (kHigh[i] == ch) {
      code = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

std::u16string PdfTextToUtf16(const char* bytes, size_t size) {
  std::u16string text;
  if (!bytes) return text;
  auto byte = [bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (size >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    text.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2) text += static_cast<char16_t>((byte(i) << 8) | byte(i + 1));
    return text;
  }
  if (size >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    return QvUtf8ToUtf16(std::string_view(bytes + 3, size - 3));
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) text += PdfDocToUnicode(byte(i));
  return text;
}

size_t PdfTextLength(const char* bytes) {
  if (!bytes) return 0;
  if (static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    size_t n = 2;
    while (bytes[n] != 0 || bytes[n + 1] != 0) n += 2;
    return n;
  }
  size_t n = 0;
  while (bytes[n] != 0) ++n;
  return n;
}

std::string Utf16ToPdfText(const std::u16string& text, bool forceUnicode) {
  std::string out;
  if (!forceUnicode) {
    out.reserve(text.size());
    bool representable = true;
    for (char16_t ch : text) {
      unsigned char code;
      if (!UnicodeToPdfDoc(ch, code)) {
        representable = false;
        break;
      }
      out += static_cast<char>(code);
    }
    if (representable) return out;
  }
  out.assign("\xFE\xFF");
  for (char16_t ch : text) {
    out += static_cast<char>(ch >> 8);
    out += static_cast<char>(ch & 0xFF);
  }
  return out;
}

}  // namespace host
