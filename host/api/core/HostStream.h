// The host's streams: a byte source or sink behind ASStm. Host layers make their own kinds (a Cos
// stream's data, for instance) by deriving from the record.
#pragma once

#include <cstddef>
#include <string>

#include "platform/hostapi/ASTypes.h"

struct _t_ASStmRec {
  virtual ~_t_ASStmRec() = default;
  // Bytes read, fewer only at the end; a stream that cannot be read answers 0.
  virtual size_t Read(char* buffer, size_t count);
  // Bytes written; raises when the sink fails.
  virtual size_t Write(const char* data, size_t count);
  // Flushes what is buffered; called once by ASStmClose before the record is deleted.
  virtual void Close() {}
};

namespace host {

// A read stream over bytes it keeps.
ASStm NewMemoryReadStream(std::string bytes);
// A read stream over bytes that stay the caller's and must outlive the stream.
ASStm NewBorrowedMemoryReadStream(const char* data, size_t size);
// A write stream that collects bytes; StreamBytes gives them.
ASStm NewMemoryWriteStream();
const std::string& StreamBytes(ASStm memoryWriteStream);

}  // namespace host
