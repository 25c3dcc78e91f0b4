#include "foundation/CabFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>

#include "FoundationHost.h"
#include "TempTree.h"
#include "foundation/CabinetAccess.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class CabFile : public FoundationHost {
 protected:
  CString Path(const char* name) const { return CString(m_tree.Windows(name).c_str()); }
  CStringW PathW(const char* name) const { return CStringW(m_tree.WindowsW(name).c_str()); }
  qvtest::TempTree m_tree;
};

int CountEntries(const std::string& folder) {
  int n = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') ++n;
    closedir(dir);
  }
  return n;
}

TEST_F(CabFile, SaveAndLoadThroughAllForms) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "n", 7);
  PutCabString("s", cab, "text");
  EXPECT_TRUE(SaveCabToFile(Path("a.cfs"), cab));
  EXPECT_TRUE(SaveCabToFileW(PathW("\u00e9t\u00e9.cfs"), cab));
  ASCabDestroy(cab);

  ASCab narrow = LoadCabFromFile(Path("a.cfs"));
  ASSERT_NE(nullptr, narrow);
  EXPECT_EQ(7, ASCabGetInt(narrow, "n", 0));
  ASCabDestroy(narrow);
  ASCab wide = LoadCabFromFileW(PathW("\u00e9t\u00e9.cfs"));
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(CString("text"), GetCabString("s", wide, ""));
  ASCabDestroy(wide);

  CCabFile file;
  ASSERT_TRUE(file.Load(Path("a.cfs")));
  EXPECT_EQ(2, file.GetNumEntries());
  EXPECT_TRUE(file.Known("s"));
  CString s;
  EXPECT_TRUE(file.GetString("s", s));
  EXPECT_EQ(CString("text"), s);
}

TEST_F(CabFile, SavingOverAFileLeavesExactlyTheNewCabinet) {
  ASCab big = ASCabNew();
  for (int i = 0; i < 200; ++i) PutCabString(CString(std::to_string(i).c_str()), big, "a fairly long value to grow the file");
  ASSERT_TRUE(SaveCabToFile(Path("s.cfs"), big));
  ASCabDestroy(big);
  const size_t before = m_tree.Read("s.cfs").size();

  ASCab small = ASCabNew();
  ASCabPutBool(small, "only", true);
  ASSERT_TRUE(SaveCabToFile(Path("s.cfs"), small));
  ASCabDestroy(small);
  EXPECT_LT(m_tree.Read("s.cfs").size(), before);
  ASCab back = LoadCabFromFile(Path("s.cfs"));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(1, ASCabNumEntries(back));
  ASCabDestroy(back);

  ASCab any = ASCabNew();
  EXPECT_FALSE(SaveCabToFile(Path("no/such/folder/x.cfs"), any));
  EXPECT_FALSE(SaveCabToFile(Path("y.cfs"), nullptr));
  CCabFile empty;
  EXPECT_FALSE(empty.Save(Path("z.cfs")));
  ASCabDestroy(any);
}

TEST_F(CabFile, MissingForeignAndTruncatedFilesGiveNoCabinet) {
  EXPECT_EQ(nullptr, LoadCabFromFile(Path("missing.cfs")));
  EXPECT_EQ(nullptr, LoadCabFromFileW(PathW("missing.cfs")));
  CCabFile file;
  EXPECT_FALSE(file.Load(Path("missing.cfs")));
  EXPECT_FALSE(file.IsValid());

  m_tree.Write("workflow.xml", "<?xml version=\"1.0\"?><Workflow/>");
  EXPECT_EQ(nullptr, LoadCabFromFile(Path("workflow.xml")));
  m_tree.Write("empty.cfs", "");
  EXPECT_EQ(nullptr, LoadCabFromFile(Path("empty.cfs")));

  ASCab cab = ASCabNew();
  PutCabString("key", cab, "a value long enough to cut");
  ASCabPutInt(cab, "n", 1);
  ASSERT_TRUE(SaveCabToFile(Path("whole.cfs"), cab));
  ASCabDestroy(cab);
  const std::string bytes = m_tree.Read("whole.cfs");
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t{7}}) {
    m_tree.Write("cut.cfs", bytes.substr(0, cut));
    EXPECT_EQ(nullptr, LoadCabFromFile(Path("cut.cfs"))) << cut;
  }
  EXPECT_FALSE(file.Load(Path("cut.cfs")));
}

TEST_F(CabFile, TypedReads) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "int", 5);
  PutCabString("text", cab, "t");
  PutCabPlainString(cab, "plain", "p");
  ASCabPutBool(cab, "flag", true);
  ASCabPutAtom(cab, "atom", ASAtomFromString("Handler"));
  ASSERT_TRUE(SaveCabToFile(Path("t.cfs"), cab));
  ASCabDestroy(cab);

  CCabFile file;
  int value = -1;
  EXPECT_FALSE(file.GetInt("int", value, 3));
  EXPECT_EQ(-1, value);  // no cabinet: untouched
  EXPECT_FALSE(file.GetBool("flag", true));
  EXPECT_EQ(ASAtomFromString("dflt"), file.GetAtom("atom", "dflt"));
  ASSERT_TRUE(file.Load(Path("t.cfs")));

  EXPECT_TRUE(file.GetInt("int", value, 3));
  EXPECT_EQ(5, value);
  EXPECT_TRUE(file.GetInt("absent", value, 3));
  EXPECT_EQ(3, value);
  EXPECT_TRUE(file.GetBool("flag", false));
  EXPECT_EQ(ASAtomFromString("Handler"), file.GetAtom("atom", "dflt"));
  CString s("old");
  EXPECT_FALSE(file.GetString("int", s));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(file.GetString("absent", s));
  EXPECT_TRUE(file.GetString("plain", s));
  EXPECT_EQ(CString("p"), s);
  EXPECT_TRUE(file.GetString("text", s));
  EXPECT_EQ(CString("t"), s);
}

TEST_F(CabFile, SubCabinetsAreBorrowedNeverDestroyedTwice) {
  ASCab cab = ASCabNew();
  ASCab commands = ASCabNew();
  ASCabPutInt(commands, "count", 2);
  ASCabPutCab(cab, "Commands", commands);
  ASSERT_TRUE(SaveCabToFile(Path("seq.cfs"), cab));
  ASCabDestroy(cab);
  {
    CCabFile owner;
    ASSERT_TRUE(owner.Load(Path("seq.cfs")));
    CCabFile wrongOwner;  // an owning object may not take a sub-cabinet
    EXPECT_FALSE(owner.GetCab("Commands", wrongOwner));
    EXPECT_FALSE(wrongOwner.IsValid());
    CCabFile sub(true);
    ASSERT_TRUE(owner.GetCab("Commands", sub));
    int count = 0;
    EXPECT_TRUE(sub.GetInt("count", count, 0));
    EXPECT_EQ(2, count);
    sub.Clear();  // a borrowing object keeps its pointer and destroys nothing
    EXPECT_TRUE(sub.IsValid());
    CCabFile missing(true);
    EXPECT_FALSE(owner.GetCab("Absent", missing));
    CCabFile borrowing(true);
    EXPECT_FALSE(borrowing.Load(Path("seq.cfs")));  // it would never destroy what it loaded
  }  // both destroyed here; AddressSanitizer reports a double destruction
}

TEST_F(CabFile, LongWidePathsGoByTheirShortForm) {
  std::string folder;
  for (int i = 0; i < 5; ++i) folder += std::string(60, static_cast<char>('a' + i)) + "/";
  m_tree.Write(folder + "x.cfs", "");
  const CStringW existing(m_tree.WindowsW(folder + "x.cfs").c_str());
  ASSERT_GE(existing.GetLength(), 260);
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "n", 5);
  EXPECT_TRUE(SaveCabToFileW(existing, cab));  // the item exists, so it has a short form
  ASCab back = LoadCabFromFileW(existing);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(5, ASCabGetInt(back, "n", 0));
  ASCabDestroy(back);
  // A new file on a long path has no short form yet: no path object, so the save fails.
  EXPECT_FALSE(SaveCabToFileW(CStringW(m_tree.WindowsW(folder + "new.cfs").c_str()), cab));
  ASCabDestroy(cab);
}

TEST_F(CabFile, CabinetsInPdfStreams) {
  setenv("TMPDIR", m_tree.Path().c_str(), 1);
  PDDoc doc = PDDocCreate();
  CosDoc cosDoc = PDDocGetCosDoc(doc);
  ASCab cab = ASCabNew();
  PutCabString("k", cab, "v");
  ASCabPutInt(cab, "n", 42);
  const CosObj stream = WriteCabToCosStream(cosDoc, cab);
  ASCabDestroy(cab);
  EXPECT_EQ(0, CountEntries(m_tree.Path()));  // no temporary file left
  ASSERT_NE(CosNull, CosObjGetType(stream));
  ASCab back = ReadCabFromCosStream(stream);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(42, ASCabGetInt(back, "n", 0));
  EXPECT_EQ(CString("v"), GetCabString("k", back, ""));
  ASCabDestroy(back);

  // Simple PDF values in cabinets.
  ASCab values = ASCabNew();
  EXPECT_TRUE(PutCabCosValue("i", values, CosNewInteger(cosDoc, false, -12)));
  EXPECT_TRUE(PutCabCosValue("f", values, CosNewFixed(cosDoc, false, FloatToASFixed(2.5))));
  EXPECT_TRUE(PutCabCosValue("b", values, CosNewBoolean(cosDoc, false, true)));
  EXPECT_TRUE(PutCabCosValue("s", values, CosNewString(cosDoc, false, "x", 1)));
  EXPECT_FALSE(PutCabCosValue("null", values, CosNewNull()));
  EXPECT_EQ(-12, ASCabGetInt(ASCabGetCab(values, "i"), "I", 0));
  EXPECT_DOUBLE_EQ(2.5, ASCabGetDouble(ASCabGetCab(values, "f"), "F", 0));
  EXPECT_TRUE(ASCabGetBool(ASCabGetCab(values, "b"), "B", false));
  EXPECT_EQ(0, ASCabNumEntries(ASCabGetCab(values, "s")));
  EXPECT_FALSE(ASCabKnown(values, "null"));
  ASCabDestroy(values);
  PDDocClose(doc);
  unsetenv("TMPDIR");
}

}  // namespace
