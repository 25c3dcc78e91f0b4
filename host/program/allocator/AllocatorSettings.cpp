// jemalloc's settings for a host process, read by jemalloc as the process starts: the program's
// definition takes the place of the library's empty one.
// - Freed memory stays with the process for the next document instead of going back to the system page
//   by page, as the C library's allocator is told in host/engine/core/MemoryPolicy.h: a split run right
//   after a merge that had held 7 GB took 3.4 s handing the merge's memory back, against 1.2 s when it is
//   kept. No background thread hands it back either: its hand-backs flush the address caches of the
//   processor that works on the documents, and a merge of 200 manuals was slower with one.
// - Memory comes in huge pages where the system gives them on request: QPDF's objects of a large
//   document are touched a page at a time, and resolving the bookmarks of a document of 32,000 names
//   spent an eighth of its time taking page faults (620 ms against 480 ms with huge pages).
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "dirty_decay_ms:-1,thp:always,metadata_thp:always";
}
