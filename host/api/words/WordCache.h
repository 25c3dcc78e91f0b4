// The words of recently read pages, kept per document revision: word finders of one document share
// them, so that a finder made anew (as long searches do every few pages) reads nothing twice. Any
// change of the document (host::pdf::MarkChanged) makes its pages read again.
#pragma once

#include "host/engine/words/PageWords.h"

#include <memory>

namespace host {
namespace words {

class WordCache {
 public:
  // The words of page `pageNum` of `doc`; raises the host's page errors for a bad page number.
  static std::shared_ptr<PageWords> Get(PDDoc doc, ASInt32 pageNum, const WordOptions& options);
  // How many pages were read (not found in the cache) so far; for tests and benchmarks.
  static long long Reads();
  // Empties the cache.
  static void Clear();
};

}  // namespace words
}  // namespace host
