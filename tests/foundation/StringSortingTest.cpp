// String orders and comparisons: the three array sorts (also with orderings that have ties), the caseless
// and prefix comparisons and the whole-string character tests.
#include "foundation/StringSorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/WinString.h"

namespace {

CStringWArray WideArray(const std::vector<std::u16string>& items) {
  CStringWArray array;
  for (const auto& item : items) array.Add(CStringW(item.c_str()));
  return array;
}

std::vector<std::u16string> Items(const CStringWArray& array) {
  std::vector<std::u16string> out;
  for (INT_PTR i = 0; i < array.GetSize(); ++i) out.push_back(array[i].Std());
  return out;
}

TEST(StringSorting, LogicalOrderByOrderValue) {
  struct Case {
    int order;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {0, {u"File1", u"file9", u"file10"}},
      {1, {u"file10", u"file9", u"File1"}},
      {7, {u"File1", u"file9", u"file10"}},
  };
  for (const Case& c : cases) {
    CStringWArray array = WideArray({u"file10", u"file9", u"File1"});
    SortStringArrayLogical(array, c.order);
    EXPECT_EQ(c.expected, Items(array)) << "order " << c.order;
  }
}

TEST(StringSorting, CodeOrders) {
  CStringWArray wide = WideArray({u"\u00e9", u"a", u"Z", u"B"});
  SortStringArrayW(wide, 0);
  EXPECT_EQ((std::vector<std::u16string>{u"B", u"Z", u"a", u"\u00e9"}), Items(wide));
  SortStringArrayW(wide, 1);
  EXPECT_EQ((std::vector<std::u16string>{u"\u00e9", u"a", u"Z", u"B"}), Items(wide));

  CStringArray narrow;
  for (const char* s : {"b", "\xc3\xa9", "B", "a10", "a9"}) narrow.Add(s);
  SortStringArray(narrow, 0);
  std::vector<std::string> got;
  for (INT_PTR i = 0; i < narrow.GetSize(); ++i) got.push_back(narrow[i].GetString());
  EXPECT_EQ((std::vector<std::string>{"B", "a10", "a9", "b", "\xc3\xa9"}), got);
}

TEST(StringSorting, EqualElementsKeepTheirPlaceInBothDirections) {
  // Logical order ignores case and leading zeros: these pairs are ties.
  for (int order : {0, 1}) {
    CStringWArray array = WideArray({u"b", u"A2", u"a02", u"B", u"a2"});
    SortStringArrayLogical(array, order);
    const std::vector<std::u16string> expected =
        order == 0 ? std::vector<std::u16string>{u"A2", u"a02", u"a2", u"b", u"B"}
                   : std::vector<std::u16string>{u"b", u"B", u"A2", u"a02", u"a2"};
    EXPECT_EQ(expected, Items(array)) << "order " << order;
  }
}

TEST(StringSorting, LogicalSortOfManyMixedNamesIsOrderedAndComplete) {
  // Names mixing digit runs, leading zeros, case, punctuation and empty strings, many of them ties.
  const char16_t* parts[] = {u"", u"a", u"A", u"0", u"00", u"1", u"01", u"10", u"9", u"-", u" ", u"b", u"\u00e9"};
  std::vector<std::u16string> names;
  unsigned state = 7;
  for (int i = 0; i < 600; ++i) {
    std::u16string name;
    const int length = static_cast<int>(state % 4);
    for (int k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      name += parts[(state >> 16) % (sizeof parts / sizeof parts[0])];
    }
    state = state * 1103515245u + 12345u;
    names.push_back(name);
  }
  for (int order : {0, 1}) {
    CStringWArray array = WideArray(names);
    SortStringArrayLogical(array, order);
    std::vector<std::u16string> sorted = Items(array);
    for (size_t i = 1; i < sorted.size(); ++i) {
      const int r = StrCmpLogicalW(sorted[i - 1].c_str(), sorted[i].c_str());
      ASSERT_TRUE(order == 0 ? r <= 0 : r >= 0) << i;
    }
    std::vector<std::u16string> a = names;
    std::sort(a.begin(), a.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(a, sorted) << "nothing lost or duplicated";
  }
}

TEST(StringSorting, EmptyArraysSort) {
  CStringWArray empty;
  SortStringArrayLogical(empty, 0);
  SortStringArrayW(empty, 1);
  CStringArray none;
  SortStringArray(none, 0);
  EXPECT_EQ(0, empty.GetSize());
}

TEST(StringSorting, CompareNoCase) {
  EXPECT_EQ(0, CompareNoCaseW(u"abc", u"ABC"));
  EXPECT_LT(CompareNoCaseW(u"abc", u"abd"), 0);
  EXPECT_EQ(0, CompareNoCaseW(nullptr, u""));
  EXPECT_EQ(0, CompareNoCaseW(nullptr, nullptr));
  EXPECT_EQ(-static_cast<int>(u'c'), CompareNoCaseW(u"ab", u"abc"));
  EXPECT_EQ(static_cast<int>(u'C'), CompareNoCaseW(u"abC", u"ab"));
  EXPECT_EQ(0, CompareNoCaseW(u"\u00e9t\u00e9", u"\u00c9T\u00c9"));
  EXPECT_EQ(static_cast<int>(u'A') - static_cast<int>(u'['), CompareNoCaseW(u"a", u"["));
}

TEST(StringSorting, PrefixComparison) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "abd", 2, true}, {"abc", "abd", 3, false}, {"ab", "abc", 5, true}, {"abc", "ab", 3, false},
      {"abc", "xyz", 0, true}, {"abc", "xyz", -1, true}, {"Abc", "abc", 1, false}, {"", "x", 4, true},
      {nullptr, "x", 3, true}, {"a", nullptr, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)") + " / " + std::to_string(c.n));
    EXPECT_EQ(c.equal, ComparePrefix(c.a, c.b, c.n));
    const CStringW wa(c.a ? CStringW(CString(c.a)) : CStringW());
    const CStringW wb(c.b ? CStringW(CString(c.b)) : CStringW());
    EXPECT_EQ(c.equal, ComparePrefixW(c.a ? wa.GetString() : nullptr, c.b ? wb.GetString() : nullptr, c.n));
  }
}

TEST(StringSorting, CharacterClassesOfWholeStrings) {
  EXPECT_TRUE(IsAsciiTextW(u""));
  EXPECT_TRUE(IsAsciiTextW(u"plain \x7f"));
  EXPECT_FALSE(IsAsciiTextW(u"caf\u00e9"));
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits("\xd9\xa3"));  // an Arabic-Indic digit is no decimal digit 0-9
}

}  // namespace
