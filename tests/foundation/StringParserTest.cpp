#include "foundation/StringParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Fields(const char16_t* line, const StringParserOptions& options) {
  CStringParser parser;
  std::vector<std::u16string> out;
  const int n = parser.Parse(line, options);
  for (int i = 0; i < n; ++i) out.emplace_back(parser.GetField(i));
  EXPECT_EQ(nullptr, parser.GetFields() ? parser.GetFields()[n] : nullptr) << "field array ends with null";
  return out;
}

using V = std::vector<std::u16string>;

TEST(StringParser, CommaRecordCases) {
  struct Case {
    const char16_t* line;
    V expected;
  } cases[] = {
      {u"a,b,c", {u"a", u"b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u",a", {u"", u"a"}},
      {u"a,", {u"a"}},
      {u",", {u""}},
      {u"", {}},
      {u"\"a,b\",c", {u"a,b", u"c"}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u" a , b", {u" a ", u" b"}},
      {u"ab\"c,d\"e", {u"abc,de"}},
      {u"a,,,b", {u"a", u"", u"", u"b"}},
      {u"\"open,to end", {u"open,to end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Fields(c.line, g_ParseOptionsComma));
}

TEST(StringParser, NullLineAndTrailingEmptyFieldFlag) {
  CStringParser parser;
  EXPECT_EQ(0, parser.Parse(nullptr, g_ParseOptionsComma));
  StringParserOptions keepTrailing = g_ParseOptionsComma;
  keepTrailing.noTrailingEmpty = 0;
  EXPECT_EQ((V{u"a", u""}), Fields(u"a,", keepTrailing));
  EXPECT_EQ((V{u"", u""}), Fields(u",", keepTrailing));
}

TEST(StringParser, SpaceRecordCollapsesRuns) {
  EXPECT_EQ((V{u"a", u"b"}), Fields(u"a   b", g_ParseOptionsSpace));
  EXPECT_EQ((V{u"x", u"y z"}), Fields(u"x \"y z\"", g_ParseOptionsSpace));
}

TEST(StringParser, KeepQuotesAndEscapes) {
  StringParserOptions keep = g_ParseOptionsComma;
  keep.keepQuotes = 1;
  EXPECT_EQ((V{u"\"a,b\"", u"c"}), Fields(u"\"a,b\",c", keep));

  StringParserOptions esc = g_ParseOptionsComma;
  esc.escape = '\\';
  // \" is a literal quote; \\" is one backslash and opens quoting; \\x keeps both; \, does not protect.
  EXPECT_EQ((V{u"a\"b"}), Fields(u"a\\\"b", esc));
  EXPECT_EQ((V{u"a\\b,c"}), Fields(u"a\\\\\"b,c", esc));
  EXPECT_EQ((V{u"a\\\\x"}), Fields(u"a\\\\x", esc));
  EXPECT_EQ((V{u"a\\", u"b"}), Fields(u"a\\,b", esc));
}

TEST(StringParser, ReuseFreesThePreviousLine) {
  CStringParser parser;
  EXPECT_EQ(3, parser.Parse(u"1;2;3", g_ParseOptionsSemicolon));
  EXPECT_EQ(2, parser.Parse(u"x\ty", g_ParseOptionsTab));
  EXPECT_EQ(std::u16string(u"y"), parser.GetField(1));
  EXPECT_EQ(nullptr, parser.GetField(2));
  parser.Clear();
  EXPECT_EQ(0, parser.GetCount());
}

}  // namespace
