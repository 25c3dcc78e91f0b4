// The PDF417 encoder on its own: segmentation seen in the codewords, limits and errors, shapes, the error
// correction checked as a polynomial over GF(929) (no coefficient table), and the bit matrix's layout.
#include "page/Pdf417.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Encoded {
  Pdf417Params p{};
  std::string text;
  ~Encoded() { Pdf417FreeMatrix(p); }
};

std::unique_ptr<Encoded> Encode(const std::string& text, int options = 0, int rows = 0, int columns = 0, int level = 0) {
  auto e = std::make_unique<Encoded>();
  e->text = text;
  Pdf417InitParams(e->p);
  e->p.text = e->text.c_str();
  e->p.textLength = static_cast<int>(e->text.size());
  e->p.options = options;
  e->p.codeRows = rows;
  e->p.codeColumns = columns;
  e->p.errorLevel = level;
  Pdf417Encode(e->p);
  return e;
}

// The data codewords (after the length descriptor, before the padding).
std::vector<int> Data(const Pdf417Params& p) {
  std::vector<int> data;
  for (int i = 1; i < p.codewords[0] && p.codewords[i] != 900; ++i) data.push_back(p.codewords[i]);
  return data;
}

int PowMod(int base, int exponent) {
  int r = 1;
  while (exponent-- > 0) r = r * base % 929;
  return r;
}

TEST(Pdf417, SegmentsChooseTheirCompaction) {
  // 13 digits: one numeric segment, 13 / 3 + 1 codewords after the latch.
  auto e = Encode("1234567890123");
  ASSERT_EQ(e->p.error, 0);
  std::vector<int> d = Data(e->p);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0], 902);
  // "1" followed by the digits, in base 900.
  long double value = 0;
  for (size_t i = 1; i < d.size(); ++i) value = value * 900 + d[i];
  EXPECT_EQ(static_cast<long long>(value), 11234567890123LL);

  // 8 digits alone become numeric at the end; 7 stay text (pairs of mixed-set values after the latch 28).
  EXPECT_EQ(Data(Encode("12345678")->p), (std::vector<int>{902, 138, 628, 478}));
  EXPECT_EQ(Data(Encode("1234567")->p)[0], 28 * 30 + 1);

  // A byte between two texts is shifted with 913 inside the text.
  EXPECT_EQ(Data(Encode("ab\xc8" "cd")->p), (std::vector<int>{27 * 30 + 0, 1 * 30 + 29, 913, 200, 2 * 30 + 3}));
  // Bytes: 6 take the latch 924 and 5 codewords; 7 the latch 901 and 6.
  d = Data(Encode("\xc1\xc2\xc3\xc4\xc5\xc6")->p);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0], 924);
  unsigned long long bytes = 0;
  for (size_t i = 1; i < d.size(); ++i) bytes = bytes * 900 + static_cast<unsigned>(d[i]);
  EXPECT_EQ(bytes, 0xc1c2c3c4c5c6ULL);
  d = Data(Encode("\xc1\xc2\xc3\xc4\xc5\xc6\xc7")->p);
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0], 901);
  EXPECT_EQ(d[6], 0xc7);
  // Text, then a long digit run as numeric with its latch, then text again behind a text latch.
  e = Encode("AB12345678901234567CD");
  const int* cw = e->p.codewords;
  EXPECT_EQ(cw[1], 1);  // "A", "B" in upper
  EXPECT_EQ(cw[2], 902);
  EXPECT_EQ(cw[2 + 1 + 17 / 3 + 1], 900);
  EXPECT_EQ(cw[2 + 1 + 17 / 3 + 2], 2 * 30 + 3);
}

TEST(Pdf417, LimitsAndInvalidInput) {
  auto e = Encode(std::string(5421, 'a'));
  EXPECT_EQ(e->p.error, 1);
  EXPECT_EQ(e->p.bitMatrix, nullptr);
  EXPECT_EQ(Encode(std::string(2000, 'A'))->p.error, 1);  // 1,000 codewords of text
  EXPECT_EQ(Encode(std::string(2500, '7'))->p.error, 0);  // numeric fits
  EXPECT_EQ(Encode(std::string(1200, '\xff'))->p.error, 1);
  EXPECT_EQ(Encode(std::string(1100, '\xff'))->p.error, 0);
  // Text with a shifted byte every third character: up to three list entries a byte, still refused cleanly.
  std::string shifted;
  for (int i = 0; i < 1800; ++i) shifted += "ab\xc8";
  EXPECT_EQ(Encode(shifted)->p.error, 1);
  EXPECT_EQ(Encode(shifted.substr(0, 900))->p.error, 0);
  auto empty = Encode("");
  EXPECT_EQ(empty->p.error, 2);
  EXPECT_EQ(empty->p.bitMatrix, nullptr);

  // Raw codewords: the count must be 1..926 and equal codeword 0.
  Pdf417Params raw{};
  Pdf417InitParams(raw);
  raw.options = PDF417_USE_RAW_CODEWORDS;
  raw.codewords[0] = 3;
  raw.codewords[1] = 1;
  raw.codewords[2] = 2;
  raw.codewordCount = 2;
  Pdf417Encode(raw);
  EXPECT_EQ(raw.error, 2);
  raw.codewordCount = 3;
  Pdf417Encode(raw);
  EXPECT_EQ(raw.error, 0);
  EXPECT_NE(raw.bitMatrix, nullptr);
  Pdf417FreeMatrix(raw);
  EXPECT_EQ(raw.bitMatrix, nullptr);
}

TEST(Pdf417, ErrorCorrectionCodewordsMakeEveryRootVanish) {
  for (const char* text : {"A", "Hello, World", "1234567890123", "\x01\x02\x03 binary \xff", "a longer text, of many words, to grow the symbol past forty codewords and on"}) {
    for (int level : {-1, 0, 3, 8}) {
      SCOPED_TRACE(std::string(text) + " level " + std::to_string(level));
      auto e = Encode(text, level >= 0 ? PDF417_USE_ERROR_LEVEL : 0, 0, 0, level);
      ASSERT_EQ(e->p.error, 0);
      const int k = 2 << e->p.errorLevel;
      ASSERT_EQ(e->p.codewordCount, e->p.codewords[0] + k);
      ASSERT_EQ(e->p.codewordCount, e->p.codeRows * e->p.codeColumns);
      // c(x) = sum of codeword i times x^(n - 1 - i) vanishes at 3, 3^2, ..., 3^k.
      for (int j = 1; j <= k; ++j) {
        const int x = PowMod(3, j);
        int sum = 0;
        for (int i = 0; i < e->p.codewordCount; ++i) sum = (sum * x + e->p.codewords[i]) % 929;
        ASSERT_EQ(sum, 0) << "root 3^" << j;
      }
    }
  }
}

TEST(Pdf417, LevelsAndShapes) {
  // Automatic level 2 for a short text, then raised to the largest that the shape leaves room for.
  auto e = Encode("Hello");
  ASSERT_EQ(e->p.error, 0);
  const int total = e->p.codeRows * e->p.codeColumns;
  const int room = total - 1 - static_cast<int>(Data(e->p).size());
  EXPECT_GE(e->p.errorLevel, 2);
  EXPECT_GE(room, 2 << e->p.errorLevel);
  EXPECT_LT(room, 4 << e->p.errorLevel);
  EXPECT_EQ(e->p.bitColumns, 17 * e->p.codeColumns + 69);
  // The default aspect ratio on a large text: more rows than the width in codewords.
  e = Encode(std::string(600, 'x'));
  EXPECT_GE(e->p.errorLevel, 4);
  EXPECT_GT(e->p.codeRows, e->p.codeColumns);

  // Fixed rectangle that holds the data: kept; too small: rows computed from its 30 columns.
  e = Encode("short", PDF417_FIXED_RECTANGLE, 10, 5);
  EXPECT_EQ(e->p.codeRows, 10);
  EXPECT_EQ(e->p.codeColumns, 5);
  e = Encode(std::string(300, 'q'), PDF417_FIXED_RECTANGLE, 3, 30);
  EXPECT_EQ(e->p.codeColumns, 30);
  EXPECT_GT(e->p.codeRows, 3);
  EXPECT_GE(e->p.codeRows * 30, e->p.codewords[0] + (2 << e->p.errorLevel));
  // Fixed rows beyond 90 are clamped before the columns are computed; fixed columns give the rows.
  e = Encode("rows", PDF417_FIXED_ROWS, 200, 0);
  EXPECT_EQ(e->p.codeRows, 90);
  EXPECT_EQ(e->p.codeColumns, 1);
  e = Encode(std::string(100, 'c'), PDF417_FIXED_COLUMNS, 0, 4);
  EXPECT_EQ(e->p.codeColumns, 4);
  EXPECT_EQ(e->p.codewordCount, e->p.codeRows * 4);
}

TEST(Pdf417, MatrixRowsStartAndStopWithTheirPatterns) {
  auto e = Encode("layout");
  ASSERT_EQ(e->p.error, 0);
  const int bytesPerRow = (e->p.bitColumns - 1) / 8 + 1;
  EXPECT_EQ(e->p.matrixLength, bytesPerRow * e->p.codeRows);
  auto bit = [&](const unsigned char* m, int r, int c) { return (m[r * bytesPerRow + c / 8] >> (7 - c % 8)) & 1; };
  for (int r = 0; r < e->p.codeRows; ++r) {
    std::string start, stop;
    for (int c = 0; c < 17; ++c) start += static_cast<char>('0' + bit(e->p.bitMatrix, r, c));
    for (int c = e->p.bitColumns - 18; c < e->p.bitColumns; ++c) stop += static_cast<char>('0' + bit(e->p.bitMatrix, r, c));
    EXPECT_EQ(start, "11111111010101000");
    EXPECT_EQ(stop, "111111101000101001");
    for (int c = e->p.bitColumns; c < bytesPerRow * 8; ++c) EXPECT_EQ(bit(e->p.bitMatrix, r, c), 0);
  }
  // Inverted: every bit, the ones after the last module of a row too.
  auto inv = Encode("layout", PDF417_INVERT_BITMAP);
  ASSERT_EQ(inv->p.matrixLength, e->p.matrixLength);
  for (int i = 0; i < e->p.matrixLength; ++i) ASSERT_EQ(inv->p.bitMatrix[i], static_cast<unsigned char>(~e->p.bitMatrix[i]));
}

}  // namespace
