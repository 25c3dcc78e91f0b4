// The PDF417 encoder: a narrow text (or a caller's codewords) becomes the bit matrix of a symbol, with the
// error-correction level and the shape chosen here unless the caller fixes them. Self-contained: no host
// calls, no global state.
#pragma once

// Options (bits of Pdf417Params::options).
enum {
  PDF417_FIXED_RECTANGLE = 1,  // keep code rows and columns when they hold the data
  PDF417_FIXED_COLUMNS = 2,
  PDF417_FIXED_ROWS = 4,  // wins over PDF417_FIXED_COLUMNS
  PDF417_USE_ERROR_LEVEL = 16,
  PDF417_USE_RAW_CODEWORDS = 64,
  PDF417_INVERT_BITMAP = 128,
};

// Results of Pdf417Params::error.
enum { PDF417_ERROR_SUCCESS = 0, PDF417_ERROR_TEXT_TOO_BIG = 1, PDF417_ERROR_INVALID_PARAMS = 2 };

const int kPdf417MaxTextLength = 5420;

struct Pdf417Params {
  // Row by row, (bitColumns - 1) / 8 + 1 bytes a row, the leftmost module in the most significant bit.
  unsigned char* bitMatrix;
  int matrixLength;
  int bitColumns;  // 17 x codeColumns + 69
  int codeRows;  // 3..90
  int codeColumns;  // 1..30
  // Codeword 0 is the length descriptor (data and padding, itself included); then data, padding and
  // error-correction codewords.
  int codewords[928];
  int codewordCount;
  int errorLevel;  // 0..8: 2 << level error-correction codewords
  const char* text;  // not owned
  int textLength;  // -1: up to the terminating zero
  int options;
  float aspectRatio;
  float yHeight;
  int error;
};

// Aspect ratio 0.5, y-height 3, no options, no text, no matrix; rows, columns, level and codewords untouched.
void Pdf417InitParams(Pdf417Params& params);
// On success (error 0) the matrix and the shape describe the symbol; on error 1 or 2 no matrix is made.
void Pdf417Encode(Pdf417Params& params);
void Pdf417FreeMatrix(Pdf417Params& params);
