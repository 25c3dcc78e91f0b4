/*
 * Serves QPDF the bytes of a file out of 64 KB blocks that are filled on first use. Reading and
 * the search for line ends both get their bytes from At and move m_pos on, while seeking only sets
 * m_pos. All instances share one count of open descriptors, which decides whether a new file stays
 * open or is read whole and closed in its constructor.
 */
#include "host/engine/pdf/FileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/engine/core/MemoryPolicy.h"

namespace host {
namespace pdf {
namespace {

// Files held open for documents at once; past it a file is read whole and closed. Far below the usual
// limit of 1,024 descriptors, which the host's other files need too.
constexpr size_t kMaxOpenFiles = 256;
// Files larger than this stay open even then, as QPDF's own reader would hold them.
constexpr off_t kReadWholeLimit = 64 << 20;

size_t g_openFiles = 0;

}  // namespace

// The block count is rounded up: 65,536 bytes take one block, 65,537 take two.
FileInput::FileInput(const std::string& name, int fd, off_t size)
    : m_name(name), m_fd(fd), m_size(size), m_blocks((static_cast<size_t>(size) + kBlockSize - 1) / kBlockSize) {
  if (m_fd >= 0) ++g_openFiles;
  // The count already includes this file, so the 257th open at once is the first to be read whole.
  if (g_openFiles > kMaxOpenFiles && size <= kReadWholeLimit) ReadAll();
}

FileInput::~FileInput() { CloseFile(); }

std::shared_ptr<InputSource> FileInput::Open(const std::string& path) {
  KeepFreedMemory();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Asked of the descriptor and not of the path, so that type and size belong to the file that was
  // opened. An empty file gives null too.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_shared<FileInput>(path, fd, st.st_size);
}

size_t FileInput::OpenFiles() { return g_openFiles; }

void FileInput::CloseFile() {
  // After ReadAll the destructor comes here again; this test keeps the count from dropping twice.
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
  --g_openFiles;
}

const unsigned char* FileInput::At(qpdf_offset_t offset, size_t& available) {
  if (offset < 0 || offset >= m_size) return nullptr;
  const size_t index = static_cast<size_t>(offset) / kBlockSize;
  const qpdf_offset_t start = static_cast<qpdf_offset_t>(index * kBlockSize);
  std::unique_ptr<unsigned char[]>& block = m_blocks[index];
  if (!block) {
    if (m_fd < 0) return nullptr;
    const size_t wanted = static_cast<size_t>(std::min<qpdf_offset_t>(kBlockSize, m_size - start));
    block.reset(new unsigned char[wanted]);
    size_t done = 0;
    while (done < wanted) {
      const ssize_t n = ::pread(m_fd, block.get() + done, wanted - done, static_cast<off_t>(start) + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file cut short under us ends where its bytes end.
    if (done < wanted) m_size = start + static_cast<qpdf_offset_t>(done);
    if (offset >= m_size) return nullptr;
  }
  // For offset 70,000 in a file of 100,000 bytes the block starts at 65,536, so 30,000 bytes are
  // available, from byte 4,464 of the block.
  available = static_cast<size_t>(std::min<qpdf_offset_t>(m_size, start + static_cast<qpdf_offset_t>(kBlockSize)) - offset);
  return block.get() + (offset - start);
}

void FileInput::ReadAll() {
  size_t available = 0;
  // Asking for the first byte of a block loads all of it. If the file turns out shorter, m_size
  // shrinks and the later calls return null without reading.
  for (size_t i = 0; i < m_blocks.size(); ++i) At(static_cast<qpdf_offset_t>(i * kBlockSize), available);
  CloseFile();
}

size_t FileInput::read(char* buffer, size_t length) {
  if (m_pos >= m_size) {
    last_offset = m_size;
    return 0;
  }
  last_offset = m_pos;
  size_t done = 0;
  while (done < length) {
    size_t available = 0;
    const unsigned char* bytes = At(m_pos, available);
    // A short count is returned when the file ends inside the request; the end of a block only
    // leads on to the next.
    if (bytes == nullptr) break;
    const size_t n = std::min(available, length - done);
    std::memcpy(buffer + done, bytes, n);
    done += n;
    m_pos += static_cast<qpdf_offset_t>(n);
  }
  return done;
}

// Returns the offset of the first line end and leaves m_pos after the whole run of them: for
// "ab\r\n\ncd" read from 0 it returns 2 and m_pos becomes 5.
qpdf_offset_t FileInput::findAndSkipNextEOL() {
  if (m_pos >= m_size) {
    last_offset = m_size;
    m_pos = m_size;
    return m_size;
  }
  auto isEol = [](unsigned char c) { return c == '\r' || c == '\n'; };
  size_t available = 0;
  while (const unsigned char* bytes = At(m_pos, available)) {
    const unsigned char* end = bytes + available;
    const unsigned char* p = std::find_if(bytes, end, isEol);
    if (p == end) {
      m_pos += static_cast<qpdf_offset_t>(available);
      continue;
    }
    const qpdf_offset_t result = m_pos + (p - bytes);
    m_pos = result + 1;
    while ((bytes = At(m_pos, available)) != nullptr && isEol(*bytes)) ++m_pos;
    return result;
  }
  m_pos = m_size;
  return m_size;
}

void FileInput::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_END: base = m_size; break;
    case SEEK_CUR: base = m_pos; break;
    default: throw std::logic_error("FileInput::seek: invalid whence");
  }
  qpdf_offset_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) throw std::range_error(m_name + ": seek out of range");
  if (target < 0) throw std::runtime_error(m_name + ": seek before beginning of file");
  // A position past the end is accepted; read then returns 0 there.
  m_pos = target;
}

// The character itself is not needed, as stepping back makes the next read take it from its block
// again.
void FileInput::unreadCh(char) {
  if (m_pos > 0) --m_pos;
}

}  // namespace pdf
}  // namespace host
