#include "foundation/Base64.h"

#include <cstring>
#include <vector>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int kLineLength = 76;

}  // namespace

int Base64CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int Base64DecodedSize(int textLength) { return textLength < 0 ? 0 : textLength; }

bool Base64Decode(const char* text, int length, BYTE* out, int* outLength) {
  if (!text || !out || !outLength || length < 0) return false;
  // Counted first, so that a short buffer leaves the output untouched.
  int valid = 0;
  for (int i = 0; i < length; ++i) {
    if (Base64CharValue(text[i]) >= 0) ++valid;
  }
  const int needed = valid / 4 * 3 + (valid % 4 == 0 ? 0 : valid % 4 - 1);
  if (needed > *outLength) return false;
  int written = 0;
  unsigned int group = 0;
  int inGroup = 0;
  for (int i = 0; i < length; ++i) {
    const int v = Base64CharValue(text[i]);
    if (v < 0) continue;
    group = group << 6 | static_cast<unsigned int>(v);
    if (++inGroup == 4) {
      out[written++] = static_cast<BYTE>(group >> 16);
      out[written++] = static_cast<BYTE>(group >> 8);
      out[written++] = static_cast<BYTE>(group);
      group = 0;
      inGroup = 0;
    }
  }
  if (inGroup >= 2) {
    group <<= 6 * (4 - inGroup);
    out[written++] = static_cast<BYTE>(group >> 16);
    if (inGroup == 3) out[written++] = static_cast<BYTE>(group >> 8);
  }
  *outLength = written;
  return true;
}

int Base64EncodedSize(int count, DWORD flags) {
  if (count <= 0) return 0;
  long long n = static_cast<long long>(count) * 4 / 3;
  if (!(flags & BASE64_NO_PADDING)) n += count % 3;
  if (n % kLineLength != 0) n = (n + 3) / 4 * 4;
  if (!(flags & BASE64_NO_LINE_BREAKS)) n += 2 * (n / kLineLength) + 2;
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

bool Base64Encode(const BYTE* bytes, int count, char* out, int* outLength, DWORD flags) {
  if (!bytes || !out || !outLength || count < 0) return false;
  const bool breaks = !(flags & BASE64_NO_LINE_BREAKS);
  const bool padding = !(flags & BASE64_NO_PADDING);
  const int groups = (count + 2) / 3;
  int chars = count / 3 * 4 + (count % 3 == 0 ? 0 : padding ? 4 : count % 3 + 1);
  if (breaks && chars > 0) chars += 2 * ((chars - 1) / kLineLength);
  if (chars > *outLength) return false;
  int written = 0, onLine = 0;
  for (int g = 0; g < groups; ++g) {
    const int i = g * 3;
    const int have = count - i < 3 ? count - i : 3;
    unsigned int v = static_cast<unsigned int>(bytes[i]) << 16;
    if (have > 1) v |= static_cast<unsigned int>(bytes[i + 1]) << 8;
    if (have > 2) v |= bytes[i + 2];
    const int emit = have + 1;
    for (int k = 0; k < 4; ++k) {
      if (k >= emit && !padding) break;
      if (breaks && onLine == kLineLength) {
        out[written++] = '\r';
        out[written++] = '\n';
        onLine = 0;
      }
      out[written++] = k < emit ? kAlphabet[(v >> (18 - 6 * k)) & 0x3F] : '=';
      ++onLine;
    }
  }
  *outLength = written;
  return true;
}

void Base64EncodeText(const CStringW& text, CString& out) {
  out.Empty();
  const int n = text.GetLength();
  std::vector<BYTE> bytes(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const WCHAR c = text.GetString()[i];
    bytes[2 * static_cast<size_t>(i)] = static_cast<BYTE>(c & 0xFF);
    bytes[2 * static_cast<size_t>(i) + 1] = static_cast<BYTE>(c >> 8);
  }
  int length = Base64EncodedSize(2 * n, BASE64_NO_LINE_BREAKS);
  if (length == 0) return;
  std::vector<char> buffer(static_cast<size_t>(length));
  if (Base64Encode(bytes.data(), 2 * n, buffer.data(), &length, BASE64_NO_LINE_BREAKS))
    out = CString(buffer.data(), length);
}

bool Base64DecodeToText(const char* text, CStringW& out) {
  out.Empty();
  if (!text) return false;
  const int length = static_cast<int>(std::strlen(text));
  int size = Base64DecodedSize(length);
  std::vector<BYTE> bytes(static_cast<size_t>(size) + 1);
  if (!Base64Decode(text, length, bytes.data(), &size)) return false;
  std::u16string units;
  for (int i = 0; i + 1 < size; i += 2) {
    const WCHAR c = static_cast<WCHAR>(bytes[static_cast<size_t>(i)] | bytes[static_cast<size_t>(i) + 1] << 8);
    if (c == 0) break;
    units += c;
  }
  out = CStringW(units.data(), static_cast<int>(units.size()));
  return true;
}

bool Base64ToByteArray(const CString& text, CByteArray& bytes) {
  bytes.RemoveAll();
  int size = Base64DecodedSize(text.GetLength());
  bytes.SetSize(size > 0 ? size : 1);
  if (!Base64Decode(text, text.GetLength(), bytes.GetData(), &size)) {
    bytes.RemoveAll();
    return false;
  }
  bytes.SetSize(size);
  return true;
}

bool Base64EncodeBytes(const CByteArray& bytes, CString& text) {
  text.Empty();
  const int count = static_cast<int>(bytes.GetSize());
  int length = Base64EncodedSize(count, BASE64_NO_LINE_BREAKS);
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  static const BYTE kNone = 0;
  if (Base64Encode(count ? bytes.GetData() : &kNone, count, buffer.data(), &length, BASE64_NO_LINE_BREAKS))
    text = CString(buffer.data(), length);
  return true;
}
