// jemalloc's settings for a host process, read by jemalloc as the process starts: the program's
// definition takes the place of the library's empty one. Memory comes in huge pages where the system
// gives them on request: QPDF's objects of a large document are touched a page at a time, and resolving
// the bookmarks of a document of 32,000 names spent an eighth of its time taking page faults.
//
// Freed memory goes back to the system on jemalloc's own schedule (over ten seconds, from the thread
// that allocates). Keeping all of it let a protect run over 200 manuals grow to 3.4 GB, against 0.5 GB;
// a background thread that hands it back made a merge of 200 manuals slower, since each hand-back
// flushes the address caches of the processor that works on the documents.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:always";
}
