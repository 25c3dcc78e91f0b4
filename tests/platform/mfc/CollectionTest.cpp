// Arrays, lists and maps: growth, order, element lifetimes, iteration.
#include "platform/mfc/Mfc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "MfcExpect.h"

// A key type of the system's own: a two-part handle with its HashKey.
struct TwoPartKey {
  int num, gen;
  bool operator==(const TwoPartKey& o) const { return num == o.num && gen == o.gen; }
};
template <>
inline UINT HashKey<TwoPartKey>(TwoPartKey key) {
  return QvHashBits((static_cast<unsigned long long>(static_cast<unsigned>(key.num)) << 32) |
                    static_cast<unsigned>(key.gen));
}

namespace {

TEST(CArray, GrowthAndIndexing) {
  CDWordArray a;
  EXPECT_EQ(a.GetUpperBound(), -1);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.Add(7), 0);
  EXPECT_EQ(a.Add(8), 1);
  a.SetSize(5, 16);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[4], 0u);  // new elements are zero
  a.SetAtGrow(9, 99);
  EXPECT_EQ(a.GetSize(), 10);
  EXPECT_EQ(a[8], 0u);
  EXPECT_EQ(a[9], 99u);
  a.ElementAt(2) = 3;
  EXPECT_EQ(a.GetData()[2], 3u);
  a.SetSize(2);
  EXPECT_EQ(a.GetUpperBound(), 1);
  a.InsertAt(4, 5u, 2);  // beyond the end: grows, the gap zero
  ASSERT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[3], 0u);
  EXPECT_EQ(a[4], 5u);
  EXPECT_EQ(a[5], 5u);
  a.RemoveAt(0, 3);
  EXPECT_EQ(a.GetSize(), 3);
  for (INT_PTR bad : {INT_PTR{-1}, INT_PTR{3}}) {
    EXPECT_MFC_THROW(a.GetAt(bad), CInvalidArgException);
    EXPECT_MFC_THROW(a.SetAt(bad, 1), CInvalidArgException);
  }
  EXPECT_MFC_THROW(a.RemoveAt(2, 2), CInvalidArgException);
  EXPECT_MFC_THROW(a.SetAtGrow(-1, 1), CInvalidArgException);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(CArray, StringElementsLiveThroughInsertAndRemove) {
  CStringArray a;
  for (int i = 0; i < 40; ++i) {
    CStringA s;
    s.Format("element number %d with a text longer than a small buffer", i);
    a.Add(s);
  }
  a.InsertAt(0, a[39]);      // the element inserted comes from the array itself
  a.InsertAt(5, "five", 3);
  a.SetAtGrow(50, a[0]);
  a.Add(a[1]);
  a.RemoveAt(1, 4);
  ASSERT_EQ(a.GetSize(), 48);
  EXPECT_EQ(a[0], "element number 39 with a text longer than a small buffer");
  EXPECT_EQ(a[1], "five");
  EXPECT_EQ(a[3], "five");
  EXPECT_EQ(a[4], "element number 4 with a text longer than a small buffer");
  EXPECT_TRUE(a[45].IsEmpty());
  EXPECT_EQ(a[46], a[0]);
  EXPECT_EQ(a[47], "element number 0 with a text longer than a small buffer");

  CStringArray b;
  b.Copy(a);
  a[0] = "changed";
  EXPECT_EQ(b[0], "element number 39 with a text longer than a small buffer");
  EXPECT_EQ(b.Append(b), 48);
  EXPECT_EQ(b.GetSize(), 96);
  EXPECT_EQ(b[48], b[0]);
  CStringArray c;
  c.Add("x");
  b.InsertAt(1, &c);
  EXPECT_EQ(b[1], "x");

  CStringWArray w;
  w.Add(u"\u00E9");
  w.SetSize(3);
  EXPECT_EQ(w[0], u"\u00E9");
  EXPECT_TRUE(w[2].IsEmpty());
}

struct Record {
  CStringW name;
  CArray<int, int> values;
  static int live;
  Record() { ++live; }
  Record(const Record& o) : name(o.name), values(o.values) { ++live; }
  Record& operator=(const Record&) = default;
  ~Record() { --live; }
};
int Record::live = 0;

TEST(CArray, RecordsAreConstructedAndDestroyed) {
  {
    CArray<Record> a;
    Record r;
    r.name = u"r";
    r.values.Add(1);
    a.Add(r);
    a.SetSize(10);
    a.InsertAt(3, r, 2);
    a.RemoveAt(0);
    EXPECT_EQ(a[2].name, u"r");
    EXPECT_EQ(a[2].values[0], 1);
    CArray<Record> b(a);  // records are copied by value
    b[2].values.Add(2);
    EXPECT_EQ(a[2].values.GetSize(), 1);
    EXPECT_EQ(Record::live, 1 + 11 + 11);
  }
  EXPECT_EQ(Record::live, 0);
}

TEST(CTypedPtrArray, HoldsTypedPointers) {
  int x = 1, y = 2;
  CTypedPtrArray<CPtrArray, int*> a;
  a.Add(&x);
  a.InsertAt(0, &y);
  EXPECT_EQ(*a[0], 2);
  EXPECT_EQ(a.GetAt(1), &x);
  a.ElementAt(1) = &y;
  EXPECT_EQ(a[1], &y);
}

TEST(CList, OrderAndPositions) {
  CStringList list;
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_MFC_THROW(list.GetHead(), CInvalidArgException);
  EXPECT_MFC_THROW(list.RemoveHead(), CInvalidArgException);
  list.AddTail("b");
  list.AddHead("a");
  POSITION c = list.AddTail("c");
  list.InsertBefore(c, "b2");
  list.InsertAfter(c, "d");
  std::string forward, backward;
  for (POSITION p = list.GetHeadPosition(); p;) forward += list.GetNext(p).GetString();
  for (POSITION p = list.GetTailPosition(); p;) backward += list.GetPrev(p).GetString();
  EXPECT_EQ(forward, "abb2cd");
  EXPECT_EQ(backward, "dcb2ba");
  EXPECT_EQ(list.GetCount(), 5);

  POSITION found = list.Find("b2");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(list.GetAt(found), "b2");
  EXPECT_EQ(list.Find("b2", found), nullptr);
  list.RemoveAt(found);
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), "c");
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.RemoveHead(), "a");
  EXPECT_EQ(list.RemoveTail(), "d");
  EXPECT_EQ(list.GetHead(), "b");
  EXPECT_EQ(list.GetTail(), "c");

  CStringList copy(list);
  list.AddTail(&list);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(copy.GetCount(), 2);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(CMap, LookupSetRemoveAndIterateEveryEntryOnce) {
  CMap<int, int, int, int> map;
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  for (int i = 0; i < 5000; ++i) map.SetAt(i * 7, i);
  map[14] = -2;
  EXPECT_EQ(map.GetCount(), 5000);
  int v = 0;
  EXPECT_TRUE(map.Lookup(14, v));
  EXPECT_EQ(v, -2);
  EXPECT_FALSE(map.Lookup(15, v));
  EXPECT_TRUE(map.RemoveKey(21));
  EXPECT_FALSE(map.RemoveKey(21));
  EXPECT_EQ(map.PLookup(21), nullptr);
  EXPECT_EQ(map.PLookup(28)->value, 4);

  // Every entry exactly once; removing the entry just returned is allowed.
  std::set<int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int key, value;
    map.GetNextAssoc(pos, key, value);
    EXPECT_TRUE(seen.insert(key).second);
    if (key % 2) map.RemoveKey(key);
  }
  EXPECT_EQ(seen.size(), 4999u);
  EXPECT_EQ(map.GetCount(), 2500);
  size_t pairs = 0;
  for (auto* p = map.PGetFirstAssoc(); p; p = map.PGetNextAssoc(p)) {
    EXPECT_EQ(p->key % 2, 0);
    ++pairs;
  }
  EXPECT_EQ(pairs, 2500u);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  map.InitHashTable(101);
  EXPECT_EQ(map.GetHashTableSize(), 101u);
  map[1] = 1;
  EXPECT_EQ(map[1], 1);
}

TEST(CMap, StringMapsCompareExactly) {
  CMapStringToString m;
  m.SetAt("Key", "one");
  m["key"] = "two";
  CStringA value;
  EXPECT_TRUE(m.Lookup("Key", value));
  EXPECT_EQ(value, "one");
  EXPECT_TRUE(m.Lookup(CStringA("key"), value));
  EXPECT_EQ(value, "two");
  EXPECT_FALSE(m.Lookup("KEY", value));
  CMapStringToString copy(m);
  m.RemoveAll();
  EXPECT_EQ(copy.GetCount(), 2);
  std::set<std::string> keys;
  for (POSITION p = copy.GetStartPosition(); p;) {
    CStringA k, val;
    copy.GetNextAssoc(p, k, val);
    keys.insert(k.GetString());
  }
  EXPECT_EQ(keys, (std::set<std::string>{"Key", "key"}));

  CMapStringWToStringW w;
  w[u"\u00E9"] = u"e";
  CStringW wv;
  EXPECT_TRUE(w.Lookup(u"\u00E9", wv));
  EXPECT_EQ(wv, u"e");

  int target = 0;
  CMapStringToPtr ptrs;
  ptrs.SetAt("p", &target);
  void* got = nullptr;
  EXPECT_TRUE(ptrs.Lookup("p", got));
  EXPECT_EQ(got, &target);
  CMapPtrToPtr pp;
  pp[&target] = &target;
  EXPECT_EQ(pp[&target], &target);
  CMapWordToPtr wp;
  wp[WORD{7}] = nullptr;
  EXPECT_EQ(wp.GetCount(), 1);
  CMap<CStringW, const CStringW&, int, int> counts;
  counts[CStringW(u"a")] += 2;
  counts[CStringW(u"a")] += 1;
  EXPECT_EQ(counts[CStringW(u"a")], 3);
}

TEST(CMap, KeysOfTheSystemsOwnTypes) {
  CMap<TwoPartKey, TwoPartKey, CStringW, const CStringW&> map;
  for (int i = 0; i < 100; ++i) map[TwoPartKey{i, 0}].Format(u"%d", i);
  map.SetAt(TwoPartKey{7, 1}, u"other generation");
  CStringW v;
  EXPECT_TRUE(map.Lookup(TwoPartKey{7, 0}, v));
  EXPECT_EQ(v, u"7");
  EXPECT_TRUE(map.Lookup(TwoPartKey{7, 1}, v));
  EXPECT_EQ(v, u"other generation");
  EXPECT_FALSE(map.Lookup(TwoPartKey{100, 0}, v));
  EXPECT_EQ(map.GetCount(), 101);
}

// Arrays of strings and of records holding strings are sorted in place with the C runtime's qsort, which
// moves elements byte by byte; the strings must survive that.
int CompareNarrow(const void* a, const void* b) {
  return static_cast<const CStringA*>(a)->Compare(*static_cast<const CStringA*>(b));
}
struct Entry {
  int page;
  CStringW title;
  CStringA note;
};
int CompareEntries(const void* a, const void* b) {
  return static_cast<const Entry*>(a)->page - static_cast<const Entry*>(b)->page;
}

TEST(CArray, QsortMovesStringsSafely) {
  CStringArray names;
  for (const char* n : {"pear", "a much longer name than fits in a small string buffer", "", "apple", "zz"})
    names.Add(n);
  qsort(names.GetData(), static_cast<size_t>(names.GetSize()), sizeof(CStringA), CompareNarrow);
  EXPECT_EQ(names[0], "");
  EXPECT_EQ(names[1], "a much longer name than fits in a small string buffer");
  EXPECT_EQ(names[2], "apple");
  EXPECT_EQ(names[4], "zz");
  names[1] += "!";  // still a working string after the move
  EXPECT_EQ(names[1].Right(2), "r!");

  CArray<Entry> entries;
  for (int i = 0; i < 50; ++i) {
    Entry e;
    e.page = (i * 37) % 50;
    e.title.Format(u"title of the entry on page %d", e.page);
    e.note = i % 2 ? "odd" : "";
    entries.Add(e);
  }
  qsort(entries.GetData(), static_cast<size_t>(entries.GetSize()), sizeof(Entry), CompareEntries);
  for (int i = 0; i < 50; ++i) {
    CStringW want;
    want.Format(u"title of the entry on page %d", i);
    EXPECT_EQ(entries[i].page, i);
    EXPECT_EQ(entries[i].title, want);
  }
}

}  // namespace
