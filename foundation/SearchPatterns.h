// Search texts turned into compiled expressions (the builders are members of CRegularExpression), lists
// of expressions built one per line of a text, and recognisers of e-mail addresses, URLs and local file
// paths by fixed patterns.
#pragma once

#include "foundation/RegularExpression.h"
#include "platform/mfc/Mfc.h"

// Owns its expressions: FreeRegexList deletes them.
typedef CTypedPtrArray<CPtrArray, CRegularExpression*> CRegularExpressionList;

// One expression per non-empty line (CR and LF end lines) appended; lines that do not compile are left
// out. False only when the text holds no line.
bool BuildRegexList(CRegularExpressionList& list, const CStringW& text, bool isRegex, bool matchCase,
                    bool wholeWords);
// False for an empty line or one that does not compile; true when an expression was appended.
bool AddRegexToList(CRegularExpressionList& list, const CStringW& line, bool isRegex, bool matchCase,
                    bool wholeWords);
// Deletes every expression, last first, and empties the list.
void FreeRegexList(CRegularExpressionList& list);

// Caseless and multi-line: "^" also matches after a line break. Each is false for an empty text.
// An e-mail address anywhere in the text.
bool IsEmailAddress(const CStringW& text);
// An http, https or ftp URL, a mailto link, or a file URL with a path.
bool IsUrl(const CStringW& text);
// Begins with http, https, ftp, file or mailto.
bool HasUrlScheme(const CStringW& text);
// Begins with http, https or ftp.
bool IsWebUrl(const CStringW& text);
// No URL and shaped like a Windows file path (optional drive or UNC start) with an extension of one to five
// word characters.
bool IsLocalFilePath(const CStringW& text);
