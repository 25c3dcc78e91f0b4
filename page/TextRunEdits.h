// Edits of single text runs: splitting a run where it enters and leaves a rectangle, and replacing the
// characters of a collected run. The page-wide operations are members of CAcrobatPage (TextRunEdits.cpp).
#pragma once

#include "page/PageRecords.h"
#include "platform/hostapi/HostTypes.h"

// Splits the run so that its characters whose centres (through the matrix) lie inside the rectangle form
// runs of their own; true when the run at the index now holds inside characters.
bool SplitTextRunAtRect(PDEText text, ASInt32 run, const ASFixedRect& rect, const ASFixedMatrix& matrix);
// The run of the part gets the narrow text, translated to PDF text (one byte a character); false without a
// run, and for a run of a composite font, whose codes are not such bytes (the run stays as it was).
bool ReplaceRunText(const CPageTextElement& part, const char* text);
