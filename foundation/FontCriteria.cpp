#include "foundation/FontCriteria.h"

#include <algorithm>
#include <cmath>

#include "foundation/CabinetAccess.h"
#include "platform/hostapi/HostFrame.h"

namespace {

const int kMaxTransitions = 255;
const double kMinTolerance = 0.001;

}  // namespace

CFontCriteria::CFontCriteria() { Reset(); }

CFontCriteria::~CFontCriteria() = default;

void CFontCriteria::Reset() {
  MatchFontName = false;
  FontName.Empty();
  MatchFontSize = false;
  FontSize = 10.0;
  FontSizeTolerance = 0.5;
}

void CFontCriteria::Describe(CString& out) const {
  out.Empty();
  if (!IsActive()) return;
  if (MatchFontName) out.Format("Font: %s", FontName);
  if (MatchFontName && MatchFontSize) out += ", ";
  if (MatchFontSize) out.AppendFormat(u8"Size: %3.1f \u00B1 %3.1f", FontSize, FontSizeTolerance);
  out.TrimRight();
}

bool CFontCriteria::MatchesStyle(PDStyle style) const {
  if (MatchFontName) {
    CString name;
    GetFontName(PDStyleGetFont(style), name);
    CString wanted = FontName;
    name.MakeLower();
    wanted.MakeLower();
    if (name.Find(wanted) < 0) return false;
  }
  if (MatchFontSize) {
    const double size = ASFixedToFloat(PDStyleGetFontSize(style));
    if (std::fabs(size - FontSize) > std::max(FontSizeTolerance, kMinTolerance)) return false;
  }
  return true;
}

bool CFontCriteria::MatchesWord(PDWordFinder wordFinder, PDWord word) const {
  if (!IsActive() || !word) return true;
  bool result = false;
  DURING
    if (PDWordGetNumChars(word) > 0) result = MatchesStyle(PDWordGetNthCharStyle(wordFinder, word, 0));
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CFontCriteria::GetMatchingCharRange(PDWordFinder wordFinder, PDWord word, int& start, int& end) const {
  start = 0;
  end = -1;
  if (!IsActive() || !word) return true;
  bool result = false;
  DURING
    ASUns8 transitions[kMaxTransitions];
    const int count = std::min<int>(PDWordGetStyleTransition(word, transitions, kMaxTransitions), kMaxTransitions);
    start = -1;
    for (int i = 0; i < count; ++i) {
      const int t = transitions[i];
      const PDStyle style = PDWordGetNthCharStyle(wordFinder, word, t);
      if (!style) continue;
      if (MatchesStyle(style)) {
        result = true;
        if (start < 0) start = t;
        if (end >= 0 && end < t) end = -1;
      } else {
        end = t;
      }
    }
  HANDLER
    result = false;
  END_HANDLER
  return result;
}

bool CFontCriteria::LoadFromSubCab(const char* key, ASCab cab) {
  Reset();
  const ASCab sub = cab ? ASCabGetCab(cab, key) : nullptr;
  if (!sub) return false;
  MatchFontName = ASCabGetBool(sub, "MatchFontName", false) != 0;
  MatchFontSize = ASCabGetBool(sub, "MatchFontSize", false) != 0;
  FontSize = ASCabGetDouble(sub, "FontSize", 10.0);
  FontSizeTolerance = ASCabGetDouble(sub, "FontSizeTolerance", 0.5);
  FontName = GetCabString("FontName", sub, "");
  return true;
}

bool CFontCriteria::SaveToSubCab(const char* key, ASCab cab) const {
  const ASCab sub = ASCabNew();
  if (!sub) return false;
  ASCabPutBool(sub, "MatchFontName", MatchFontName);
  ASCabPutBool(sub, "MatchFontSize", MatchFontSize);
  ASCabPutDouble(sub, "FontSize", FontSize);
  ASCabPutDouble(sub, "FontSizeTolerance", FontSizeTolerance);
  PutCabString("FontName", sub, FontName);
  ASCabPutCab(cab, key, sub);
  return true;
}

ASAtom GetFontName(PDFont font, CString& name) {
  char buffer[64] = {0};
  PDFontGetName(font, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  name = buffer;
  StripFontSubsetPrefix(name);
  return ASAtomFromString(name);
}

void StripFontSubsetPrefix(CString& name) {
  const int plus = name.Find('+');
  if (plus >= 2) name = name.Mid(plus + 1);
}
