// Display texts looked up by keys of the form IDS_...: a process-wide table (empty unless a table file is
// loaded) and the same operations on a caller's map. Every lookup names its built-in default.
//
// Table file: narrow text, one "KEY=text" per line; leading white space and lines starting with "#" are
// skipped, the key loses trailing white space, the text keeps its leading white space and loses the
// trailing one. A later line replaces an earlier text of the same key.
#pragma once

#include "platform/mfc/Mfc.h"

// A null text stores the empty text.
void SetTableString(const char* key, const char* text);
void SetMapString(CMapStringToString& map, const char* key, const char* text);
// The stored text (valid until its entry changes), else `defaultText` itself.
const char* GetTableString(const char* key, const char* defaultText);
const char* GetMapString(const CMapStringToString& map, const char* key, const char* defaultText);
bool HasTableString(const char* key);
bool HasMapString(const CMapStringToString& map, const char* key);
// Lines of up to 511 characters into the table; longer lines are read in parts, each a line of its own.
void LoadTableStringFile(const char* path);
// Lines of up to 9,999 characters; false when the file cannot be opened.
bool LoadMapStringFile(CMapStringToString& map, const char* path);
