// jemalloc's settings for a host process, read by jemalloc as the process starts: the program's
// definition takes the place of the library's empty one. Freed memory stays with the process for the
// next document instead of going back to the system page by page (as the C library's allocator is told
// in host/engine/core/MemoryPolicy.h): a split run right after a merge that had held 7 GB spent most of
// its time handing the merge's memory back, and a merge's own hand-backs cost it a tenth of its time. No
// background thread purges either: each of its hand-backs would flush the address caches of the
// processor that works on the documents.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1";
}
