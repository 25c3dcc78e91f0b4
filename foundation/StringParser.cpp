#include "foundation/StringParser.h"

#include <new>

#include "platform/win/WinError.h"

const StringParserOptions g_ParseOptionsComma = {',', '"', 0, 0, 1, 0};
const StringParserOptions g_ParseOptionsSemicolon = {';', '"', 0, 0, 1, 0};
const StringParserOptions g_ParseOptionsTab = {'\t', '"', 0, 0, 1, 0};
const StringParserOptions g_ParseOptionsSpace = {' ', '"', 0, 1, 1, 0};

CStringParser::CStringParser() : m_block(nullptr), m_fields(nullptr), m_count(0), m_inQuotes(0) {}

CStringParser::~CStringParser() { Clear(); }

void CStringParser::Clear() {
  ::operator delete(m_block);
  m_block = nullptr;
  m_fields = nullptr;
  m_count = 0;
}

int CStringParser::Parse(const WCHAR* line, const StringParserOptions& options) {
  Clear();
  if (!line) return 0;
  int fieldArrayLength = 0;
  int charCount = 0;
  Scan(line, options, fieldArrayLength, charCount, nullptr, nullptr);
  const size_t pointerBytes = sizeof(WCHAR*) * static_cast<size_t>(fieldArrayLength);
  void* block = ::operator new(pointerBytes + sizeof(WCHAR) * static_cast<size_t>(charCount), std::nothrow);
  if (!block) {
    SetLastError(ERROR_OUTOFMEMORY);
    return 0;
  }
  m_block = block;
  m_fields = static_cast<WCHAR**>(block);
  WCHAR* chars = reinterpret_cast<WCHAR*>(static_cast<char*>(block) + pointerBytes);
  Scan(line, options, fieldArrayLength, charCount, m_fields, chars);
  m_count = fieldArrayLength - 1;
  return m_count;
}

void CStringParser::Scan(const WCHAR* line, const StringParserOptions& options, int& fieldArrayLength,
                         int& charCount, WCHAR** fields, WCHAR* chars) {
  fieldArrayLength = 1;
  charCount = 0;
  const bool write = fields && chars;
  auto put = [&](WCHAR c) {
    if (write) chars[charCount] = c;
    ++charCount;
  };
  const WCHAR sep = static_cast<unsigned char>(options.separator);
  const WCHAR quote = static_cast<unsigned char>(options.quote);
  const WCHAR escape = static_cast<unsigned char>(options.escape);

  m_inQuotes = 0;
  bool lastEndedBySeparator = false;
  const WCHAR* p = line;
  while (p && *p) {
    if (write) fields[fieldArrayLength - 1] = chars + charCount;
    ++fieldArrayLength;
    lastEndedBySeparator = false;
    for (;;) {
      int k = 0;
      if (escape && *p == escape) {
        while (*p == escape) {
          ++k;
          ++p;
        }
      }
      bool dropQuote = false;
      if (quote && *p == quote) {
        if (k % 2 == 0) {
          if (!m_inQuotes) {
            m_inQuotes = 1;
            dropQuote = !options.keepQuotes;
          } else if (p[1] == quote) {
            ++p;  // a doubled quote inside quotes: one literal quote
          } else {
            m_inQuotes = 0;
            dropQuote = !options.keepQuotes;
          }
        }
        k /= 2;
      }
      for (int i = 0; i < k; ++i) put(escape);
      if (*p == 0) break;
      if (!m_inQuotes && *p == sep && !dropQuote) {
        ++p;
        if (options.collapse == 1) {
          while (*p == sep) ++p;
        }
        lastEndedBySeparator = true;
        break;
      }
      if (!dropQuote) put(*p);
      ++p;
    }
    put(0);
  }
  if (lastEndedBySeparator && options.noTrailingEmpty == 0) {
    if (write) fields[fieldArrayLength - 1] = chars + charCount;
    ++fieldArrayLength;
    put(0);
  }
  if (write) fields[fieldArrayLength - 1] = nullptr;
}
