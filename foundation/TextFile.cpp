#include "foundation/TextFile.h"

#include <ctime>

#include "foundation/FileNames.h"
#include "platform/win/Windows.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinTime.h"

namespace {

HANDLE OpenHandle(const CStringW& path, DWORD access, DWORD share, DWORD disposition) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  return CreateFileW(longPath, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// ---- CTextFileBase

CTextFileBase::CTextFileBase()
    : m_encoding(TEXTFILE_ANSI),
      m_file(INVALID_HANDLE_VALUE),
      m_eof(0),
      m_buffer(),
      m_bufferIndex(-1),
      m_bufferCount(0),
      m_unknownChar(0),
      m_dataLost(0),
      m_codePage(0) {}

CTextFileBase::~CTextFileBase() { CTextFileBase::Close(); }

BOOL CTextFileBase::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL ok = CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  return ok;
}

bool CTextFileBase::IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }

DWORD CTextFileBase::GetFileSize() const {
  if (!IsOpen()) return 0;
  return ::GetFileSize(m_file, nullptr);
}

DWORD CTextFileBase::GetPosition() const {
  if (!IsOpen()) return 0;
  const DWORD pos = SetFilePointer(m_file, 0, nullptr, FILE_CURRENT);
  return pos == INVALID_SET_FILE_POINTER ? 0 : pos;
}

bool CTextFileBase::Seek(DWORD position) {
  m_bufferIndex = -1;
  m_bufferCount = 0;
  if (!IsOpen()) return false;
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  return SetFilePointerEx(m_file, distance, nullptr, FILE_BEGIN) != FALSE;
}

bool CTextFileBase::Move(LONG distance, DWORD moveMethod) {
  if (!IsOpen()) return false;
  LARGE_INTEGER d;
  d.QuadPart = distance;
  return SetFilePointerEx(m_file, d, nullptr, moveMethod) != FALSE;
}

int CTextFileBase::GetReadBlockSize() const {
  return (m_encoding == TEXTFILE_UTF16BE || m_encoding == TEXTFILE_UTF16LE) ? 524288 : 1048576;
}

CStringW CTextFileBase::NarrowToWide(const char* text, UINT codePage) {
  if (!text || !*text) return CStringW();
  const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 1) return CStringW();
  CStringW out;
  WCHAR* buffer = out.GetBuffer(n);
  MultiByteToWideChar(codePage, 0, text, -1, buffer, n);
  out.ReleaseBuffer(n - 1);
  return out;
}

CString CTextFileBase::WideToNarrow(const WCHAR* text, int length, UINT codePage, char replacement, BYTE* lost) {
  if (!text || length <= 0) return CString();
  const char defaultChar[2] = {replacement, 0};
  const LPCSTR useDefault = replacement ? defaultChar : nullptr;
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, useDefault, nullptr);
  if (n <= 0) return CString();
  CString out;
  char* buffer = out.GetBuffer(n);
  WideCharToMultiByte(codePage, 0, text, length, buffer, n, useDefault, lost ? &usedDefault : nullptr);
  out.ReleaseBuffer(n);
  if (lost && usedDefault) *lost = 1;
  return out;
}

// ---- CTextFileWrite

CTextFileWrite::CTextFileWrite() : m_pendingHigh(0) {}

CTextFileWrite::CTextFileWrite(const CString& path, DWORD encoding) : m_pendingHigh(0) {
  Open(CStringW(path), encoding, false);
}

CTextFileWrite::CTextFileWrite(const CString& path, DWORD encoding, bool append) : m_pendingHigh(0) {
  Open(CStringW(path), encoding, append);
}

CTextFileWrite::CTextFileWrite(const CStringW& path, DWORD encoding, bool append) : m_pendingHigh(0) {
  Open(path, encoding, append);
}

CTextFileWrite::~CTextFileWrite() {
  try {
    Close();
  } catch (const CTextFileException&) {
    // The bytes that could not be written are lost; the handle is already closed.
  }
}

bool CTextFileWrite::Open(const CStringW& path, DWORD encoding, bool append) {
  m_file = OpenHandle(path, GENERIC_WRITE, 0, append ? OPEN_ALWAYS : CREATE_ALWAYS);
  m_bufferIndex = -1;
  m_bufferCount = 0;
  m_pendingHigh = 0;
  m_encoding = encoding;
  if (!IsOpen()) return false;
  bool writeMark = true;
  if (append) {
    SetFilePointer(m_file, 0, nullptr, FILE_END);
    writeMark = ::GetFileSize(m_file, nullptr) == 0;
  }
  if (writeMark) WriteByteOrderMark();
  return IsOpen();
}

BOOL CTextFileWrite::Close() {
  if (IsOpen()) {
    FlushPendingSurrogate();
    Flush();
  }
  return CTextFileBase::Close();
}

void CTextFileWrite::Flush() {
  if (!IsOpen()) {
    m_bufferIndex = -1;
    return;
  }
  const DWORD pending = static_cast<DWORD>(m_bufferIndex + 1);
  if (pending > 0) {
    DWORD written = 0;
    if (!WriteFile(m_file, m_buffer, pending, &written, nullptr) || written != pending) {
      DWORD error = GetLastError();
      if (error == 0) error = ERROR_WRITE_FAULT;
      CTextFileBase::Close();
      m_bufferIndex = -1;
      throw CTextFileException(error);
    }
  }
  m_bufferIndex = -1;
}

void CTextFileWrite::WriteByte(BYTE b) {
  if (m_bufferIndex + 1 >= kBufferSize) Flush();
  m_buffer[++m_bufferIndex] = b;
}

void CTextFileWrite::WriteBytes(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) WriteByte(static_cast<BYTE>(*p));
}

void CTextFileWrite::WriteByteOrderMark() {
  if (!IsOpen()) return;
  if (m_encoding == TEXTFILE_UTF16BE || m_encoding == TEXTFILE_UTF16LE) {
    WriteWChar(0xFEFF);
  } else if (m_encoding == TEXTFILE_UTF8) {
    WriteByte(0xEF);
    WriteByte(0xBB);
    WriteByte(0xBF);
  }
}

void CTextFileWrite::WriteUtf8(unsigned int cp) {
  if (cp < 0x80) {
    WriteByte(static_cast<BYTE>(cp));
  } else if (cp < 0x800) {
    WriteByte(static_cast<BYTE>(0xC0 | (cp >> 6)));
    WriteByte(static_cast<BYTE>(0x80 | (cp & 63)));
  } else if (cp < 0x10000) {
    WriteByte(static_cast<BYTE>(0xE0 | (cp >> 12)));
    WriteByte(static_cast<BYTE>(0x80 | ((cp >> 6) & 63)));
    WriteByte(static_cast<BYTE>(0x80 | (cp & 63)));
  } else {
    WriteByte(static_cast<BYTE>(0xF0 | (cp >> 18)));
    WriteByte(static_cast<BYTE>(0x80 | ((cp >> 12) & 63)));
    WriteByte(static_cast<BYTE>(0x80 | ((cp >> 6) & 63)));
    WriteByte(static_cast<BYTE>(0x80 | (cp & 63)));
  }
}

void CTextFileWrite::FlushPendingSurrogate() {
  if (m_pendingHigh) {
    m_pendingHigh = 0;
    WriteUtf8(0xFFFD);
  }
}

void CTextFileWrite::WriteWChar(WCHAR c) {
  if (m_encoding == TEXTFILE_UTF16BE) {
    WriteByte(static_cast<BYTE>(c >> 8));
    WriteByte(static_cast<BYTE>(c & 0xFF));
    return;
  }
  if (m_encoding == TEXTFILE_UTF16LE) {
    WriteByte(static_cast<BYTE>(c & 0xFF));
    WriteByte(static_cast<BYTE>(c >> 8));
    return;
  }
  const bool high = c >= 0xD800 && c <= 0xDBFF;
  const bool low = c >= 0xDC00 && c <= 0xDFFF;
  if (m_pendingHigh) {
    const WCHAR h = m_pendingHigh;
    m_pendingHigh = 0;
    if (low) {
      WriteUtf8(0x10000u + ((static_cast<unsigned int>(h) - 0xD800u) << 10) + (static_cast<unsigned int>(c) - 0xDC00u));
      return;
    }
    WriteUtf8(0xFFFD);
  }
  if (high) {
    m_pendingHigh = c;
  } else if (low) {
    WriteUtf8(0xFFFD);
  } else {
    WriteUtf8(c);
  }
}

void CTextFileWrite::Write(const char* text) {
  if (!text) return;
  if (m_encoding == TEXTFILE_ANSI) {
    WriteBytes(text);
    return;
  }
  const CStringW wide = NarrowToWide(text, m_codePage);
  for (int i = 0; i < wide.GetLength(); ++i) WriteWChar(wide[i]);
}

void CTextFileWrite::WriteW(const WCHAR* text, int count) {
  if (!text || count <= 0) return;
  if (m_encoding == TEXTFILE_ANSI) {
    const CString narrow = WideToNarrow(text, count, m_codePage, m_unknownChar, &m_dataLost);
    for (int i = 0; i < narrow.GetLength(); ++i) WriteByte(static_cast<BYTE>(narrow[i]));
    return;
  }
  for (int i = 0; i < count; ++i) WriteWChar(text[i]);
}

void CTextFileWrite::WriteW(const WCHAR* text) {
  if (!text) return;
  WriteW(text, static_cast<int>(QvStrLen(text)));
}

void CTextFileWrite::WriteEol() {
  if (m_encoding == TEXTFILE_ANSI) {
    WriteByte('\r');
    WriteByte('\n');
  } else {
    WriteWChar(u'\r');
    WriteWChar(u'\n');
  }
}

void CTextFileWrite::WriteLine(const WCHAR* text) {
  WriteW(text);
  WriteEol();
}

void CTextFileWrite::WriteLine(const WCHAR* text, const WCHAR* text2) {
  WriteW(text);
  WriteW(text2);
  WriteEol();
}

void CTextFileWrite::WriteLine(const WCHAR* text, int number) {
  WriteW(text);
  CStringW digits;
  digits.Format(u"%d", number);
  WriteW(digits);
  WriteEol();
}

CTextFileWrite& CTextFileWrite::operator<<(const std::string& s) {
  Write(s.c_str());
  return *this;
}
CTextFileWrite& CTextFileWrite::operator<<(const std::u16string& s) {
  WriteW(s.c_str());
  return *this;
}
CTextFileWrite& CTextFileWrite::operator<<(char c) {
  const char text[2] = {c, 0};
  Write(text);
  return *this;
}
CTextFileWrite& CTextFileWrite::operator<<(const char* s) {
  Write(s);
  return *this;
}
CTextFileWrite& CTextFileWrite::operator<<(const WCHAR* s) {
  WriteW(s);
  return *this;
}
CTextFileWrite& CTextFileWrite::operator<<(WCHAR c) {
  WriteW(&c, 1);
  return *this;
}

// ---- CTextFileRead

CTextFileRead::CTextFileRead() : m_pushedBack(0), m_firstLine(0), m_pushedBackChar(0), m_markLength(0), m_pendingLow(0) {
  m_eof = 1;
}

CTextFileRead::CTextFileRead(const CString& path) : CTextFileRead() { OpenW(CStringW(path)); }

bool CTextFileRead::Open(const CString& path) { return OpenW(CStringW(path)); }

bool CTextFileRead::OpenW(const CStringW& path) {
  m_markLength = 0;
  m_file = OpenHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  m_firstLine = 1;
  m_eof = IsOpen() ? 0 : 1;
  m_bufferIndex = -1;
  m_bufferCount = 0;
  m_pushedBack = 0;
  m_pendingLow = 0;
  m_encoding = TEXTFILE_ANSI;
  if (IsOpen()) RecognizeMark();
  return IsOpen();
}

void CTextFileRead::RecognizeMark() {
  const BYTE b0 = ReadByte();
  const BYTE b1 = ReadByte();
  if (!m_eof && b0 == 0xFF && b1 == 0xFE) {
    m_encoding = TEXTFILE_UTF16LE;
    m_markLength = 2;
  } else if (!m_eof && b0 == 0xFE && b1 == 0xFF) {
    m_encoding = TEXTFILE_UTF16BE;
    m_markLength = 2;
  } else if (!m_eof && b0 == 0xEF && b1 == 0xBB && ReadByte() == 0xBF && !m_eof) {
    m_encoding = TEXTFILE_UTF8;
    m_markLength = 3;
  } else {
    m_encoding = TEXTFILE_ANSI;
    m_markLength = 0;
  }
  Rewind();
}

void CTextFileRead::Rewind() {
  m_pushedBack = 0;
  m_pendingLow = 0;
  if (IsOpen()) SetFilePointer(m_file, static_cast<LONG>(m_markLength), nullptr, FILE_BEGIN);
  m_bufferIndex = -1;
  m_bufferCount = 0;
  m_firstLine = 1;
  m_eof = 0;
}

BYTE CTextFileRead::ReadByte() {
  if (m_pushedBack) {
    m_pushedBack = 0;
    return static_cast<BYTE>(m_pushedBackChar & 0xFF);
  }
  if (m_bufferIndex + 1 != 0 && m_bufferIndex + 1 != kBufferSize) {
    ++m_bufferIndex;
    if (m_bufferIndex >= m_bufferCount) {
      m_eof = 1;
      return 0;
    }
    return m_buffer[m_bufferIndex];
  }
  DWORD read = 0;
  if (!IsOpen()) {
    m_eof = 1;
    return 0;
  }
  if (!ReadFile(m_file, m_buffer, kBufferSize, &read, nullptr)) {
    const DWORD error = GetLastError();
    Close();
    m_bufferCount = 0;
    throw CTextFileException(error);
  }
  m_bufferCount = static_cast<int>(read);
  if (read == 0) {
    m_bufferIndex = -1;
    m_eof = 1;
    return 0;
  }
  m_bufferIndex = 0;
  return m_buffer[0];
}

WCHAR CTextFileRead::ReadWChar() {
  if (m_pushedBack) {
    m_pushedBack = 0;
    return m_pushedBackChar;
  }
  if (m_pendingLow) {
    const WCHAR low = m_pendingLow;
    m_pendingLow = 0;
    return low;
  }
  if (m_encoding == TEXTFILE_UTF16BE) {
    const BYTE hi = ReadByte();
    const BYTE lo = ReadByte();
    return static_cast<WCHAR>(hi << 8 | lo);
  }
  if (m_encoding == TEXTFILE_UTF16LE) {
    const BYTE lo = ReadByte();
    const BYTE hi = ReadByte();
    return static_cast<WCHAR>(hi << 8 | lo);
  }
  const BYTE b = ReadByte();
  if (b < 0x80) return b;
  int ones = 0;
  for (BYTE m = 0x80; m && (b & m); m >>= 1) ++ones;
  if (ones == 2) {
    const BYTE c = ReadByte();
    return static_cast<WCHAR>((b & 31) << 6 | (c & 63));
  }
  if (ones == 3) {
    // Three-byte surrogates (written by older versions for each half of a pair) read back as such.
    const BYTE c = ReadByte();
    const BYTE d = ReadByte();
    return static_cast<WCHAR>(b << 12 | (c & 63) << 6 | (d & 63));
  }
  if (ones == 4) {
    const BYTE c = ReadByte();
    const BYTE d = ReadByte();
    const BYTE e = ReadByte();
    const unsigned int cp = static_cast<unsigned int>(b & 7) << 18 | static_cast<unsigned int>(c & 63) << 12 |
                            static_cast<unsigned int>(d & 63) << 6 | (e & 63);
    if (cp < 0x10000 || cp > 0x10FFFF) return 0xFFFD;
    m_pendingLow = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
  }
  return 0xFFFD;
}

bool CTextFileRead::ReadCharLine(std::string& line) {
  line.clear();
  if (m_eof) return false;
  char c = static_cast<char>(ReadByte());
  if (!m_firstLine) {
    if (c == '\r') c = static_cast<char>(ReadByte());
    if (c == '\n') c = static_cast<char>(ReadByte());
  } else {
    m_firstLine = 0;
  }
  while (c != '\r' && c != '\n' && !m_eof) {
    line += c;
    c = static_cast<char>(ReadByte());
  }
  m_pushedBackChar = static_cast<BYTE>(c);
  m_pushedBack = 1;
  return true;
}

bool CTextFileRead::ReadWCharLine(std::u16string& line) {
  line.clear();
  if (m_eof) return false;
  WCHAR c = ReadWChar();
  if (!m_firstLine) {
    if (c == u'\r') c = ReadWChar();
    if (c == u'\n') c = ReadWChar();
  } else {
    m_firstLine = 0;
  }
  while (c != u'\r' && c != u'\n' && !m_eof) {
    line += c;
    c = ReadWChar();
  }
  m_pushedBackChar = c;
  m_pushedBack = 1;
  return true;
}

bool CTextFileRead::ReadLine(std::string& line) {
  if (m_encoding == TEXTFILE_ANSI) return ReadCharLine(line);
  std::u16string wide;
  if (!ReadWCharLine(wide)) {
    line.clear();
    return false;
  }
  line = WideToNarrow(wide.data(), static_cast<int>(wide.size()), m_codePage, m_unknownChar, &m_dataLost).Std();
  return true;
}

bool CTextFileRead::ReadLine(CString& line) {
  std::string text;
  const bool ok = ReadLine(text);
  line = CString(text.data(), static_cast<int>(text.size()));
  return ok;
}

bool CTextFileRead::ReadLineW(std::u16string& line) {
  if (m_encoding != TEXTFILE_ANSI) return ReadWCharLine(line);
  std::string narrow;
  if (!ReadCharLine(narrow)) {
    line.clear();
    return false;
  }
  line = NarrowToWide(narrow.c_str(), m_codePage).Std();
  return true;
}

bool CTextFileRead::ReadLineW(CStringW& line) {
  std::u16string text;
  const bool ok = ReadLineW(text);
  line = CStringW(text.data(), static_cast<int>(text.size()));
  return ok;
}

bool CTextFileRead::ReadAll(CString& text, CString separator) {
  text.Empty();
  if (!IsOpen()) return false;
  std::string all;
  std::string line;
  bool first = true;
  while (ReadLine(line)) {
    if (!first) all += separator.Std();
    first = false;
    all += line;
  }
  text = CString(all.data(), static_cast<int>(all.size()));
  return true;
}

bool CTextFileRead::ReadAllW(CStringW& text, CStringW separator) {
  text.Empty();
  if (!IsOpen()) return false;
  std::u16string all;
  std::u16string line;
  bool first = true;
  while (ReadLineW(line)) {
    if (!first) all += separator.Std();
    first = false;
    all += line;
  }
  text = CStringW(all.data(), static_cast<int>(all.size()));
  return true;
}

// ---- Whole files

bool ReadTextFile(const CStringW& path, CStringW& text, DWORD encoding) {
  text.Empty();
  CTextFileRead reader;
  if (!reader.OpenW(path)) return false;
  if (encoding != TEXTFILE_FROM_MARK) reader.m_encoding = TEXTFILE_UTF8;
  reader.ReadAllW(text, CStringW(u"\r\n"));
  reader.Close();
  return true;
}

bool WriteTextFile(const CStringW& path, const CStringW& text) {
  CTextFileWrite writer;
  if (!writer.Open(path, TEXTFILE_UTF8, false)) return false;
  writer.WriteW(text.GetString(), text.GetLength());
  writer.Close();
  return true;
}

// ---- CErrorReport

bool CErrorReport::SaveEntries(const CStringArray& entries, const CStringW& path) {
  CTextFileWrite writer;
  if (!writer.Open(path, TEXTFILE_UTF8, true)) return false;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) WriteEntry(writer, entries.GetAt(i));
  writer.Close();
  return true;
}

void CErrorReport::WriteEntry(CTextFileWrite& writer, const CString& message) {
  const time_t now = QvNowUnix();
  struct tm local {};
  localtime_r(&now, &local);
  CString stamp;
  stamp.Format("%02d/%02d/%d , %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
               local.tm_hour, local.tm_min, local.tm_sec);
  CString line;
  line.Format("%s: %s", stamp.GetString(), message.GetString());
  writer.Write(line);
  writer.WriteEol();
}
