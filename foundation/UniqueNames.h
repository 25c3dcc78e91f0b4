// Target names before a file is written: cleaning of characters a file name cannot hold, and numbered
// variants of a path that is already taken (on disk, or within an in-memory set of names).
#pragma once

#include "platform/mfc/Mfc.h"

// The eleven characters a file name cannot hold (the backslash is added by the file-name cleaners).
CString GetInvalidFileNameChars();

// Numbered variants on disk: "rest_n.ext" and "rest (n).ext"; a free path is left unchanged. Always true.
bool MakeUniqueFileName(CString& path);
bool MakeUniqueFileNameW(CStringW& path);
bool MakeUniqueFileNameParen(CString& path);
bool MakeUniqueFileNameParenW(CStringW& path);
// "rest_n.ext" as above, the name before the number cut between characters where the number would not fit
// beside it in the bytes one name may take (kMaxFileNameBytes).
bool MakeUniqueFittingFileNameW(CStringW& path);
// "folder_n\"; false for an empty path. The narrow form counts any item as taken, the wide one folders only.
bool MakeUniqueFolderName(CString& folder);
bool MakeUniqueFolderNameW(CStringW& folder);

// Name cleaning: true when nothing had to be changed.
bool MakeValidFileName(CString& name, char replacement);
bool MakeValidFileNameW(CStringW& name);
bool MakeValidFileNameExW(CStringW& name, WCHAR replacement, int maxLength);
bool MakeValidPathW(CStringW& path, WCHAR replacement, int maxLength);
// The collapsing cleaner over narrow text without the backslash in its set (for CFilename).
bool MakeValidNameCompactA(CString& name);

// Name sets: keys are lower-cased names, so that membership ignores case.
typedef CMapStringWToStringW CNameSet;
bool NameSetContains(const CNameSet& set, const CStringW& name);
void NameSetAdd(CNameSet& set, const CStringW& name);
bool NameSetRemove(CNameSet& set, const CStringW& name);
void NameSetCopy(CNameSet& destination, const CNameSet& source);
CStringW MakeNameUniqueInSet(CNameSet& set, const CStringW& name);
CString MakeNameUniqueInSet(CNameSet& set, const CString& name);
CStringW MakeNameUniqueInSetEx(CNameSet& set, const CStringW& name, bool skipDiskCheck);
