// The class library's buffered stream file. Text mode (the default unless typeBinary is given) turns
// "\r\n" into "\n" when reading and "\n" into "\r\n" when writing. As with the C runtime's streams, a file
// opened for writing without modeCreate, or with modeCreate | modeNoTruncate, appends every write at the
// end of the file. Wide text is written and read in the ANSI code page (UTF-8).
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CFile.h"

class QV_MFC_API CStdioFile : public CFile {
 public:
  CStdioFile();
  CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);  // raises CFileException when it cannot open
  CStdioFile(LPCWSTR lpszFileName, UINT nOpenFlags);
  ~CStdioFile() override;

  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

  // The next line without its line end; FALSE at the end of the file when nothing was read.
  BOOL ReadString(CStringA& rString);
  BOOL ReadString(CStringW& rString);
  // At most nMax - 1 characters up to and including the line end; null at the end of the file.
  LPSTR ReadString(LPSTR lpsz, UINT nMax);
  void WriteString(LPCSTR lpsz);
  void WriteString(LPCWSTR lpsz);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

 private:
  int NextByte();
  int PeekByte();
  bool Fill();
  void Sync();        // drops read-ahead (moving the file back) and writes pending output
  void FlushWrite();
  void Put(const char* data, size_t n);

  bool m_bText = true;
  bool m_bAppend = false;
  std::vector<char> m_read;
  size_t m_readPos = 0;
  std::string m_write;
};
