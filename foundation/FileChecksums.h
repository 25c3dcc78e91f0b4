// MD5 checksums of files, read block by block, with an optional ".md5" file beside the hashed file, and the
// test whether a file begins like a PDF or PostScript file.
#pragma once

#include "platform/mfc/Mfc.h"

// False when the file cannot be opened. The MD5 text is set only when a digest was obtained (an empty
// file leaves it as it was); `byteCount`, when given, receives the number of bytes read.
bool ComputeFileMD5W(const CStringW& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount);
bool ComputeFileMD5(const CString& path, CString& md5, bool writeMd5File, ULONGLONG* byteCount);

// True when the file's first bytes begin with "%PDF-1.", "%XRXbegin" or "%!PS-Adobe" (read through the host's
// file system); false when it cannot be opened or read.
bool IsPdfOrPostScriptFileW(const CStringW& path);
