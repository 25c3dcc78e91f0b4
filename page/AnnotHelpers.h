// Helpers over a host annotation.
#pragma once

#include "foundation/CabinetAccess.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostTypes.h"

// The page-space rectangles an annotation covers: one per quadrilateral of "QuadPoints" for the text
// markup subtypes (none without the entry), the annotation's rectangle for every other subtype.
bool GetAnnotRects(PDAnnot annot, CFixedRectArray& rects);

// The entries that describe an annotation (30 keys, expanded) as XML elements, replacing the text; false
// for an annotation without a Cos object.
bool WriteAnnotAsXml(PDAnnot annot, CString& text);

// A new "Text" annotation on the page with the undefined rectangle, not yet added to it; the text is
// not used.
bool CreateTextAnnot(PDPage page, const char* text, PDAnnot& annot);
// The entry of the annotation's dictionary; the null object for a null key or an annotation without one.
CosObj GetAnnotDictEntry(PDAnnot annot, const char* key);
// The path an annotation's "FS" names: a string, or of a file specification "F", else "DOS", "Mac",
// "Unix", "UF".
bool GetAnnotFilePath(PDAnnot annot, CStringW& path);
// Codes 0 to 31 and 127.
inline bool IsControlChar(unsigned char c) { return IsControlCharA(c); }
// "Contents" in the host encoding, trimmed; control characters become blanks when asked.
CString GetAnnotContentsText(PDAnnot annot, bool replaceControlChars);
// "Contents" as a host text the caller destroys; null for an invalid annotation or no contents.
ASText GetAnnotContentsASText(PDAnnot annot);
