// Saving a document. Every save writes a temporary file beside the target and renames it over the
// target only when the write succeeded, so a failed save never destroys the input, and QPDF never
// writes the file it reads from.
#pragma once

#include <string>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

struct SaveOptions {
  bool copy = false;            // write a copy: the document stays bound to its file
  bool linearize = false;
  bool collectGarbage = false;  // drop objects that nothing refers to
  int major = 0;                // the PDF version to write at least; 0 keeps the document's
  int minor = 0;
};

// Saves to `target`; throws pdErrCannotSave (target folder missing or read-only, target not
// replaceable, write failure). Unless a copy, the document is bound to `target` from then on.
void SaveDocument(Document& doc, const std::string& target, const SaveOptions& options);
// Writes the file's bytes as they are on disk (no changes) to `target`, atomically.
void CopyFileBytes(const Document& doc, const std::string& target);

}  // namespace pdf
}  // namespace host
