#include "foundation/KeyTextTable.h"

#include <gtest/gtest.h>

#include "TempTree.h"

namespace {

TEST(KeyTextTable, FileLinesAndLookups) {
  qvtest::TempTree tree;
  tree.Write("texts.txt",
             "KEY = value\n"
             "   # note=not a key\n"
             "=x\n"
             "\n"
             "EMPTY=\n"
             "   LEADING=text  \r\n"
             "no separator\n"
             "KEY=second\n"
             "IDS_PAGES=Seiten\n" +
                 std::string(600, 'L') + "=long\n");
  CMapStringToString map;
  ASSERT_TRUE(LoadMapStringFile(map, tree.Windows("texts.txt").c_str()));
  EXPECT_STREQ(GetMapString(map, "KEY", "?"), "second");
  EXPECT_STREQ(GetMapString(map, "EMPTY", "?"), "");
  EXPECT_STREQ(GetMapString(map, "LEADING", "?"), "text");
  EXPECT_FALSE(HasMapString(map, "# note"));
  EXPECT_EQ(map.GetCount(), 5);
  CMapStringToString first;
  SetMapString(first, "KEY", nullptr);
  EXPECT_TRUE(HasMapString(first, "KEY"));
  EXPECT_STREQ(GetMapString(first, "KEY", "?"), "");

  // The table's lines end at 511 characters: the long key's line is cut and its tail read as a line.
  LoadTableStringFile(tree.Windows("texts.txt").c_str());
  EXPECT_STREQ(GetTableString("IDS_PAGES", "pages"), "Seiten");
  EXPECT_STREQ(GetTableString("KEY", "?"), "second");
  EXPECT_FALSE(HasTableString(std::string(600, 'L').c_str()));
  const char* fallback = "Element";
  EXPECT_EQ(GetTableString("IDS_NEVER_LOADED", fallback), fallback);
  EXPECT_FALSE(LoadMapStringFile(map, tree.Windows("missing.txt").c_str()));
  LoadTableStringFile(tree.Windows("missing.txt").c_str());
  // "KEY = value": the text keeps the blank after "=".
  tree.Write("one.txt", "KEY = value\n");
  CMapStringToString one;
  ASSERT_TRUE(LoadMapStringFile(one, tree.Windows("one.txt").c_str()));
  EXPECT_STREQ(GetMapString(one, "KEY", "?"), " value");
}

}  // namespace
