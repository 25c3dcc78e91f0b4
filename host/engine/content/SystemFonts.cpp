#include "host/engine/content/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#include "platform/win/WinGdi.h"

namespace host {
namespace content {

namespace {

std::string GetString(FcPattern* p, const char* object) {
  FcChar8* v = nullptr;
  if (FcPatternGetString(p, object, 0, &v) == FcResultMatch && v) return reinterpret_cast<const char*>(v);
  return std::string();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool FindSystemFont(const std::string& name, SystemFontInfo& out) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (!QvFontconfigReady()) return false;
  out = SystemFontInfo();
  out.requested = name;
  // "Family,Style" and "Family-Style" (PostScript) forms name a style after the family.
  std::string family = name, style;
  size_t cut = name.find(',');
  if (cut == std::string::npos) cut = name.find('-');
  if (cut != std::string::npos) {
    family = name.substr(0, cut);
    style = name.substr(cut + 1);
  }
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  std::string ls = Lower(style);
  if (ls.find("bold") != std::string::npos) FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
  if (ls.find("italic") != std::string::npos || ls.find("oblique") != std::string::npos) {
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ITALIC);
  }
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  bool ok = GetString(match, FC_FONTFORMAT) == "TrueType";
  if (ok) {
    out.family = GetString(match, FC_FAMILY);
    out.style = GetString(match, FC_STYLE);
    out.postscriptName = GetString(match, FC_POSTSCRIPT_NAME);
    out.file = GetString(match, FC_FILE);
    int v = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &v) == FcResultMatch) out.index = v;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &v) == FcResultMatch) out.bold = v >= FC_WEIGHT_BOLD;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &v) == FcResultMatch) out.italic = v != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(match, FC_SPACING, 0, &v) == FcResultMatch) out.fixedPitch = v == FC_MONO;
    out.exact = Lower(out.family) == Lower(family);
    std::string ps;
    for (char c : out.postscriptName) {
      if (c != ' ') ps += c;
    }
    out.postscriptName = ps.empty() ? "SystemFont" : ps;
  }
  FcPatternDestroy(match);
  return ok && !out.file.empty();
}

}  // namespace content
}  // namespace host
