// The quadrilateral of one character of a word found by the host's word finder.
#pragma once
#include "platform/hostapi/HostTypes.h"
#include "platform/hostapi/PDWordTypes.h"

// The character by its index among the word's characters (a character may take several bytes of the
// word); false when the word has fewer characters, or on a host exception.
bool GetWordCharQuad(PDWord word, ASInt32 charIndex, ASFixedQuad& quad);
