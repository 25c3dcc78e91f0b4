// MD5 checksums of files, read block by block, with an optional ".md5" file beside the hashed file, a
// CRC-32 alongside, checksum lists of folders, the test whether a file begins like a PDF or PostScript
// file, and a file's bytes as an embedded-file stream of a document.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// False when the file cannot be opened. The MD5 text is set only when a digest was obtained (an empty
// file has one: d41d8cd98f00b204e9800998ecf8427e); `byteCount`, when given, receives the number of bytes read.
bool ComputeFileMD5W(const CStringW& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount);
bool ComputeFileMD5(const CString& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount);

// True when the file's first bytes begin with "%PDF-1.", "%XRXbegin" or "%!PS-Adobe" (read through the host's
// file system); false when it cannot be opened or read.
bool IsPdfOrPostScriptFileW(const CStringW& path);
// True when the file's first bytes begin with "%!PS-Adobe" alone.
bool IsPostScriptFileW(const CStringW& path);

// Both texts emptied first; the CRC text is the unsigned decimal CRC-32 (IEEE 802.3). False when the file
// cannot be opened.
bool ComputeFileMD5AndCRC(const char* path, CString& md5, CString& crc, bool writeMd5File);

// One line "<md5> <path relative to the folder>\r\n" per file of the folder with the extension (and of its
// subfolders with `recurse`); `count` gets the number of files met, also those that could not be read.
// False for a null argument, no file, or a list file that cannot be created.
bool WriteFolderChecksumList(const char* folder, const char* extension, const char* listPath, bool recurse,
                             int* count);

// The low `bitCount` bits of the value in reverse order; 0 for a count of 0 or less.
ASUns32 ReflectBits(ASUns32 value, int bitCount);
// Fills the process-wide CRC-32 table; the CRC operations build it when it is empty.
void BuildCrc32Table();
// Empties the table again (the next CRC builds it anew).
void ClearCrc32Table();
// The table entry (0 while the table is empty).
ASUns32 GetCrc32TableEntry(int index);

// A new indirect stream of the file's bytes (unfiltered) whose "Params" dictionary holds "Size" and, when
// the file system knows them, "CreationDate" and "ModDate"; the null object on any failure.
CosObj CreateEmbeddedFileStream(CosDoc doc, const char* path);
CosObj CreateEmbeddedFileStreamW(CosDoc doc, const CStringW& path);
