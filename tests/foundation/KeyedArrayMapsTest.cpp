#include "foundation/KeyedArrayMaps.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyedArrayMaps, AddKeepsDuplicatesInOrder) {
  CKeyedDWordArrayMap numbers;
  numbers.Add(1ull << 40, 7);
  numbers.Add(1ull << 40, 7);
  numbers.Add(1ull << 40, 3);
  CDWordArray values;
  ASSERT_TRUE(numbers.Get(1ull << 40, values, true));
  ASSERT_EQ(3, values.GetSize());
  EXPECT_EQ(7u, values[0]);
  EXPECT_EQ(7u, values[1]);
  EXPECT_EQ(3u, values[2]);

  CKeyedStringArrayMap strings;
  strings.Add("k", "b");
  strings.Add("k", "a");
  CStringArray texts;
  ASSERT_TRUE(strings.Get("k", texts));
  ASSERT_EQ(2, texts.GetSize());
  EXPECT_EQ(CString("b"), texts[0]);
  EXPECT_EQ(CString("a"), texts[1]);
}

TEST(KeyedArrayMaps, MissingKeyGivesFalseAndEmptyArray) {
  CKeyedDWordArrayMap numbers;
  CDWordArray values;
  values.Add(9);
  EXPECT_FALSE(numbers.Get(5, values, true));
  EXPECT_EQ(0, values.GetSize());
  // Without the clear flag the caller's values stay, and they count.
  values.Add(9);
  EXPECT_TRUE(numbers.Get(5, values, false));

  CKeyedStringArrayMapW wide;
  CStringWArray texts;
  texts.Add(u"x");
  EXPECT_FALSE(wide.Get(u"none", texts));
  EXPECT_EQ(0, texts.GetSize());
  EXPECT_EQ(nullptr, wide.Lookup(u"none"));
}

TEST(KeyedArrayMaps, SetReplacesAndCopies) {
  CKeyedArrayMapW map;
  map.Add(u"k", 1);
  CDWordArray replacement;
  replacement.Add(4);
  replacement.Add(5);
  map.Set(u"k", replacement);
  replacement.SetAt(0, 99);  // the stored array is a copy
  const CDWordArray* stored = map.Lookup(u"k");
  ASSERT_NE(nullptr, stored);
  ASSERT_EQ(2, stored->GetSize());
  EXPECT_EQ(4u, stored->GetAt(0));
  map.Remove(u"k");
  EXPECT_EQ(nullptr, map.Lookup(u"k"));
  map.Remove(u"k");  // removing twice is harmless
}

TEST(KeyedArrayMaps, CollectValuesGivesTheSetOfValues) {
  CKeyedDWordArrayMap numbers;
  for (DWORD v : {5u, 5u, 9u}) numbers.Add(2, v);
  CMap<DWORD, DWORD, DWORD, DWORD> set;
  set.SetAt(1, 1);
  EXPECT_TRUE(numbers.CollectValues(2, set, true));
  EXPECT_EQ(2, set.GetCount());
  DWORD value = 7;
  EXPECT_TRUE(set.Lookup(5, value));
  EXPECT_EQ(0u, value);
  EXPECT_TRUE(set.Lookup(9, value));
}

TEST(KeyedArrayMaps, IterationVisitsEveryKeyOnce) {
  CKeyedStringArrayMap map;
  map.Add("a", "1");
  map.Add("b", "2");
  map.Add("a", "3");
  int keys = 0, values = 0;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    CString key;
    CStringArray array;
    map.GetNext(pos, key, array);
    ++keys;
    values += static_cast<int>(array.GetSize());
  }
  EXPECT_EQ(2, keys);
  EXPECT_EQ(3, values);
  map.DeleteAll();
  EXPECT_EQ(0, map.GetCount());
}

TEST(KeyedArrayMaps, CopyStringMapReplacesTheTarget) {
  CMapStringWToStringW source, target;
  source.SetAt(u"a", u"1");
  source.SetAt(u"b", u"2");
  target.SetAt(u"old", u"x");
  CopyStringMapW(target, source);
  EXPECT_EQ(2, target.GetCount());
  CStringW value;
  EXPECT_TRUE(target.Lookup(u"b", value));
  EXPECT_EQ(CStringW(u"2"), value);
  EXPECT_FALSE(target.Lookup(u"old", value));
}

}  // namespace
