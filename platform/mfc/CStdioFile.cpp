/*
 * Puts a read buffer and a write buffer between the caller and CFile's raw calls. Reads take bytes
 * from NextByte and PeekByte, which refill through Fill; writes go to Put, which adds text-mode
 * line ends and flushes in bulk. At most one buffer holds data, because Fill writes pending output
 * first and Put drops read-ahead first. The raw position therefore runs ahead of the caller's when
 * reading and behind it when writing, which the position and length methods allow for.
 */
#include "platform/mfc/CStdioFile.h"

#include <cstring>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException error;
  if (!Open(lpszFileName, nOpenFlags, &error)) throw new CFileException(error.m_cause, error.m_lOsError, lpszFileName);
}

CStdioFile::CStdioFile(LPCWSTR lpszFileName, UINT nOpenFlags)
    : CStdioFile(CStringA(lpszFileName).GetString(), nOpenFlags) {}

CStdioFile::~CStdioFile() {
  // The base destructor knows nothing of m_write, so pending output is written here; a CException
  // is swallowed because it must not leave a destructor.
  if (m_hFile != hFileNull && m_bCloseOnDelete) {
    try {
      FlushWrite();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

BOOL CStdioFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  return Open(CStringA(lpszFileName).GetString(), nOpenFlags, pError);
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_read.clear();
  m_readPos = 0;
  m_write.clear();
  m_bText = !(nOpenFlags & typeBinary);
  if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError)) return FALSE;
  // The stream modes of the C runtime: "a" for writing without create and for create without truncation.
  const bool writes = (nOpenFlags & 3) != modeRead;
  // For example, modeWrite alone appends and modeReadWrite alone does not; modeCreate | modeWrite
  // does not, but adding modeNoTruncate makes it append.
  m_bAppend = (nOpenFlags & modeCreate) ? (nOpenFlags & modeNoTruncate) && writes : (nOpenFlags & 3) == modeWrite;
  return TRUE;
}

bool CStdioFile::Fill() {
  FlushWrite();
  m_read.resize(kBufferSize);
  m_readPos = 0;
  // The qualified call reaches the raw file; the overriding Read would come back here through
  // NextByte.
  const UINT n = CFile::Read(m_read.data(), static_cast<UINT>(m_read.size()));
  m_read.resize(n);
  return n > 0;
}

int CStdioFile::NextByte() {
  if (m_readPos >= m_read.size() && !Fill()) return -1;
  // The cast keeps a byte of 0xFF at 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(m_read[m_readPos++]);
}

int CStdioFile::PeekByte() {
  if (m_readPos >= m_read.size() && !Fill()) return -1;
  return static_cast<unsigned char>(m_read[m_readPos]);
}

void CStdioFile::Sync() {
  // Gives back what was read but not used: with 65536 bytes buffered and 100 consumed, the file
  // moves back 65436.
  if (m_readPos < m_read.size()) CFile::Seek(-static_cast<LONGLONG>(m_read.size() - m_readPos), current);
  m_read.clear();
  m_readPos = 0;
  FlushWrite();
}

void CStdioFile::FlushWrite() {
  if (m_write.empty()) return;
  std::string pending;
  // Emptying m_write before the write means that a failed write is not repeated by a later flush
  // or the destructor.
  pending.swap(m_write);
  if (m_bAppend) CFile::Seek(0, end);
  CFile::Write(pending.data(), static_cast<UINT>(pending.size()));
}

void CStdioFile::Put(const char* data, size_t n) {
  if (m_readPos < m_read.size() || !m_read.empty()) Sync();
  if (!m_bText) {
    m_write.append(data, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      // "a\nb" is buffered as the four bytes "a\r\nb".
      if (data[i] == '\n') m_write += '\r';
      m_write += data[i];
    }
  }
  if (m_write.size() >= kBufferSize) FlushWrite();
}

BOOL CStdioFile::ReadString(CStringA& rString) {
  std::string line;
  bool any = false;
  for (;;) {
    int c = NextByte();
    if (c < 0) break;
    // Set for a line end too, so an empty line answers TRUE, unlike the end of the file.
    any = true;
    // PeekByte refills when '\r' was the last buffered byte, so a split pair is still joined; a
    // lone '\r' is kept.
    if (m_bText && c == '\r' && PeekByte() == '\n') c = NextByte();
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  rString = CStringA(line.data(), static_cast<int>(line.size()));
  return any ? TRUE : FALSE;
}

BOOL CStdioFile::ReadString(CStringW& rString) {
  CStringA line;
  const BOOL ok = ReadString(line);
  rString = line;
  return ok;
}

LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) AfxThrowInvalidArgException();
  UINT n = 0;
  // One place is kept for the terminator: with nMax 5, "hello\n" comes back as "hell", then "o\n".
  while (n + 1 < nMax) {
    int c = NextByte();
    if (c < 0) break;
    if (m_bText && c == '\r' && PeekByte() == '\n') c = NextByte();
    lpsz[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  lpsz[n] = '\0';
  return n == 0 && nMax > 1 ? nullptr : lpsz;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  Put(lpsz, strlen(lpsz));
}

void CStdioFile::WriteString(LPCWSTR lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  const CStringA text(lpsz);
  Put(text.GetString(), static_cast<size_t>(text.GetLength()));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  char* out = static_cast<char*>(lpBuf);
  UINT n = 0;
  while (n < nCount) {
    int c = NextByte();
    if (c < 0) break;
    // A pair counts once towards nCount, so "a\r\nb" fills three characters.
    if (m_bText && c == '\r' && PeekByte() == '\n') c = NextByte();
    out[n++] = static_cast<char>(c);
  }
  return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  Put(static_cast<const char*>(lpBuf), nCount);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  // Needed first so that an offset from the current position counts from the caller's place, not
  // from the end of the read-ahead.
  Sync();
  return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const {
  const ULONGLONG raw = CFile::GetPosition();
  if (!m_write.empty()) return (m_bAppend ? CFile::GetLength() : raw) + m_write.size();
  // A raw position of 65536 with 100 of 65536 buffered bytes used gives 100.
  return raw - (m_read.size() - m_readPos);
}

ULONGLONG CStdioFile::GetLength() const {
  const ULONGLONG length = CFile::GetLength();
  if (m_write.empty()) return length;
  const ULONGLONG end = (m_bAppend ? length : CFile::GetPosition()) + m_write.size();
  // With length 100, raw position 40 and 10 bytes pending, the length stays 100; when appending it
  // is 110.
  return std::max(length, end);
}

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
  // Pending output goes out before the length is set, or a later flush could extend the file
  // again.
  Sync();
  CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush() {
  if (m_hFile == hFileNull) return;
  Sync();
  CFile::Flush();
}

void CStdioFile::Close() {
  if (m_hFile != hFileNull) {
    try {
      FlushWrite();
    } catch (CException*) {
      m_write.clear();
      // The file is given up even though the flush failed, and the same exception then goes on to
      // the caller.
      Abort();
      throw;
    }
  }
  m_read.clear();
  m_readPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  // Unlike Close, this discards pending output unwritten.
  m_write.clear();
  m_read.clear();
  m_readPos = 0;
  CFile::Abort();
}
