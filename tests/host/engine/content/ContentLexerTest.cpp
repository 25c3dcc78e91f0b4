// The content tokenizer reads what QPDF's tokenizer reads (the resources its names refer to were
// parsed by QPDF): token types, names, strings, numbers and positions, on chosen tokens and on
// random content made of the pieces where readers disagree most.
#include "host/engine/content/ContentLexer.h"

#include <gtest/gtest.h>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <random>
#include <string>

namespace {

using host::content::ContentLexer;

int TypeOf(QPDFTokenizer::token_type_e t) {
  switch (t) {
    case QPDFTokenizer::tt_integer:
    case QPDFTokenizer::tt_real: return ContentLexer::kNumber;
    case QPDFTokenizer::tt_name: return ContentLexer::kName;
    case QPDFTokenizer::tt_string: return ContentLexer::kString;
    case QPDFTokenizer::tt_array_open: return ContentLexer::kArrayOpen;
    case QPDFTokenizer::tt_array_close: return ContentLexer::kArrayClose;
    case QPDFTokenizer::tt_dict_open: return ContentLexer::kDictOpen;
    case QPDFTokenizer::tt_dict_close: return ContentLexer::kDictClose;
    case QPDFTokenizer::tt_bool: return ContentLexer::kBool;
    case QPDFTokenizer::tt_null: return ContentLexer::kNull;
    case QPDFTokenizer::tt_word: return ContentLexer::kWord;
    case QPDFTokenizer::tt_brace_open:
    case QPDFTokenizer::tt_brace_close: return ContentLexer::kBrace;
    case QPDFTokenizer::tt_bad: return ContentLexer::kBad;
    case QPDFTokenizer::tt_eof: return ContentLexer::kEnd;
    default: return -1;  // space and comments, which the content tokenizer passes over
  }
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Compares the two tokenizers up to the end or the first bad token; an empty string when they agree.
std::string Compare(const std::string& data) {
  auto input = std::make_shared<BufferInputSource>("content", data);
  QPDFTokenizer qpdf;
  qpdf.allowEOF();
  ContentLexer lexer(data);
  ContentLexer::Token t;
  for (int n = 0;; ++n) {
    QPDFTokenizer::Token q = qpdf.readToken(input, "content", true);
    const int want = TypeOf(q.getType());
    if (want < 0) {
      --n;
      continue;
    }
    lexer.Next(t);
    // QPDF reports a comment that ends the data as a bad token without a message; it is the end.
    if (want == ContentLexer::kBad && q.getErrorMessage().empty() && t.type == ContentLexer::kEnd) return "";
    bool same = want == t.type;
    if (same && t.type == ContentLexer::kName) same = q.getValue() == "/" + t.text;
    if (same && t.type == ContentLexer::kString) same = q.getValue() == t.text;
    if (same && (t.type == ContentLexer::kNumber || t.type == ContentLexer::kWord || t.type == ContentLexer::kBool)) {
      same = q.getValue() == std::string(t.raw);
    }
    if (same && t.type == ContentLexer::kNumber) same = (q.getType() == QPDFTokenizer::tt_integer) == t.integer;
    if (same && t.type != ContentLexer::kBad) same = static_cast<size_t>(input->tell()) == lexer.Position();
    if (!same) {
      return "token " + std::to_string(n) + ": QPDF " + std::to_string(q.getType()) + " [" + Printable(q.getValue()) +
             "], ours " + std::to_string(t.type) + " [" + Printable(t.text) + "|" + Printable(std::string(t.raw)) + "] in [" +
             Printable(data) + "]";
    }
    if (t.type == ContentLexer::kEnd || t.type == ContentLexer::kBad) return "";
  }
}

TEST(ContentLexer, ReadsWhatQpdfReads) {
  // Names with escapes (a stray # is kept as a zero byte, as QPDF keeps it), end-of-line forms in
  // strings, octal escapes, numbers against words that look like them, keywords, delimiters.
  const char* cases[] = {
      "/Im#20A /A#23B /A#zz /A#2 /#41 / /Im#001 /a#4a",
      "(a\r\nb\rc\\\r\nd\\101\\0012\\8\\x) (nested (paren) \\) ok) <41 4 2> <4a4A> <>",
      "- . -. 5. +5 --5 1.2.3 5a .5. +.5 -5. 5.e 00.5 + 1-2 1e5 99999999999999999999999",
      "true false null truex BT Tj T* ' \" { } [ ] << >> % comment\n Q",
      ") > <4G> (unterminated",
  };
  for (const char* c : cases) EXPECT_EQ(Compare(c), "");
  std::string withZero("q\0Q\x0bW*", 7);
  EXPECT_EQ(Compare(withZero), "");
}

TEST(ContentLexer, ReadsRandomContentAsQpdfReadsIt) {
  static const char* const kPieces[] = {
      "/", "#", "#4", "#41", "#00", "#zz", "(", ")", "\\", "\\n", "\\r", "\\0", "\\12", "\\777", "\r", "\n", "\r\n", " ",
      "\t", "\f", "\v", "<", ">", "<<", ">>", "[", "]", "{", "}", "%", "a", "Tj", "1", "-", "+", ".", "5", "e",
      "true", "false", "null", "x", "F", "\x80", "\xff", "0.5", "-3", "\x01"};
  std::mt19937 random(20240315);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 5; ++i) {
    std::string data;
    const int n = static_cast<int>(random() % 12) + 1;
    for (int k = 0; k < n; ++k) data += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    if (random() % 8 == 0) data += '\0';
    std::string diff = Compare(data);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << diff;
    }
  }
}

TEST(ContentLexer, NumbersReadAsStrtodReadsThem) {
  // Short numbers take an exact division; long ones and those beyond a double take the slow road.
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"0.1", 0.1},       {"-12.345", -12.345},        {".5", 0.5},
               {"5.", 5.0},        {"123456789012345678901234567890", 1.2345678901234568e29},
               {"0.000000000000000000000000123", 1.23e-25},   {"-0", -0.0}};
  for (const Case& c : cases) {
    ContentLexer lexer(c.text);
    ContentLexer::Token t;
    ASSERT_TRUE(lexer.Next(t)) << c.text;
    ASSERT_EQ(t.type, ContentLexer::kNumber) << c.text;
    EXPECT_EQ(t.number, c.value) << c.text;
  }
  std::string huge = "1" + std::string(400, '0');
  ContentLexer lexer(huge);
  ContentLexer::Token t;
  ASSERT_TRUE(lexer.Next(t));
  EXPECT_TRUE(std::isinf(t.number));
}

}  // namespace
