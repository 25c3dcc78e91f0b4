// Host cabinets: values of every kind, ownership, merging, order, and the serialized form on real files.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TempTree.h"
#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/Cabinet.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostStream.h"
#include "host/api/core/HostText.h"

using namespace hostimpl;

namespace {

char* HostString(const std::string& s) {
  char* p = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(s.size() + 1)));
  std::copy(s.c_str(), s.c_str() + s.size() + 1, p);
  return p;
}

int gDestroyed = 0;
void CountDestroy(void*) { ++gDestroyed; }

// One entry of every kind, with sub-cabinets two levels deep.
ASCab EveryKind() {
  ASCab cab = ASCabNew();
  ASCabPutBool(cab, "bool", true);
  ASCabPutInt(cab, "int", -123456789);
  ASCabPutDouble(cab, "double", 0.1 + 0.2);
  ASCabPutAtom(cab, "atom", ASAtomFromString("Some Atom"));
  ASCabPutText(cab, "text", host::NewText(u"Gr\u00FC\u00DFe \U0001F600 \u65E5\u672C"));
  ASCabPutString(cab, "string", HostString("plain \xC3\xA9"));
  std::string blob("\0\x01\xFFzz\0", 6);
  void* bytes = ASmalloc(6);
  std::copy(blob.begin(), blob.end(), static_cast<char*>(bytes));
  ASCabPutBinary(cab, "binary", bytes, 6);
  ASCabPutBinary(cab, "empty binary", ASmalloc(0), 0);
  ASCabPutNull(cab, "null");
  ASCabPutPathName(cab, "path", ASGetDefaultFileSys(), host::NewPath(u"Z:\\tmp\\a b\\c.pdf"));
  ASCab sub = ASCabNew();
  ASCabPutInt(sub, "NumItems", 2);
  ASCabPutText(sub, "1", host::NewText(u"first"));
  ASCab subsub = ASCabNew();
  ASCabPutBool(subsub, "deep", false);
  ASCabPutCab(subsub, "empty", ASCabNew());
  ASCabPutCab(sub, "nested", subsub);
  ASCabPutCab(cab, "sub", sub);
  ASCabPutString(cab, "", HostString("empty key"));
  return cab;
}

std::vector<std::string> Keys(ASCab cab) {
  std::vector<std::string> keys;
  ASCabEnum(
      cab,
      [](ASCab, const char* key, ASCabValueType, void* data) -> ASBool {
        static_cast<std::vector<std::string>*>(data)->push_back(key);
        return true;
      },
      &keys);
  return keys;
}

std::string Serialized(ASCab cab) {
  ASStm stm = host::NewMemoryWriteStream();
  ASCabWriteToStream(cab, stm);
  std::string bytes = host::StreamBytes(stm);
  ASStmClose(stm);
  return bytes;
}

ASCab ReadBytes(const std::string& bytes) {
  ASStm stm = ASMemStmRdOpen(bytes.data(), static_cast<ASUns32>(bytes.size()));
  ASCab cab = ASCabReadFromStream(stm);
  ASStmClose(stm);
  return cab;
}

ASPathName Path(const std::string& windows) {
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), windows.c_str(), nullptr);
}

TEST(Cabinet, EveryKindRoundTripsThroughARealFile) {
  qvtest::TempTree temp;
  ASCab cab = EveryKind();
  ASCabPutPointer(cab, "pointer", "PDDoc", &gDestroyed, nullptr);  // not written: means nothing elsewhere

  ASPathName path = Path(temp.Windows("settings.cfs"));
  ASFile file = nullptr;
  ASSERT_EQ(ASFileSysOpenFile(ASGetDefaultFileSys(), path, ASFILE_WRITE | ASFILE_CREATE, &file), 0);
  ASStm out = ASFileStmWrOpen(file, 0);
  ASCabWriteToStream(cab, out);
  ASStmClose(out);
  ASFileClose(file);

  ASSERT_EQ(ASFileSysOpenFile(ASGetDefaultFileSys(), path, ASFILE_READ, &file), 0);
  ASStm in = ASFileStmRdOpen(file, 0);
  ASCab back = ASCabReadFromStream(in);
  ASStmClose(in);
  ASFileClose(file);
  ASFileSysReleasePath(ASGetDefaultFileSys(), path);
  ASSERT_NE(back, nullptr);

  EXPECT_FALSE(ASCabEqual(cab, back));
  ASCabRemove(cab, "pointer");
  EXPECT_TRUE(ASCabEqual(cab, back));
  EXPECT_EQ(Keys(back), Keys(cab));
  EXPECT_EQ(ASCabGetType(back, "atom"), kASValueAtom);
  EXPECT_STREQ(ASAtomGetString(ASCabGetAtom(back, "atom", ASAtomNull)), "Some Atom");
  EXPECT_EQ(ASCabGetDouble(back, "double", 0), 0.1 + 0.2);
  EXPECT_EQ(host::TextValue(ASCabGetText(back, "text")), u"Gr\u00FC\u00DFe \U0001F600 \u65E5\u672C");
  ASTArraySize size = 0;
  const void* blob = ASCabGetBinary(back, "binary", &size);
  ASSERT_EQ(size, 6);
  EXPECT_EQ(std::string(static_cast<const char*>(blob), 6), std::string("\0\x01\xFFzz\0", 6));
  ASPathName p = ASCabGetPathNameCopy(back, "path", ASGetDefaultFileSys());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->path, u"Z:\\tmp\\a b\\c.pdf");
  ASFileSysReleasePath(nullptr, p);
  ASCab subsub = ASCabGetCab(ASCabGetCab(back, "sub"), "nested");
  ASSERT_NE(subsub, nullptr);
  EXPECT_EQ(ASCabGetBool(subsub, "deep", true), false);
  EXPECT_EQ(ASCabNumEntries(ASCabGetCab(subsub, "empty")), 0);
  EXPECT_EQ(ASCabGetType(back, "null"), kASValueNull);
  EXPECT_STREQ(ASCabGetString(back, ""), "empty key");
  ASCabDestroy(cab);
  ASCabDestroy(back);
}

TEST(Cabinet, DataThatIsNotAWholeCabinetReadsAsNone) {
  ASCab cab = EveryKind();
  const std::string bytes = Serialized(cab);
  ASCabDestroy(cab);
  // Every truncation, without raising.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ASCab partial = nullptr;
    EXPECT_NO_THROW(partial = ReadBytes(bytes.substr(0, n))) << n;
    EXPECT_EQ(partial, nullptr) << "truncated at " << n;
    ASCabDestroy(partial);
  }
  // Damage at every byte: a cabinet or none, never a crash or a raise (ASan watches the reads).
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (char value : {'\x00', '\x7F', '\xFF'}) {
      std::string damaged = bytes;
      damaged[i] = value;
      ASCab cab = nullptr;
      EXPECT_NO_THROW(cab = ReadBytes(damaged)) << i;
      ASCabDestroy(cab);
    }
  }
  std::string later = bytes;
  later[4] = 2;  // a format version this host does not know
  std::string damaged = bytes;
  damaged[10] = '\x7F';  // the first entry's type byte
  const std::string foreign[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Workflow/>", "", "QVC", later, damaged,
      std::string("QVCB\x01\x00\xFF\xFF\xFF\xFF", 10),  // an entry count far beyond the data
  };
  for (const std::string& data : foreign) {
    ASCab none = nullptr;
    EXPECT_NO_THROW(none = ReadBytes(data));
    EXPECT_EQ(none, nullptr);
    ASCabDestroy(none);
  }
}

// A file of many entries reads in time that grows with its size, not with its square (a megabyte of
// small entries once took minutes); lookups stay right while entries are replaced, removed and added.
TEST(Cabinet, LargeCabinetsReadQuicklyAndKeepTheirKeysStraight) {
  const int count = 100000;
  std::string bytes("QVCB\x01\x00", 6);
  auto u32 = [&bytes](ASUns32 v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  u32(count);
  for (int i = 0; i < count; ++i) {
    const std::string key = "k" + std::to_string(i);
    bytes += static_cast<char>(kASValueInteger);
    u32(static_cast<ASUns32>(key.size()));
    bytes += key;
    u32(static_cast<ASUns32>(i));
  }
  const auto start = std::chrono::steady_clock::now();
  ASCab cab = ReadBytes(bytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(cab, nullptr);
  EXPECT_LT(seconds, 20.0);  // quadratic lookups take minutes here, even in an optimised build
  EXPECT_EQ(ASCabNumEntries(cab), static_cast<ASTArraySize>(count));
  EXPECT_EQ(ASCabGetInt(cab, "k77777", -1), 77777);

  ASCabPutInt(cab, "k5", -5);  // replaced in place
  ASCabRemove(cab, "k6");
  ASCabPutInt(cab, "new", 1);  // after a removal
  ASCabRemove(cab, "k0");
  EXPECT_EQ(ASCabGetInt(cab, "k5", 0), -5);
  EXPECT_FALSE(ASCabKnown(cab, "k6"));
  EXPECT_FALSE(ASCabKnown(cab, "k0"));
  EXPECT_EQ(ASCabGetInt(cab, "k99999", -1), 99999);
  EXPECT_EQ(ASCabGetInt(cab, "new", 0), 1);
  EXPECT_EQ(ASCabNumEntries(cab), static_cast<ASTArraySize>(count - 1));
  const std::vector<std::string> keys = Keys(cab);
  EXPECT_EQ(keys.front(), "k1");
  EXPECT_EQ(keys.back(), "new");

  ASCab copy = ASCabDup(cab);
  EXPECT_TRUE(ASCabEqual(cab, copy));
  ASCabPutInt(copy, "k99998", 0);
  EXPECT_FALSE(ASCabEqual(cab, copy));
  ASCabMakeEmpty(copy);
  EXPECT_FALSE(ASCabKnown(copy, "k1"));
  ASCabMunge(copy, cab, kASCabDontReplace);
  EXPECT_TRUE(ASCabEqual(cab, copy));
  ASCabDestroy(copy);
  ASCabDestroy(cab);
}

TEST(Cabinet, TruncatedAndForeignFilesOnDiskGiveNoCabinet) {
  qvtest::TempTree temp;
  ASCab cab = EveryKind();
  std::string bytes = Serialized(cab);
  ASCabDestroy(cab);
  temp.Write("cut.cfs", bytes.substr(0, bytes.size() / 2));
  temp.Write("workflow.xml", "<?xml version=\"1.0\"?>\n<Workflow></Workflow>\n");
  for (const char* name : {"cut.cfs", "workflow.xml"}) {
    ASPathName path = Path(temp.Windows(name));
    ASFile file = nullptr;
    ASSERT_EQ(ASFileSysOpenFile(ASGetDefaultFileSys(), path, ASFILE_READ, &file), 0);
    ASStm in = ASFileStmRdOpen(file, 0);
    EXPECT_EQ(ASCabReadFromStream(in), nullptr) << name;
    ASStmClose(in);
    ASFileClose(file);
    ASFileSysReleasePath(nullptr, path);
  }
}

TEST(Cabinet, EnumerationFollowsInsertionOrder) {
  ASCab cab = ASCabNew();
  for (const char* key : {"zeta", "alpha", "mid", "beta"}) ASCabPutInt(cab, key, 1);
  ASCabPutInt(cab, "alpha", 2);  // a replaced value keeps its place
  ASCabRemove(cab, "mid");
  ASCabPutInt(cab, "mid", 3);  // a removed and re-added key goes last
  EXPECT_EQ(Keys(cab), (std::vector<std::string>{"zeta", "alpha", "beta", "mid"}));
  int visited = 0;
  ASCabEnum(
      cab, [](ASCab, const char*, ASCabValueType, void* data) -> ASBool { return ++*static_cast<int*>(data) < 2; },
      &visited);
  EXPECT_EQ(visited, 2);
  ASCabDestroy(cab);
}

TEST(Cabinet, GettersAnswerTheirDefaultForMissingKeysAndOtherTypes) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "int", 5);
  ASCabPutBool(cab, "bool", true);
  EXPECT_EQ(ASCabGetInt(cab, "missing", 7), 7);
  EXPECT_EQ(ASCabGetInt(cab, "bool", 7), 7);
  EXPECT_EQ(ASCabGetBool(cab, "int", false), false);
  EXPECT_EQ(ASCabGetDouble(cab, "int", 1.5), 1.5);
  EXPECT_EQ(ASCabGetCab(cab, "int"), nullptr);
  EXPECT_EQ(ASCabGetText(cab, "int"), nullptr);
  EXPECT_EQ(ASCabGetString(cab, "int"), nullptr);
  EXPECT_EQ(ASCabGetType(cab, "missing"), kASValueUncertain);
  EXPECT_FALSE(ASCabKnown(cab, "missing"));
  ASCabDestroy(cab);
}

TEST(Cabinet, PutValuesBelongToTheCabinetAndPointersDieWithTheLastHolder) {
  gDestroyed = 0;
  ASCab cab = ASCabNew();
  ASText text = host::NewText(u"owned");
  ASCabPutText(cab, "t", text);
  EXPECT_EQ(ASCabGetText(cab, "t"), text);             // borrowed: the same object
  ASCabPutText(cab, "t", text);                        // putting it again changes nothing
  ASCabPutText(cab, "t", host::NewText(u"replaced"));  // the old one is destroyed (ASan watches)
  ASCabPutText(cab, "t", nullptr);                     // null removes
  EXPECT_FALSE(ASCabKnown(cab, "t"));

  static int object;
  ASCabPutPointer(cab, "p", "AVDoc", &object, &CountDestroy);
  EXPECT_EQ(ASCabGetPointer(cab, "p", "AVDoc"), &object);
  EXPECT_EQ(ASCabGetPointer(cab, "p", "PDDoc"), nullptr);
  ASCab dup = ASCabDup(cab);
  EXPECT_EQ(ASCabGetPointer(dup, "p", "AVDoc"), &object);
  ASCabDestroy(cab);
  EXPECT_EQ(gDestroyed, 0);
  ASCabDestroy(dup);
  EXPECT_EQ(gDestroyed, 1);
  // A destroy procedure that raises: the cabinet goes all the same, and nothing leaves the host.
  ASCab raising = ASCabNew();
  ASCabPutPointer(raising, "p", "AVDoc", &object, [](void*) { throw HostException{genErrGeneral}; });
  ASCabPutInt(raising, "after", 1);
  EXPECT_NO_THROW(ASCabRemove(raising, "p"));
  ASCabPutPointer(raising, "q", "AVDoc", &object, [](void*) { throw 7; });
  EXPECT_NO_THROW(ASCabDestroy(raising));

  ASCab parent = ASCabNew();
  ASCab child = ASCabNew();
  ASCabPutCab(parent, "child", child);
  ASCab detached = ASCabDetachCab(parent, "child");
  EXPECT_EQ(detached, child);
  EXPECT_FALSE(ASCabKnown(parent, "child"));
  ASCabDestroy(detached);
  ASCabDestroy(parent);
}

TEST(Cabinet, MungeCopiesAllOrOnlyMissingKeys) {
  struct Case {
    ASCabMungeAction action;
    ASInt32 shared;
    std::vector<std::string> keys;
  } cases[] = {{kASCabReplace, 2, {"shared", "own", "extra"}}, {kASCabDontReplace, 1, {"shared", "own", "extra"}}};
  for (const Case& c : cases) {
    ASCab cab = ASCabNew();
    ASCabPutInt(cab, "shared", 1);
    ASCabPutInt(cab, "own", 1);
    ASCab defaults = ASCabNew();
    ASCabPutInt(defaults, "shared", 2);
    ASCab sub = ASCabNew();
    ASCabPutInt(sub, "x", 9);
    ASCabPutCab(defaults, "extra", sub);
    ASCabMunge(cab, defaults, c.action);
    EXPECT_EQ(ASCabGetInt(cab, "shared", 0), c.shared) << c.action;
    EXPECT_EQ(Keys(cab), c.keys);
    // copies: the source keeps its own
    EXPECT_NE(ASCabGetCab(cab, "extra"), ASCabGetCab(defaults, "extra"));
    ASCabDestroy(defaults);
    EXPECT_EQ(ASCabGetInt(ASCabGetCab(cab, "extra"), "x", 0), 9);
    ASCabDestroy(cab);
  }
}

TEST(Cabinet, MakeEmptyAndDup) {
  ASCab cab = EveryKind();
  ASCab dup = ASCabDup(cab);
  EXPECT_TRUE(ASCabEqual(cab, dup));
  ASCabPutInt(ASCabGetCab(dup, "sub"), "NumItems", 3);  // a deep copy
  EXPECT_FALSE(ASCabEqual(cab, dup));
  ASCabMakeEmpty(cab);
  EXPECT_EQ(ASCabNumEntries(cab), 0);
  ASCabDestroy(cab);
  ASCabDestroy(dup);
}

}  // namespace
