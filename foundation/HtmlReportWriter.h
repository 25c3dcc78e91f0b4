// A report as one HTML page in UTF-8: a fixed head with two style sheets, a title, a heading and the facts
// of the run (date, user, computer, host version, build date), then what the caller adds, and a footer at
// close. Caller text is escaped as numeric character references; class names are written as given.
#pragma once

#include "foundation/TextFile.h"
#include "platform/mfc/Mfc.h"

class CHtmlReportWriter : public CTextFileWrite {
 public:
  CHtmlReportWriter() = default;
  ~CHtmlReportWriter() override;

  // Closes an open page first, creates the file and writes the head.
  bool Open(const CStringW& path, const CStringW& title, const CStringW& heading);
  bool Open(const CString& path, const CString& title, const CString& heading);
  // Continues a page written and closed earlier: its footer is overwritten when it is there, otherwise the
  // new part is added at the end.
  bool Append(const CStringW& path, const CStringW& heading);
  // Writes the footer and closes; nothing when no page is open.
  BOOL Close() override;

  bool WriteText(const WCHAR* text);
  bool WriteNumber(int number);
  bool BeginTable();
  bool BeginTable(const CStringArray& cells);
  bool BeginTable(const CStringWArray& headers, const WCHAR* cssClass);
  bool EndTable();
  bool BeginRow();
  bool EndRow();
  bool WriteCell(const WCHAR* text);
  bool WriteCell(const char* text);
  bool WriteCell(int number);
  bool WriteHeaderCell(const WCHAR* text, const WCHAR* cssClass);
  bool WriteHeaderCell(const char* text, const char* cssClass);
  bool WriteRule();
  bool WriteListItem(const WCHAR* label, const WCHAR* text);
  bool WriteListItem(const char* label, const char* text);
  bool WriteListItem(const WCHAR* label, int number);
  bool WriteListItem(const char* label, int number);
  bool WriteOrderedList(const CStringArray& items);
  bool WriteOrderedList(const CStringWArray& items);
  bool WriteBulletList(const CStringArray& items);
  bool WriteBulletList(const CStringWArray& items);
  bool WriteParagraph(const WCHAR* text);
  bool WriteParagraph(const char* text);
  bool WriteSection(const WCHAR* text);
  bool WriteSection(const char* text);
  bool WriteMessage(const WCHAR* text);
  bool WriteMessage(const char* text);
  bool WriteError(const WCHAR* text);
  bool WriteError(const char* text);
  // The text is escaped as page text, the address as an attribute value.
  bool WriteLink(const WCHAR* text, const WCHAR* address);
  bool WriteLink(const char* text, const char* address);
  bool WriteLinkNewWindow(const WCHAR* text, const WCHAR* address);
  bool WriteLinkNewWindow(const char* text, const char* address);

  // Letters, digits and ?,!+-[]. "'(): stay; every other character becomes "&#n;".
  static CStringW HtmlEscape(const CStringW& text);
  // Letters, digits and \/?,!+-[]."'(): stay; every other character becomes "%x".
  static CStringW ReportUrlEscape(const CStringW& text);

  static const char kFooter[];  // what Close writes: "\n</body>\n</html>\n"

 private:
  bool WriteFacts();
  bool WriteEscaped(const WCHAR* format, const CStringW& text);
};
