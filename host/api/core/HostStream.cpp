#include "host/api/core/HostStream.h"

#include <algorithm>
#include <cstring>

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"

size_t _t_ASStmRec::Read(char*, size_t) { return 0; }
size_t _t_ASStmRec::Write(const char*, size_t) { throw host::Error(fileErrWrite); }

namespace host {
namespace {

class MemoryReadStream : public _t_ASStmRec {
 public:
  MemoryReadStream(const char* data, size_t size) : m_data(data), m_size(size) {}
  explicit MemoryReadStream(std::string bytes) : m_own(std::move(bytes)), m_data(m_own.data()), m_size(m_own.size()) {}
  size_t Read(char* buffer, size_t count) override {
    size_t n = std::min(count, m_size - m_pos);
    if (n) std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    return n;
  }

 private:
  std::string m_own;
  const char* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

class MemoryWriteStream : public _t_ASStmRec {
 public:
  size_t Write(const char* data, size_t count) override {
    m_bytes.append(data, count);
    return count;
  }
  std::string m_bytes;
};

}  // namespace

ASStm NewMemoryReadStream(std::string bytes) { return new MemoryReadStream(std::move(bytes)); }
ASStm NewBorrowedMemoryReadStream(const char* data, size_t size) { return new MemoryReadStream(data, size); }
ASStm NewMemoryWriteStream() { return new MemoryWriteStream(); }

const std::string& StreamBytes(ASStm memoryWriteStream) {
  auto* stream = dynamic_cast<MemoryWriteStream*>(memoryWriteStream);
  if (!stream) throw host::Error(genErrBadParm);
  return stream->m_bytes;
}

}  // namespace host

namespace host {
namespace api {

ASStm ASMemStmRdOpen(const char* data, ASUns32 len) {
  if (!data && len) throw host::Error(genErrBadParm);
  return host::NewBorrowedMemoryReadStream(data, len);
}

// Whole items read.
ASTArraySize ASStmRead(char* ptr, ASSize_t itemSize, ASTArraySize nItems, ASStm stm) {
  if (!stm || !ptr || itemSize == 0 || nItems <= 0) return 0;
  size_t want = static_cast<size_t>(itemSize) * static_cast<size_t>(nItems);
  size_t got = 0;
  while (got < want) {
    size_t n = stm->Read(ptr + got, want - got);
    if (n == 0) break;
    got += n;
  }
  return static_cast<ASTArraySize>(got / itemSize);
}

ASTArraySize ASStmWrite(const char* ptr, ASSize_t itemSize, ASTArraySize nItems, ASStm stm) {
  if (!stm || !ptr || itemSize == 0 || nItems <= 0) return 0;
  size_t want = static_cast<size_t>(itemSize) * static_cast<size_t>(nItems);
  return static_cast<ASTArraySize>(stm->Write(ptr, want) / itemSize);
}

void ASStmClose(ASStm stm) {
  if (!stm) return;
  try {
    stm->Close();
  } catch (...) {
    delete stm;
    throw;
  }
  delete stm;
}

}  // namespace api
}  // namespace host
