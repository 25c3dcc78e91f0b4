// Subsets a TrueType font program for embedding: glyphs that are not used become empty while
// glyph ids stay as they are, so that a CIDToGIDMap written for the whole font still holds.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace host {
namespace content {

// The font program with only the given glyphs (and the components of composite ones, and glyph 0);
// tables a PDF reader does not need are left out. Returns an empty string for data that is not a
// TrueType font with glyf outlines.
std::string SubsetTrueType(const std::string& font, const std::set<uint16_t>& glyphs);

}  // namespace content
}  // namespace host
