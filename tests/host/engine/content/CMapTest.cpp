// CMap source as producers write it: code space ranges, CID and Unicode maps (ranges, arrays, surrogate
// pairs), dictionary entries, a predefined base map, and damage that readers pass over.
#include "host/engine/content/CMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::content::CMap;

const char kHeader[] =
    "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n";
const char kTrailer[] = "endcmap CMapName currentdict /CMap defineresource pop end end\n";

std::shared_ptr<CMap> ParseBody(const std::string& body) { return CMap::Parse(kHeader + body + kTrailer); }

std::u32string UnicodeOf(const CMap& map, uint32_t code, int length) {
  std::u32string out;
  if (!map.Unicode(code, length, out)) return U"<none>";
  return out;
}

TEST(CMap, UnicodeMapsReadCharsRangesAndArrays) {
  const auto map = ParseBody(
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "3 beginbfchar <01> <0041> <02> <D835DC00> <0a> <00660069> endbfchar\n"
      "2 beginbfrange <10> <12> <0061> <20> <22> [<0058> (\\000Y) <005A005A>] endbfrange\n"
      "% a comment: <30> <0030>\n"
      "1 beginbfchar < 3 1 > < 00 4 2 > endbfchar\n");
  struct Case {
    uint32_t code;
    std::u32string text;
  } cases[] = {
      {0x01, U"A"},       {0x02, U"\U0001D400"}, {0x0A, U"fi"},  {0x10, U"a"}, {0x12, U"c"},     {0x13, U"<none>"},
      {0x20, U"X"},       {0x21, U"Y"},          {0x22, U"ZZ"},  {0x30, U"<none>"}, {0x31, U"B"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeOf(*map, c.code, 1), c.text) << c.code;
  EXPECT_EQ(UnicodeOf(*map, 0x01, 2), U"<none>");  // a code is its bytes and their number
}

TEST(CMap, CidMapsEntriesAndCodeSpace) {
  const auto map = ParseBody(
      "/CMapName /Test-V def /WMode 1 def\n"
      "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
      "1 begincidchar <41> 500 endcidchar\n"
      "2 begincidrange <8100> <81FF> +1000 <20> <2F> -3 endcidrange\n");
  EXPECT_EQ(map->Name(), "Test-V");
  EXPECT_TRUE(map->Vertical());
  EXPECT_EQ(map->Cid(0x41, 1), 500u);
  EXPECT_EQ(map->Cid(0x8105, 2), 1005u);
  EXPECT_EQ(map->Cid(0x21, 1), 0u);  // a negative CID is no CID
  uint32_t code = 0;
  const std::string bytes("\x41\x81\x05", 3);
  EXPECT_EQ(map->NextCode(bytes, 0, code), 1);
  EXPECT_EQ(code, 0x41u);
  EXPECT_EQ(map->NextCode(bytes, 1, code), 2);
  EXPECT_EQ(code, 0x8105u);
}

TEST(CMap, BaseMapsAndDamageAreReadAsReadersDo) {
  // A predefined base map lends its code space and CIDs; a stray ")" drops what was read before it,
  // and a broken entry leaves the rest of its block.
  const auto map = CMap::Parse(
      "/Identity-H usecmap\n"
      "/CMapN#61me /Named#20Map def\n"
      "2 beginbfchar <0003> <0020> ) <0004> <0021> endbfchar\n"
      "2 beginbfchar <0005> /space <0006> <0022> endbfchar\n"
      "1 beginbfchar <0007> (unterminated");
  EXPECT_EQ(map->Name(), "Named Map");
  EXPECT_FALSE(map->Vertical());
  EXPECT_EQ(map->Cid(0x1234, 2), 0x1234u);
  EXPECT_EQ(UnicodeOf(*map, 3, 2), U"<none>");
  EXPECT_EQ(UnicodeOf(*map, 4, 2), U"!");
  EXPECT_EQ(UnicodeOf(*map, 5, 2), U"<none>");
  EXPECT_EQ(UnicodeOf(*map, 6, 2), U"\"");
  EXPECT_EQ(UnicodeOf(*map, 7, 2), U"<none>");
}

}  // namespace
