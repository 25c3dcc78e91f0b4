#include "foundation/CabinetAccess.h"

#include <gtest/gtest.h>

#include <memory>

#include "FoundationHost.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

namespace {

struct CabDeleter {
  void operator()(_t_ASCabinetRec* cab) const {
    if (cab) ASCabDestroy(cab);
  }
};
typedef std::unique_ptr<_t_ASCabinetRec, CabDeleter> CabPtr;

class CabinetAccess : public FoundationHost {
 protected:
  // The cabinet written to a real file and read back.
  CabPtr RoundTrip(ASCab cab) {
    const CStringW path(m_tree.WindowsW("round.cab").c_str());
    EXPECT_TRUE(SaveCabToFileW(path, cab));
    CabPtr loaded(LoadCabFromFileW(path));
    EXPECT_NE(nullptr, loaded.get());
    return loaded;
  }
  qvtest::TempTree m_tree;
};

ASFixedRect Rect(double l, double t, double r, double b) {
  return ASFixedRect{FloatToASFixed(l), FloatToASFixed(t), FloatToASFixed(r), FloatToASFixed(b)};
}

TEST_F(CabinetAccess, EveryLayoutSurvivesAFile) {
  CabPtr cab(ASCabNew());
  ASCab c = cab.get();
  EXPECT_TRUE(PutCabString("s", c, "caf\xC3\xA9"));
  EXPECT_TRUE(PutCabStringW("w", c, u"\u0416\U0001F600"));
  EXPECT_TRUE(PutCabPlainString(c, "p", "plain"));
  EXPECT_TRUE(PutCabRect("r", c, Rect(1.5, 200, -3.25, 0)));
  EXPECT_TRUE(PutCabPoint("pt", c, ASFixedPoint{FloatToASFixed(-7.5), FloatToASFixed(12)}));
  CDWordArray ints;
  for (DWORD v : {0u, 42u, 0xFFFFFFFFu}) ints.Add(v);
  EXPECT_TRUE(PutCabIntArray("ints", c, ints));
  CFixedRectArray rects;
  rects.Add(Rect(0, 1, 2, 3));
  rects.Add(Rect(4, 5, 6, 7));
  EXPECT_TRUE(PutCabRectArray("rects", c, rects));
  CStringArray strings;
  strings.Add("one");
  strings.Add("");
  EXPECT_TRUE(PutCabStringArray("strings", c, strings));
  CStringWArray wides;
  wides.Add(u"\u00e9");
  EXPECT_TRUE(PutCabStringArrayW("wides", c, wides));
  CMapStringToString map;
  map.SetAt("k1", "v1");
  map.SetAt("k2", "");
  EXPECT_TRUE(PutCabStringMap("map", c, map));
  CMapStringWToStringW wmap;
  wmap.SetAt(u"\u00c4", u"\u00e4");
  EXPECT_TRUE(PutCabStringMapW("wmap", c, wmap));
  CMapStringWToDWord dmap;
  dmap.SetAt(u"x", 17);
  dmap.SetAt(u"y", 0xFFFFFFFFu);
  EXPECT_TRUE(PutCabStringToDwordMapW("dmap", c, dmap));
  CKeyedStringArrayMap keyed;
  keyed.Add("a", "1");
  keyed.Add("a", "2");
  keyed.Add("b", "3");
  keyed.Set("empty", CStringArray());
  EXPECT_TRUE(PutCabKeyedStringArrays("keyed", c, keyed));
  CKeyedStringArrayMapW wkeyed;
  wkeyed.Add(u"k", u"\u00e9");
  EXPECT_TRUE(PutCabKeyedStringArraysW("wkeyed", c, wkeyed));

  CabPtr back = RoundTrip(c);
  ASCab b = back.get();
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(CString("caf\xC3\xA9"), GetCabString("s", b, "x"));
  EXPECT_EQ(CStringW(u"\u0416\U0001F600"), GetCabStringW("w", b, u"x"));
  EXPECT_EQ(kASValueString, ASCabGetType(b, "p"));
  EXPECT_STREQ("plain", ASCabGetString(b, "p"));
  ASFixedRect r{};
  EXPECT_TRUE(GetCabRect("r", b, r));
  EXPECT_EQ(FloatToASFixed(1.5), r.left);
  EXPECT_EQ(FloatToASFixed(200), r.top);
  EXPECT_EQ(FloatToASFixed(-3.25), r.right);
  EXPECT_EQ(0, r.bottom);
  ASFixedPoint pt{};
  EXPECT_TRUE(GetCabPoint("pt", b, pt));
  EXPECT_EQ(FloatToASFixed(-7.5), pt.h);
  CDWordArray intsBack;
  EXPECT_TRUE(GetCabIntArray("ints", b, intsBack));
  ASSERT_EQ(3, intsBack.GetSize());
  EXPECT_EQ(0xFFFFFFFFu, intsBack[2]);
  // An all-ones element is stored as the unsigned decimal text.
  EXPECT_EQ(CString("4294967295"), GetCabString("2", ASCabGetCab(b, "ints"), ""));
  CFixedRectArray rectsBack;
  EXPECT_TRUE(GetCabRectArray("rects", b, rectsBack));
  ASSERT_EQ(2, rectsBack.GetSize());
  EXPECT_EQ(FloatToASFixed(7), rectsBack[1].bottom);
  CStringArray stringsBack;
  EXPECT_TRUE(GetCabStringArray("strings", b, stringsBack));
  ASSERT_EQ(2, stringsBack.GetSize());
  EXPECT_EQ(CString(""), stringsBack[1]);
  CStringWArray widesBack;
  EXPECT_TRUE(GetCabStringArrayW("wides", b, widesBack));
  EXPECT_EQ(CStringW(u"\u00e9"), widesBack[0]);
  CMapStringToString mapBack;
  EXPECT_TRUE(GetCabStringMap("map", b, mapBack));
  EXPECT_EQ(2, mapBack.GetCount());
  CString value;
  EXPECT_TRUE(mapBack.Lookup("k1", value));
  EXPECT_EQ(CString("v1"), value);
  CMapStringWToStringW wmapBack;
  EXPECT_TRUE(GetCabStringMapW("wmap", b, wmapBack));
  CStringW wvalue;
  EXPECT_TRUE(wmapBack.Lookup(u"\u00c4", wvalue));
  EXPECT_EQ(CStringW(u"\u00e4"), wvalue);
  CMapStringWToDWord dmapBack;
  EXPECT_TRUE(GetCabStringToDwordMapW("dmap", b, dmapBack));
  DWORD d = 0;
  EXPECT_TRUE(dmapBack.Lookup(u"y", d));
  EXPECT_EQ(0xFFFFFFFFu, d);
  CKeyedStringArrayMap keyedBack;
  EXPECT_TRUE(GetCabKeyedStringArrays("keyed", b, keyedBack));
  EXPECT_EQ(2, keyedBack.GetCount());  // a key with no values writes nothing
  CStringArray aValues;
  EXPECT_TRUE(keyedBack.Get("a", aValues));
  ASSERT_EQ(2, aValues.GetSize());
  EXPECT_EQ(CString("1"), aValues[0]);
  EXPECT_EQ(CString("2"), aValues[1]);
  EXPECT_EQ(6, ASCabGetInt(ASCabGetCab(b, "keyed"), "NumItems", -1));
  CKeyedStringArrayMapW wkeyedBack;
  EXPECT_TRUE(GetCabKeyedStringArraysW("wkeyed", b, wkeyedBack));
  EXPECT_NE(nullptr, wkeyedBack.Lookup(u"k"));
}

TEST_F(CabinetAccess, EmptyAndAbsentLists) {
  CabPtr cab(ASCabNew());
  EXPECT_TRUE(PutCabStringArray("empty", cab.get(), CStringArray()));
  ASCab list = ASCabGetCab(cab.get(), "empty");
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, ASCabNumEntries(list));
  EXPECT_EQ(0, ASCabGetInt(list, "NumItems", -1));

  CStringArray values;
  values.Add("stale");
  EXPECT_TRUE(GetCabStringArray("empty", cab.get(), values));
  EXPECT_EQ(0, values.GetSize());
  values.Add("stale");
  EXPECT_FALSE(GetCabStringArray("absent", cab.get(), values));
  EXPECT_EQ(0, values.GetSize());
  CMapStringToString map;
  map.SetAt("x", "y");
  EXPECT_FALSE(GetCabStringMap("absent", cab.get(), map));
  EXPECT_EQ(0, map.GetCount());
}

TEST_F(CabinetAccess, ItemCountsThatDoNotMatchTheItems) {
  CabPtr cab(ASCabNew());
  // Three items announced, only item 1 present: the list ends with the last item the cabinet holds.
  ASCab list = ASCabNew();
  ASCabPutInt(list, "NumItems", 3);
  ASCabPutText(list, "1", StringToASText("77"));
  ASCabPutCab(cab.get(), "l", list);
  CDWordArray ints;
  EXPECT_TRUE(GetCabIntArray("l", cab.get(), ints));
  ASSERT_EQ(2, ints.GetSize());
  EXPECT_EQ(0u, ints[0]);
  EXPECT_EQ(77u, ints[1]);
  CStringArray narrow;
  EXPECT_TRUE(GetCabStringArray("l", cab.get(), narrow));
  EXPECT_EQ(1, narrow.GetSize());
  CStringWArray wide;
  EXPECT_TRUE(GetCabStringArrayW("l", cab.get(), wide));
  ASSERT_EQ(2, wide.GetSize());
  EXPECT_EQ(CStringW(u"77"), wide[1]);
  CFixedRectArray rects;
  EXPECT_TRUE(GetCabRectArray("l", cab.get(), rects));
  EXPECT_EQ(0, rects.GetSize());

  // Negative and zero counts read as empty lists.
  for (ASInt32 n : {-5, 0}) {
    ASCabPutInt(list, "NumItems", n);
    EXPECT_TRUE(GetCabIntArray("l", cab.get(), ints));
    EXPECT_EQ(0, ints.GetSize());
  }

  // An odd count: the last key has no value.
  ASCab pairs = ASCabNew();
  ASCabPutInt(pairs, "NumItems", 3);
  ASCabPutText(pairs, "0", StringToASText("a"));
  ASCabPutText(pairs, "1", StringToASText("1"));
  ASCabPutText(pairs, "2", StringToASText("b"));
  ASCabPutCab(cab.get(), "pairs", pairs);
  CMapStringToString map;
  EXPECT_TRUE(GetCabStringMap("pairs", cab.get(), map));
  CString value("x");
  EXPECT_TRUE(map.Lookup("b", value));
  EXPECT_TRUE(value.IsEmpty());
  CMapStringWToDWord dmap;
  EXPECT_TRUE(GetCabStringToDwordMapW("pairs", cab.get(), dmap));
  DWORD d = 9;
  EXPECT_TRUE(dmap.Lookup(u"b", d));
  EXPECT_EQ(0u, d);
}

// A settings file can announce any count: the readers neither allocate nor loop by it.
TEST_F(CabinetAccess, HugeItemCountsReadOnlyTheItemsHeld) {
  CabPtr cab(ASCabNew());
  ASCab list = ASCabNew();
  ASCabPutInt(list, "NumItems", 0x7FFFFFFF);
  ASCabPutText(list, "0", StringToASText("k"));
  ASCabPutText(list, "1", StringToASText("7"));
  for (const char* notAnItem : {"01", "2x", "-3", "99999999999999999999"}) ASCabPutText(list, notAnItem, StringToASText("no"));
  ASCabPutCab(cab.get(), "l", list);
  EXPECT_EQ(2, GetCabItemCount(list));
  CDWordArray ints;
  EXPECT_TRUE(GetCabIntArray("l", cab.get(), ints));
  EXPECT_EQ(2, ints.GetSize());
  CStringWArray wide;
  EXPECT_TRUE(GetCabStringArrayW("l", cab.get(), wide));
  EXPECT_EQ(2, wide.GetSize());
  CFixedRectArray rects;
  EXPECT_TRUE(GetCabRectArray("l", cab.get(), rects));
  CMapStringWToStringW map;
  EXPECT_TRUE(GetCabStringMapW("l", cab.get(), map));
  EXPECT_EQ(1, map.GetCount());
  CKeyedStringArrayMap keyed;
  EXPECT_TRUE(GetCabKeyedStringArrays("l", cab.get(), keyed));
}

TEST_F(CabinetAccess, RepeatedKeysInPairLists) {
  CabPtr cab(ASCabNew());
  ASCab pairs = ASCabNew();
  ASCabPutInt(pairs, "NumItems", 4);
  for (const char* item : {"0", "2"}) ASCabPutText(pairs, item, StringToASText("k"));
  ASCabPutText(pairs, "1", StringToASText("first"));
  ASCabPutText(pairs, "3", StringToASText("second"));
  ASCabPutCab(cab.get(), "p", pairs);
  CMapStringToString map;
  GetCabStringMap("p", cab.get(), map);
  CString value;
  map.Lookup("k", value);
  EXPECT_EQ(CString("second"), value);
  CKeyedStringArrayMap keyed;
  GetCabKeyedStringArrays("p", cab.get(), keyed);
  CStringArray values;
  keyed.Get("k", values);
  ASSERT_EQ(2, values.GetSize());
  EXPECT_EQ(CString("first"), values[0]);
  EXPECT_EQ(CString("second"), values[1]);
}

TEST_F(CabinetAccess, StringDefaults) {
  CabPtr cab(ASCabNew());
  EXPECT_EQ(CString("dflt"), GetCabString("absent", cab.get(), "dflt"));
  EXPECT_EQ(CStringW(u"dflt"), GetCabStringW("absent", cab.get(), u"dflt"));
  ASCabPutInt(cab.get(), "int", 3);
  EXPECT_EQ(CStringW(), GetCabStringW("int", cab.get(), u"dflt"));  // present, but no text
  EXPECT_FALSE(PutCabString(nullptr, cab.get(), "v"));
  EXPECT_FALSE(PutCabString("k", cab.get(), nullptr));
  EXPECT_FALSE(ASCabKnown(cab.get(), "k"));
  EXPECT_FALSE(PutCabStringW(nullptr, cab.get(), u"v"));
}

TEST_F(CabinetAccess, RectanglesKeepSinglePrecision) {
  CabPtr cab(ASCabNew());
  ASFixedRect rect = Rect(300, 255, 0, 0);
  rect.left += 1;   // 300 points and the smallest step: more than 24 significant bits
  rect.top += 1;    // below 256 points the step survives
  PutCabRect("r", cab.get(), rect);
  ASFixedRect back{};
  GetCabRect("r", cab.get(), back);
  EXPECT_EQ(FloatToASFixed(300), back.left);
  EXPECT_EQ(rect.top, back.top);
  // An absent sub-cabinet leaves the output as it was; missing entries read as 0.
  ASFixedRect untouched = Rect(1, 2, 3, 4);
  EXPECT_FALSE(GetCabRect("absent", cab.get(), untouched));
  EXPECT_EQ(FloatToASFixed(4), untouched.bottom);
  ASCab partial = ASCabNew();
  ASCabPutDouble(partial, "Left", 5.0);
  ASCabPutCab(cab.get(), "partial", partial);
  EXPECT_TRUE(GetCabRect("partial", cab.get(), untouched));
  EXPECT_EQ(FloatToASFixed(5), untouched.left);
  EXPECT_EQ(0, untouched.bottom);
}

TEST_F(CabinetAccess, KeyPaths) {
  CabPtr root(ASCabNew());
  ASCab made = GetCabAtPath(root.get(), "//HeadFoot//FOOTER/Foot/LEFT/", true);
  ASSERT_NE(nullptr, made);
  ASCab walked = GetCabAtPath(root.get(), "HeadFoot/FOOTER/Foot/LEFT", false);
  EXPECT_EQ(made, walked);
  EXPECT_EQ(1, ASCabNumEntries(root.get()));
  EXPECT_EQ(root.get(), GetCabAtPath(root.get(), "", false));
  EXPECT_EQ(nullptr, GetCabAtPath(root.get(), "HeadFoot/Missing", false));

  ASCabPutInt(root.get(), "n", 1);
  EXPECT_EQ(nullptr, GetCabAtPath(root.get(), "n/x", true));
  EXPECT_EQ(kASValueInteger, ASCabGetType(root.get(), "n"));
  ASCabPutNull(root.get(), "z");
  ASCab replaced = GetCabAtPath(root.get(), "z", true);
  ASSERT_NE(nullptr, replaced);
  EXPECT_EQ(kASValueCabinet, ASCabGetType(root.get(), "z"));

  CabPtr source(ASCabNew());
  ASCabPutInt(source.get(), "Size", 12);
  EXPECT_TRUE(PutCabAtPath(root.get(), "WaterBackCmd", source.get(), true));
  EXPECT_EQ(12, ASCabGetInt(ASCabGetCab(root.get(), "WaterBackCmd"), "Size", 0));
  EXPECT_EQ(12, ASCabGetInt(source.get(), "Size", 0));  // the source stays the caller's
  EXPECT_FALSE(PutCabAtPath(root.get(), "n/x", source.get(), true));
}

}  // namespace
