#include "host/engine/core/MemoryPolicy.h"

#include <malloc.h>

namespace host {

void KeepFreedMemory() {
  static const bool kept = [] {
    // Up to 64 MB free at the top of the heap stays with the process; blocks below 32 MB come from the
    // heap, so that zlib's states and QPDF's stream buffers are reused instead of mapped afresh.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
  }();
  (void)kept;
}

}  // namespace host
