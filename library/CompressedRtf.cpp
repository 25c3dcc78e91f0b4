#include "library/CompressedRtf.h"

#include <array>
#include <vector>

namespace {

const char kPreloadText[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript \\fdecor "
    "MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
const int kPreloadLength = 207;
static_assert(sizeof(kPreloadText) - 1 == kPreloadLength, "the dictionary preload has 207 characters");

const CString g_preload(kPreloadText);

const std::array<DWORD, 256> kCrcTable = [] {
  std::array<DWORD, 256> table{};
  for (DWORD i = 0; i < 256; ++i) {
    DWORD c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

DWORD Crc(const BYTE* data, size_t count) {
  DWORD crc = 0;
  for (size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The LZ decoding into a buffer that starts with the preload; false when a reference leaves the buffer or
// the input ends before RAWSIZE bytes are made.
bool Decode(const BYTE* in, size_t inLength, DWORD rawSize, CByteArray& rtf) {
  const size_t end = static_cast<size_t>(kPreloadLength) + rawSize;
  std::vector<BYTE> buffer(end);
  std::copy(kPreloadText, kPreloadText + kPreloadLength, buffer.begin());
  size_t p = kPreloadLength;
  size_t r = 16;
  while (p < end) {
    if (r >= inLength) return false;
    const BYTE control = in[r++];
    for (int bit = 0; bit < 8 && p < end; ++bit) {
      if (!(control & (1 << bit))) {
        if (r >= inLength) return false;
        buffer[p++] = in[r++];
        continue;
      }
      if (r + 1 >= inLength) return false;
      const unsigned reference = (in[r] << 8) | in[r + 1];
      r += 2;
      const size_t offset = reference >> 4;
      const size_t length = (reference & 0x0F) + 2;
      size_t source = (p & ~static_cast<size_t>(0xFFF)) + offset;
      if (source >= p) {
        if (source < 4096) return false;
        source -= 4096;
      }
      if (length > end - p) return false;
      for (size_t k = 0; k < length; ++k) buffer[p++] = buffer[source++];
    }
  }
  rtf.SetSize(rawSize);
  std::copy(buffer.begin() + kPreloadLength, buffer.end(), rtf.GetData());
  return true;
}

}  // namespace

const CString& GetRtfPreload() { return g_preload; }

DWORD ReadLE32(const CByteArray& bytes, int offset) {
  if (offset < 0 || offset > bytes.GetSize() - 4) AfxThrowInvalidArgException();
  const BYTE* p = bytes.GetData() + offset;
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

BYTE ReadByteAt(const CByteArray& bytes, int offset) { return bytes.GetAt(offset); }

DWORD ComputeRtfCrc(const CByteArray& bytes, int start, int count) {
  if (start < 0 || count < 0 || start > bytes.GetSize() - count) AfxThrowInvalidArgException();
  return Crc(bytes.GetData() + start, static_cast<size_t>(count));
}

bool DecompressRtf(const CByteArray& compressed, CByteArray& rtf) {
  const INT_PTR length = compressed.GetSize();
  if (length < 16) return false;
  const DWORD compSize = ReadLE32(compressed, 0);
  const DWORD rawSize = ReadLE32(compressed, 4);
  const DWORD compType = ReadLE32(compressed, 8);
  const DWORD crc = ReadLE32(compressed, 12);
  if (static_cast<INT_PTR>(compSize) != length - 4) return false;
  const BYTE* data = compressed.GetData();
  if (compType == kRtfUncompressed) {
    if (static_cast<ULONGLONG>(rawSize) > static_cast<ULONGLONG>(length - 16)) return false;
    rtf.SetSize(rawSize);
    std::copy(data + 16, data + 16 + rawSize, rtf.GetData());
    return true;
  }
  if (compType != kRtfCompressed) return false;
  if (crc != ComputeRtfCrc(compressed, 16, static_cast<int>(length - 16))) return false;
  // Eight output bytes per input byte at most (a control byte and eight two-byte references give 136):
  // a larger RAWSIZE cannot be made, so no buffer is allocated for it.
  if (static_cast<ULONGLONG>(rawSize) > 8ull * static_cast<ULONGLONG>(length - 16)) return false;
  return Decode(data, static_cast<size_t>(length), rawSize, rtf);
}
