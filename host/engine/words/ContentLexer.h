// A small tokenizer of content streams for the word finder: numbers, names, strings, arrays,
// dictionaries and operators, with inline image data skipped. It reads what a text walk needs and
// nothing more, so that reading a page's words stays cheap.
#pragma once

#include <string>
#include <string_view>

namespace host {
namespace words {

class ContentLexer {
 public:
  enum Type { kEnd, kNumber, kName, kString, kArrayOpen, kArrayClose, kDictOpen, kDictClose, kOperator, kOther };

  struct Token {
    Type type = kEnd;
    double number = 0;
    std::string text;        // name (without slash, #xx decoded) or string bytes
    std::string_view word;   // operator or other keyword, in the content
  };

  explicit ContentLexer(std::string_view data) : m_data(data) {}

  // The next token; kEnd at the end of the data. Malformed input never throws: a stray delimiter
  // reads as kOther and an unterminated string ends at the end of the data.
  bool Next(Token& token);
  // After the BI operator: passes over the image dictionary and data up to and including EI.
  void SkipInlineImage();

 private:
  void SkipSpace();
  void ReadLiteral(std::string& out);
  void ReadHex(std::string& out);
  void ReadName(std::string& out);

  std::string_view m_data;
  size_t m_pos = 0;
};

}  // namespace words
}  // namespace host
