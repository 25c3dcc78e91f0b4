// Encoders of the linear symbologies into a CBarcodePattern.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "page/Barcode.h"

namespace {

// Code 39: the characters in table order and their nine bar/space elements (w wide, n narrow), bar first.
const char kCode39Chars[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
const char* const kCode39Patterns[44] = {
    "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn",
    "nnwwnnwnn", "nnnwwnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnnwnwnn",
    "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn"};

// Code 93 values 0..48 as bar/space widths, bar first (47 start, 48 stop with its termination bar).
const char* const kCode93Widths[49] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141", "1111411"};
const int kCode93Start = 47, kCode93Stop = 48;
// The shift symbols ($) (%) (/) (+).
const int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;

// Code 128 values 0..106 as bar/space widths, bar first; the stop carries its 2-module termination bar.
const char* const kCode128Widths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
const int kCode128StartA = 103, kCode128Stop = 106;
const int kCode128CodeC = 99, kCode128CodeB = 100, kCode128CodeA = 101, kCode128Fnc1 = 102;

// EAN-13 digit codes (1 dark, 0 light) and the parity of the 2nd to 6th left-hand digit by the leading digit.
const char* const kEanOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kEanEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                  "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kEanRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};
const char* const kEanParity[10] = {"OOOOO", "OEOEE", "OEEOE", "OEEEO", "EOOEE",
                                    "EEOOE", "EEEOO", "EOEOE", "EOEEO", "EEOEO"};

int Append(CBarcodePattern& pattern, int position, unsigned char element) {
  if (position < 0 || position >= kBarcodeMaxElements) return -1;
  pattern.elements[position] = element;
  pattern.count = position + 1;
  return position + 1;
}

// One element per module of alternating bars and spaces, bar first.
int AppendWidths(CBarcodePattern& pattern, int position, const char* widths) {
  for (int i = 0; widths[i] && position >= 0; ++i) {
    const unsigned char element = i % 2 == 0 ? kBarcodeDark : 0;
    for (int m = 0; m < widths[i] - '0' && position >= 0; ++m) position = Append(pattern, position, element);
  }
  return position;
}

// "1" and "0" modules, with extra bits (the guard bit).
int AppendModules(CBarcodePattern& pattern, int position, const char* modules, unsigned char extra) {
  for (int i = 0; modules[i] && position >= 0; ++i)
    position = Append(pattern, position, static_cast<unsigned char>((modules[i] == '1' ? kBarcodeDark : 0) | extra));
  return position;
}

// The Code 93 symbols of one ASCII character (one or two values); false above 127.
bool Code93FullAscii(unsigned char c, int& first, int& second) {
  second = -1;
  if (c >= 128) return false;
  if (c >= '0' && c <= '9') {
    first = c - '0';
  } else if (c >= 'A' && c <= 'Z') {
    first = 10 + c - 'A';
  } else if (c >= 'a' && c <= 'z') {
    first = kShiftPlus, second = 10 + c - 'a';
  } else if (c == 0) {
    first = kShiftPercent, second = 10 + 'U' - 'A';
  } else if (c <= 26) {
    first = kShiftDollar, second = 10 + c - 1;
  } else if (c <= 31) {
    first = kShiftPercent, second = 10 + c - 27;
  } else if (c == ' ') {
    first = 38;
  } else if (c == '-') {
    first = 36;
  } else if (c == '.') {
    first = 37;
  } else if (c <= '/') {
    first = kShiftSlash, second = 10 + c - '!';
  } else if (c == ':') {
    first = kShiftSlash, second = 10 + 'Z' - 'A';
  } else if (c <= '?') {
    first = kShiftPercent, second = 10 + 'F' - 'A' + c - ';';
  } else if (c == '@') {
    first = kShiftPercent, second = 10 + 'V' - 'A';
  } else if (c <= '_') {
    first = kShiftPercent, second = 10 + 'K' - 'A' + c - '[';
  } else if (c == '`') {
    first = kShiftPercent, second = 10 + 'W' - 'A';
  } else {  // { | } ~ DEL
    first = kShiftPercent, second = 10 + 'P' - 'A' + c - '{';
  }
  return true;
}

bool Code93Values(const char* text, std::vector<int>& values) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int first = 0, second = -1;
    if (!Code93FullAscii(*p, first, second)) return false;
    values.push_back(first);
    if (second >= 0) values.push_back(second);
  }
  return true;
}

// Weighted sum modulo 47, the weight 1 for the last value, growing to the left and wrapping after `maxWeight`.
int Code93Check(const std::vector<int>& values, int maxWeight) {
  int sum = 0, weight = 1;
  for (size_t i = values.size(); i-- > 0;) {
    sum += values[i] * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

// The value of a byte in code set A (0) or B (1); -1 when it has none.
int Code128Value(int codeSet, unsigned char c) {
  if (c >= 195 && c <= 206) return c - 100;
  if (codeSet == 0) {
    if (c < 32) return c + 64;
    if (c <= 95) return c - 32;
    return -1;
  }
  return c >= 32 && c <= 126 ? c - 32 : -1;
}

// The values of the text after the start symbol, with the switching of code sets; false when a byte has no
// value or a pair in set C is out of range.
bool Code128Values(int codeSet, const char* text, std::vector<int>& values) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    if (codeSet == 2) {
      const int a = Code128Value(0, p[i]);
      if (a == kCode128CodeA || a == kCode128CodeB || a == kCode128Fnc1) {
        values.push_back(a);
        if (a == kCode128CodeA) codeSet = 0;
        if (a == kCode128CodeB) codeSet = 1;
        ++i;
        continue;
      }
      char pair[3] = {text[i], i + 1 < length ? text[i + 1] : '\0', '\0'};
      const long value = std::strtol(pair, nullptr, 10);
      if (value < 0 || value > 106) return false;
      values.push_back(static_cast<int>(value));
      i += 2;
      continue;
    }
    const int value = Code128Value(codeSet, p[i]);
    if (value < 0) return false;
    values.push_back(value);
    if (codeSet == 0 && value == kCode128CodeB) codeSet = 1;
    else if (codeSet == 1 && value == kCode128CodeA) codeSet = 0;
    else if (value == kCode128CodeC) codeSet = 2;
    ++i;
  }
  return true;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CBarcodePattern::CBarcodePattern() : count(0), wideFactor(3) { std::memset(elements, 0, sizeof elements); }

void CBarcodePattern::Clear() {
  std::memset(elements, 0, sizeof elements);
  count = 0;
}

int EncodeCode39Char(CBarcodePattern& pattern, int position, char character) {
  const char* found = character ? std::strchr(kCode39Chars, character) : nullptr;
  if (!found) return -1;
  const char* elements = kCode39Patterns[found - kCode39Chars];
  for (int i = 0; i < 9 && position >= 0; ++i) {
    const unsigned char element = static_cast<unsigned char>((i % 2 == 0 ? kBarcodeDark : 0) | (elements[i] == 'w' ? kBarcodeWide : 0));
    position = Append(pattern, position, element);
  }
  return Append(pattern, position, 0);  // the inter-character space
}

bool EncodeCode39(CBarcodePattern& pattern, const char* text) {
  pattern.Clear();
  CString framed;
  framed.Format("*%s*", text);
  int position = 0;
  for (int i = 0; i < framed.GetLength() && position >= 0; ++i) {
    char c = framed[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    position = EncodeCode39Char(pattern, position, c);
  }
  return position >= 0;
}

int AddCode93Symbol(CBarcodePattern& pattern, int position, int value) {
  if (value < 0 || value > kCode93Stop) return -1;
  return AppendWidths(pattern, position, kCode93Widths[value]);
}

int AddCode93CheckChars(CBarcodePattern& pattern, int position, const char* text) {
  std::vector<int> values;
  if (!Code93Values(text, values)) return -1;
  const int c = Code93Check(values, 20);
  values.push_back(c);
  const int k = Code93Check(values, 15);
  return AddCode93Symbol(pattern, AddCode93Symbol(pattern, position, c), k);
}

bool EncodeCode93(CBarcodePattern& pattern, const char* text) {
  pattern.Clear();
  std::vector<int> values;
  if (!Code93Values(text, values)) return false;
  int position = AddCode93Symbol(pattern, 0, kCode93Start);
  for (int value : values) position = AddCode93Symbol(pattern, position, value);
  position = AddCode93CheckChars(pattern, position, text);
  return AddCode93Symbol(pattern, position, kCode93Stop) >= 0;
}

int AddCode128Symbol(CBarcodePattern& pattern, int position, int value) {
  if (value < 0 || value > kCode128Stop) return -1;
  return AppendWidths(pattern, position, kCode128Widths[value]);
}

int Code128Checksum(int codeSet, const char* text) {
  std::vector<int> values;
  if (codeSet < 0 || codeSet > 2 || !Code128Values(codeSet, text, values)) return -1;
  long sum = kCode128StartA + codeSet;
  for (size_t i = 0; i < values.size(); ++i) sum += static_cast<long>(values[i]) * static_cast<long>(i + 1);
  return static_cast<int>(sum % 103);
}

bool EncodeCode128(CBarcodePattern& pattern, const char* text, int codeSet) {
  pattern.Clear();
  std::vector<int> values;
  if (codeSet < 0 || codeSet > 2 || !Code128Values(codeSet, text, values)) return false;
  int position = AddCode128Symbol(pattern, 0, kCode128StartA + codeSet);
  for (int value : values) position = AddCode128Symbol(pattern, position, value);
  position = AddCode128Symbol(pattern, position, Code128Checksum(codeSet, text));
  return AddCode128Symbol(pattern, position, kCode128Stop) >= 0;
}

int AddEan13LeftOddDigit(CBarcodePattern& pattern, int position, char digit) {
  if (!IsDigitChar(digit)) return -1;
  return AppendModules(pattern, position, kEanOdd[digit - '0'], 0);
}

int AddEan13RightDigit(CBarcodePattern& pattern, int position, char digit) {
  if (!IsDigitChar(digit)) return -1;
  return AppendModules(pattern, position, kEanRight[digit - '0'], 0);
}

bool EncodeEan13(CBarcodePattern& pattern, const char* text) {
  pattern.Clear();
  char digits[13] = "000000000000";
  const size_t given = std::strlen(text);
  std::memcpy(digits, text, given < 12 ? given : 12);
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    if (!IsDigitChar(digits[i])) return false;
    sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  const char check = static_cast<char>('0' + (10 - sum % 10) % 10);
  const char* parity = kEanParity[digits[0] - '0'];
  int position = AppendModules(pattern, 0, "101", kBarcodeGuard);
  position = AddEan13LeftOddDigit(pattern, position, digits[1]);
  for (int i = 2; i < 7; ++i)
    position = parity[i - 2] == 'O' ? AddEan13LeftOddDigit(pattern, position, digits[i])
                                    : AppendModules(pattern, position, kEanEven[digits[i] - '0'], 0);
  position = AppendModules(pattern, position, "01010", kBarcodeGuard);
  for (int i = 7; i < 12; ++i) position = AddEan13RightDigit(pattern, position, digits[i]);
  position = AddEan13RightDigit(pattern, position, check);
  return AppendModules(pattern, position, "101", kBarcodeGuard) >= 0;
}
