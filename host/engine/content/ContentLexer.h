// The tokenizer of content streams shared by the content model and the word finder: numbers,
// names, strings, arrays, dictionaries, keywords and operators, read from the bytes in place. It
// reads tokens as QPDF's tokenizer reads them (the same token types, values and errors), so that
// names and strings mean the same here and in the resources QPDF parsed, but it allocates only
// for the bytes of names and strings.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace host {
namespace content {

// What each byte is to the tokenizer, looked up rather than compared byte by byte.
enum LexerClass : unsigned char { kLexerRegular, kLexerSpace, kLexerDelimiter };
constexpr std::array<LexerClass, 256> LexerClasses() {
  std::array<LexerClass, 256> classes{};
  for (unsigned char c : {' ', '\n', '\r', '\t', '\f', '\v', '\0'}) classes[c] = kLexerSpace;
  for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) classes[c] = kLexerDelimiter;
  return classes;
}
inline constexpr std::array<LexerClass, 256> kLexerClass = LexerClasses();

class ContentLexer {
 public:
  enum Type : unsigned char {
    kEnd,
    kNumber,
    kName,
    kString,
    kArrayOpen,
    kArrayClose,
    kDictOpen,
    kDictClose,
    kBool,
    kNull,
    kWord,   // an operator or any other keyword
    kBrace,  // { or }, which content gives no meaning
    kBad,    // a malformed token: error says why; reading goes on after it
  };

  struct Token {
    Type type = kEnd;
    bool integer = false;         // a number written without a decimal point
    double number = 0;            // of a number
    std::string text;             // a name (without the slash, #xx decoded) or the bytes of a string
    std::string_view raw;         // the token as written
    const char* error = nullptr;  // of a bad token
  };

  // Without `numbers`, number tokens carry only their text (raw); their value is left at 0.
  explicit ContentLexer(std::string_view data, bool numbers = true) : m_data(data), m_numbers(numbers) {}

  // The next token; false (and kEnd) at the end of the data.
  bool Next(Token& token);
  size_t Position() const { return m_pos; }
  void SetPosition(size_t pos) { m_pos = pos < m_data.size() ? pos : m_data.size(); }
  std::string_view Data() const { return m_data; }

  static bool IsSpace(char c) { return kLexerClass[static_cast<unsigned char>(c)] == kLexerSpace; }
  static bool IsDelimiter(char c) { return kLexerClass[static_cast<unsigned char>(c)] == kLexerDelimiter; }
  // Neither white space nor a delimiter: a byte of a number, keyword or name.
  static bool IsRegular(char c) { return kLexerClass[static_cast<unsigned char>(c)] == kLexerRegular; }

 private:
  bool ReadLiteral(Token& token);
  bool ReadHex(Token& token);
  bool ReadName(Token& token);
  void ReadWord(Token& token);

  std::string_view m_data;
  size_t m_pos = 0;
  bool m_numbers = true;
};

// The value of a number token as strtod reads it in the classic locale (the longest number the
// text starts with; infinite beyond the range of a double).
double ParseContentNumber(std::string_view text);

}  // namespace content
}  // namespace host
