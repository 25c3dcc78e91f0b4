#include "page/JpegHeader.h"

namespace {

bool IsFrameMarker(unsigned char m) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC)
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

bool ReadJpegFrame(const std::string& bytes, JpegFrame& frame) {
  frame = JpegFrame();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  bool adobe = false;
  size_t at = 2;
  while (at + 4 <= n) {
    if (b[at] != 0xFF) return false;
    const unsigned char marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data or end before any frame header
    const size_t length = (static_cast<size_t>(b[at + 2]) << 8) | b[at + 3];
    if (length < 2 || at + 2 + length > n) return false;
    const unsigned char* seg = b + at + 4;
    if (marker == 0xEE && length >= 14 && std::string(reinterpret_cast<const char*>(seg), 5) == "Adobe") adobe = true;
    if (IsFrameMarker(marker)) {
      if (length < 8) return false;
      frame.precision = seg[0];
      frame.height = (seg[1] << 8) | seg[2];
      frame.width = (seg[3] << 8) | seg[4];
      frame.components = seg[5];
      if (frame.width <= 0 || frame.height <= 0) return false;
      if (frame.components != 1 && frame.components != 3 && frame.components != 4) return false;
      if (frame.precision != 8 && frame.precision != 12) return false;
      // An Adobe marker may come after the frame header.
      for (size_t k = at + 2 + length; !adobe && k + 11 <= n; ++k) {
        if (b[k] == 0xFF && b[k + 1] == 0xEE && std::string(reinterpret_cast<const char*>(b + k + 4), 5) == "Adobe") adobe = true;
        if (b[k] == 0xFF && b[k + 1] == 0xDA) break;
      }
      frame.invertedCmyk = adobe && frame.components == 4;
      return true;
    }
    at += 2 + length;
  }
  return false;
}
