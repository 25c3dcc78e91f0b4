#include "page/Pdf417.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "page/Pdf417Tables.h"

namespace {

const int kStartPattern = 0x1fea8;  // 17 modules
const int kStopPattern = 0x3fa29;  // 18 modules
const int kMaxDataPosition = 926;
const int kTextLatch = 900, kByteLatch = 901, kNumericLatch = 902, kByteShift = 913, kByteLatch6 = 924;
const int kPadding = 900;

// Text sub-modes, as bits of a character's class.
enum { kUpper = 1, kLower = 2, kMixed = 4, kPunctuation = 8, kByte = 16 };
const char kMixedSet[] = "0123456789&\r\t,:#-.$/+%*=^";
const char kPunctuationSet[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
const int kMixedLatchOrAlpha = 28, kLowerLatch = 27, kPunctuationLatch = 25, kShiftOrAlpha = 29;

struct Pdf417Segment {
  char type;  // 'T', 'N' or 'B'
  int start, end;  // end exclusive
};

// Reading outside the list gives no segment: every test on a missing one is false.
class Pdf417SegmentList {
 public:
  int Count() const { return static_cast<int>(m_items.size()); }
  bool Is(int i, char type) const { return i >= 0 && i < Count() && m_items[i].type == type; }
  int Length(int i) const { return i >= 0 && i < Count() ? m_items[i].end - m_items[i].start : 0; }
  Pdf417Segment& operator[](int i) { return m_items[i]; }
  const Pdf417Segment& operator[](int i) const { return m_items[i]; }
  void Add(char type, int start, int end) { m_items.push_back(Pdf417Segment{type, start, end}); }
  void Remove(int i) { m_items.erase(m_items.begin() + i); }

 private:
  std::vector<Pdf417Segment> m_items;
};

struct Pdf417Encoder {
  int bitPtr;
  int cwPtr;
  Pdf417Params* param;
};

const unsigned char* TextBytes(const Pdf417Encoder& enc) { return reinterpret_cast<const unsigned char*>(enc.param->text); }

bool IsTextChar(unsigned char c) { return (c >= 32 && c <= 126) || c == '\r' || c == '\n' || c == '\t'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Cuts [start, end) into maximal runs of text characters and of other bytes.
void AddTextAndByteRuns(const unsigned char* text, int start, int end, Pdf417SegmentList& list) {
  int i = start;
  while (i < end) {
    const bool isText = IsTextChar(text[i]);
    int j = i + 1;
    while (j < end && IsTextChar(text[j]) == isText) ++j;
    list.Add(isText ? 'T' : 'B', i, j);
    i = j;
  }
}

void Pdf417SplitText(const Pdf417Encoder& enc, Pdf417SegmentList& list) {
  const unsigned char* text = TextBytes(enc);
  const int length = enc.param->textLength;
  int stretchStart = 0;
  for (int i = 0; i < length;) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    int j = i;
    while (j < length && IsDigit(text[j])) ++j;
    if (j - i >= 13) {
      AddTextAndByteRuns(text, stretchStart, i, list);
      list.Add('N', i, j);
      stretchStart = j;
    }
    i = j;
  }
  AddTextAndByteRuns(text, stretchStart, length, list);

  // A single byte between two texts is shifted inside one text.
  for (int k = 0; k < list.Count();) {
    if (list.Is(k, 'B') && list.Length(k) == 1 && list.Is(k - 1, 'T') && list.Is(k + 1, 'T') &&
        list.Length(k - 1) + list.Length(k + 1) >= 3) {
      list[k - 1].end = list[k + 1].end;
      list.Remove(k + 1);
      list.Remove(k);
      k = 0;
    } else {
      ++k;
    }
  }
  // Long texts take in neighbouring texts and single bytes.
  for (int k = 0; k < list.Count();) {
    bool changed = false;
    if (list.Is(k, 'T') && list.Length(k) >= 5) {
      if (list.Is(k - 1, 'T') || (list.Is(k - 1, 'B') && list.Length(k - 1) == 1)) {
        list[k].start = list[k - 1].start;
        list.Remove(k - 1);
        --k;
        changed = true;
      }
      if (list.Is(k + 1, 'T') || (list.Is(k + 1, 'B') && list.Length(k + 1) == 1)) {
        list[k].end = list[k + 1].end;
        list.Remove(k + 1);
        changed = true;
      }
    }
    k = changed ? 0 : k + 1;
  }
  // Bytes take in neighbouring bytes and short texts.
  for (int k = 0; k < list.Count();) {
    bool changed = false;
    if (list.Is(k, 'B')) {
      if (list.Is(k - 1, 'B') || (list.Is(k - 1, 'T') && list.Length(k - 1) < 5)) {
        list[k].start = list[k - 1].start;
        list.Remove(k - 1);
        --k;
        changed = true;
      }
      if (list.Is(k + 1, 'B') || (list.Is(k + 1, 'T') && list.Length(k + 1) < 5)) {
        list[k].end = list[k + 1].end;
        list.Remove(k + 1);
        changed = true;
      }
    }
    k = changed ? 0 : k + 1;
  }
  if (list.Count() == 1 && list.Is(0, 'T') && list.Length(0) >= 8) {
    bool allDigits = true;
    for (int i = list[0].start; i < list[0].end && allDigits; ++i) allDigits = IsDigit(text[i]);
    if (allDigits) list[0].type = 'N';
  }
}

// The sub-modes that hold the character at `pos` and its value there; 0 at or after `end`.
int Pdf417TextTypeAndValue(const Pdf417Encoder& enc, int end, int pos, int& value) {
  value = 0;
  if (pos >= end) return 0;
  const unsigned char c = TextBytes(enc)[pos];
  if (c >= 'A' && c <= 'Z') {
    value = c - 'A';
    return kUpper;
  }
  if (c >= 'a' && c <= 'z') {
    value = c - 'a';
    return kLower;
  }
  if (c == ' ') {
    value = 26;
    return kUpper | kLower | kMixed;
  }
  const char* mixed = c ? std::strchr(kMixedSet, c) : nullptr;
  const char* punctuation = c ? std::strchr(kPunctuationSet, c) : nullptr;
  const int m = mixed ? static_cast<int>(mixed - kMixedSet) : -1;
  const int p = punctuation ? static_cast<int>(punctuation - kPunctuationSet) : -1;
  if (m >= 0 && m == p) {
    value = m;
    return kMixed | kPunctuation;
  }
  if (m >= 0) {
    value = m;
    return kMixed;
  }
  if (p >= 0) {
    value = p;
    return kPunctuation;
  }
  value = c;
  return kByte;
}

void Pdf417TextCompaction(Pdf417Encoder& enc, int start, int length) {
  const int end = start + length;
  std::vector<int> list;  // a shifted byte takes up to three entries
  int bytesShifted = 0;
  int mode = kUpper;
  auto punctuationAt = [&](int pos) {
    int v = 0;
    return (Pdf417TextTypeAndValue(enc, end, pos, v) & kPunctuation) != 0;
  };
  auto tooBig = [&] { return (static_cast<int>(list.size()) + 2 * bytesShifted) / 2 + enc.cwPtr > kMaxDataPosition; };
  for (int k = start; k < end;) {
    // Checked as the list grows: a list too big now is too big at the end.
    if (tooBig()) {
      enc.param->error = PDF417_ERROR_TEXT_TOO_BIG;
      return;
    }
    int value = 0;
    const int type = Pdf417TextTypeAndValue(enc, end, k, value);
    if (type & mode) {
      list.push_back(value);
      ++k;
      continue;
    }
    if (type == kByte) {
      if (list.size() & 1) {
        list.push_back(kShiftOrAlpha);
        if (mode == kPunctuation) mode = kUpper;
      }
      list.push_back(kByteShift);
      list.push_back(value);
      ++bytesShifted;
      ++k;
      continue;
    }
    const bool nextTwoPunctuation = punctuationAt(k + 1) && punctuationAt(k + 2);
    switch (mode) {
      case kUpper:
      case kLower:
        if (mode == kUpper && (type & kLower)) {
          list.insert(list.end(), {kLowerLatch, value});
          mode = kLower;
        } else if (mode == kLower && (type & kUpper)) {
          // Two more capitals: latch back to upper through mixed; otherwise shift for this one.
          int v1 = 0, v2 = 0;
          if ((Pdf417TextTypeAndValue(enc, end, k + 1, v1) & kUpper) && (Pdf417TextTypeAndValue(enc, end, k + 2, v2) & kUpper)) {
            list.insert(list.end(), {kMixedLatchOrAlpha, kMixedLatchOrAlpha, value});
            mode = kUpper;
          } else {
            list.insert(list.end(), {kLowerLatch, value});
          }
        } else if (type & kMixed) {
          list.insert(list.end(), {kMixedLatchOrAlpha, value});
          mode = kMixed;
        } else if (nextTwoPunctuation) {
          list.insert(list.end(), {kMixedLatchOrAlpha, kPunctuationLatch, value});
          mode = kPunctuation;
        } else {
          list.insert(list.end(), {kShiftOrAlpha, value});
        }
        ++k;
        break;
      case kMixed:
        if (type & kLower) {
          list.insert(list.end(), {kLowerLatch, value});
          mode = kLower;
        } else if (type & kUpper) {
          list.insert(list.end(), {kMixedLatchOrAlpha, value});
          mode = kUpper;
        } else if (nextTwoPunctuation) {
          list.insert(list.end(), {kPunctuationLatch, value});
          mode = kPunctuation;
        } else {
          list.insert(list.end(), {kShiftOrAlpha, value});
        }
        ++k;
        break;
      default:  // punctuation: back to upper, then the same character again
        list.push_back(kShiftOrAlpha);
        mode = kUpper;
        break;
    }
  }
  if (list.size() & 1) list.push_back(kShiftOrAlpha);
  const int size = static_cast<int>(list.size());
  if (tooBig()) {
    enc.param->error = PDF417_ERROR_TEXT_TOO_BIG;
    return;
  }
  int* cw = enc.param->codewords;
  for (int k = 0; k < size; k += 2) {
    if (list[k] >= 30) {
      cw[enc.cwPtr++] = list[k];
      cw[enc.cwPtr++] = list[k + 1];
    } else {
      cw[enc.cwPtr++] = list[k] * 30 + list[k + 1];
    }
  }
}

// "1" followed by the digits, in base 900, most significant codeword first: length / 3 + 1 codewords.
void Pdf417NumericGroup(Pdf417Encoder& enc, int start, int length) {
  std::vector<int> decimal;  // most significant digit first
  decimal.push_back(1);
  for (int i = 0; i < length; ++i) decimal.push_back(TextBytes(enc)[start + i] - '0');
  const int count = length / 3 + 1;
  std::vector<int> out(static_cast<size_t>(count), 0);
  for (int k = count - 1; k >= 0; --k) {
    int remainder = 0;
    for (int& d : decimal) {
      const int value = remainder * 10 + d;
      d = value / 900;
      remainder = value % 900;
    }
    out[static_cast<size_t>(k)] = remainder;
  }
  for (int v : out) enc.param->codewords[enc.cwPtr++] = v;
}

void Pdf417NumericCompaction(Pdf417Encoder& enc, int start, int length) {
  const int full = length / 44, rest = length % 44;
  const int needed = full * 15 + (rest ? rest / 3 + 1 : 0);
  if (needed + enc.cwPtr > kMaxDataPosition) {
    enc.param->error = PDF417_ERROR_TEXT_TOO_BIG;
    return;
  }
  for (int k = 0; k < length; k += 44) Pdf417NumericGroup(enc, start + k, length - k < 44 ? length - k : 44);
}

// Six bytes as a 48-bit big-endian value in base 900: five codewords, most significant first.
void Pdf417ByteGroup6(Pdf417Encoder& enc, int start) {
  unsigned long long value = 0;
  for (int i = 0; i < 6; ++i) value = (value << 8) | TextBytes(enc)[start + i];
  int* cw = enc.param->codewords + enc.cwPtr;
  for (int k = 4; k >= 0; --k) {
    cw[k] = static_cast<int>(value % 900);
    value /= 900;
  }
  enc.cwPtr += 5;
}

void Pdf417ByteCompaction(Pdf417Encoder& enc, int start, int length) {
  if (length - length / 6 + enc.cwPtr > kMaxDataPosition) {
    enc.param->error = PDF417_ERROR_TEXT_TOO_BIG;
    return;
  }
  const int end = start + length;
  int k = start;
  for (; k + 6 <= end; k += 6) Pdf417ByteGroup6(enc, k);
  for (; k < end; ++k) enc.param->codewords[enc.cwPtr++] = TextBytes(enc)[k];
}

void Pdf417Assemble(Pdf417Encoder& enc, const Pdf417SegmentList& list) {
  for (int k = 0; k < list.Count(); ++k) {
    const Pdf417Segment& s = list[k];
    const int length = s.end - s.start;
    switch (s.type) {
      case 'T':
        if (k != 0) enc.param->codewords[enc.cwPtr++] = kTextLatch;
        Pdf417TextCompaction(enc, s.start, length);
        break;
      case 'N':
        enc.param->codewords[enc.cwPtr++] = kNumericLatch;
        Pdf417NumericCompaction(enc, s.start, length);
        break;
      default:
        enc.param->codewords[enc.cwPtr++] = length % 6 ? kByteLatch : kByteLatch6;
        Pdf417ByteCompaction(enc, s.start, length);
        break;
    }
    if (enc.param->error) return;
  }
}

int Pdf417MaxErrorLevel(int freeCodewords) {
  static const int kRoom[] = {512, 256, 128, 64, 32, 16, 8, 4};
  for (int i = 0; i < 8; ++i)
    if (freeCodewords >= kRoom[i]) return 8 - i;
  return 0;
}

int Pdf417MaxSquare(Pdf417Params& p) {
  if (p.codeColumns < 22) {
    p.codeColumns = 16;
    p.codeRows = 58;
  } else {
    p.codeColumns = 29;
    p.codeRows = 32;
  }
  return 928;
}

// The coefficients of the generator polynomial (x - 3)(x - 3^2)...(x - 3^k) over GF(929), lowest degree
// first, without the leading 1.
std::vector<int> Pdf417Coefficients(int k) {
  std::vector<int> g(1, 1);  // lowest degree first
  int root = 1;
  for (int i = 1; i <= k; ++i) {
    root = root * 3 % 929;
    std::vector<int> next(g.size() + 1, 0);
    for (size_t j = 0; j < g.size(); ++j) {
      next[j + 1] = (next[j + 1] + g[j]) % 929;
      next[j] = (next[j] + (929 - root) * g[j]) % 929;
    }
    g.swap(next);
  }
  g.pop_back();
  return g;
}

void Pdf417ErrorCorrection(Pdf417Params& p, int dataCount) {
  const int level = p.errorLevel < 0 || p.errorLevel > 8 ? 0 : p.errorLevel;
  const int k = 2 << level;
  const std::vector<int> a = Pdf417Coefficients(k);
  std::vector<int> e(static_cast<size_t>(k), 0);
  for (int i = 0; i < dataCount; ++i) {
    const int t1 = (p.codewords[i] + e[k - 1]) % 929;
    for (int j = k - 1; j > 0; --j) e[j] = (e[j - 1] + 929 - t1 * a[j] % 929) % 929;
    e[0] = (929 - t1 * a[0] % 929) % 929;
  }
  for (int j = 0; j < k; ++j) p.codewords[dataCount + j] = (929 - e[k - 1 - j]) % 929;
}

void OutPattern(Pdf417Encoder& enc, int pattern, int modules) {
  unsigned char* m = enc.param->bitMatrix;
  for (int i = modules - 1; i >= 0; --i, ++enc.bitPtr)
    if (pattern & (1 << i)) m[enc.bitPtr / 8] |= static_cast<unsigned char>(0x80 >> (enc.bitPtr % 8));
}

void OutCodeword(Pdf417Encoder& enc, int cluster, int codeword) {
  int widths = kPdf417ClusterWidths[cluster][codeword];
  int digits[8];
  for (int i = 7; i >= 0; --i, widths /= 10) digits[i] = widths % 10;
  int pattern = 0;
  for (int i = 0; i < 8; ++i)
    for (int w = 0; w < digits[i]; ++w) pattern = (pattern << 1) | (i % 2 == 0 ? 1 : 0);
  OutPattern(enc, pattern, 17);
}

void Pdf417PaintMatrix(Pdf417Encoder& enc) {
  Pdf417Params& p = *enc.param;
  p.bitColumns = 17 * p.codeColumns + 69;
  const int bytesPerRow = (p.bitColumns - 1) / 8 + 1;
  p.matrixLength = bytesPerRow * p.codeRows;
  p.bitMatrix = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(p.matrixLength), 1));
  if (!p.bitMatrix) {
    p.matrixLength = 0;
    p.error = PDF417_ERROR_TEXT_TOO_BIG;
    return;
  }
  const int lastRow = p.codeRows - 1;
  int next = 0;
  for (int r = 0; r < p.codeRows; ++r) {
    enc.bitPtr = bytesPerRow * 8 * r;
    const int cluster = r % 3;
    const int base = 30 * (r / 3);
    int left = 0, right = 0;
    switch (cluster) {
      case 0:
        left = base + lastRow / 3;
        right = base + p.codeColumns - 1;
        break;
      case 1:
        left = base + 3 * p.errorLevel + lastRow % 3;
        right = base + lastRow / 3;
        break;
      default:
        left = base + p.codeColumns - 1;
        right = base + 3 * p.errorLevel + lastRow % 3;
        break;
    }
    OutPattern(enc, kStartPattern, 17);
    OutCodeword(enc, cluster, left);
    for (int c = 0; c < p.codeColumns; ++c) OutCodeword(enc, cluster, p.codewords[next++]);
    OutCodeword(enc, cluster, right);
    OutPattern(enc, kStopPattern, 18);
  }
  if (p.options & PDF417_INVERT_BITMAP)
    for (int i = 0; i < p.matrixLength; ++i) p.bitMatrix[i] = static_cast<unsigned char>(~p.bitMatrix[i]);
}

// Rows from the columns; total becomes the symbol's size.
void RowsFromColumns(Pdf417Params& p, int& total) {
  p.codeRows = (total - 1) / p.codeColumns + 1;
  if (p.codeRows < 3) {
    p.codeRows = 3;
    total = p.codeColumns * 3;
  } else {
    if (p.codeRows > 90) {
      p.codeRows = 90;
      p.codeColumns = (total - 1) / 90 + 1;
    }
    total = p.codeColumns * p.codeRows;
  }
}

void ColumnsFromRows(Pdf417Params& p, int& total) {
  p.codeColumns = (total - 1) / p.codeRows + 1;
  if (p.codeColumns > 30) {
    p.codeColumns = 30;
    p.codeRows = (total - 1) / 30 + 1;
  }
  total = p.codeColumns * p.codeRows;
}

}  // namespace

void Pdf417InitParams(Pdf417Params& params) {
  params.aspectRatio = 0.5f;
  params.yHeight = 3.0f;
  params.options = 0;
  params.bitMatrix = nullptr;
  params.matrixLength = 0;
  params.text = "";
  params.textLength = -1;
}

void Pdf417Encode(Pdf417Params& p) {
  p.error = PDF417_ERROR_SUCCESS;
  Pdf417Encoder enc{0, 1, &p};
  if (p.options & PDF417_USE_RAW_CODEWORDS) {
    if (p.codewordCount < 1 || p.codewordCount > kMaxDataPosition || p.codewordCount != p.codewords[0]) {
      p.error = PDF417_ERROR_INVALID_PARAMS;
      return;
    }
  } else {
    if (!p.text) p.text = "";
    if (p.textLength < 0) p.textLength = static_cast<int>(std::strlen(p.text));
    if (p.textLength > kPdf417MaxTextLength) {
      p.error = PDF417_ERROR_TEXT_TOO_BIG;
      return;
    }
    // Nothing to encode is a caller's mistake, not a symbol of padding.
    if (p.textLength == 0) {
      p.error = PDF417_ERROR_INVALID_PARAMS;
      return;
    }
    Pdf417SegmentList list;
    Pdf417SplitText(enc, list);
    Pdf417Assemble(enc, list);
    if (p.error) return;
    p.codewordCount = p.codewords[0] = enc.cwPtr;
  }
  const int maxLevel = Pdf417MaxErrorLevel(928 - p.codewordCount);
  if (!(p.options & PDF417_USE_ERROR_LEVEL)) {
    const int n = p.codewordCount;
    p.errorLevel = n < 41 ? 2 : n < 161 ? 3 : n < 321 ? 4 : 5;
  }
  if (p.errorLevel < 0) p.errorLevel = 0;
  if (p.errorLevel > maxLevel) p.errorLevel = maxLevel;
  if (p.codeColumns < 1) p.codeColumns = 1;
  if (p.codeColumns > 30) p.codeColumns = 30;
  if (p.codeRows < 3) p.codeRows = 3;
  if (p.codeRows > 90) p.codeRows = 90;
  int total = p.codewordCount + (2 << p.errorLevel);
  bool shaped = false;
  if (p.options & PDF417_FIXED_RECTANGLE) {
    if (p.codeColumns * p.codeRows > 928) total = Pdf417MaxSquare(p);
    if (p.codeColumns * p.codeRows >= total) {
      total = p.codeColumns * p.codeRows;
      shaped = true;
    } else if (p.options & PDF417_FIXED_ROWS) {
      ColumnsFromRows(p, total);
      shaped = true;
    } else {
      RowsFromColumns(p, total);
      shaped = true;
    }
  }
  if (!shaped) {
    if (p.options & PDF417_FIXED_ROWS) {
      ColumnsFromRows(p, total);
    } else if (p.options & PDF417_FIXED_COLUMNS) {
      RowsFromColumns(p, total);
    } else {
      float a = p.aspectRatio;
      if (a < 0.001f) a = 0.001f;
      if (a > 1000.0f) a = 1000.0f;
      const float b = 73 * a - 4;
      const float c = 68 * a * static_cast<float>(total) * p.yHeight;
      int columns = static_cast<int>((std::sqrt(b * b + c) - b) / (34 * a) + 0.5f);
      if (columns < 1) columns = 1;
      if (columns > 30) columns = 30;
      p.codeColumns = columns;
      RowsFromColumns(p, total);
    }
  }
  if (total > 928) total = Pdf417MaxSquare(p);
  p.errorLevel = Pdf417MaxErrorLevel(total - p.codewordCount);
  const int padding = total - (2 << p.errorLevel) - p.codewordCount;
  for (int i = 0; i < padding; ++i) p.codewords[p.codewordCount++] = kPadding;
  p.codewords[0] = p.codewordCount;
  Pdf417ErrorCorrection(p, p.codewordCount);
  p.codewordCount = total;
  Pdf417PaintMatrix(enc);
}

void Pdf417FreeMatrix(Pdf417Params& params) {
  std::free(params.bitMatrix);
  params.bitMatrix = nullptr;
}
