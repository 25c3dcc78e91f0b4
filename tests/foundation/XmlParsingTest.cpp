// XML text from outside parsed behind its checks: too deep a nesting or too many attributes refused with
// the reason before the reader runs, and the measure taken the reader's way through references, comments,
// character data and declarations, so that it never counts less than the reader then builds.
#include "foundation/XmlParsing.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

std::string Opened(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  return text;
}

std::string WithAttributes(int count) {
  std::string text = "<a";
  for (int i = 0; i < count; ++i) text += " x" + std::to_string(i) + "=\"1\"";
  return text + "/>";
}

// The deepest element level of the reader's tree.
int TreeDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
    if (child->ToElement() != nullptr) deepest = std::max(deepest, 1 + TreeDepth(child));
  return deepest;
}

TEST(XmlParsing, LimitsAreCheckedBeforeTheReaderRuns) {
  struct Case {
    std::string text;
    bool parsed;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Nested(kMaxXmlDepth), true, ""},
      {Nested(kMaxXmlDepth + 1), false, "Error: elements are nested more than 256 levels deep."},
      {Opened(200000), false, "Error: elements are nested more than 256 levels deep."},
      {"<r>" + WithAttributes(kMaxXmlAttributes) + "</r>", true, ""},
      {WithAttributes(kMaxXmlAttributes + 1), false, "Error: an element has more than 256 attributes."},
      {"<a>caf\xE9</a>", false, "Error: the text is not UTF-8."},
      {"<a><b></a>", false, "Error reading end tag."},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    CString error;
    EXPECT_EQ(ParseXmlText(c.text.c_str(), document, error), c.parsed) << c.text.substr(0, 40);
    EXPECT_EQ(std::string(error.GetString()), c.error) << c.text.substr(0, 40);
  }
}

// Text the reader skips is skipped, and text it reads as elements is counted, whatever looks like markup
// inside comments, character data, quotes, declarations and character references.
TEST(XmlParsing, MeasureTakesTheReadersWayThroughTheText) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"<a><!-- <b><b><b> --><![CDATA[<c><c>]]><d/></a>", 2},
      {"<a x=\"<b><b>\" y='\"<c>'><d></d></a>", 2},
      {"<?xml version=\"1.0\" encoding='UTF-8'?><!DOCTYPE x><a><?pi <b>?></a>", 1},
      {"<?xml junk\"<b>\" ?><a/>", 0},  // the declaration ends inside the quotes; then text, where the reader stops
      // A character reference runs to the next ";" past markup, hiding the quote that ends a value...
      {"<a x=\"&#x\" <b><b><b>x1;\"><c/></a>", 2},
      // ... or the "<" of tags in text, which then are no elements (nor closing ones).
      {"<a>&#x</a></a></a>x1;<b><c/></b></a>", 3},
      {"<a>&#1</a>2;<b/></a>", 1},  // not digits up to the ";": the reader stops
      {"<a>text < b <c/></a>", 1},
      {"</x><a><b/></a>", 2},
      {"\xEF\xBB\xBF<a>\xEF\xBB\xBF<b/></a>", 2},
  };
  for (const auto& c : cases) {
    int depth = 0, attributes = 0;
    MeasureXmlText(c.first.c_str(), depth, attributes);
    TiXmlDocument document;
    document.Parse(c.first.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_EQ(TreeDepth(&document), c.second) << c.first;
    EXPECT_EQ(depth, c.second) << c.first;
  }
}

}  // namespace
