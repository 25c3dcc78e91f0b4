#include "host/api/core/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "host/api/HostImpl.h"
#include "host/api/core/HostFileSys.h"
#include "host/api/core/HostStream.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

ASFile Checked(ASFile file) {
  if (!file || file->fd < 0) throw host::Error(fileErrClosed);
  return file;
}

size_t ReadSome(ASFile file, char* buffer, size_t count) {
  for (;;) {
    ssize_t n = read(file->fd, buffer, count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw host::Error(fileErrRead);
  }
}

void WriteAll(ASFile file, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(file->fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw host::Error(errno == ENOSPC ? fileErrDiskFull : fileErrWrite);
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
}

// Buffered streams on an open file; the file stays open when the stream closes.
class FileReadStream : public _t_ASStmRec {
 public:
  FileReadStream(ASFile file, size_t bufSize) : m_file(file), m_buffer(bufSize ? bufSize : 65536) {}
  size_t Read(char* out, size_t count) override {
    size_t done = 0;
    while (done < count) {
      if (m_pos == m_end) {
        m_pos = 0;
        m_end = ReadSome(Checked(m_file), m_buffer.data(), m_buffer.size());
        if (m_end == 0) break;
      }
      size_t n = std::min(count - done, m_end - m_pos);
      std::copy(m_buffer.data() + m_pos, m_buffer.data() + m_pos + n, out + done);
      m_pos += n;
      done += n;
    }
    return done;
  }

 private:
  ASFile m_file;
  std::vector<char> m_buffer;
  size_t m_pos = 0, m_end = 0;
};

class FileWriteStream : public _t_ASStmRec {
 public:
  FileWriteStream(ASFile file, size_t bufSize) : m_file(file), m_limit(bufSize ? bufSize : 65536) {}
  size_t Write(const char* data, size_t count) override {
    m_pending.insert(m_pending.end(), data, data + count);
    if (m_pending.size() >= m_limit) Flush();
    return count;
  }
  void Close() override { Flush(); }

 private:
  void Flush() {
    if (m_pending.empty()) return;
    WriteAll(Checked(m_file), m_pending.data(), m_pending.size());
    m_pending.clear();
  }
  ASFile m_file;
  size_t m_limit;
  std::vector<char> m_pending;
};

}  // namespace
}  // namespace host

namespace host {
namespace api {

// Modes: ASFILE_READ, ASFILE_WRITE, ASFILE_CREATE. Writing with create and without read leaves exactly
// what is written (an existing file is emptied); a read-only file cannot be opened for writing.
ASErrorCode ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASFileMode mode, ASFile* fP) {
  if (fP) *fP = nullptr;
  if (!path || !fP) return genErrBadParm;
  std::string linux;
  if (!host::LinuxPathOf(path, linux)) return fileErrBadPath;
  bool reading = mode & ASFILE_READ, writing = mode & ASFILE_WRITE, creating = mode & ASFILE_CREATE;
  if (!reading && !writing) reading = true;
  struct stat st {};
  bool exists = stat(linux.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return fileErrIsFolder;
  if (exists && writing && (st.st_mode & S_IWUSR) == 0) return fileErrAccess;
  int flags = O_CLOEXEC | (reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY);
  if (writing && creating) flags |= O_CREAT;
  if (writing && creating && !reading) flags |= O_TRUNC;
  int fd = open(linux.c_str(), flags, 0666);
  if (fd < 0) return host::ErrorFromErrno(errno);
  *fP = new _t_ASFileRec{fd, fileSys ? fileSys : host::DefaultFileSys(), host::NewPath(path->path), mode};
  return genErrNoError;
}

ASErrorCode ASFileClose(ASFile file) {
  if (!file) return genErrBadParm;
  int result = file->fd >= 0 ? close(file->fd) : 0;
  host::ReleasePath(file->path);
  delete file;
  return result == 0 ? genErrNoError : fileErrWrite;
}

ASTArraySize ASFileRead(ASFile file, char* p, ASTArraySize count) {
  if (!p || count <= 0) return 0;
  host::Checked(file);
  size_t done = 0;
  while (done < static_cast<size_t>(count)) {
    size_t n = host::ReadSome(file, p + done, static_cast<size_t>(count) - done);
    if (n == 0) break;
    done += n;
  }
  return static_cast<ASTArraySize>(done);
}

ASTArraySize ASFileWrite(ASFile file, const char* p, ASTArraySize count) {
  if (!p || count <= 0) return 0;
  host::WriteAll(host::Checked(file), p, static_cast<size_t>(count));
  return count;
}

ASFilePos ASFileGetEOF(ASFile file) {
  struct stat st {};
  if (fstat(host::Checked(file)->fd, &st) != 0) throw host::Error(fileErrRead);
  return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<ASFilePos>(st.st_size);
}

void ASFileSetPos(ASFile file, ASFilePos pos) {
  if (pos < 0 || lseek(host::Checked(file)->fd, pos, SEEK_SET) < 0) throw host::Error(fileErrRead);
}

ASFilePos ASFileGetPos(ASFile file) {
  off_t pos = lseek(host::Checked(file)->fd, 0, SEEK_CUR);
  if (pos < 0) throw host::Error(fileErrRead);
  return pos > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<ASFilePos>(pos);
}

ASFileSys ASFileGetFileSys(ASFile file) { return host::Checked(file)->fileSys; }

ASPathName ASFileAcquirePathName(ASFile file) { return file && file->path ? host::NewPath(file->path->path) : nullptr; }

ASStm ASFileStmRdOpen(ASFile file, ASSize_t bufSize) {
  if (!file || file->fd < 0) return nullptr;
  return new host::FileReadStream(file, bufSize);
}

ASStm ASFileStmWrOpen(ASFile file, ASSize_t bufSize) {
  if (!file || file->fd < 0 || !(file->mode & ASFILE_WRITE)) return nullptr;
  return new host::FileWriteStream(file, bufSize);
}

}  // namespace api
}  // namespace host
