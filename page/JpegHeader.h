// What a JPEG file says about its image: the frame header's size, components and precision, and
// whether an Adobe marker stores CMYK samples inverted.
#pragma once
#include <string>

struct JpegFrame {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 gray, 3 RGB (YCbCr), 4 CMYK (YCCK)
  int precision = 0;   // bits per sample
  bool invertedCmyk = false;
};

// False when the bytes are no JPEG with a usable frame header.
bool ReadJpegFrame(const std::string& bytes, JpegFrame& frame);
