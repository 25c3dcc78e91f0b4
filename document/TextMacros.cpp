#include "document/TextMacros.h"

#include "document/AcrobatDoc.h"
#include "foundation/RegularExpression.h"

namespace {

const WCHAR kEscapeMarker = 0x2182;

// strftime in the C runtime's locale on the clock of the Windows layer; empty when it does not fit.
CStringW CurrentTimeText(const char* format) { return CStringW(CTime::GetCurrentTime().Format(format)); }

CStringW Number(const WCHAR* format, int value) {
  CStringW text;
  text.Format(format, value);
  return text;
}

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

bool CAcrobatDoc::ExpandMacros(CStringW& text, int pageIndex, const CStringW& autoValue) const {
  if (!m_pdDoc) return false;
  CRegularExpression re;
  if (!re.CompileW(u"[{]\\w+[}]")) return false;
  CStringWArray matches;
  if (!re.FindAllW(text, matches) || matches.GetSize() == 0) return false;
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
    const CStringW macro = matches[i];
    if (macro.GetLength() < 3) continue;
    const CStringW name = macro.Mid(1, macro.GetLength() - 2);
    auto is = [&name](const char16_t* known) { return name.CompareNoCase(known) == 0; };
    CStringW value;
    if (is(u"filename")) {
      GetFileTitle(value, true);
    } else if (is(u"filenamenoext")) {
      GetFileTitle(value, false);
    } else if (is(u"page")) {
      value = Number(u"%d", pageIndex + 1);
    } else if (is(u"page6")) {
      value = Number(u"%06d", pageIndex + 1);
    } else if (is(u"page4")) {
      value = Number(u"%04d", pageIndex + 1);
    } else if (is(u"label")) {
      GetPageLabel(pageIndex, value);
    } else if (is(u"Bates") || is(u"BatesStart") || is(u"BatesEnd") || is(u"NumBookmarks")) {
      // Bates numbers and bookmark counts come from the page-text and bookmark members of the document,
      // which this build does not have yet: these macros stay as they are written.
      continue;
    } else if (is(u"auto")) {
      value = autoValue;
    } else if (is(u"time")) {
      value = CurrentTimeText("%X");
    } else if (is(u"date")) {
      value = CurrentTimeText("%x");
    } else if (is(u"year")) {
      value = CurrentTimeText("%Y");
    } else if (is(u"month")) {
      value = CurrentTimeText("%B");
    } else if (is(u"NumPages")) {
      value = Number(u"%d", GetNumPages());
    } else if (!GetInfoText(CString(name), value) || value.IsEmpty()) {
      continue;
    }
    text.Replace(macro, value);
  }
  return true;
}

bool CAcrobatDoc::ExpandMacros(CStringW& text) const { return ExpandMacros(text, 0, CStringW()); }

void DecodeHexEscapes(const CStringW& input, CStringW& output) {
  const int length = input.GetLength();
  for (int i = 0; i < length; ++i) {
    const WCHAR c = input[i];
    if (c != kEscapeMarker) {
      output += c;
      continue;
    }
    if (i >= length - 4) continue;  // too short: the marker goes, what follows is copied as it is
    // Read as "0x" and the four characters are: the hexadecimal digits at their start.
    unsigned value = 0;
    for (int k = 1; k <= 4; ++k) {
      const int digit = HexDigit(input[i + k]);
      if (digit < 0) break;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    // A NUL would end the name for every caller that reads it as a C string.
    if (value != 0) output += static_cast<WCHAR>(value & 0xFFFF);
    i += 4;
  }
}
