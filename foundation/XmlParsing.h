// XML text from outside (workflow files, PDF objects and actions written as XML) parsed with the XML
// reader, after checks that keep a hostile text from exhausting it. The reader builds its tree by
// recursion, one level per nesting level, and finds each new element's document by walking up all its
// parents, so its stack use grows with the depth and its time with the square of the depth; it also
// compares each new attribute with all earlier ones of its element. A text nested deeper than
// kMaxXmlDepth, or with an element of more than kMaxXmlAttributes attributes, is refused before the
// reader sees it; so is text that is not UTF-8, where the reader would read past the end.
#pragma once

#include "platform/mfc/Mfc.h"

class TiXmlDocument;

const int kMaxXmlDepth = 256;
const int kMaxXmlAttributes = 256;

// Parses UTF-8 text into the document. False with a readable reason (the reader's own description for
// text it cannot parse) when the text is refused or does not parse.
bool ParseXmlText(const char* text, TiXmlDocument& document, CString& error);

// The deepest element nesting and the most attributes of one element the reader would meet in the text,
// counted as the reader reads elements, comments, character data and declarations; the count stops early
// once a limit is passed. (Exposed for tests.)
void MeasureXmlText(const char* text, int& depth, int& attributes);
