#include "foundation/DelimitedTextReader.h"

#include "foundation/TextEncoding.h"

CDelimitedTextReader::CDelimitedTextReader() : m_separator(u','), m_quote(u'"'), m_recordNumber(-1) {}

CDelimitedTextReader::~CDelimitedTextReader() { Close(); }

bool CDelimitedTextReader::Open(const CString& path, WCHAR separator) { return OpenW(CStringW(path), separator); }

bool CDelimitedTextReader::OpenW(const CStringW& path, WCHAR separator) {
  Close();
  if (!m_reader.OpenW(path)) {
    m_reader.Close();
    return false;
  }
  m_separator = separator;
  m_path = path;
  Restart();
  return true;
}

void CDelimitedTextReader::Close() {
  m_reader.Close();
  m_path.Empty();
  m_header.RemoveAll();
}

void CDelimitedTextReader::Restart() {
  if (!IsOpen()) return;
  m_reader.Rewind();
  m_header.RemoveAll();
  m_recordNumber = -1;
  CStringWArray header;
  ReadRecord(header);
  m_header.Copy(header);
  m_recordNumber = -1;
}

bool CDelimitedTextReader::Rewind() {
  if (!IsOpen()) return false;
  m_reader.Rewind();
  m_header.RemoveAll();
  m_recordNumber = -1;
  return true;
}

bool CDelimitedTextReader::RewindPastFirstLine() {
  if (!IsOpen()) return false;
  m_reader.Rewind();
  m_header.RemoveAll();
  CStringW line;
  return m_reader.ReadLineW(line);
}

bool CDelimitedTextReader::ReadRecord(CStringWArray& fields) {
  if (!IsOpen() || m_reader.IsEOF()) return false;
  enum State { kStartOfField, kInField, kAfterQuote };
  fields.RemoveAll();
  State state = kStartOfField;
  int quotes = 0;
  std::u16string field;
  std::u16string line;
  auto endField = [&]() {
    fields.Add(CStringW(field.data(), static_cast<int>(field.size())));
    field.clear();
    quotes = 0;
    state = kStartOfField;
  };
  for (;;) {
    if (!m_reader.ReadLineW(line)) break;
    if (state == kStartOfField && line.empty()) continue;
    line += u'\n';
    for (const WCHAR c : line) {
      const bool ends = c == u'\n' || c == m_separator;
      switch (state) {
        case kStartOfField:
          if (c == m_quote) {
            state = kInField;
            quotes = 1;
          } else if (ends) {
            endField();
          } else {
            field += c;
            state = kInField;
          }
          break;
        case kInField:
          if (c == m_quote) {
            state = kAfterQuote;
            ++quotes;
          } else if (!ends) {
            field += c;
          } else if (quotes % 2 == 1) {
            field += c;
          } else {
            endField();
          }
          break;
        case kAfterQuote:
          if (c == m_quote) {
            field += c;
            if (quotes >= 2) --quotes;
            state = kInField;
          } else if (ends && quotes % 2 == 0) {
            endField();
          } else {
            field += c;
            state = kInField;
          }
          break;
      }
    }
    if (m_reader.IsEOF() || state == kStartOfField) break;
  }
  // A field still open (its closing quote missing) is dropped.
  if (fields.GetSize() == 0) return false;
  ++m_recordNumber;
  return true;
}

bool CDelimitedTextReader::ReadRecordA(CStringArray& fields) {
  CStringWArray wide;
  const bool ok = ReadRecord(wide);
  fields.RemoveAll();
  for (INT_PTR i = 0; i < wide.GetSize(); ++i) {
    CString narrow;
    WideToAnsi(wide.GetAt(i).GetString(), wide.GetAt(i).GetLength(), narrow);
    fields.Add(narrow);
  }
  return ok;
}

void CDelimitedTextReader::GetFields(CStringWArray& fields) const { fields.Copy(m_header); }

bool CDelimitedTextReader::GetField(int index, CStringW& field) const {
  field = m_header.GetAt(index);  // raises CInvalidArgException outside the header
  return true;
}

bool CDelimitedTextReader::GetFieldA(int index, CString& field) const {
  const CStringW& wide = m_header.GetAt(index);
  WideToAnsi(wide.GetString(), wide.GetLength(), field);
  return true;
}

bool CDelimitedTextReader::FindField(const CStringW& title, bool caseSensitive, int& index) const {
  for (INT_PTR i = 0; i < m_header.GetSize(); ++i) {
    const CStringW& field = m_header.GetAt(i);
    if (caseSensitive ? field.Compare(title) == 0 : field.CompareNoCase(title) == 0) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

bool CDelimitedTextReader::IsEOF() const { return !IsOpen() || m_reader.IsEOF(); }
