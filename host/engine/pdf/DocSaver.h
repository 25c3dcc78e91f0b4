// Saving a document. Every save writes a temporary file beside the target, reads it back and renames
// it over the target only when it reads back as the document it was written from, so a failed save
// never destroys the input, and QPDF never writes the file it reads from.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/engine/pdf/Document.h"

namespace host {
namespace pdf {

struct SaveOptions {
  bool copy = false;            // write a copy: the document stays bound to its file
  bool linearize = false;
  bool collectGarbage = false;  // drop objects that nothing refers to
  int major = 0;                // the PDF version to write at least; 0 keeps the document's
  int minor = 0;
  bool objectStreams = false;   // write object streams (smaller files)
};

// What a save wrote.
struct SaveResult {
  bool linearized = false;  // false also when a linearized form was asked for but could not be written
};

// The decoded bytes of the content streams of the pages a save compares with its written file (the
// first and the last page), by page index.
struct ContentSample {
  std::vector<std::pair<size_t, std::string>> pages;
};
// The document's own sample; throws pdErrCannotSave with the reason when a sampled page's content does not
// decode (a stream decrypted with a wrong key, a damaged stream).
ContentSample SampleContent(Document& doc);

// Saves to `target`. A linearized form that QPDF cannot write, or that does not read back, is written
// again without linearization. Throws pdErrCannotSave with the reason (target folder missing or
// read-only, target not replaceable, content of the document that does not decode, write failure, a
// written file that does not read back); the target is then untouched. Unless a copy, the document is
// bound to `target` from then on.
SaveResult SaveDocument(Document& doc, const std::string& target, const SaveOptions& options);
// True when the file at `path`, written from `doc`, reads back as it: it opens without repair with the
// password the save set, has `pages` pages, carries the encryption the document's security asked for,
// and the decoded content of its first and last page is the document's. Warnings count as damage unless
// QPDF already repaired the document when it read it.
bool ReadsBackAs(Document& doc, const std::string& path, size_t pages);
// Writes the file's bytes as they are on disk (no changes) to `target`, atomically.
void CopyFileBytes(const Document& doc, const std::string& target);

}  // namespace pdf
}  // namespace host
