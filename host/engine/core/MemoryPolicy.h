// How the host's process keeps the memory it frees. QPDF builds and drops many objects for each document,
// and zlib a state of a quarter megabyte for each stream it compresses; with the C library's defaults,
// every drop that frees the top of the heap hands the memory back to the system and the next document
// faults it in again (on a virtual machine each hand-back also flushes the other processors' address
// caches), which doubled the time of a split into single pages. Freed memory kept is what the next
// document reuses: the process stays near the size its largest document needed, whatever the number of
// documents. These are the C library allocator's settings; a program linked with jemalloc keeps freed
// memory by jemalloc's own rules, and the settings change nothing.
#pragma once

namespace host {

// Sets the policy once for the process; later calls do nothing.
void KeepFreedMemory();

}  // namespace host
