#include "foundation/UniqueNames.h"

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"

namespace {

CString Z(const qvtest::TempTree& tree, const char* relative) { return CString(tree.Windows(relative).c_str()); }
CStringW ZW(const qvtest::TempTree& tree, const char* relative) { return CStringW(tree.WindowsW(relative).c_str()); }

TEST(UniqueFileNames, NumberedVariantsSkipTakenCandidates) {
  qvtest::TempTree tree;
  CString missing = Z(tree, "out\\a.pdf");
  EXPECT_TRUE(MakeUniqueFileName(missing));
  EXPECT_EQ(Z(tree, "out\\a.pdf"), missing) << "a free path stays as it is";

  tree.Write("out/a.pdf", "1");
  tree.Write("out/a_1.pdf", "2");
  CString underscore = Z(tree, "out\\a.pdf");
  MakeUniqueFileName(underscore);
  EXPECT_EQ(Z(tree, "out\\a_2.pdf"), underscore);
  CStringW paren = ZW(tree, "out\\a.pdf");
  MakeUniqueFileNameParenW(paren);
  EXPECT_EQ(ZW(tree, "out\\a (1).pdf"), paren);

  tree.Write("out/a (1).pdf/inner.txt", "a folder of that name is taken too");
  CString paren2 = Z(tree, "out\\a.pdf");
  MakeUniqueFileNameParen(paren2);
  EXPECT_EQ(Z(tree, "out\\a (2).pdf"), paren2);
}

TEST(UniqueFileNames, DotInFolderIsNoExtension) {
  qvtest::TempTree tree;
  tree.Write("my.dir/report", "x");
  CStringW path = ZW(tree, "my.dir\\report");
  MakeUniqueFileNameW(path);
  EXPECT_EQ(ZW(tree, "my.dir\\report_1"), path);
}

TEST(UniqueFileNames, NarrowFolderFormCountsAnyItem) {
  qvtest::TempTree tree;
  tree.Write("out/x", "x");
  tree.Write("out_1", "a file named like the next candidate");
  CString folder = Z(tree, "out\\");
  EXPECT_TRUE(MakeUniqueFolderName(folder));
  EXPECT_EQ(Z(tree, "out_2\\"), folder);
  CString fresh = Z(tree, "new");
  EXPECT_TRUE(MakeUniqueFolderName(fresh));
  EXPECT_EQ(Z(tree, "new\\"), fresh);
  CString empty;
  EXPECT_FALSE(MakeUniqueFolderName(empty));
}

TEST(NameCleaning, CollapsingWideCleaner) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
    bool unchanged;
  } cases[] = {
      {u"a??b", u"a_b", false},  {u"a?_b", u"a_b", false}, {u"a?", u"a_", false},
      {u"?a", u"_a", false},     {u"C:\\x", u"C_x", false}, {u"report", u"report", true},
      {u"tab\there", u"tab_here", false},
      {u"smile \U0001F600.pdf", u"smile \U0001F600.pdf", true},
      {u"lone \xD800.pdf", u"lone _.pdf", false},
  };
  for (const Case& c : cases) {
    CStringW s(c.in);
    EXPECT_EQ(c.unchanged, MakeValidFileNameW(s));
    EXPECT_EQ(CStringW(c.out), s);
  }
  CStringW longName(u'x', 241);
  EXPECT_FALSE(MakeValidFileNameW(longName));
  EXPECT_EQ(240, longName.GetLength());
}

TEST(NameCleaning, NarrowCleanerReplacesEachCharacter) {
  CString a("a??b");
  EXPECT_FALSE(MakeValidFileName(a, '_'));
  EXPECT_EQ(CString("a__b"), a);
  CString b("a\\b");
  MakeValidFileName(b, '_');
  EXPECT_EQ(CString("a_b"), b);
  CString accent("caf\xc3\xa9");
  EXPECT_TRUE(MakeValidFileName(accent, '_'));
  EXPECT_EQ(CString("caf\xc3\xa9"), accent);
  // Cut at 240 bytes without splitting a two-byte character.
  CString longName = CString('a', 239) + CString("\xc3\xa9");
  MakeValidFileName(longName, '_');
  EXPECT_EQ(239, longName.GetLength());
}

TEST(NameCleaning, ExtendedAndPathCleaners) {
  CStringW doubled(u"a__b");
  EXPECT_TRUE(MakeValidFileNameExW(doubled, u'_', 240));
  EXPECT_EQ(CStringW(u"a_b"), doubled);
  CStringW bad(u"a?*b");
  EXPECT_FALSE(MakeValidFileNameExW(bad, u'_', 240));
  EXPECT_EQ(CStringW(u"a_b"), bad);
  CStringW path(u"C:\\x?y");
  EXPECT_FALSE(MakeValidPathW(path, u'_', 260));
  EXPECT_EQ(CStringW(u"C:\\x_y"), path);
  EXPECT_EQ(CString("\"/*?<>:|\t\n\r"), GetInvalidFileNameChars());
}

TEST(NameSets, MembershipIgnoresCase) {
  CNameSet set;
  NameSetAdd(set, CStringW(u"a.pdf"));
  EXPECT_EQ(CStringW(u"A (1).PDF"), MakeNameUniqueInSet(set, CStringW(u"A.PDF")));
  EXPECT_TRUE(NameSetContains(set, CStringW(u"a (1).pdf")));
  EXPECT_EQ(CStringW(u"a (2).pdf"), MakeNameUniqueInSet(set, CStringW(u"a.pdf")));
  EXPECT_TRUE(NameSetRemove(set, CStringW(u"A.pdf")));
  EXPECT_FALSE(NameSetRemove(set, CStringW(u"A.pdf")));
  CNameSet copy;
  NameSetAdd(copy, CStringW(u"stale"));
  NameSetCopy(copy, set);
  EXPECT_EQ(2, copy.GetCount());
  EXPECT_FALSE(NameSetContains(copy, CStringW(u"stale")));
}

TEST(NameSets, ExtendedFormAddsNumbersCumulatively) {
  CNameSet set;
  EXPECT_EQ(CStringW(u"a.pdf"), MakeNameUniqueInSetEx(set, CStringW(u"a.pdf"), true));
  EXPECT_EQ(CStringW(u"A (1).pdf"), MakeNameUniqueInSetEx(set, CStringW(u"A.pdf"), true));
  set.SetAt(CStringW(u"a (1) (2).pdf"), CStringW(u"x"));
  EXPECT_EQ(CStringW(u"a (1) (2) (3).pdf"), MakeNameUniqueInSetEx(set, CStringW(u"a.pdf"), true));
  CStringW stored;
  EXPECT_TRUE(set.Lookup(u"a (1).pdf", stored));
  EXPECT_EQ(CStringW(u"A (1).pdf"), stored);
}

}  // namespace
