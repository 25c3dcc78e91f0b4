// A barcode drawn on a page as vector content, one point per module, from the left edge of its location
// down from its top: the linear codes (Code 39, Code 93, Code 128, EAN-13) as one stroked line per dark
// module, PDF417 as one filled rectangle per dark module. The record can be kept in a host cabinet.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatPage;
class CPathContainer;

enum BarcodeType { kBarcodeCode39 = 0, kBarcodeCode93 = 1, kBarcodeCode128 = 2, kBarcodeEan13 = 3, kBarcodePdf417 = 4 };

class CBarcode {
 public:
  CBarcode();
  // False, the record unchanged, when the cabinet holds no sub-cabinet under the key.
  bool Read(const char* key, ASCab cab);
  bool Write(const char* key, ASCab cab) const;
  // True when the content was added to the page; a text that cannot be encoded adds nothing.
  bool Draw(CAcrobatPage& page) const;
  bool DrawLinear(CAcrobatPage& page) const;
  bool DrawPdf417(CAcrobatPage& page) const;

  CString m_text;
  ASFixedRect m_location;  // only left, top and (linear codes) bottom are used
  ASInt32 m_type;
};

// Elements of a linear symbol, left to right.
enum { kBarcodeDark = 1, kBarcodeWide = 2, kBarcodeGuard = 4 };
const int kBarcodeMaxElements = 4096;

struct CBarcodePattern {
  CBarcodePattern();
  // Every element cleared, count 0.
  void Clear();

  unsigned char elements[kBarcodeMaxElements];
  ASInt32 count;
  ASInt32 wideFactor;  // modules of a wide element
};

// The encoders write at `position` and answer the position after what they wrote (also the pattern's new
// count), or -1 when the input has no symbol or the symbol would need more than kBarcodeMaxElements.
int EncodeCode39Char(CBarcodePattern& pattern, int position, char character);
int AddCode93Symbol(CBarcodePattern& pattern, int position, int value);
int AddCode93CheckChars(CBarcodePattern& pattern, int position, const char* text);
int AddCode128Symbol(CBarcodePattern& pattern, int position, int value);
int AddEan13LeftOddDigit(CBarcodePattern& pattern, int position, char digit);
int AddEan13RightDigit(CBarcodePattern& pattern, int position, char digit);
// Code set 0 = A, 1 = B, 2 = C. The checksum is -1 when the text cannot be encoded in the set.
int Code128Checksum(int codeSet, const char* text);
bool EncodeCode128(CBarcodePattern& pattern, const char* text, int codeSet);
bool EncodeCode39(CBarcodePattern& pattern, const char* text);
bool EncodeCode93(CBarcodePattern& pattern, const char* text);
bool EncodeEan13(CBarcodePattern& pattern, const char* text);
// One PDF417 module: lower-left corner (left + column x width, y), width by 3 x width, in whole points.
void AddPdf417ModuleRect(CPathContainer& container, int column, int left, int y, int width);
