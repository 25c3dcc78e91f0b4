// Fuzz target: CMaps. The bytes are read as CMap source (embedded encodings and ToUnicode maps,
// with usecmap of predefined maps), and the map then reads codes from the same bytes.
#include <cstdint>
#include <string>

#include "host/engine/content/CMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto cmap = host::content::CMap::Parse(text);
  if (!cmap) return 0;
  std::u32string unicode;
  size_t pos = 0;
  for (int n = 0; pos < text.size() && n < 4096; ++n) {
    uint32_t code = 0;
    const int length = cmap->NextCode(text, pos, code);
    if (length <= 0) break;
    cmap->Cid(code, length);
    unicode.clear();
    cmap->Unicode(code, length, unicode);
    pos += static_cast<size_t>(length);
  }
  host::content::Utf16BeToUtf32(text.substr(0, 64));
  return 0;
}
