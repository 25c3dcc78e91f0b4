// Escaped characters of the custom property names in XMP packets (U+2182 followed by four hexadecimal
// digits of the UTF-16 unit) decoded. The document's macro expansion is CAcrobatDoc::ExpandMacros.
#pragma once

#include "platform/mfc/Mfc.h"

// Appends the decoded input to the output. A marker with fewer than four characters after it is dropped
// (the characters stay); a number that does not read counts as 0, and a unit 0 is left out.
void DecodeHexEscapes(const CStringW& input, CStringW& output);
