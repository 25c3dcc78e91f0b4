// Cos objects as handles: types, containers, raw strings, streams, copies and handle lifetime.
#include <cstdio>
#include <cstring>
#include <functional>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>

#include "host/api/core/HostStream.h"
#include "host/api/pdf/CosTable.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

std::string ReadAll(ASStm stm) {
  std::string out;
  char buffer[100];
  ASTArraySize n;
  while ((n = ASStmRead(buffer, 1, sizeof buffer, stm)) > 0) out.append(buffer, static_cast<size_t>(n));
  ASStmClose(stm);
  return out;
}

struct NewDoc {
  NewDoc() : doc(PDDocCreate()), cos(PDDocGetCosDoc(doc)) {}
  ~NewDoc() { PDDocClose(doc); }
  PDDoc doc;
  CosDoc cos;
};

}  // namespace

TEST(PdfCos, TypeCodesFollowTheHostNumbering) {
  NewDoc d;
  ASStm data = ASMemStmRdOpen("abc", 3);
  CosObj stream = CosNewStream(d.cos, 1, data, 0, 0, CosNewNull(), CosNewNull(), -1);
  ASStmClose(data);
  struct {
    CosObj obj;
    CosType type;
  } cases[] = {
      {CosNewNull(), 0},
      {CosNewInteger(d.cos, 0, 7), 1},
      {CosNewFixed(d.cos, 0, 0x18000), 2},
      {CosNewBoolean(d.cos, 0, 1), 3},
      {CosNewName(d.cos, 0, A("Foo")), 4},
      {CosNewString(d.cos, 0, "x", 1), 5},
      {CosNewDict(d.cos, 0, 2), 6},
      {CosNewArray(d.cos, 0, 2), 7},
      {stream, 8},
  };
  for (auto& c : cases) EXPECT_EQ(CosObjGetType(c.obj), c.type);
  EXPECT_EQ(CosFixedValue(cases[2].obj), 0x18000);
  EXPECT_EQ(CosIntegerValue(cases[1].obj), 7);
  EXPECT_STREQ(host::AtomText(CosNameValue(cases[4].obj)).c_str(), "Foo");
  EXPECT_EQ(HostErrorOf([&] { CosIntegerValue(cases[5].obj); }), cosErrBadType);
}

TEST(PdfCos, DictionariesArraysAndEnumerationWorkOnSharedObjects) {
  NewDoc d;
  CosObj dict = CosNewDict(d.cos, 1, 4);
  EXPECT_TRUE(CosObjIsIndirect(dict));
  EXPECT_GT(CosObjGetID(dict), 0);
  CosObj inner = CosNewArray(d.cos, 0, 0);
  CosDictPut(dict, A("Kids"), inner);
  // The value taken out is the same object: a change through it shows in the dictionary.
  CosObj got = CosDictGet(dict, A("Kids"));
  CosArrayInsert(got, 0, CosNewInteger(d.cos, 0, 1));
  CosArrayPut(got, 2, CosNewInteger(d.cos, 0, 3));  // past the end: grows with a null
  EXPECT_EQ(CosArrayLength(CosDictGet(dict, A("Kids"))), 3);
  EXPECT_EQ(CosObjGetType(CosArrayGet(got, 1)), CosNull);
  EXPECT_EQ(CosObjGetType(CosArrayGet(got, 99)), CosNull);
  CosDictPut(dict, A("A"), CosNewInteger(d.cos, 0, 1));
  EXPECT_TRUE(CosDictKnown(dict, A("A")));
  CosDictRemove(dict, A("A"));
  EXPECT_FALSE(CosDictKnown(dict, A("A")));
  EXPECT_EQ(CosObjGetType(CosDictGet(dict, A("Missing"))), CosNull);

  CosDictPut(dict, A("B"), CosNewInteger(d.cos, 0, 2));
  std::vector<std::string> keys;
  auto proc = [](CosObj key, CosObj, void* data) -> ASBool {
    static_cast<std::vector<std::string>*>(data)->push_back(host::AtomText(CosNameValue(key)));
    return 1;
  };
  EXPECT_TRUE(CosObjEnum(dict, proc, &keys));
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "Kids"}));
  auto stop = [](CosObj, CosObj, void*) -> ASBool { return 0; };
  EXPECT_FALSE(CosObjEnum(dict, stop, nullptr));

  // A direct container cannot be put inside itself (the writer would never finish); through an
  // indirect object a loop is fine.
  CosObj outer = CosNewArray(d.cos, 0, 0);
  CosObj middle = CosNewDict(d.cos, 0, 0);
  CosArrayInsert(outer, 0, middle);
  EXPECT_EQ(HostErrorOf([&] { CosDictPut(middle, A("Up"), outer); }), cosErrBadArgument);
  EXPECT_EQ(HostErrorOf([&] { CosArrayPut(outer, 1, outer); }), cosErrBadArgument);
  CosDictPut(dict, A("Self"), dict);
  EXPECT_EQ(CosObjGetID(CosDictGet(dict, A("Self"))), CosObjGetID(dict));
}

TEST(PdfCos, StringsAreRawBytesIncludingZeros) {
  NewDoc d;
  const char bytes[] = {'\xFE', '\xFF', 0, 'a', 0, 'b'};
  CosObj s = CosNewString(d.cos, 0, bytes, 6);
  ASTArraySize n = 0;
  char* value = CosStringValue(s, &n);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(std::memcmp(value, bytes, 6), 0);
  EXPECT_EQ(CosCopyStringValue(s, nullptr, 0, &n), nullptr);
  EXPECT_EQ(n, 6);
  char buffer[4] = {};
  CosCopyStringValue(s, buffer, 3, &n);
  EXPECT_EQ(std::memcmp(buffer, bytes, 3), 0);
}

TEST(PdfCos, StreamsStoreGivenOrPlainDataAndOpenDecoded) {
  qvtest::TempTree tree;
  std::string plain(2000, 'x');
  {
    NewDoc d;
    CosObj root = CosDocGetRoot(d.cos);
    // Plain data to be encoded when written.
    ASStm in = ASMemStmRdOpen(plain.data(), static_cast<ASUns32>(plain.size()));
    CosObj encoded = CosNewStream(d.cos, 1, in, 0, 1, CosNewNull(), CosNewNull(), -1);
    ASStmClose(in);
    CosDictPut(root, A("Plain"), encoded);
    // Data given as-is: the first 4 bytes are skipped, 5 taken.
    ASStm in2 = ASMemStmRdOpen("skipHELLOtail", 13);
    CosObj raw = CosNewStream(d.cos, 1, in2, 4, 0, CosNewNull(), CosNewNull(), 5);
    ASStmClose(in2);
    CosDictPut(root, A("Raw"), raw);
    EXPECT_EQ(ReadAll(CosStreamOpenStm(raw, cosOpenFiltered)), "HELLO");
    Path out(tree.WindowsW("streams.pdf"));
    PDDocSave(d.doc, PDSaveFull | PDSaveCollectGarbage, out.name, nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(QpdfCheck(tree.Linux("streams.pdf")));
  Doc reopened(tree, "streams.pdf");
  CosObj root = CosDocGetRoot(PDDocGetCosDoc(reopened.doc));
  CosObj plainStream = CosDictGet(root, A("Plain"));
  EXPECT_EQ(ReadAll(CosStreamOpenStm(plainStream, cosOpenFiltered)), plain);
  // It was compressed on the way out.
  EXPECT_LT(CosStreamLength(plainStream), 200);
  EXPECT_EQ(host::AtomText(CosNameValue(CosDictGet(CosStreamDict(plainStream), A("Filter")))), "FlateDecode");
}

TEST(PdfCos, CopiesAreShallowOrDeepAndCrossDocuments) {
  NewDoc a, b;
  CosObj shared = CosNewDict(a.cos, 1, 0);
  CosObj dict = CosNewDict(a.cos, 1, 0);
  CosObj arr = CosNewArray(a.cos, 0, 0);
  CosArrayInsert(arr, 0, shared);
  CosDictPut(dict, A("Arr"), arr);

  // Same document, shallow: direct parts are copied, indirect ones stay shared.
  CosObj copy = CosObjCopy(dict, a.cos, 0);
  EXPECT_TRUE(CosObjIsIndirect(copy));
  EXPECT_NE(CosObjGetID(copy), CosObjGetID(dict));
  CosArrayInsert(CosDictGet(copy, A("Arr")), 0, CosNewInteger(a.cos, 0, 1));
  EXPECT_EQ(CosArrayLength(CosDictGet(dict, A("Arr"))), 1);
  EXPECT_EQ(CosObjGetID(CosArrayGet(CosDictGet(copy, A("Arr")), 1)), CosObjGetID(shared));

  // Deep: indirect sub-objects are copied once each, loops included; pages stay shared.
  CosDictPut(shared, A("Back"), dict);
  PDPage newPage = PDDocCreatePage(a.doc, PDBeforeFirstPage, ASFixedRect{0, Int32ToFixed(100), Int32ToFixed(100), 0});
  CosObj page = PDPageGetCosObj(newPage);
  PDPageRelease(newPage);
  CosDictPut(shared, A("Page"), page);
  CosObj deep{};
  ASErrorCode deepCode = HostErrorOf([&] { deep = CosObjCopy(dict, a.cos, 1); });
  ASSERT_EQ(deepCode, 0) << std::hex << deepCode;
  CosObj deepShared = CosArrayGet(CosDictGet(deep, A("Arr")), 0);
  EXPECT_NE(CosObjGetID(deepShared), CosObjGetID(shared));
  EXPECT_EQ(CosObjGetID(CosDictGet(deepShared, A("Back"))), CosObjGetID(deep));
  EXPECT_EQ(CosObjGetID(CosDictGet(deepShared, A("Page"))), CosObjGetID(page));

  // Into another document: the copy and what it refers to belong to that document.
  CosObj foreign{};
  ASErrorCode code = HostErrorOf([&] { foreign = CosObjCopy(dict, b.cos, 1); });
  ASSERT_EQ(code, 0) << std::hex << code;
  EXPECT_EQ(CosObjGetDoc(foreign), b.cos);
  EXPECT_EQ(CosObjGetDoc(CosArrayGet(CosDictGet(foreign, A("Arr")), 0)), b.cos);
  EXPECT_EQ(PDDocFromCosDoc(CosObjGetDoc(foreign)), b.doc);
  // A page of the source is not dragged along: the reference becomes null.
  EXPECT_EQ(CosObjGetType(CosDictGet(CosArrayGet(CosDictGet(foreign, A("Arr")), 0), A("Page"))), CosNull);
  EXPECT_EQ(PDDocGetNumPages(b.doc), 0);

  // Objects of one document cannot be stored into another.
  EXPECT_EQ(HostErrorOf([&] { CosDictPut(CosDocGetRoot(b.cos), A("X"), dict); }), cosErrDocMismatch);
}

TEST(PdfCos, HandlesOfAClosedDocumentAreRefused) {
  PDDoc doc = PDDocCreate();
  CosObj root = CosDocGetRoot(PDDocGetCosDoc(doc));
  QPDFObjectHandle viaAccessor = host::CosToQpdf(root);
  EXPECT_TRUE(viaAccessor.isDictionary());
  EXPECT_EQ(host::CosFromQpdf(doc, viaAccessor).b, root.b);  // indirect objects keep their slot
  PDDocClose(doc);
  EXPECT_EQ(HostErrorOf([&] { CosObjGetType(root); }), cosErrInvalidObj);
}

// Encoding applies the general filters the dictionary names; image filters count as applied already.
// Decoded reading undoes the general ones only, so image data comes back as it was given.
TEST(PdfCos, EncodedStreamsApplyGeneralFiltersAndKeepImageData) {
  struct Case {
    const char* filter;  // PDF syntax of the /Filter value
    const char* storedFilter;  // what /Filter holds in the saved file
    bool decodableByQpdf;
  } cases[] = {
      {"/FlateDecode", "/FlateDecode", true},
      {"[ /ASCII85Decode /FlateDecode ]", "/FlateDecode", true},
      {"[ /AHx /RL ]", "[ /AHx /RL ]", true},
      {"/LZWDecode", "/FlateDecode", true},
      {"[ /FlateDecode /DCTDecode ]", "[ /FlateDecode /DCTDecode ]", false},
      {"/DCTDecode", "/DCTDecode", false},
  };
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7) % 251 + (i % 13 == 0 ? 0 : 3));
  bytes += std::string(9, '\0');  // an all-zero group for ASCII85's "z"
  // A real JPEG where the data counts as DCT-coded: the checker decodes it.
  Pl_Buffer jpegOut("jpeg");
  Pl_DCT dct("dct", &jpegOut, 20, 10, 1, JCS_GRAYSCALE);
  std::string gray(200, '\x80');
  dct.write(reinterpret_cast<const unsigned char*>(gray.data()), gray.size());
  dct.finish();
  std::unique_ptr<Buffer> jpegBuffer(jpegOut.getBuffer());
  const std::string jpeg(reinterpret_cast<const char*>(jpegBuffer->getBuffer()), jpegBuffer->getSize());
  for (auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const std::string& payload = c.decodableByQpdf ? bytes : jpeg;
    qvtest::TempTree tree;
    {
      NewDoc d;
      CosObj attrs = CosNewDict(d.cos, 0, 1);
      std::string filterText = c.filter;
      CosDictPut(attrs, A("Filter"), host::CosFromQpdf(d.cos, QPDFObjectHandle::parse(filterText)));
      CosDictPut(attrs, A("Length"), CosNewInteger(d.cos, 0, 5));
      ASStm in = ASMemStmRdOpen(payload.data(), static_cast<ASUns32>(payload.size()));
      CosObj stream = CosNewStream(d.cos, 1, in, 0, 1, attrs, CosNewNull(), -1);
      ASStmClose(in);
      EXPECT_EQ(ReadAll(CosStreamOpenStm(stream, cosOpenFiltered)), payload);
      CosDictPut(CosDocGetRoot(d.cos), A("Data"), stream);
      Path out(tree.WindowsW("filters.pdf"));
      PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
    }
    const std::string path = tree.Linux("filters.pdf");
    ASSERT_TRUE(QpdfCheck(path));
    Doc reopened(tree, "filters.pdf");
    CosObj stream = CosDictGet(CosDocGetRoot(PDDocGetCosDoc(reopened.doc)), A("Data"));
    EXPECT_EQ(ReadAll(CosStreamOpenStm(stream, cosOpenFiltered)), payload);
    EXPECT_EQ(host::CosToQpdf(CosStreamDict(stream)).getKey("/Filter").unparse(), c.storedFilter);
    if (c.decodableByQpdf) {
      // The independent reader decodes the stored data to the payload.
      auto shown = qvtest::RunProgram({"qpdf", "--show-object=" + std::to_string(CosObjGetID(stream)),
                                       "--filtered-stream-data", path});
      EXPECT_EQ(shown.output, payload);
    }
  }
}

// A name tree's reading survives the Cos edits of a merge that touch other objects and is read again
// after a Cos edit of one of its nodes or arrays. The probe is a key written past its leaf's /Limits
// behind the document's back: a kept reading goes down by /Limits and misses it, a new one finds it.
TEST(PdfCos, NameTreeReadingFollowsCosEditsOfItsOwnObjectsOnly) {
  struct Edit {
    const char* what;
    bool drops;
    std::function<void(CosDoc, CosObj root, CosObj leaf)> edit;
  };
  auto item = [](CosObj dict, const char* key) { return CosDictGet(dict, A(key)); };
  const Edit edits[] = {
      {"a new array", false, [](CosDoc cos, CosObj, CosObj) { CosArrayInsert(CosNewArray(cos, 0, 1), 0, CosNewInteger(cos, 0, 1)); }},
      {"the catalog", false, [](CosDoc cos, CosObj, CosObj) { CosDictPut(CosDocGetRoot(cos), A("Lang"), CosNewString(cos, 0, "en", 2)); }},
      {"a value", false, [&](CosDoc cos, CosObj, CosObj leaf) { CosArrayPut(CosArrayGet(item(leaf, "Names"), 1), 0, CosNewInteger(cos, 0, 9)); }},
      {"the leaf, a key", true, [](CosDoc cos, CosObj, CosObj leaf) { CosDictPut(leaf, A("Foo"), CosNewInteger(cos, 0, 1)); }},
      {"the leaf, a removal", true, [](CosDoc, CosObj, CosObj leaf) { CosDictRemove(leaf, A("Foo")); }},
      {"the leaf's /Names", true, [&](CosDoc cos, CosObj, CosObj leaf) { CosArrayPut(item(leaf, "Names"), 1, CosNewInteger(cos, 0, 9)); }},
      {"the leaf's /Limits", true, [&](CosDoc cos, CosObj, CosObj leaf) { CosArrayPut(item(leaf, "Limits"), 0, CosNewString(cos, 0, "k", 1)); }},
      {"the root's /Kids", true, [&](CosDoc, CosObj root, CosObj) { CosArrayRemoveNth(item(root, "Kids"), 0); }},
      {"the first leaf, destroyed", true, [&](CosDoc, CosObj root, CosObj) { CosObjDestroy(CosArrayGet(item(root, "Kids"), 0)); }},
  };
  for (const Edit& e : edits) {
    NewDoc d;
    PDNameTree tree = PDDocCreateNameTree(d.doc, A("Dests"));
    for (int i = 0; i <= 64; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "k%03d", i);
      CosObj value = CosNewArray(d.cos, 0, 1);
      CosArrayInsert(value, 0, CosNewInteger(d.cos, 0, i));
      PDNameTreePut(tree, CosNewString(d.cos, 0, key, 4), value);
    }
    const CosObj root{tree.a, tree.b};
    CosObj kids = item(root, "Kids");
    ASSERT_GE(CosArrayLength(kids), 2) << "the root split into leaves";
    CosObj leaf = CosArrayGet(kids, CosArrayLength(kids) - 1);
    CosObj value;
    ASSERT_TRUE(PDNameTreeGet(tree, "k064", 4, &value));
    QPDFObjectHandle names = host::CosToQpdf(item(leaf, "Names"));
    names.appendItem(QPDFObjectHandle::newString("zz"));
    names.appendItem(QPDFObjectHandle::newInteger(5));
    e.edit(d.cos, root, leaf);
    EXPECT_EQ(PDNameTreeGet(tree, "zz", 2, &value) != 0, e.drops) << e.what;
  }
}
