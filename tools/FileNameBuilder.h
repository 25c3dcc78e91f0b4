// Turns the naming components of the rename command into the new name of one PDF file. The document is
// opened only when a component needs it, once per file, and closed at the end.
#pragma once

#include "document/FileNamePart.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;

// The new full path: the input's folder, the built name made a safe file name (never a path leading out of
// the folder, never a device name), a full stop and the input's extension. Characters the page text could
// not map (U+FFFD) are left out, a name that already ends in the extension does not get it twice, and the
// name is cut to what one folder entry holds. With renameNow (and no document given) the file is renamed at
// once; false when its name came out empty. The error text says when a component needed the document and
// it could not be opened.
bool BuildOutputFilename(int fileIndex, const CStringW& inputPath, const CFileNamePartArray& parts, bool renameNow,
                         CStringW& newPath, CStringW& error, CAcrobatDoc* doc, bool makeUnique);
// The bare name (no folder, no extension); true when it is not empty. `unreadable`: a component needed
// the document and it could not be opened (those components contributed nothing).
// The title without a last ".extension" that equals the file's own extension (in any letter case), when
// something is left before it; true when it was removed.
bool RemoveOwnExtensionW(CStringW& title, const CStringW& extension);
// A title built or typed for a file: without the characters the page text could not map (U+FFFD) and
// without the file's own extension at its end.
void TidyFileTitleW(CStringW& title, const CStringW& extension);
bool BuildFilenameFromParts(int fileIndex, const CStringW& inputPath, const CFileNamePartArray& parts,
                            CStringW& name, CAcrobatDoc* doc, bool* unreadable = nullptr);
// "<title>", "<year>", ... replaced by their values for the pages firstPage .. firstPage + pageCount - 1;
// without a document the text is returned as typed.
CStringW ExpandFilenameTokens(const CAcrobatDoc* doc, int firstPage, int pageCount, const CStringW& text);
CStringW GetFilenameTokenValue(const CAcrobatDoc* doc, int firstPage, int pageCount, const CStringW& token);

// The first match of the condition's pattern (always a regular expression) on the page, inside the
// condition's area when its area filter is on; false when there is none.
bool FindFirstMatchOnPage(const CAcrobatDoc& doc, int pageIndex, const CTextMatchCondition& condition,
                          CStringW& text);

bool GetAreaTextFromFile(const ASFixedRect& area, const CString& inputPath, int pageIndex, CString& text);
bool GetFirstMatchFromFile(const CString& pattern, int firstPage, int lastPage, const CString& inputPath,
                           CString& text);
