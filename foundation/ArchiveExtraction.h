// Extraction of a ZIP archive into a folder.
#pragma once

#include "platform/mfc/Mfc.h"

// Every entry written below the destination folder (created when missing; its parent must exist), folders included. An archive
// holding an entry whose path would leave the folder (absolute, a drive, or ".." parts) is refused before
// anything is written. False with the reason in `error` when not every entry was extracted.
bool UnzipToFolder(const char* archivePath, const char* destinationFolder, CString& error);
