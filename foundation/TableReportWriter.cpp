#include "foundation/TableReportWriter.h"

#include "foundation/FileNames.h"
#include "foundation/RelativePath.h"
#include "foundation/StringEscaping.h"

namespace {

const WCHAR kFilePathPattern[] = u"^[A-Z]\\:(\\\\[^<>:\"/\\|?*]+)+\\.\\w{1,8}";
const WCHAR kWebAddressPattern[] = u"^(http\\:|www\\.|https\\:|ftp\\:)";

const WCHAR kWorkbookTag[] =
    u"<ss:Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    u"xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";

// A JSON string body: the common escapes, then every control character left as \u00XX.
CStringW JsonText(const CStringW& text) {
  CStringW escaped(text);
  EscapeJsonStringW(escaped);
  CStringW out;
  for (int i = 0; i < escaped.GetLength(); ++i) {
    const WCHAR c = escaped.GetAt(i);
    if (c < 0x20)
      out.AppendFormat(u"\\u%04x", static_cast<unsigned int>(c));
    else
      out.AppendChar(c);
  }
  return out;
}

CStringW XmlText(const CStringW& text) {
  CStringW out(text);
  XmlEscapeInPlaceW(out);
  return out;
}

}  // namespace

CTableReportWriter::CTableReportWriter()
    : m_rowCount(0), m_format(kExcelXml), m_separator(u'\t'), m_detectLinks(0), m_relativeLinks(0) {}

CTableReportWriter::~CTableReportWriter() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; a failed final write is lost.
  }
}

DWORD CTableReportWriter::FormatForPath(const CStringW& path) {
  const CStringW extension = GetFileExtensionW(path);
  if (extension.CompareNoCase(u"csv") == 0) return kCsv;
  if (extension.CompareNoCase(u"txt") == 0) return kText;
  return kExcelXml;
}

CStringW CTableReportWriter::GetFileExtension(DWORD format) {
  switch (format) {
    case kExcelXml: return u".xml";
    case kCsv: return u".csv";
    case kText: return u".txt";
    case kJson: return u".json";
    case kHtml: return u".htm";
    default: return CStringW();
  }
}

bool CTableReportWriter::IsOpen() const { return m_file.IsOpen() || m_html.IsOpen(); }

bool CTableReportWriter::Open(const CString& path, const CExcelXLSFieldArray& columns) {
  return OpenW(CStringW(path), columns, m_format);
}
bool CTableReportWriter::Open(const CString& path, const CExcelXLSFieldArray& columns, DWORD format) {
  return OpenW(CStringW(path), columns, format);
}
bool CTableReportWriter::OpenW(const CStringW& path, const CExcelXLSFieldArray& columns) {
  return OpenW(path, columns, m_format);
}

bool CTableReportWriter::OpenW(const CStringW& path, const CExcelXLSFieldArray& columns, DWORD format) {
  if (!m_filePathPattern.CompileW(kFilePathPattern) || !m_webAddressPattern.CompileW(kWebAddressPattern)) return false;
  m_outputPath = path;
  m_rowCount = 0;
  m_format = format;
  switch (format) {
    case kExcelXml: return OpenExcel(path, columns);
    case kCsv: return OpenDelimited(path, columns, u',');
    case kText: return OpenDelimited(path, columns, u'\t');
    case kJson: return OpenJson(path, columns);
    case kHtml: return OpenHtml(path, columns);
    default: return false;
  }
}

bool CTableReportWriter::OpenXmlFile(const CString& path, const CExcelXLSFieldArray& columns) {
  return OpenExcel(CStringW(path), columns);
}

bool CTableReportWriter::OpenDelimitedFile(const CString& path, const CExcelXLSFieldArray& columns, WCHAR separator) {
  m_separator = separator;
  if (!m_file.Open(CStringW(path), TEXTFILE_UTF8, false)) return false;
  AddRow(columns);
  return true;
}

bool CTableReportWriter::OpenExcel(const CStringW& path, const CExcelXLSFieldArray& columns) {
  m_format = kExcelXml;
  if (!m_file.Open(path, TEXTFILE_UTF8, false)) return false;
  m_columns.Copy(columns);
  m_file.WriteLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  m_file.WriteLine(u"<?mso-application progid=\"Excel.Sheet\"?>");
  m_file.WriteLine(kWorkbookTag);
  m_file.WriteLine(
      u"<Styles><Style ss:ID=\"s62\" ss:Name=\"Hyperlink\"><Font ss:Color=\"#0000FF\" ss:Underline=\"Single\"/>"
      u"</Style></Styles>");
  m_file.WriteLine(u"<ss:Worksheet ss:Name=\"Sheet1\">\n<ss:Table>\r\n");
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    CStringW line;
    line.Format(u"<ss:Column ss:Width=\"%d\"/>", m_columns.GetAt(i).Width);
    m_file.WriteLine(line);
  }
  AddRow(m_columns);
  return true;
}

bool CTableReportWriter::OpenDelimited(const CStringW& path, const CExcelXLSFieldArray& columns, WCHAR separator) {
  m_separator = separator;
  if (!m_file.Open(path, TEXTFILE_UTF8, false)) return false;
  m_columns.Copy(columns);
  AddRow(m_columns);
  return true;
}

bool CTableReportWriter::OpenJson(const CStringW& path, const CExcelXLSFieldArray& columns) {
  if (!m_file.Open(path, TEXTFILE_UTF8, false)) return false;
  m_columns.Copy(columns);
  m_file.WriteLine(u"{\"Data\":[");
  return true;
}

bool CTableReportWriter::OpenHtml(const CStringW& path, const CExcelXLSFieldArray& columns) {
  if (!m_html.Open(path, m_title, m_heading)) return false;
  CStringWArray titles;
  for (INT_PTR i = 0; i < columns.GetSize(); ++i) titles.Add(columns.GetAt(i).Text);
  m_html.BeginTable(titles, u"nolines");
  m_columns.Copy(columns);
  return true;
}

bool CTableReportWriter::AddRow(const CStringArray& cells) {
  CExcelXLSFieldArray fields;
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) fields.Add(CExcelXLSField(cells.GetAt(i).GetString()));
  return AddRow(fields);
}

bool CTableReportWriter::AddRow(const CExcelXLSFieldArray& cells) {
  if (!IsOpen() || m_format > kHtml) return false;
  ++m_rowCount;
  switch (m_format) {
    case kExcelXml: WriteExcelRow(cells); break;
    case kCsv:
    case kText: WriteDelimitedRow(cells); break;
    case kJson: WriteJsonRow(cells); break;
    case kHtml: WriteHtmlRow(cells); break;
  }
  return true;
}

CStringW CTableReportWriter::DetectLink(const CStringW& text) {
  CStringW trimmed(text);
  trimmed.Trim();
  if (m_filePathPattern.MatchW(trimmed, 0)) {
    if (!m_relativeLinks) return text;
    const CStringW relative = MakeRelativePathW(trimmed, GetFolderWithSlashW(m_outputPath));
    // A path that cannot be made relative links as itself.
    return relative.IsEmpty() ? text : relative;
  }
  if (m_webAddressPattern.MatchW(text, 0)) return text;
  return CStringW();
}

void CTableReportWriter::WriteExcelRow(const CExcelXLSFieldArray& cells) {
  if (!m_file.IsOpen()) return;
  m_file.WriteLine(u"<ss:Row>");
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
    const CExcelXLSField& cell = cells.GetAt(i);
    CStringW link = cell.Link;
    if (link.IsEmpty() && m_detectLinks) link = DetectLink(cell.Text);
    CStringW line;
    if (!link.IsEmpty())
      line.Format(u"<ss:Cell ss:StyleID=\"s62\" ss:HRef=\"%s\"><ss:Data ss:Type=\"%s\">%s</ss:Data></ss:Cell>",
                  XmlText(link), XmlText(cell.DataType), XmlText(cell.Text));
    else
      line.Format(u"<ss:Cell><ss:Data ss:Type=\"%s\">%s</ss:Data></ss:Cell>", XmlText(cell.DataType),
                  XmlText(cell.Text));
    m_file.WriteLine(line);
  }
  m_file.WriteLine(u"</ss:Row>");
}

void CTableReportWriter::WriteDelimitedRow(const CExcelXLSFieldArray& cells) {
  if (!m_file.IsOpen()) return;
  CStringW line;
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
    CStringW field = cells.GetAt(i).Text;
    EscapeCsvFieldW(field, m_separator);
    if (i > 0) line += m_separator;
    line += field;
  }
  m_file.WriteLine(line);
}

void CTableReportWriter::WriteJsonRow(const CExcelXLSFieldArray& cells) {
  if (!m_file.IsOpen()) return;
  CStringW line(m_rowCount == 1 ? u"{" : u", {");
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
    const CStringW key = i < m_columns.GetSize() ? m_columns.GetAt(i).Text : CStringW(u"Unknown");
    if (i > 0) line += u',';
    line.AppendFormat(u"\"%s\":\"%s\"", JsonText(key), JsonText(cells.GetAt(i).Text));
  }
  line += u'}';
  m_file.WriteLine(line);
}

void CTableReportWriter::WriteHtmlRow(const CExcelXLSFieldArray& cells) {
  m_html.BeginRow();
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) m_html.WriteCell(cells.GetAt(i).Text.GetString());
  m_html.EndRow();
}

bool CTableReportWriter::Close() {
  if (!IsOpen()) return true;
  if (m_file.IsOpen()) {
    if (m_format == kExcelXml) m_file.WriteLine(u"</ss:Table>\n</ss:Worksheet></ss:Workbook>");
    if (m_format == kJson) m_file.WriteLine(u"]}");
  }
  if (m_html.IsOpen()) {
    if (m_format == kHtml) m_html.EndTable();
    m_html.Close();
  }
  m_file.Close();
  return true;
}
