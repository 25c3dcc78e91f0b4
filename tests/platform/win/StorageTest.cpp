#include "platform/win/Windows.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string DataFile(const std::string& name) { return QvLinuxToWindowsPath(qvtest::DataPath("msg/" + name)); }

struct Holder {
  IStorage* storage = nullptr;
  ~Holder() {
    if (storage) storage->Release();
  }
};

std::vector<std::u16string> ElementNames(IStorage* storage, std::vector<DWORD>* types = nullptr) {
  std::vector<std::u16string> names;
  IEnumSTATSTG* e = nullptr;
  EXPECT_EQ(storage->EnumElements(0, nullptr, 0, &e), S_OK);
  if (!e) return names;
  STATSTG stat;
  ULONG fetched = 0;
  while (e->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
    names.emplace_back(stat.pwcsName);
    if (types) types->push_back(stat.type);
    CoTaskMemFree(stat.pwcsName);
  }
  e->Release();
  return names;
}

std::string ReadStream(IStorage* storage, const char16_t* name) {
  IStream* s = nullptr;
  if (storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s) != S_OK) return "<none>";
  std::string bytes;
  char buffer[7];  // odd size: reads that end inside the stream and at its end
  ULONG read = 0;
  while (s->Read(buffer, sizeof(buffer), &read) == S_OK && read > 0) bytes.append(buffer, read);
  s->Release();
  return bytes;
}

std::string SystemMessage(HRESULT hr) {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr), 0, text,
                 sizeof(text), nullptr);
  return text;
}

// A compound file of directory entries only (512-byte sectors, one allocation-table sector), so that tests
// can give the directory any shape.
struct DirEntry {
  std::u16string name;
  BYTE type;  // 1 storage, 2 stream, 5 root
  DWORD left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
};

void Put32(std::string& b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, size_t at, DWORD v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string BuildCompoundFile(const std::vector<DirEntry>& entries) {
  const size_t dirSectors = (entries.size() + 3) / 4;
  const size_t fatSectors = (1 + dirSectors + 127) / 128;
  std::string b(512 * (1 + fatSectors + dirSectors), '\0');
  const BYTE sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(&b[0], sig, 8);
  Put16(b, 0x18, 0x3E);
  Put16(b, 0x1A, 3);
  Put16(b, 0x1C, 0xFFFE);
  Put16(b, 0x1E, 9);
  Put16(b, 0x20, 6);
  Put32(b, 0x2C, static_cast<DWORD>(fatSectors));
  Put32(b, 0x30, static_cast<DWORD>(fatSectors));
  Put32(b, 0x38, 4096);
  Put32(b, 0x3C, 0xFFFFFFFE);
  Put32(b, 0x44, 0xFFFFFFFE);
  for (int i = 0; i < 109; ++i) Put32(b, 0x4C + 4 * i, i < static_cast<int>(fatSectors) ? i : 0xFFFFFFFF);
  std::vector<DWORD> fat((fatSectors * 128), 0xFFFFFFFF);
  for (size_t i = 0; i < fatSectors; ++i) fat[i] = 0xFFFFFFFD;
  for (size_t i = 0; i < dirSectors; ++i)
    fat[fatSectors + i] = i + 1 < dirSectors ? static_cast<DWORD>(fatSectors + i + 1) : 0xFFFFFFFE;
  for (size_t i = 0; i < fat.size(); ++i) Put32(b, 512 + 4 * i, fat[i]);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 512 * (1 + fatSectors) + 128 * i;
    const DirEntry& e = entries[i];
    for (size_t k = 0; k < e.name.size(); ++k) Put16(b, at + 2 * k, e.name[k]);
    Put16(b, at + 64, static_cast<DWORD>(2 * (e.name.size() + 1)));
    b[at + 66] = static_cast<char>(e.type);
    b[at + 67] = 1;
    Put32(b, at + 68, e.left);
    Put32(b, at + 72, e.right);
    Put32(b, at + 76, e.child);
    Put32(b, at + 116, 0xFFFFFFFE);
  }
  return b;
}

// Storages nested `depth` levels below the root, one in another.
std::string NestedStorages(int depth) {
  std::vector<DirEntry> entries{{u"Root Entry", 5}};
  for (int i = 1; i <= depth; ++i) {
    entries[i - 1].child = i;
    entries.push_back({u"s" + std::u16string(1, u'a' + i % 26), 1});
  }
  return BuildCompoundFile(entries);
}

// `count` streams under the root, each the right sibling of the one before (a degenerate tree).
std::string SiblingChain(int count) {
  std::vector<DirEntry> entries{{u"Root Entry", 5}};
  entries[0].child = 1;
  for (int i = 1; i <= count; ++i) {
    std::u16string name = u"n";
    for (char c : std::to_string(i)) name += char16_t(c);
    entries.push_back({name, 2});
    if (i < count) entries.back().right = i + 1;
  }
  return BuildCompoundFile(entries);
}

}  // namespace

TEST(Storage, TellsCompoundFilesFromOthers) {
  qvtest::TempTree tree;
  tree.Write("text.msg", "plain text that is long enough");
  tree.Write("short", "\xD0\xCF");
  EXPECT_EQ(StgIsStorageFile(DataFile("oxmsg-plain.msg").c_str()), S_OK);
  EXPECT_EQ(StgIsStorageFile(tree.WindowsW("text.msg").c_str()), S_FALSE);
  EXPECT_EQ(StgIsStorageFile(tree.WindowsW("short").c_str()), S_FALSE);
  EXPECT_EQ(StgIsStorageFile(tree.WindowsW("missing.msg").c_str()), STG_E_FILENOTFOUND);

  IStorage* s = nullptr;
  EXPECT_EQ(StgOpenStorage(tree.WindowsW("text.msg").c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &s),
            STG_E_INVALIDHEADER);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(StgOpenStorage(tree.WindowsW("missing.msg").c_str(), nullptr, STGM_READ, nullptr, 0, &s), STG_E_FILENOTFOUND);
}

TEST(Storage, StatusCodesHaveTheirSystemTexts) {
  EXPECT_EQ(SystemMessage(STG_E_FILENOTFOUND), "%1 could not be found.\r\n");
  EXPECT_EQ(SystemMessage(STG_E_INVALIDHEADER), "The file %1 is not a valid compound file.\r\n");
  EXPECT_EQ(SystemMessage(STG_E_DOCFILECORRUPT), "The docfile has been corrupted.\r\n");
}

TEST(Storage, OpensReadOnlyOnly) {
  IStorage* s = nullptr;
  for (DWORD mode : {STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGM_WRITE, STGM_READ | STGM_TRANSACTED})
    EXPECT_EQ(StgOpenStorage(DataFile("oxmsg-plain.msg").c_str(), nullptr, mode, nullptr, 0, &s), STG_E_ACCESSDENIED) << mode;
  Holder h;
  ASSERT_EQ(StgOpenStorage(DataFile("oxmsg-plain.msg").c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                           &h.storage),
            S_OK);
  IStream* stream = nullptr;
  EXPECT_EQ(h.storage->OpenStream(u"__substg1.0_0037001F", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream),
            STG_E_ACCESSDENIED);
  EXPECT_EQ(stream, nullptr);
}

TEST(Storage, EnumeratesInCompoundFileOrderWhateverTheWriterKept) {
  // The writer of this file keeps children in the order it was given, not in the file's order of names.
  Holder h;
  const std::u16string path = DataFile("perl-senders.msg");
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &h.storage), S_OK);
  STATSTG stat;
  ASSERT_EQ(h.storage->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(stat.pwcsName), path);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STORAGE));
  CoTaskMemFree(stat.pwcsName);

  std::vector<DWORD> types;
  const auto names = ElementNames(h.storage, &types);
  const std::vector<std::u16string> expected{
      u"__substg1.0_001A001F", u"__substg1.0_0037001F", u"__substg1.0_0C1A001F", u"__substg1.0_0C1F001F",
      u"__substg1.0_0E03001F", u"__substg1.0_0E04001F", u"__substg1.0_1000001F", u"__substg1.0_3001001E",
      u"__substg1.0_3003001F", u"__substg1.0_39FE001F", u"__substg1.0_403E001F", u"__properties_version1.0",
      u"__recip_version1.0_#00000000", u"__recip_version1.0_#00000001"};
  EXPECT_EQ(names, expected);
  ASSERT_EQ(types.size(), expected.size());
  EXPECT_EQ(types.back(), static_cast<DWORD>(STGTY_STORAGE));
  EXPECT_EQ(types.front(), static_cast<DWORD>(STGTY_STREAM));

  // Names compare without regard to case, as the file's order does.
  EXPECT_EQ(ReadStream(h.storage, u"__SUBSTG1.0_0037001f"), std::string("S\0t\0a\0t\0u\0s\0 \0u\0p\0d\0a\0t\0e\0", 26));
  EXPECT_EQ(ReadStream(h.storage, u"__substg1.0_3001001E"), "Caf\xE9 list");
  IStream* stream = nullptr;
  EXPECT_EQ(h.storage->OpenStream(u"__recip_version1.0_#00000000", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream),
            STG_E_FILENOTFOUND);
  EXPECT_EQ(h.storage->OpenStream(u"__substg1.0_FFFF001F", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream),
            STG_E_FILENOTFOUND);
  IStorage* sub = nullptr;
  EXPECT_EQ(h.storage->OpenStorage(u"__substg1.0_0037001F", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub),
            STG_E_FILENOTFOUND);
}

TEST(Storage, ChildrenOutliveTheirParentAndHoldTheFile) {
  const std::u16string path = DataFile("perl-senders.msg");
  IStorage* root = nullptr;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
  IStorage* recipient = nullptr;
  ASSERT_EQ(root->OpenStorage(u"__recip_version1.0_#00000001", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                              &recipient),
            S_OK);
  EXPECT_EQ(root->Release(), 0u);

  // Exclusive sharing: no other reader while a storage object of the file lives.
  HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  STATSTG stat;
  ASSERT_EQ(recipient->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(stat.pwcsName), u"__recip_version1.0_#00000001");
  CoTaskMemFree(stat.pwcsName);
  EXPECT_EQ(ReadStream(recipient, u"__substg1.0_3001001F"), std::string("I\0r\0i\0s\0 \0C\0o\0p\0y\0", 18));
  IStream* props = nullptr;
  ASSERT_EQ(recipient->OpenStream(u"__properties_version1.0", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &props), S_OK);
  recipient->Release();
  ASSERT_EQ(props->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(stat.cbSize.QuadPart, 24u);
  BYTE bytes[64];
  ULONG read = 0;
  EXPECT_EQ(props->Read(bytes, sizeof(bytes), &read), S_OK);
  EXPECT_EQ(read, 24u);
  EXPECT_EQ(bytes[8] | (bytes[9] << 8), 0x0003);   // type
  EXPECT_EQ(bytes[10] | (bytes[11] << 8), 0x0C15);  // id
  EXPECT_EQ(bytes[16], 2);                          // CC
  props->Release();

  other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
}

TEST(Storage, RefusesDamagedDirectories) {
  qvtest::TempTree tree;
  const std::string good = qvtest::ReadBytes(qvtest::DataPath("msg/oxmsg-plain.msg"));
  ASSERT_GT(good.size(), 4096u);
  tree.Write("truncated.msg", good.substr(0, 1536));
  tree.Write("nested-ok.msg", NestedStorages(kQvMaxStorageDepth));
  tree.Write("nested-deep.msg", NestedStorages(kQvMaxStorageDepth + 1));
  tree.Write("chain-ok.msg", SiblingChain(3000));
  tree.Write("chain-long.msg", SiblingChain(kQvMaxDirectoryPath + 10));
  std::vector<DirEntry> dangling{{u"Root Entry", 5}, {u"a", 2}};
  dangling[0].child = 1;
  dangling[1].right = 7;
  tree.Write("dangling.msg", BuildCompoundFile(dangling));
  // The library takes a sibling of the root for another root (and loses the first): refused.
  std::vector<DirEntry> rootSibling{{u"Root Entry", 5}, {u"a", 2}, {u"b", 2}};
  rootSibling[0].child = 1;
  rootSibling[0].right = 2;
  tree.Write("root-sibling.msg", BuildCompoundFile(rootSibling));
  std::vector<DirEntry> rootStream{{u"Root Entry", 2}, {u"a", 2}};
  rootStream[0].child = 1;
  tree.Write("root-stream.msg", BuildCompoundFile(rootStream));

  struct Case {
    std::u16string path;
    HRESULT expected;
  } cases[] = {
      {DataFile("perl-damaged.msg"), STG_E_DOCFILECORRUPT},  // a storage that is its own child
      {tree.WindowsW("truncated.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("nested-deep.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("chain-long.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("dangling.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("root-sibling.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("root-stream.msg"), STG_E_DOCFILECORRUPT},
      {tree.WindowsW("nested-ok.msg"), S_OK},
      {tree.WindowsW("chain-ok.msg"), S_OK},
  };
  for (const Case& c : cases) {
    Holder h;
    EXPECT_EQ(StgOpenStorage(c.path.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &h.storage), c.expected)
        << QvUtf16ToUtf8(c.path);
    EXPECT_EQ(h.storage != nullptr, c.expected == S_OK);
  }

  // The deepest storage the layer accepts can be reached; the long sibling chain enumerates in order.
  Holder nested;
  ASSERT_EQ(StgOpenStorage(tree.WindowsW("nested-ok.msg").c_str(), nullptr, STGM_READ, nullptr, 0, &nested.storage), S_OK);
  IStorage* current = nested.storage;
  current->AddRef();
  int depth = 0;
  for (;;) {
    const auto names = ElementNames(current);
    if (names.empty()) break;
    IStorage* next = nullptr;
    ASSERT_EQ(current->OpenStorage(names[0].c_str(), nullptr, STGM_READ, nullptr, 0, &next), S_OK);
    current->Release();
    current = next;
    ++depth;
  }
  current->Release();
  EXPECT_EQ(depth, kQvMaxStorageDepth);

  Holder chain;
  ASSERT_EQ(StgOpenStorage(tree.WindowsW("chain-ok.msg").c_str(), nullptr, STGM_READ, nullptr, 0, &chain.storage), S_OK);
  const auto names = ElementNames(chain.storage);
  ASSERT_EQ(names.size(), 3000u);
  EXPECT_EQ(names[0], u"n1");
  EXPECT_EQ(names[9], u"n10");    // shorter names first
  EXPECT_EQ(names[99], u"n100");
  EXPECT_TRUE(std::is_sorted(names.begin() + 9, names.begin() + 99));
}
