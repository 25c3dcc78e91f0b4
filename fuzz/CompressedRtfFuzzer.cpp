// Fuzz target: the decompression of compressed RTF bodies and its CRC.
#include <cstdint>

#include "library/CompressedRtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  CByteArray input;
  input.SetSize(static_cast<INT_PTR>(size));
  for (size_t i = 0; i < size; ++i) input[static_cast<INT_PTR>(i)] = data[i];
  CByteArray rtf;
  if (DecompressRtf(input, rtf) && size >= 16) ComputeRtfCrc(input, 16, static_cast<int>(size - 16));
  return 0;
}
