// One text run of a text element as text and geometry: its characters in the host's narrow encoding
// (the Bates text), as wide text with its font, size, box and widest character gap (laid-out page text),
// rotation-dependent measures of run boxes, and the expansion of the "fi" and "fl" ligature glyphs of
// MacRoman and Standard encoded fonts into two letters before any of that text is translated.
#pragma once

#include "foundation/ColorValue.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// A ligature glyph: its single-byte code in StandardEncoding, MacRomanEncoding, WinAnsiEncoding and
// PDFDocEncoding (0 where the encoding has none) and the letters that replace it.
class CLigatureInfo {
 public:
  CLigatureInfo(ASUns8 standard, ASUns8 macRoman, ASUns8 winAnsi, ASUns8 pdfDoc, const char* text);

  ASUns8 m_codes[4];
  char m_text[8];
  ASInt32 m_count;
};
static_assert(sizeof(CLigatureInfo) == 16, "ligature record");

// The letters of a ligature code in a MacRoman or Standard encoded font, with their count; null (count 0)
// for any other code or encoding.
const char* FindLigature(ASAtom encoding, ASUns8 code, int& count);
// `output` holds two bytes per input byte plus one; it is zero-terminated and `outputLength` counts the
// bytes before the zero.
void ExpandLigatures(ASAtom encoding, const ASUns8* input, int length, ASUns8* output, int& outputLength);
// The run's characters, ligatures expanded, in the host's narrow encoding: a new zero-terminated buffer
// the caller frees with free(), `length` bytes long; null for a run without characters.
char* GetTextRunHostText(PDEText text, int run, ASInt32& length);

// One run of a text element.
class CTextRunInfo {
 public:
  CTextRunInfo();

  // Empties the text and zeroes name, size, box, gap and the valid flag.
  void Reset();
  // False when the run has no text; once the text is read the record is valid (size 8 and an empty box
  // when the host raised while the geometry was read). Trimming drops leading white space and moves the
  // box's left edge to the first other character.
  bool ReadRun(PDEText text, int run, bool trimLeadingSpaces);
  void ReadBoxAndGaps(PDEText text, int run);
  double GetLineHeight(ASInt16 rotation) const;
  double GetGapAfter(ASInt16 rotation, const ASFixedRect& previousBox) const;
  // Strict overlaps: shared edges do not count. The device box has its vertical axis down.
  bool OverlapsRect(const ASFixedRect& rect) const;
  bool OverlapsDeviceRect(const ASFixedRect& rect) const;

  CStringW m_text;
  ASAtom m_fontName;
  double m_size;
  ASFixedRect m_box;
  ASFixedRect m_deviceBox;
  CColorValue m_color;
  double m_largestGap;
  bool m_valid;
};

// Measures of a box for a page rotation of 0, 90, 180 or 270; 0.0 for any other.
double GetLineHeightForRotation(ASInt16 rotation, const ASFixedRect& box);
double GetLineLengthForRotation(ASInt16 rotation, const ASFixedRect& box);
// Distance from the previous box to this one along the reading direction; may be negative.
double GetGapForRotation(ASInt16 rotation, const ASFixedRect& box, const ASFixedRect& previous);
double GetLineGapForRotation(ASInt16 rotation, const ASFixedRect& a, const ASFixedRect& b);
// True for an empty text and for one of spaces (0x20) only.
bool IsAllSpaces(const CStringW& text);
// The run's box through the matrix, normalised, meets the rectangle (shared edges count).
bool TextRunOverlapsRect(PDEText text, int run, const ASFixedMatrix& matrix, const ASFixedRect& rect);
// kPDETextRun or kPDETextChar addressing, straight to the host.
void GetTextBBox(PDEText text, ASUns32 flags, ASInt32 index, ASFixedRect* box);
