// Fonts installed on the system, found through fontconfig. Fonts to embed must have TrueType
// outlines (they are embedded as CIDFontType2), so the search asks fontconfig for those.
#pragma once

#include <string>

namespace host {
namespace content {

struct SystemFontInfo {
  std::string requested;       // the name asked for
  std::string family;          // the family fontconfig matched
  std::string style;
  std::string postscriptName;  // without spaces, usable as a PDF BaseFont
  std::string file;
  int index = 0;               // face index in the file
  bool exact = false;          // the family is the one asked for
  bool bold = false;
  bool italic = false;
  bool fixedPitch = false;
};

// The installed TrueType font that best matches a name ("Arial", "DejaVu Sans,Bold", "Arial-BoldMT");
// false when fontconfig finds no TrueType font at all.
bool FindSystemFont(const std::string& name, SystemFontInfo& out);

}  // namespace content
}  // namespace host
