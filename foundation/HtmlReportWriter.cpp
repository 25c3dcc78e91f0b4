#include "foundation/HtmlReportWriter.h"

#include <cstring>
#include <ctime>

#include "foundation/CharClasses.h"
#include "foundation/Escaping.h"
#include "foundation/FileNames.h"
#include "foundation/MachineFacts.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinTime.h"

const char CHtmlReportWriter::kFooter[] = "\n</body>\n</html>\n";

namespace {

const int kFooterLength = 17;
static_assert(sizeof(CHtmlReportWriter::kFooter) - 1 == kFooterLength, "footer length");

const char16_t kStyleSheet1[] =
    u"<style type=\"text/css\">\n"
    u".row { vertical-align: top; height:auto !important; }\n"
    u".list {display:none; }\n"
    u".show {display: none; }\n"
    u" .hide:target + .show {display: inline; }\n"
    u".hide:target {display: none; }\n"
    u".hide:target ~ .list {display:inline; }\n"
    u"@media print { .hide, .show { display: none; } }\n"
    u" </style>";

const char16_t kStyleSheet2[] =
    u"<style TYPE=\"text/css\">div.section { font: 14pt arial; font-weight: bold; background-color:Gainsboro; "
    u"padding: 10px; } div.error { font: 10pt arial; color: red;} div.message { font: 10pt arial; color: blue; } "
    u"tr:nth-child(even) td { background: #F1F1F1; } tr:nth-child(odd) td { background: #FEFEFE; }  "
    u"table.nolines { border: 0px; border-collapse: collapse; margin-top: 15px; margin-bottom: 15px; } "
    u"table.gridtable { border: 1px solid gray; border-collapse: collapse; margin-top: 15px; margin-bottom: 15px; } "
    u"table, th, td { border: 1px solid gray; } td.center { text-align: center; } body {font: 10pt arial } "
    u"th {font: 10pt arial; background-color: DarkSlateGray; color: white; padding: 5px; } "
    u"td.a {font: 10pt arial; background-color:LightYellow } td {font: 10pt arial; padding: 5px; } "
    u"h2 {font: 11pt arial; font-weight: bold}</style>\n";

bool IsKeptIn(unsigned int cp, const char* kept) {
  return cp != 0 && cp < 0x80 && std::strchr(kept, static_cast<int>(cp)) != nullptr;
}

// Text as it arrives through the narrow code page (lossless while that is UTF-8; a lone surrogate becomes
// the replacement character).
CStringW ThroughAnsi(const WCHAR* text) { return CStringW(CString(CStringW(text))); }

// An attribute value between double quotes.
CStringW AttributeEscape(const CStringW& text) {
  CStringW out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text.GetAt(i);
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out.AppendChar(c);
    }
  }
  return out;
}

// The tail of an existing file is the footer of a page closed earlier.
bool EndsWithFooter(const CStringW& path) {
  CStringW longPath;
  MakeLongPathW(path, longPath);
  HANDLE file = CreateFileW(longPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart >= kFooterLength) {
    LARGE_INTEGER back;
    back.QuadPart = -kFooterLength;
    char tail[kFooterLength] = {};
    DWORD read = 0;
    if (SetFilePointerEx(file, back, nullptr, FILE_END) && ReadFile(file, tail, kFooterLength, &read, nullptr) &&
        read == static_cast<DWORD>(kFooterLength))
      found = std::memcmp(tail, CHtmlReportWriter::kFooter, kFooterLength) == 0;
  }
  CloseHandle(file);
  return found;
}

}  // namespace

CHtmlReportWriter::~CHtmlReportWriter() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; a failed final write is lost.
  }
}

// The report escapes text exactly as the numeric HTML escaper does.
CStringW CHtmlReportWriter::HtmlEscape(const CStringW& text) { return HtmlNumericEscapeW(text); }

CStringW CHtmlReportWriter::ReportUrlEscape(const CStringW& text) {
  static const char kKept[] = "\\/?,!+-[].\"'():";
  CStringW out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR c = text.GetAt(i);
    if (IsAlnumCharW(c) || IsKeptIn(c, kKept))
      out.AppendChar(c);
    else
      out.AppendFormat(u"%%%x", static_cast<unsigned int>(c));
  }
  return out;
}

bool CHtmlReportWriter::WriteEscaped(const WCHAR* format, const CStringW& text) {
  if (!IsOpen()) return false;
  CStringW line;
  line.Format(format, HtmlEscape(text));
  WriteW(line);
  return true;
}

bool CHtmlReportWriter::Open(const CString& path, const CString& title, const CString& heading) {
  return Open(CStringW(path), CStringW(title), CStringW(heading));
}

bool CHtmlReportWriter::Open(const CStringW& path, const CStringW& title, const CStringW& heading) {
  Close();
  if (!CTextFileWrite::Open(path, TEXTFILE_UTF8, false)) return false;
  WriteW(u"<html>\n<head>\n");
  WriteW(kStyleSheet1);
  WriteEscaped(u"<title>%s</title>\n", ThroughAnsi(title));
  WriteW(kStyleSheet2);
  WriteW(u"</head><body>\n");
  WriteEscaped(u"<h1>%s</h1>\n", ThroughAnsi(heading));
  WriteW(u"<hr />\n");
  return WriteFacts();
}

bool CHtmlReportWriter::Append(const CStringW& path, const CStringW& heading) {
  Close();
  const bool footer = EndsWithFooter(path);
  if (!CTextFileWrite::Open(path, TEXTFILE_UTF8, true)) return false;
  if (footer) Move(-kFooterLength, FILE_END);
  WriteW(u"<hr />\n");
  WriteEscaped(u"<h1>%s</h1>\n", ThroughAnsi(heading));
  return WriteFacts();
}

bool CHtmlReportWriter::WriteFacts() {
  char date[128] = {};
  const time_t now = QvNowUnix();
  struct tm local {};
  if (localtime_r(&now, &local)) strftime(date, sizeof date, "%c", &local);
  ASInt16 major = 0, minor = 0;
  if (QV_HOST_HFT(AcroView)) AVAppGetVersion(&major, &minor);
  CStringW version;
  version.Format(u"%d.%d", static_cast<int>(major), static_cast<int>(minor));
  WriteW(u"<ul>");
  WriteListItem(u"Processing Date", CStringW(date));
  WriteListItem(u"User Name", CStringW(GetUserNameString()));
  WriteListItem(u"Computer Name", CStringW(GetComputerNameString()));
  WriteListItem(u"Adobe Acrobat Version", version);
  WriteListItem(u"Software Build Date", CStringW(__DATE__));
  WriteW(u"</ul>");
  WriteW(u"<hr />\n");
  return true;
}

BOOL CHtmlReportWriter::Close() {
  if (!IsOpen()) return FALSE;
  Write(kFooter);
  return CTextFileWrite::Close();
}

bool CHtmlReportWriter::WriteText(const WCHAR* text) {
  if (!IsOpen()) return false;
  if (text) WriteW(text);
  return true;
}

bool CHtmlReportWriter::WriteNumber(int number) {
  if (!IsOpen()) return false;
  CStringW digits;
  digits.Format(u"%d", number);
  WriteW(digits);
  return true;
}

bool CHtmlReportWriter::BeginTable() { return WriteText(u"<table>\n"); }

bool CHtmlReportWriter::BeginTable(const CStringArray& cells) {
  if (!IsOpen()) return false;
  WriteW(u"<table>\n<tr>\n");
  for (INT_PTR i = 0; i < cells.GetSize(); ++i) WriteCell(cells.GetAt(i).GetString());
  WriteW(u"</tr>\n");
  return true;
}

bool CHtmlReportWriter::BeginTable(const CStringWArray& headers, const WCHAR* cssClass) {
  if (!IsOpen()) return false;
  if (cssClass) {
    CStringW tag;
    tag.Format(u"<table class=\"%s\">", cssClass);
    WriteW(tag);
  } else {
    WriteW(u"<table>\n");
  }
  WriteW(u"<tr>\n");
  for (INT_PTR i = 0; i < headers.GetSize(); ++i) WriteHeaderCell(headers.GetAt(i).GetString(), cssClass);
  WriteW(u"</tr>\n");
  return true;
}

bool CHtmlReportWriter::EndTable() { return WriteText(u"</table>\n"); }
bool CHtmlReportWriter::BeginRow() { return WriteText(u"<tr>\n"); }
bool CHtmlReportWriter::EndRow() { return WriteText(u"</tr>\n"); }

bool CHtmlReportWriter::WriteCell(const WCHAR* text) { return WriteEscaped(u"<td>%s</td>", ThroughAnsi(text)); }
bool CHtmlReportWriter::WriteCell(const char* text) { return WriteEscaped(u"<td>%s</td>", CStringW(text)); }

bool CHtmlReportWriter::WriteCell(int number) {
  if (!IsOpen()) return false;
  CStringW cell;
  cell.Format(u"<td>%d</td>", number);
  WriteW(cell);
  return true;
}

bool CHtmlReportWriter::WriteHeaderCell(const WCHAR* text, const WCHAR* cssClass) {
  if (!IsOpen()) return false;
  CStringW cell;
  if (cssClass)
    cell.Format(u"<th class=\"%s\">%s</th>", cssClass, HtmlEscape(ThroughAnsi(text)));
  else
    cell.Format(u"<th>%s</th>", HtmlEscape(ThroughAnsi(text)));
  WriteW(cell);
  return true;
}

bool CHtmlReportWriter::WriteHeaderCell(const char* text, const char* cssClass) {
  const CStringW cls(cssClass);
  return WriteHeaderCell(CStringW(text).GetString(), cssClass ? cls.GetString() : nullptr);
}

bool CHtmlReportWriter::WriteRule() { return WriteText(u"<hr />\n"); }

bool CHtmlReportWriter::WriteListItem(const WCHAR* label, const WCHAR* text) {
  if (!IsOpen()) return false;
  CStringW item;
  item.Format(u"<li>%s : %s</li>\n", HtmlEscape(ThroughAnsi(label)), HtmlEscape(ThroughAnsi(text)));
  WriteW(item);
  return true;
}

bool CHtmlReportWriter::WriteListItem(const char* label, const char* text) {
  return WriteListItem(CStringW(label).GetString(), CStringW(text).GetString());
}

bool CHtmlReportWriter::WriteListItem(const WCHAR* label, int number) {
  if (!IsOpen()) return false;
  CStringW item;
  item.Format(u"<li>%s : %d</li>\n", HtmlEscape(ThroughAnsi(label)), number);
  WriteW(item);
  return true;
}

bool CHtmlReportWriter::WriteListItem(const char* label, int number) {
  return WriteListItem(CStringW(label).GetString(), number);
}

namespace {

template <class ARRAY>
bool WriteList(CHtmlReportWriter& writer, const WCHAR* open, const WCHAR* close, const ARRAY& items) {
  if (!writer.IsOpen()) return false;
  writer.WriteW(open);
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    // The wide lists escape their text directly; the narrow ones widen it first.
    const CStringW text(items.GetAt(i));
    CStringW item;
    item.Format(u"<li>%s</li>\n", CHtmlReportWriter::HtmlEscape(text));
    writer.WriteW(item);
  }
  writer.WriteW(close);
  return true;
}

}  // namespace

bool CHtmlReportWriter::WriteOrderedList(const CStringArray& items) {
  return WriteList(*this, u"<ol>\n", u"</ol>\n", items);
}
bool CHtmlReportWriter::WriteOrderedList(const CStringWArray& items) {
  return WriteList(*this, u"<ol>\n", u"</ol>\n", items);
}
bool CHtmlReportWriter::WriteBulletList(const CStringArray& items) {
  return WriteList(*this, u"<ul>\n", u"</ul>\n", items);
}
bool CHtmlReportWriter::WriteBulletList(const CStringWArray& items) {
  return WriteList(*this, u"<ul>\n", u"</ul>\n", items);
}

bool CHtmlReportWriter::WriteParagraph(const WCHAR* text) { return WriteEscaped(u"<p>%s</p>\n", ThroughAnsi(text)); }
bool CHtmlReportWriter::WriteParagraph(const char* text) { return WriteEscaped(u"<p>%s</p>\n", CStringW(text)); }
bool CHtmlReportWriter::WriteSection(const WCHAR* text) {
  return WriteEscaped(u"<div class=\"section\">%s</div>\n", ThroughAnsi(text));
}
bool CHtmlReportWriter::WriteSection(const char* text) {
  return WriteEscaped(u"<div class=\"section\">%s</div>\n", CStringW(text));
}
bool CHtmlReportWriter::WriteMessage(const WCHAR* text) {
  return WriteEscaped(u"<div class=\"message\">%s</div>", ThroughAnsi(text));
}
bool CHtmlReportWriter::WriteMessage(const char* text) {
  return WriteEscaped(u"<div class=\"message\">%s</div>", CStringW(text));
}
bool CHtmlReportWriter::WriteError(const WCHAR* text) {
  return WriteEscaped(u"<div class=\"error\">ERROR: %s</div>", ThroughAnsi(text));
}
bool CHtmlReportWriter::WriteError(const char* text) {
  return WriteEscaped(u"<div class=\"error\">ERROR: %s</div>", CStringW(text));
}

bool CHtmlReportWriter::WriteLink(const WCHAR* text, const WCHAR* address) {
  if (!IsOpen()) return false;
  CStringW link;
  link.Format(u"<a href=\"%s\">%s</a>", AttributeEscape(CStringW(address)), HtmlEscape(ThroughAnsi(text)));
  WriteW(link);
  return true;
}
bool CHtmlReportWriter::WriteLink(const char* text, const char* address) {
  return WriteLink(CStringW(text).GetString(), CStringW(address).GetString());
}
bool CHtmlReportWriter::WriteLinkNewWindow(const WCHAR* text, const WCHAR* address) {
  if (!IsOpen()) return false;
  CStringW link;
  link.Format(u"<a href=\"%s\" target=\"_blank\">%s</a>", AttributeEscape(CStringW(address)),
              HtmlEscape(ThroughAnsi(text)));
  WriteW(link);
  return true;
}
bool CHtmlReportWriter::WriteLinkNewWindow(const char* text, const char* address) {
  return WriteLinkNewWindow(CStringW(text).GetString(), CStringW(address).GetString());
}
