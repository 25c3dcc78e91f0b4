#include "page/TextRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/FixedGeometry.h"
#include "foundation/TextEncoding.h"
#include "page/FixedMatrix.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const CLigatureInfo kLigatures[3] = {
    CLigatureInfo(174, 222, 0, 147, "fi"),
    CLigatureInfo(174, 140, 0, 147, "fi"),
    CLigatureInfo(175, 223, 0, 148, "fl"),
};

ASAtom g_macRomanEncoding = ASAtomNull;
ASAtom g_standardEncoding = ASAtomNull;

double D(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

// The run's raw bytes and font.
std::vector<ASUns8> RunBytes(PDEText text, int run, ASInt32 n) {
  std::vector<ASUns8> bytes(static_cast<size_t>(n) + 1, 0);
  PDETextGetText(text, kPDETextRun, run, bytes.data());
  return bytes;
}

// The ligature-expanded bytes, zero-terminated; `length` counts those before the zero.
std::vector<ASUns8> Expanded(ASAtom encoding, const std::vector<ASUns8>& raw, ASInt32 n, int& length) {
  std::vector<ASUns8> out(2 * static_cast<size_t>(n) + 2, 0);
  ExpandLigatures(encoding, raw.data(), n, out.data(), length);
  return out;
}

PDFont DocumentFont(PDEFont font) { return PDFontFromCosObj(PDEFontGetCosObj(font)); }

// Translates through the host into a buffer sized from the host's own answer, so that a translation
// longer than its input (several letters of one code) loses nothing. `length` gets the bytes written.
template <typename Translate>
std::vector<ASUns8> TranslateAll(Translate translate, const std::vector<ASUns8>& in, int inLength, ASInt32& length) {
  const ASInt32 needed = translate(in.data(), inLength, nullptr, 0);
  const size_t size = static_cast<size_t>(std::max<ASInt32>(needed, 2 * inLength)) + 2;
  std::vector<ASUns8> out(size, 0);
  length = translate(in.data(), inLength, out.data(), static_cast<ASInt32>(size - 2));
  length = std::max<ASInt32>(0, std::min<ASInt32>(length, static_cast<ASInt32>(size - 2)));
  return out;
}

}  // namespace

CLigatureInfo::CLigatureInfo(ASUns8 standard, ASUns8 macRoman, ASUns8 winAnsi, ASUns8 pdfDoc, const char* text)
    : m_codes{standard, macRoman, winAnsi, pdfDoc}, m_text{}, m_count(0) {
  while (m_count < 5 && text && text[m_count]) {
    m_text[m_count] = text[m_count];
    ++m_count;
  }
}

const char* FindLigature(ASAtom encoding, ASUns8 code, int& count) {
  if (g_macRomanEncoding == ASAtomNull) g_macRomanEncoding = ASAtomFromString("MacRomanEncoding");
  if (g_standardEncoding == ASAtomNull) g_standardEncoding = ASAtomFromString("StandardEncoding");
  count = 0;
  int column = -1;
  if (encoding == g_macRomanEncoding) column = 1;
  else if (encoding == g_standardEncoding) column = 0;
  if (column < 0) return nullptr;
  for (const CLigatureInfo& row : kLigatures) {
    if (row.m_codes[column] == code) {
      count = row.m_count;
      return row.m_text;
    }
  }
  return nullptr;
}

void ExpandLigatures(ASAtom encoding, const ASUns8* input, int length, ASUns8* output, int& outputLength) {
  int out = 0;
  for (int i = 0; i < length; ++i) {
    int count = 0;
    const char* letters = FindLigature(encoding, input[i], count);
    if (letters) {
      for (int k = 0; k < count; ++k)
        if (letters[k]) output[out++] = static_cast<ASUns8>(letters[k]);
    } else {
      output[out++] = input[i];
    }
  }
  output[out] = 0;
  outputLength = out;
}

char* GetTextRunHostText(PDEText text, int run, ASInt32& length) {
  length = 0;
  if (PDETextRunGetNumChars(text, run) < 0) return nullptr;
  const ASInt32 n = PDETextGetText(text, kPDETextRun, run, nullptr);
  length = n;
  if (n < 1) return nullptr;
  const std::vector<ASUns8> raw = RunBytes(text, run, n);
  const PDEFont font = PDETextGetFont(text, kPDETextRun, run);
  PDEFontAttrs attrs;
  std::memset(&attrs, 0, sizeof attrs);
  PDEFontGetAttrs(font, &attrs, sizeof attrs);
  int expandedLength = 0;
  const std::vector<ASUns8> expanded = Expanded(attrs.encoding, raw, n, expandedLength);
  length = expandedLength;
  const PDFont pdFont = DocumentFont(font);
  const std::vector<ASUns8> host = TranslateAll(
      [pdFont](const ASUns8* in, ASInt32 inLen, ASUns8* out, ASInt32 outLen) {
        return PDFontXlateToHost(pdFont, in, inLen, out, outLen);
      },
      expanded, expandedLength, length);
  char* result = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (!result) {
    length = 0;
    return nullptr;
  }
  std::memcpy(result, host.data(), static_cast<size_t>(length));
  return result;
}

CTextRunInfo::CTextRunInfo() : m_deviceBox{0, 0, 0, 0} { Reset(); }

void CTextRunInfo::Reset() {
  m_text.Empty();
  m_fontName = 0;
  m_size = 0.0;
  m_box = ASFixedRect{0, 0, 0, 0};
  m_largestGap = 0.0;
  m_valid = false;
}

bool CTextRunInfo::ReadRun(PDEText text, int run, bool trimLeadingSpaces) {
  m_valid = false;
  ASInt32 count = 0;
  DURING
    count = PDETextRunGetNumChars(text, run);
  HANDLER
    count = 0;
  END_HANDLER
  if (count < 1) return false;
  ASInt32 n = 0;
  DURING
    n = PDETextGetText(text, kPDETextRun, run, nullptr);
  HANDLER
    n = 0;
  END_HANDLER
  if (n < 1) return false;

  std::vector<ASUns8> raw;
  PDEFont font = nullptr;
  PDFont pdFont = nullptr;
  ASAtom charSet = ASAtomNull;
  bool read = true;
  DURING
    raw = RunBytes(text, run, n);
    font = PDETextGetFont(text, kPDETextRun, run);
  HANDLER
    read = false;
  END_HANDLER
  if (!read) return false;

  int expandedLength = 0;
  std::vector<ASUns8> expanded;
  DURING
    PDEFontAttrs attrs;
    std::memset(&attrs, 0, sizeof attrs);
    PDEFontGetAttrs(font, &attrs, sizeof attrs);
    expanded = Expanded(attrs.encoding, raw, n, expandedLength);
    m_fontName = attrs.name;
  HANDLER
    expanded.assign(raw.begin(), raw.end());
    expanded.resize(2 * static_cast<size_t>(n) + 2, 0);
    expandedLength = n;
  END_HANDLER

  CStringW plain;
  Utf8ToWide(reinterpret_cast<const char*>(expanded.data()), expandedLength, plain);
  DURING
    pdFont = DocumentFont(font);
    charSet = PDFontGetCharSet(pdFont);
  HANDLER
    pdFont = nullptr;
  END_HANDLER

  // 16-bit Unicode, big-endian, in a buffer sized from the expanded text (each expanded byte may become
  // a unit or more), not from the run's own length.
  ASInt32 ucsBytes = 0;
  std::vector<ASUns8> ucs;
  if (pdFont) {
    DURING
      ucs = TranslateAll(
          [pdFont](const ASUns8* in, ASInt32 inLen, ASUns8* out, ASInt32 outLen) {
            return PDFontXlateToUCS(pdFont, in, inLen, out, outLen);
          },
          expanded, expandedLength, ucsBytes);
    HANDLER
      ucsBytes = 0;
    END_HANDLER
  }
  if (ucsBytes == 0 && expandedLength > 0) {
    m_text = plain;
  } else {
    CStringW units;
    for (ASInt32 i = 0; i + 1 < ucsBytes; i += 2) {
      const WCHAR unit = static_cast<WCHAR>((ucs[static_cast<size_t>(i)] << 8) | ucs[static_cast<size_t>(i) + 1]);
      if (unit == 0) break;
      units += unit;
    }
    m_text = units;
    if (charSet == ASAtomFromString("Unknown") && ucsBytes > 0 && !m_text.IsEmpty() && m_text[0] == u' ' &&
        IsAllSpaces(m_text) && !IsAllSpaces(plain)) {
      m_text = plain;
    }
  }

  bool geometry = true;
  DURING
    ReadBoxAndGaps(text, run);
    if (trimLeadingSpaces) {
      int spaces = 0;
      while (spaces < m_text.GetLength() && iswspace(m_text[spaces])) ++spaces;
      const ASInt32 first = PDETextRunGetCharOffset(text, run);
      const ASInt32 last = first + count - 1;
      const ASInt32 i = std::min(first + spaces, last);
      if (i >= 0) {
        ASFixedRect charBox;
        PDETextGetBBox(text, kPDETextChar, i, &charBox);
        m_box.left = charBox.left;
        m_text = m_text.Mid(spaces);
      } else {
        PDETextGetBBox(text, kPDETextRun, run, &m_box);
      }
    }
    ASFixedMatrix m;
    PDETextGetTextMatrix(text, kPDETextRun, run, &m);
    m_size = m.d != 0 ? std::fabs(D(m.d)) : D(m.b);
  HANDLER
    geometry = false;
  END_HANDLER
  if (!geometry) {
    m_size = 8.0;
    m_box = ASFixedRect{0, 0, 0, 0};
  }
  m_valid = true;
  return true;
}

void CTextRunInfo::ReadBoxAndGaps(PDEText text, int run) {
  PDETextGetBBox(text, kPDETextRun, run, &m_box);
  m_largestGap = 0.0;
  const ASInt32 first = PDETextRunGetCharOffset(text, run);
  const ASInt32 count = PDETextRunGetNumChars(text, run);
  ASFixedRect previous{0, 0, 0, 0};
  for (ASInt32 i = first; i < first + count; ++i) {
    ASFixedRect box;
    PDETextGetBBox(text, kPDETextChar, i, &box);
    if (i > first) {
      const double gap = std::max(GetHorizontalGap(box, previous), GetVerticalGap(box, previous));
      m_largestGap = std::max(m_largestGap, gap);
    }
    previous = box;
  }
}

double CTextRunInfo::GetLineHeight(ASInt16 rotation) const { return GetLineHeightForRotation(rotation, m_box); }

double CTextRunInfo::GetGapAfter(ASInt16 rotation, const ASFixedRect& previousBox) const {
  return GetGapForRotation(rotation, m_box, previousBox);
}

bool CTextRunInfo::OverlapsRect(const ASFixedRect& rect) const {
  return m_valid && m_box.left < rect.right && rect.left < m_box.right && rect.bottom < m_box.top &&
         m_box.bottom < rect.top;
}

bool CTextRunInfo::OverlapsDeviceRect(const ASFixedRect& rect) const {
  return m_valid && m_deviceBox.left < rect.right && rect.left < m_deviceBox.right && m_deviceBox.top < rect.bottom &&
         rect.top < m_deviceBox.bottom;
}

double GetLineHeightForRotation(ASInt16 rotation, const ASFixedRect& box) {
  switch (rotation) {
    case 0:
    case 180: return std::fabs(D(box.top - box.bottom));
    case 90:
    case 270: return std::fabs(D(box.right - box.left));
    default: return 0.0;
  }
}

double GetLineLengthForRotation(ASInt16 rotation, const ASFixedRect& box) {
  switch (rotation) {
    case 0:
    case 180: return std::fabs(D(box.right - box.left));
    case 90:
    case 270: return std::fabs(D(box.top - box.bottom));
    default: return 0.0;
  }
}

double GetGapForRotation(ASInt16 rotation, const ASFixedRect& box, const ASFixedRect& previous) {
  switch (rotation) {
    case 0: return D(box.left - previous.right);
    case 90: return D(box.bottom - previous.top);
    case 180: return D(previous.left - box.right);
    case 270: return D(previous.bottom - box.top);
    default: return 0.0;
  }
}

double GetLineGapForRotation(ASInt16 rotation, const ASFixedRect& a, const ASFixedRect& b) {
  switch (rotation) {
    case 0: return D(a.bottom - b.top);
    case 90: return D(a.left - b.right);
    case 180: return D(b.bottom - a.top);
    case 270: return D(b.left - a.right);
    default: return 0.0;
  }
}

bool IsAllSpaces(const CStringW& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] != u' ') return false;
  return true;
}

bool TextRunOverlapsRect(PDEText text, int run, const ASFixedMatrix& matrix, const ASFixedRect& rect) {
  ASFixedRect box, t;
  PDETextGetBBox(text, kPDETextRun, run, &box);
  TransformRect(box, t, matrix);
  const ASFixedRect normal{std::min(t.left, t.right), std::max(t.top, t.bottom), std::max(t.left, t.right),
                           std::min(t.top, t.bottom)};
  return FixedRectsIntersect(normal, rect);
}

void GetTextBBox(PDEText text, ASUns32 flags, ASInt32 index, ASFixedRect* box) {
  PDETextGetBBox(text, flags, index, box);
}
