// Mapping a character position of an assembled layout text back to the part (and run) it came from.
#pragma once

#include "page/PageRecords.h"

// The part whose range [first, first + length) holds the index, with its first index and list position;
// false beyond the last part.
bool FindTextPart(const PageTextParts& parts, int index, int& first, POSITION& position);
