// Saving a document. Every save writes a temporary file beside the target and renames it over the
// target only when the write succeeded, so a failed save never destroys the input, and QPDF never
// writes the file it reads from.
#pragma once

#include <string>

#include "platform/hostapi/PDTypes.h"

namespace host {

struct SaveOptions {
  ASUns16 flags = PDSaveFull;
  ASInt16 major = 0;  // 0: the document's own version
  ASInt16 minor = 0;
};

// Saves to a Windows-form path; throws pdErrCannotSave (target folder missing or read-only, target
// not replaceable, write failure). Unless PDSaveCopy, a save under another name rebinds the document.
void SaveDocument(PDDoc doc, const std::u16string& windowsTarget, const SaveOptions& options);
// Writes the file's bytes as they are on disk (no changes) to a Windows-form path, atomically.
void CopyFileBytes(PDDoc doc, const std::u16string& windowsTarget);

}  // namespace host
