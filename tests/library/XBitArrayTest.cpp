/*
 * Checks a bit set indexed by a 16-bit word hash, from setting and counting bits to storing them
 * in files and the registry. The default 8192 bytes hold 65536 bits, one for every possible hash,
 * while a loaded set takes its size from the stored data. Comparisons must therefore cope with
 * sets of unequal size, and failed loads must still leave a usable set.
 */
#include "document/XBitArray.h"

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"
#include "platform/win/Windows.h"

namespace {

CString Z(const qvtest::TempTree& tree, const char* relative) { return CString(tree.Windows(relative).c_str()); }

TEST(XBitArray, WordsSetTheBitOfTheirHash) {
  CXBitArray set;
  EXPECT_EQ(set.GetByteCount(), 8192u);
  EXPECT_EQ(set.GetBitCount(), 65536u);
  EXPECT_EQ(HashWord(u"a"), 97);
  // Each step multiplies the hash by 63 and adds the next character: 97 * 63 + 98 = 6209, the same
  // bit that the first two characters of abc give below.
  EXPECT_EQ(HashWord(u"ab"), 97 * 63 + 98);
  EXPECT_EQ(HashWord(u""), 0);
  EXPECT_EQ(set.WordHashN(u"abc", 2), 6209);
  // Wraps at 16 bits.
  EXPECT_EQ(HashWord(u"zzzzzz"), static_cast<WORD>(((((122u * 63 + 122) * 63 + 122) * 63 + 122) * 63 + 122) * 63 + 122));

  set.SetWord(u"a");
  set.SetWordN(u"abc", 2);
  EXPECT_FALSE(set.IsBitClear(97));
  EXPECT_FALSE(set.IsBitClear(6209));
  EXPECT_TRUE(set.TestWord(u"ab"));
  EXPECT_FALSE(set.TestWord(u"b"));
  EXPECT_EQ(set.CountSetBits(), 2u);
  EXPECT_TRUE(set.IsBitClear(70000)) << "outside the set counts as clear";

  // Only bits 65530 to 65535 exist, so 6 are added to the 2 already set.
  set.SetBits(65530, 100, 1);  // stops at the last bit
  EXPECT_EQ(set.CountSetBits(), 8u);
  set.SetBits(70000, 5, 1);
  EXPECT_EQ(set.CountSetBits(), 8u);
  set.SetBits(65530, 3, 0);
  EXPECT_EQ(set.CountSetBits(), 5u);
  set.ClearAll();
  EXPECT_EQ(set.CountSetBits(), 0u);
}

TEST(XBitArray, OverlapAndCommonBitsCountBitsBothSetsHave) {
  CXBitArray a;
  CXBitArray b;
  ULONGLONG here = 9;
  ULONGLONG both = 9;
  // An empty set yields 0.0 instead of dividing by zero. The counters start at 9 to show that they
  // are overwritten.
  EXPECT_EQ(a.OverlapRatio(a, here, both), 0.0);
  EXPECT_EQ(here, 0u);
  for (int bit : {1, 2, 3, 4, 65535}) a.SetBits(bit, 1, 1);
  for (int bit : {2, 4, 100, 65535}) b.SetBits(bit, 1, 1);
  EXPECT_EQ(a.OverlapRatio(a, here, both), 1.0);
  // Bits 2, 4 and 65535 are shared, and the divisor is the 5 bits of the set the call is made on.
  EXPECT_DOUBLE_EQ(a.OverlapRatio(b, here, both), 3.0 / 5.0);
  EXPECT_EQ(here, 5u);
  EXPECT_EQ(both, 3u);
  EXPECT_EQ(a.CountCommonSetBits(b), 3);

  // A smaller other set: bits at or above its bit count are not counted.
  qvtest::TempTree tree;
  tree.Write("small.bin", std::string(1, '\x1E'));  // bits 1, 2, 3, 4
  CXBitArray small;
  ASSERT_TRUE(small.LoadFromFile(Z(tree, "small.bin"), 0, 0));
  EXPECT_EQ(small.GetBitCount(), 8u);
  EXPECT_EQ(a.CountCommonSetBits(small), 4);
  EXPECT_EQ(small.CountCommonSetBits(a), 4);
  // Bit 65535 of a lies beyond the 8 bits of small and is left out of both counts, so 4 / 4.
  EXPECT_DOUBLE_EQ(a.OverlapRatio(small, here, both), 1.0);
  EXPECT_EQ(here, 4u) << "only the bits below the smaller bit count";
}

TEST(XBitArray, FailedLoadsGiveASetOfTheRequestedSizeAndFill) {
  qvtest::TempTree tree;
  CXBitArray set;
  // The size is given in bits and rounded up to whole bytes: 100 becomes 13 bytes or 104 bits, and
  // the fill covers the extra 4 too. A size of 0 still gives one byte.
  EXPECT_FALSE(set.LoadFromFile(Z(tree, "missing.bin"), 100, 1));
  EXPECT_EQ(set.GetByteCount(), 13u);
  EXPECT_EQ(set.GetBitCount(), 104u);
  EXPECT_EQ(set.CountSetBits(), 104u);
  EXPECT_FALSE(set.LoadFromFile(Z(tree, "missing.bin"), 0, 0));
  EXPECT_EQ(set.GetByteCount(), 1u);

  tree.Write("empty.bin", "");
  EXPECT_FALSE(set.LoadFromFile(Z(tree, "empty.bin"), 16, 0));
  EXPECT_EQ(set.GetByteCount(), 2u);

  // Load: false at once for a missing file; a failed load leaves an empty default set.
  tree.Write("header-only.bin", std::string(40, 'h'));
  BYTE header[40];
  EXPECT_FALSE(set.LoadWithHeader(Z(tree, "missing.bin"), header, 40));
  // The header can be read in full, but no bits follow it, so the load fails.
  EXPECT_FALSE(set.LoadWithHeader(Z(tree, "header-only.bin"), header, 40));
  EXPECT_EQ(set.GetByteCount(), 8192u);
  EXPECT_EQ(set.CountSetBits(), 0u);
}

TEST(XBitArray, SavesAndLoadsBehindAHeader) {
  qvtest::TempTree tree;
  CXBitArray set;
  set.SetWord(u"hello world ");
  const BYTE header[4] = {1, 2, 3, 4};
  ASSERT_TRUE(set.SaveToFileWithHeader(Z(tree, "set.bin"), header, 4));
  const std::string bytes = tree.Read("set.bin");
  ASSERT_EQ(bytes.size(), 4u + 8192u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x04", 4));

  CXBitArray back;
  BYTE readHeader[4] = {};
  ASSERT_TRUE(back.LoadWithHeader(Z(tree, "set.bin"), readHeader, 4));
  EXPECT_EQ(readHeader[3], 4);
  EXPECT_TRUE(back.TestWord(u"hello world "));
  EXPECT_EQ(back.CountSetBits(), 1u);

  ASSERT_TRUE(set.Save(Z(tree, "plain.bin")));
  EXPECT_EQ(tree.Read("plain.bin").size(), 8192u);
  // An empty path is refused with false.
  EXPECT_FALSE(set.SaveToFile(CString()));
}

TEST(XBitArray, RegistryValuesLoadAndBindingsWriteBack) {
  qvtest::TempTree tree;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zendrik\\BitSetTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Eight bits come from the first byte and one from the last, whose lowest bit is number 9 * 8 =
  // 72.
  const BYTE ten[10] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(RegSetValueExA(key, "Ten", 0, REG_BINARY, ten, sizeof(ten)), ERROR_SUCCESS);
  RegCloseKey(key);

  CXBitArray set;
  ASSERT_TRUE(set.LoadFromRegistry("Software\\Zendrik\\BitSetTest", "Ten", 0, 0));
  EXPECT_EQ(set.GetBitCount(), 80u);
  EXPECT_EQ(set.CountSetBits(), 9u);
  EXPECT_FALSE(set.IsBitClear(72));
  EXPECT_FALSE(set.LoadFromRegistry("Software\\Zendrik\\BitSetTest", "Missing", 24, 1));
  EXPECT_EQ(set.CountSetBits(), 24u);

  {
    // Binding only names the targets; the bits are written when the set is destroyed, so the inner
    // scope has to end before the file and the value are read.
    CXBitArray bound;
    bound.SetWord(u"x");
    bound.BindToFile(Z(tree, "bound.bin"));
    bound.BindToRegistry("Software\\Zendrik\\BitSetTest", "Bound");
  }
  EXPECT_EQ(tree.Read("bound.bin").size(), 8192u);
  CXBitArray fromRegistry;
  ASSERT_TRUE(fromRegistry.LoadFromRegistry("Software\\Zendrik\\BitSetTest", "Bound", 0, 0));
  EXPECT_TRUE(fromRegistry.TestWord(u"x"));
  EXPECT_EQ(fromRegistry.CountSetBits(), 1u);
}

}  // namespace
