// Writing a read message out as files: the body as RTF (decompressed from the compressed RTF) or plain text,
// each with the message's header block first, and every attachment as a file of its own; attached messages
// the same way. Every name that comes from the message is made a safe file name, so nothing is written
// outside the export folder, and no existing file is replaced.
#pragma once

#include "library/MSGFile.h"
#include "platform/mfc/Mfc.h"

// A file written by an export and the files written on its behalf (attachments, attached messages).
class CMSGOutputFileEntry {
 public:
  CStringW FileName;
  CArray<CMSGOutputFileEntry> Children;
};

// Appends the FileName of every descendant of the entry, depth first, each child before its children.
void CollectOutputFileNames(CStringWArray& names, const CMSGOutputFileEntry& entry);
// A taken path (any existing item) becomes name + n + extension for the first free n; false when the path
// is empty or no free name was found (the path is then unchanged).
bool MakeUniqueOutputPathW(CStringW& path);
// A new text file (UTF-8 with byte-order mark, or ANSI) holding the text; false when it cannot be created.
// A failed write raises CTextFileException.
bool WriteMessageTextFile(const CStringW& path, const CStringW& text, bool utf8);
// The bytes in one write into a new file that replaces any file of that name; false on failure.
bool WriteStringBytesToFile(const CStringW& path, const CString& text);
bool WriteBytesToFile(const CStringW& path, const CByteArray& bytes);
// Binary and object properties as their bytes, string properties as a UTF-8 text file; false for others.
bool WritePropertyToFile(const CStringW& path, const CMSGProperty& property);
