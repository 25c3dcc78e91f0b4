// Buffered text files over a Win32 file handle in four encodings (ANSI code page, UTF-16 big and little
// endian, UTF-8), with byte-order marks written and recognised and lines ending in CR LF, CR or LF.
// Failed reads and writes throw CTextFileException with the Win32 error code.
#pragma once

#include <string>

#include "foundation/HostErrorText.h"
#include "platform/mfc/Mfc.h"

enum TextFileEncoding : DWORD {
  TEXTFILE_ANSI = 0,
  TEXTFILE_UTF16BE = 1,
  TEXTFILE_UTF16LE = 2,
  TEXTFILE_UTF8 = 3,
  TEXTFILE_FROM_MARK = 4  // ReadTextFile only: keep the encoding the mark gave
};

class CTextFileException {
 public:
  explicit CTextFileException(DWORD errorCode) : m_errorCode(errorCode) {}
  DWORD GetErrorCode() const { return m_errorCode; }
  DWORD m_errorCode;
};

class CTextFileBase {
 public:
  static const int kBufferSize = 1024;

  CTextFileBase();
  virtual ~CTextFileBase();
  CTextFileBase(const CTextFileBase&) = delete;
  CTextFileBase& operator=(const CTextFileBase&) = delete;

  // CloseHandle's result; 0 when the file was not open.
  virtual BOOL Close();
  bool IsOpen() const;

  DWORD GetEncoding() const { return m_encoding; }
  UINT GetCodePage() const { return m_codePage; }
  void SetCodePage(UINT codePage) { m_codePage = codePage; }
  void SetUnknownChar(char c) { m_unknownChar = c; }
  bool IsDataLost() const { return m_dataLost != 0; }
  void ResetDataLostFlag() { m_dataLost = 0; }
  DWORD GetFileSize() const;
  DWORD GetPosition() const;
  bool Seek(DWORD position);
  bool Move(LONG distance, DWORD moveMethod);
  int GetReadBlockSize() const;

  static CStringW NarrowToWide(const char* text, UINT codePage);
  // `replacement` 0 means the code page's own default; `lost` is set when a character could not be kept.
  static CString WideToNarrow(const WCHAR* text, int length, UINT codePage, char replacement, BYTE* lost);

 protected:
  DWORD m_encoding;
  HANDLE m_file;
  BYTE m_eof;
  BYTE m_buffer[kBufferSize];
  int m_bufferIndex;
  int m_bufferCount;
  char m_unknownChar;
  BYTE m_dataLost;
  UINT m_codePage;
};

class CTextFileWrite : public CTextFileBase {
 public:
  CTextFileWrite();
  CTextFileWrite(const CString& path, DWORD encoding);
  CTextFileWrite(const CString& path, DWORD encoding, bool append);
  CTextFileWrite(const CStringW& path, DWORD encoding, bool append);
  // Flushes; a failing final flush is dropped here (a destructor must not throw).
  ~CTextFileWrite() override;

  bool Open(const CStringW& path, DWORD encoding, bool append);
  BOOL Close() override;

  void Write(const char* text);
  void WriteW(const WCHAR* text);
  void WriteW(const WCHAR* text, int count);
  void WriteEol();
  void WriteLine(const WCHAR* text);
  void WriteLine(const WCHAR* text, const WCHAR* text2);
  void WriteLine(const WCHAR* text, int number);
  CTextFileWrite& operator<<(const std::string& s);
  CTextFileWrite& operator<<(const std::u16string& s);
  CTextFileWrite& operator<<(char c);
  CTextFileWrite& operator<<(const char* s);
  CTextFileWrite& operator<<(const WCHAR* s);
  CTextFileWrite& operator<<(WCHAR c);
  // One UTF-16 unit: a surrogate pair becomes one four-byte UTF-8 sequence, a lone surrogate U+FFFD.
  void WriteWChar(WCHAR c);
  void WriteByte(BYTE b);
  void WriteBytes(const char* text);
  void WriteByteOrderMark();
  void Flush();

 private:
  void WriteUtf8(unsigned int codePoint);
  void FlushPendingSurrogate();
  WCHAR m_pendingHigh;  // a high surrogate waiting for its low half (UTF-8 only)
};

class CTextFileRead : public CTextFileBase {
 public:
  CTextFileRead();
  explicit CTextFileRead(const CString& path);

  bool Open(const CString& path);
  bool OpenW(const CStringW& path);

  bool ReadLine(CString& line);
  bool ReadLine(std::string& line);
  bool ReadLineW(CStringW& line);
  bool ReadLineW(std::u16string& line);
  bool ReadAll(CString& text, CString separator);
  bool ReadAllW(CStringW& text, CStringW separator);
  bool IsEOF() const { return m_eof != 0; }
  void Rewind();
  BYTE ReadByte();
  // One UTF-16 unit; a four-byte UTF-8 sequence gives its surrogate pair over two calls.
  WCHAR ReadWChar();

 private:
  friend bool ReadTextFile(const CStringW& path, CStringW& text, DWORD encoding);
  bool ReadCharLine(std::string& line);
  bool ReadWCharLine(std::u16string& line);
  void RecognizeMark();

  BYTE m_pushedBack;
  BYTE m_firstLine;
  WCHAR m_pushedBackChar;
  DWORD m_markLength;
  WCHAR m_pendingLow;  // the low half of a pair decoded from a four-byte sequence
};

// The whole file, lines joined by CR LF; encoding 4 keeps the mark's encoding, any other value reads the
// rest of the file as UTF-8. False when the file cannot be opened.
bool ReadTextFile(const CStringW& path, CStringW& text, DWORD encoding);
// A new UTF-8 file with mark holding the text; true when the file could be created.
bool WriteTextFile(const CStringW& path, const CStringW& text);

// A time-stamped log of lines appended to a UTF-8 file.
class CErrorReport {
 public:
  virtual ~CErrorReport() = default;
  bool SaveEntries(const CStringArray& entries, const CStringW& path);
  void WriteEntry(CTextFileWrite& writer, const CString& message);
};
