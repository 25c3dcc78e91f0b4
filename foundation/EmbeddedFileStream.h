// A file from disk as an embedded file stream of a document.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

// A new indirect stream of the file's bytes, Flate-compressed, with "Type" /EmbeddedFile and "Params"
// holding "Size", "CreationDate" and "ModDate" (local time of the file). The null object when the file
// cannot be read whole. Host calls may raise.
CosObj CreateEmbeddedFileStream(CosDoc doc, const CString& path);
CosObj CreateEmbeddedFileStreamW(CosDoc doc, const CStringW& path);
