// Reads CSV and tab-delimited text files record by record. A quoted field may hold separators, doubled
// quotes and line breaks, so one record can span several lines. The first record is the header, kept so
// that callers find columns by title; ReadRecord returns the data records after it.
#pragma once

#include "foundation/TextFile.h"
#include "platform/mfc/Mfc.h"

class CDelimitedTextReader {
 public:
  CDelimitedTextReader();
  ~CDelimitedTextReader();
  CDelimitedTextReader(const CDelimitedTextReader&) = delete;
  CDelimitedTextReader& operator=(const CDelimitedTextReader&) = delete;

  bool Open(const CString& path, WCHAR separator);
  bool OpenW(const CStringW& path, WCHAR separator);
  void Close();
  // Back to the first data record (the header read again).
  void Restart();
  // Back to the start with the header emptied; the next ReadRecord returns the header line as a record.
  bool Rewind();
  // Back to the start, the first line read and dropped.
  bool RewindPastFirstLine();

  bool ReadRecord(CStringWArray& fields);
  bool ReadRecordA(CStringArray& fields);

  void GetFields(CStringWArray& fields) const;
  // An index outside the header raises CInvalidArgException.
  bool GetField(int index, CStringW& field) const;
  bool GetFieldA(int index, CString& field) const;
  bool FindField(const CStringW& title, bool caseSensitive, int& index) const;
  bool IsEOF() const;

  bool IsOpen() const { return m_reader.IsOpen(); }
  int GetRecordNumber() const { return m_recordNumber; }
  const CStringW& GetPath() const { return m_path; }

 private:
  WCHAR m_separator;
  WCHAR m_quote;
  CTextFileRead m_reader;
  CStringW m_path;
  CStringWArray m_header;
  int m_recordNumber;
};
