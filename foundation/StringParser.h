// Splits one line of wide text into fields: separator, optional quoting and quote escaping, optional
// collapsing of separator runs. All fields of a line live in one block owned by the parser.
#pragma once

#include "platform/win/WinTypes.h"

// Six single-byte options, in this order.
struct StringParserOptions {
  char separator;
  char quote;               // 0: no quoting
  char escape;              // 0: no escape character for quotes
  char collapse;            // 1: a run of separators ends a field once
  char noTrailingEmpty;     // 1: a separator at the very end makes no empty last field
  char keepQuotes;          // 1: quotes that open or close quoting stay in the field
};
static_assert(sizeof(StringParserOptions) == 6, "option record is six bytes");

extern const StringParserOptions g_ParseOptionsComma;
extern const StringParserOptions g_ParseOptionsSemicolon;
extern const StringParserOptions g_ParseOptionsTab;
extern const StringParserOptions g_ParseOptionsSpace;

class CStringParser {
 public:
  CStringParser();
  virtual ~CStringParser();
  CStringParser(const CStringParser&) = delete;
  CStringParser& operator=(const CStringParser&) = delete;

  // Number of fields; 0 for a null or empty line, and 0 with last error 14 when memory runs out.
  int Parse(const WCHAR* line, const StringParserOptions& options);
  void Clear();

  // One pass: counts the field array (fields + closing null) and the characters (with terminators);
  // writes them when `fields` and `chars` are given.
  void Scan(const WCHAR* line, const StringParserOptions& options, int& fieldArrayLength, int& charCount,
            WCHAR** fields, WCHAR* chars);

  int GetCount() const { return m_count; }
  // The fields of the last parse, ended by a null pointer; valid until the next parse or Clear.
  WCHAR* const* GetFields() const { return m_fields; }
  const WCHAR* GetField(int index) const { return (index >= 0 && index < m_count) ? m_fields[index] : nullptr; }

 private:
  void* m_block;
  WCHAR** m_fields;
  int m_count;
  int m_inQuotes;
};
