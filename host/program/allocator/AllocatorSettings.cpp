// jemalloc's settings for a host process, read by jemalloc as the process starts: the program's
// definition takes the place of the library's empty one. Freed memory stays with the process for the
// next document instead of going back to the system page by page, as the C library's allocator is told
// in host/engine/core/MemoryPolicy.h: a split run right after a merge that had held 7 GB took 3.4 s
// handing the merge's memory back, against 1.2 s when it is kept. No background thread hands it back
// either: its hand-backs flush the address caches of the processor that works on the documents, and a
// merge of 200 manuals was slower with one.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1";
}
