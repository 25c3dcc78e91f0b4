#include "foundation/EditDistance.h"

namespace {

// Codes by the low five bits of a character from 0x40 to 0x7F: digits, a separator (vowels) or nothing.
const char kSeparator = 'S';
const char kIgnored = 'I';
const char kSoundexCodes[33] = "IS123S12IS22455S12623S1I2I2IIIII";

template <class Ch>
int Distance(const Ch* a, int m, const Ch* b, int n, int limit, int** given) {
  if (n == 0) return m;
  if (m == 0) return n;
  int** d = given ? given : AllocIntMatrix(m + 1, n + 1);
  for (int j = 0; j <= n; ++j) d[0][j] = j;
  for (int i = 0; i <= m; ++i) d[i][0] = i;
  for (int i = 1; i <= m; ++i) {
    int rowMinimum = 0;
    for (int j = 1; j <= n; ++j) {
      d[i][j] = Min3(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1));
      if (j == 1 || d[i][j] < rowMinimum) rowMinimum = d[i][j];
    }
    if (rowMinimum > limit) {
      d[m][n] = rowMinimum;
      break;
    }
  }
  const int result = d[m][n];
  if (!given) FreeIntMatrix(d, m + 1, n + 1);
  return result;
}

}  // namespace

int** AllocIntMatrix(int rows, int columns) {
  int** matrix = new int*[rows];
  for (int i = 0; i < rows; ++i) matrix[i] = new int[columns];
  return matrix;
}

void FreeIntMatrix(int** matrix, int rows, int) {
  if (!matrix) return;
  for (int i = 0; i < rows; ++i) delete[] matrix[i];
  delete[] matrix;
}

int Min3(int a, int b, int c) {
  const int ab = a < b ? a : b;
  return ab < c ? ab : c;
}

int EditDistance(const char* a, int lengthA, const char* b, int lengthB, int limit, int** matrix) {
  return Distance(a, lengthA, b, lengthB, limit, matrix);
}

int EditDistanceW(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB, int limit, int** matrix) {
  return Distance(a, lengthA, b, lengthB, limit, matrix);
}

void SoundexCode(const char* text, CString& code) {
  code.Empty();
  if (!text || !*text) return;
  char out[5] = "0000";
  const auto first = static_cast<unsigned char>(text[0]);
  out[0] = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : static_cast<char>(first);
  char previous = kSoundexCodes[first & 0x1F];
  int filled = 1;
  for (const char* p = text + 1; *p && filled < 4; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x40 || c > 0x7F) continue;
    const char current = kSoundexCodes[c & 0x1F];
    if (current == previous) continue;
    if (current == kSeparator) {
      previous = 0;
    } else if (current != kIgnored) {
      out[filled++] = current;
      previous = current;
    }
  }
  code = out;
}

bool Soundex(const CString& text, CString& code) {
  SoundexCode(text.GetString(), code);
  return true;
}
