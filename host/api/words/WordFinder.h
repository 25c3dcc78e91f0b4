// A word finder of a document (PDWordFinder): its options, and the word lists it holds acquired,
// page by page, until they are released or the finder is destroyed.
#pragma once

#include "host/engine/words/PageWords.h"

#include <map>
#include <memory>
#include <utility>

struct _t_PDWordFinder {
  PDDoc doc = nullptr;
  host::words::WordOptions options;
  ASUns16 flags = 0;
  bool xyTable = true;
  void* clientData = nullptr;
  std::map<ASInt32, std::pair<std::shared_ptr<host::words::PageWords>, int>> acquired;  // page: words, count
  ASInt32 current = -1;  // the page GetNthWord reads: the last one acquired and still held
};

namespace host {
namespace words {

PDWordFinder NewWordFinder(PDDoc doc, bool unicode, ASUns16 flags, const PDWordFinderConfigRec* config, void* clientData);
// Handle checks: raise genErrBadParm for a finder or word that is not live.
PDWordFinder CheckFinder(PDWordFinder finder);
PDWord CheckWord(PDWord word);
void DestroyWordFinder(PDWordFinder finder);

}  // namespace words
}  // namespace host
