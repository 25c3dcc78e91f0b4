// One table (a header row of column titles and data rows) written to a file as an Excel 2003 XML
// spreadsheet, CSV, tab-delimited text, JSON or an HTML page. Files are UTF-8 with a byte-order mark and
// CR LF line ends. Optionally cells that hold a file path or a web address become hyperlinks (Excel only).
#pragma once

#include "foundation/HtmlReportWriter.h"
#include "foundation/RegularExpression.h"
#include "foundation/TextFile.h"
#include "platform/mfc/Mfc.h"

// One column or one cell.
class CExcelXLSField {
 public:
  CExcelXLSField() = default;
  explicit CExcelXLSField(const char* text) : Text(text) {}
  explicit CExcelXLSField(const CStringW& text) : Text(text) {}

  CStringW DataType = u"String";  // the Excel cell data type (ss:Type)
  CStringW Text;                  // the column title or the cell's text
  CStringW Link;                  // when set, the Excel cell links to it
  CStringW Comment;               // carried, written by no format
  int Width = 100;                // column width in points, Excel column definitions only
};

typedef CArray<CExcelXLSField, const CExcelXLSField&> CExcelXLSFieldArray;

class CTableReportWriter {
 public:
  enum Format : DWORD { kExcelXml = 0, kCsv = 1, kText = 2, kJson = 3, kHtml = 4 };

  CTableReportWriter();
  ~CTableReportWriter();
  CTableReportWriter(const CTableReportWriter&) = delete;
  CTableReportWriter& operator=(const CTableReportWriter&) = delete;

  // Open with the current format, or with the one given; true when the head was written.
  bool OpenW(const CStringW& path, const CExcelXLSFieldArray& columns);
  bool OpenW(const CStringW& path, const CExcelXLSFieldArray& columns, DWORD format);
  bool Open(const CString& path, const CExcelXLSFieldArray& columns);
  bool Open(const CString& path, const CExcelXLSFieldArray& columns, DWORD format);
  // Excel head only: no patterns compiled, the path and row count left as they are.
  bool OpenXmlFile(const CString& path, const CExcelXLSFieldArray& columns);
  // A UTF-8 file with the columns as the first row in the current format; path, format and columns not kept.
  bool OpenDelimitedFile(const CString& path, const CExcelXLSFieldArray& columns, WCHAR separator);

  bool AddRow(const CExcelXLSFieldArray& cells);
  bool AddRow(const CStringArray& cells);
  // Writes the format's trailer and closes; true also when nothing was open.
  bool Close();
  bool IsOpen() const;

  static CStringW GetFileExtension(DWORD format);
  // The spreadsheet format a chosen file name asks for: "csv" CSV, "txt" tab-delimited text (any case),
  // anything else Excel XML.
  static DWORD FormatForPath(const CStringW& path);

  void SetFormat(DWORD format) { m_format = format; }
  DWORD GetFormat() const { return m_format; }
  void SetTitle(const CStringW& title) { m_title = title; }
  void SetHeading(const CStringW& heading) { m_heading = heading; }
  void SetLinkDetection(bool on) { m_detectLinks = on ? 1 : 0; }
  void SetRelativeLinks(bool on) { m_relativeLinks = on ? 1 : 0; }
  DWORD GetRowCount() const { return m_rowCount; }
  const CStringW& GetOutputPath() const { return m_outputPath; }

 private:
  bool OpenExcel(const CStringW& path, const CExcelXLSFieldArray& columns);
  bool OpenDelimited(const CStringW& path, const CExcelXLSFieldArray& columns, WCHAR separator);
  bool OpenJson(const CStringW& path, const CExcelXLSFieldArray& columns);
  bool OpenHtml(const CStringW& path, const CExcelXLSFieldArray& columns);
  void WriteExcelRow(const CExcelXLSFieldArray& cells);
  void WriteDelimitedRow(const CExcelXLSFieldArray& cells);
  void WriteJsonRow(const CExcelXLSFieldArray& cells);
  void WriteHtmlRow(const CExcelXLSFieldArray& cells);
  CStringW DetectLink(const CStringW& text);

  CStringW m_title;
  CStringW m_heading;
  CHtmlReportWriter m_html;
  CTextFileWrite m_file;
  CRegularExpression m_filePathPattern;
  CRegularExpression m_webAddressPattern;
  CStringW m_outputPath;
  DWORD m_rowCount;
  CExcelXLSFieldArray m_columns;
  DWORD m_format;
  WCHAR m_separator;
  BYTE m_detectLinks;
  BYTE m_relativeLinks;
};
