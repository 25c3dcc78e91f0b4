// Parsing page content into elements and writing it back keeps every page's appearance.
#include "testkit/RenderCompare.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace host::content;

TEST(ContentRoundTrip, RealFilesRenderTheSameAfterRewrite) {
  qvtest::TempTree tmp;
  for (const std::string& name : contenttest::Fixtures()) {
    SCOPED_TRACE(name);
    std::string in = qvtest::DataPath("content/" + name);
    std::string out = tmp.Linux("rw-" + name);
    std::string errors;
    ASSERT_EQ(contenttest::RewriteFile(in, out, &errors), 0) << errors;
    auto a = contenttest::Render(in, tmp.Path(), "a-" + name, 60);
    auto b = contenttest::Render(out, tmp.Path(), "b-" + name, 60);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& d : contenttest::Compare(a, b)) {
      EXPECT_FALSE(d.sizeMismatch) << "page " << d.page;
      EXPECT_LE(d.differing, 0.001) << "page " << d.page;
    }
  }
}

// A page whose content cannot be read fails with an error; the other pages of the file parse.
TEST(ContentRoundTrip, BadContentFailsThatPageOnly) {
  const char* bad[] = {"BT /F1 12 Tf (unterminated Tj ET", "q [1 2 3 re Q", "q << /A 1 Q", "BI /W 1 /H 1 ID \x01"};
  for (const char* data : bad) {
    SCOPED_TRACE(data);
    EXPECT_THROW(ContentParser::Parse(data, QPDFObjectHandle::newDictionary()), ContentParseError);
  }
  // Nesting that would exhaust the stack when freed or written is refused or flattened.
  EXPECT_THROW(ContentParser::Parse(std::string(100000, '[') + " TJ", QPDFObjectHandle::newDictionary()), ContentParseError);
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "/P BMC ";
  deep += "0 0 1 1 re f";
  for (int i = 0; i < 100000; ++i) deep += " EMC";
  auto flat = ContentParser::Parse(deep, QPDFObjectHandle::newDictionary());
  EXPECT_EQ(flat->Count(), 1);
  EXPECT_FALSE(ContentWriter::Write(*flat, QPDFObjectHandle::newDictionary()).bytes.empty());
  // Unbalanced Q and EMC and unknown operators are tolerated as readers do.
  auto c = ContentParser::Parse("Q EMC 1 0 0 RG 0 0 10 10 re S foo bar \xe9\xe9 T\xff \x80T", QPDFObjectHandle::newDictionary());
  ASSERT_EQ(c->Count(), 1);
  EXPECT_EQ(c->Get(0)->Kind(), kKindPath);
}

TEST(ContentRoundTrip, ElementsCarryStateClipAndMarkedContent) {
  const char* data =
      "q 2 0 0 2 10 20 cm 0.5 w 1 0 0 rg 0 0 m 10 10 l S Q\n"
      "q 0 0 100 100 re W n /Tag <</MCID 3>> BDC BT /F1 12 Tf 5 6 Td (Hi) Tj [(A) -500 (B)] TJ ET EMC "
      "/P BMC 0 0 5 5 re f EMC Q\n"
      "BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\x20 EI\n";
  auto c = ContentParser::Parse(data, QPDFObjectHandle::newDictionary());
  ASSERT_EQ(c->Count(), 4);
  auto path = std::static_pointer_cast<PathElement>(c->Get(0));
  EXPECT_EQ(path->matrix, (Matrix{2, 0, 0, 2, 10, 20}));
  EXPECT_EQ(path->graphics.lineWidth, 0.5);
  EXPECT_EQ(path->graphics.fill.values, (ColorValues{1, 0, 0}));
  EXPECT_EQ(path->paintOp, kPaintStroke);
  EXPECT_FALSE(path->clip);

  auto tagged = std::static_pointer_cast<ContainerElement>(c->Get(1));
  EXPECT_EQ(tagged->tag, "Tag");
  EXPECT_TRUE(tagged->inlineProperties);
  EXPECT_EQ(tagged->properties.getKey("/MCID").getIntValue(), 3);
  ASSERT_EQ(tagged->content->Count(), 1);
  auto text = std::static_pointer_cast<TextElement>(tagged->content->Get(0));
  ASSERT_EQ(text->runs.size(), 3u);
  EXPECT_EQ(text->runs[0].bytes, "Hi");
  EXPECT_EQ(text->runs[0].textMatrix, (Matrix{1, 0, 0, 1, 5, 6}));
  ASSERT_TRUE(text->clip);
  ASSERT_EQ(text->clip->items.size(), 1u);

  auto marked = std::static_pointer_cast<ContainerElement>(c->Get(2));
  EXPECT_FALSE(marked->hasProperties);
  ASSERT_EQ(marked->content->Count(), 1);
  // Elements under one clip share it.
  EXPECT_EQ(marked->content->Get(0)->clip, text->clip);

  auto image = std::static_pointer_cast<ImageElement>(c->Get(3));
  EXPECT_TRUE(image->IsInline());
  EXPECT_FALSE(image->clip);

  // Written back and read again, the same elements come out.
  auto written = ContentWriter::Write(*c, QPDFObjectHandle::newDictionary());
  auto again = ContentParser::Parse(written.bytes, written.resources);
  ASSERT_EQ(again->Count(), 4);
  auto text2 = std::static_pointer_cast<TextElement>(std::static_pointer_cast<ContainerElement>(again->Get(1))->content->Get(0));
  ASSERT_EQ(text2->runs.size(), 3u);
  EXPECT_EQ(text2->runs[2].bytes, "B");
  EXPECT_EQ(text2->runs[2].textMatrix, text->runs[2].textMatrix);
  EXPECT_EQ(std::static_pointer_cast<ImageElement>(again->Get(3))->inlineData.substr(0, 2), "\x10\x20");
}

}  // namespace

namespace {

using namespace host::content;

// Numbers of any magnitude are written as numbers that read back as the value (to the six decimals
// written): never the formatter's buffer.
TEST(ContentRoundTrip, NumbersOfAnyMagnitudeAreWrittenAsNumbers) {
  const double values[] = {1e57, -1e57, 3.4e200, -1.7976931348623157e308, 123.4567891, -0.0000004, 2.5, 1e-300};
  for (double v : values) {
    SCOPED_TRACE(v);
    std::string s = FormatNumber(v);
    EXPECT_EQ(s.find_first_not_of("-0123456789."), std::string::npos) << s;
    double back = ParseContentNumber(s);
    EXPECT_LE(std::fabs(back - v), std::max(5e-7, std::fabs(v) * 1e-15)) << s;
  }
  // A path with such a coordinate is written and read back with it.
  auto c = ContentParser::Parse("0 0 m 1" + std::string(60, '0') + " 5 l S", QPDFObjectHandle::newDictionary());
  auto written = ContentWriter::Write(*c, QPDFObjectHandle::newDictionary());
  auto again = ContentParser::Parse(written.bytes, written.resources);
  ASSERT_EQ(again->Count(), 1);
  auto path = std::static_pointer_cast<PathElement>(again->Get(0));
  ASSERT_EQ(path->segments.size(), 2u);
  EXPECT_EQ(path->segments[1].v[0], 1e60);
}

}  // namespace

namespace {

// A pattern colour space whose underlying space is itself is read without end of recursion.
TEST(ContentRoundTrip, PatternSpaceOverItselfHasNoComponents) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle space = q.makeIndirectObject(QPDFObjectHandle::parse("[/Pattern]"));
  space.appendItem(space);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/ColorSpace", QPDFObjectHandle::parse("<< >>"));
  resources.getKey("/ColorSpace").replaceKey("/P0", space);
  auto c = host::content::ContentParser::Parse("/P0 cs 0 0 10 10 re f", resources);
  ASSERT_EQ(c->Count(), 1);
  EXPECT_EQ(c->Get(0)->graphics.fill.NumComps(), 0);
}

}  // namespace
