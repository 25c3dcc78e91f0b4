// PDF objects as XML and back: the element of each object kind, identity within one run, cycles that
// end, and objects of real files written, read into a new document, saved and compared by qpdf.
#include <tinyxml.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>

#include <functional>
#include <iterator>

#include "PageHost.h"
#include "PdfObjects.h"
#include "page/AnnotHelpers.h"
#include "page/CosObjectXml.h"
#include "page/CosObjectXmlReader.h"
#include "page/CosValueText.h"

namespace {

// The writer's return value is dropped here, so a write that fails shows up only as empty text,
// which the too-deep test relies on. Each call is one run: ids met in an earlier call are not
// remembered.
CString Xml(CosObj obj, bool expand = true, const char* key = nullptr) {
  CString text;
  WriteCosObjectAsXml(&obj, text, expand, key);
  return text;
}

// Gives the exact text expected for an element without a key; elements with a key are spelled out
// in the tests. `value` and `children` go in as they are, so a caller passes them already escaped.
// The line ending belongs to the element, so that of a child stands before its parent's closing
// tag.
CString Line(const char* type, const char* indirect, unsigned id, const char* value, const char* children = "") {
  CString line;
  line.Format("<element type=\"%s\" indirect=\"%s\" id=\"%u\" value=\"%s\">%s</element>\r\n", type, indirect, id,
              value, children);
  return line;
}

// The elements of `xml` inside one root, parsed.
struct Parsed {
  // The writer may give several sibling elements, and an XML document has just one root, hence the
  // added one. TinyXML builds its own nodes, so `text` may go once the parse is done.
  explicit Parsed(const CString& xml) {
    const std::string text = "<root>" + std::string(xml.GetString()) + "</root>";
    doc.Parse(text.c_str());
  }
  // Null when the text has no root or the root has no child element. The element belongs to `doc`,
  // so the pointer is good only while this Parsed lives.
  const TiXmlElement* First() const { return doc.RootElement() ? doc.RootElement()->FirstChildElement() : nullptr; }
  TiXmlDocument doc;
};

class CosObjectXml : public PageHost {
 protected:
  // gtest makes a new fixture for each test, so each starts with its own empty document. The
  // objects built by hand and the objects read from XML both go into it.
  void SetUp() override { ASSERT_TRUE(m_doc.CreateNew()); }
  CosDoc Cos() const { return m_doc.GetCosDoc(); }
  // The parsed XML is gone when this returns; only the Cos object and the ids put into the map
  // outlive it. The caller chooses the run: a map kept between calls carries its ids on, a cleared
  // one starts anew, and null means no identity at all.
  CosObj Read(const CString& xml, CCosXmlIdMap* ids) {
    Parsed parsed(xml);
    return ReadCosObjectFromXml(Cos(), parsed.First(), ids);
  }
  PageDocument m_doc;
};

// Direct objects carry indirect "false" and id 0. The bytes of "abc" are 61 62 63 in hex, which is
// YWJj in base64. A fixed number gets six decimals; 1.5 has an exact 16.16 form, so no rounding
// shows.
TEST_F(CosObjectXml, ScalarsAreWrittenWithTheirTypeAndValue) {
  struct {
    CosObj obj;
    CString expected;
  } cases[] = {
      {CosNewInteger(Cos(), false, 7), Line("int", "false", 0, "7")},
      {CosNewFixed(Cos(), false, FloatToASFixed(1.5)), Line("fixed", "false", 0, "1.500000")},
      {CosNewString(Cos(), false, "abc", 3), Line("text-base64", "false", 0, "YWJj")},
      {CosNewName(Cos(), false, ASAtomFromString("A&B")), Line("name", "false", 0, "A&amp;B")},
      {CosNewBoolean(Cos(), false, false), Line("bool", "false", 0, "false")},
      {CosNewNull(), Line("null", "false", 0, "")},
  };
  for (auto& c : cases) EXPECT_EQ(Xml(c.obj), c.expected);
  // The key comes after the value and has its quote escaped. With a null key, as in the cases
  // above, the attribute is left out altogether.
  CString keyed = Xml(CosNewInteger(Cos(), false, 7), true, "a\"b");
  EXPECT_EQ(keyed, "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"7\" key=\"a&quot;b\"></element>\r\n");
}

TEST_F(CosObjectXml, IndirectContainersAreExpandedOncePerRun) {
  // This one must be indirect: only then does it have an id by which a second meeting can be
  // recognised.
  CosObj shared = CosNewDict(Cos(), true, 1);
  CosDictPut(shared, ASAtomFromString("N"), CosNewInteger(Cos(), false, 1));
  CosObj array = CosNewArray(Cos(), false, 2);
  CosArrayPut(array, 0, shared);
  CosArrayPut(array, 1, shared);
  const unsigned id = static_cast<unsigned>(CosObjGetID(shared));
  const CString inner = Line("dict", "true", id, "",
                             "<element type=\"int\" indirect=\"false\" id=\"0\" value=\"1\" key=\"N\"></element>\r\n");
  // The first item brings the entries; the second repeats type and id with no children, and that
  // is the form the reader resolves through its id map.
  EXPECT_EQ(Xml(array), Line("array", "false", 0, "", inner + Line("dict", "true", id, "")));
  // A new run expands it again.
  EXPECT_EQ(Xml(shared), inner);
  // Without expansion an indirect array gets no children, now or later in the run.
  CosObj list = CosNewArray(Cos(), true, 1);
  CosArrayPut(list, 0, CosNewInteger(Cos(), false, 3));
  CosObj holder = CosNewArray(Cos(), false, 2);
  CosArrayPut(holder, 0, list);
  CosArrayPut(holder, 1, list);
  const CString bare = Line("array", "true", static_cast<unsigned>(CosObjGetID(list)), "");
  // Turning expansion off does not touch the direct outer array, whose two items are still
  // written. It cuts only at indirect objects, so `bare` appears twice.
  EXPECT_EQ(Xml(holder, false), Line("array", "false", 0, "", bare + bare));
}

TEST_F(CosObjectXml, PagesAreWrittenAsIndexRotationAndCropBox) {
  pagetest::Page page;
  page.rotate = 90;
  page.cropBox = "[10 20 300 400]";
  // A plain page comes first so that the tested one has index 1. An index of 0 could not be told
  // from a value that was never set.
  PageDocument& doc = OpenPages({pagetest::Page(), page});
  const CString xml = Xml(doc.GetPageCosObj(1));
  // The search stops before the id, since the object number depends on how the file was written.
  EXPECT_NE(xml.Find("type=\"dict\" indirect=\"true\""), -1) << xml;
  // The box is given as left, bottom, right, top, so [10 20 300 400] becomes left 10, right 300,
  // top 400, bottom 20. The match is by character, including the space before the slash in the
  // rotation element and its absence in the crop box.
  EXPECT_NE(xml.Find("value=\"1\"><rotation key=\"Rotation\" angle=\"90\" /><cropbox key=\"CropBox\" left=\"10.000000\" "
                     "right=\"300.000000\" top=\"400.000000\" bottom=\"20.000000\"/></element>"),
            -1)
      << xml;
  // A page is written in its short form, not as a dictionary with its entries, so no other page
  // key may turn up.
  EXPECT_EQ(xml.Find("MediaBox"), -1);
}

TEST_F(CosObjectXml, DictEntriesByName) {
  CosObj dict = CosNewDict(Cos(), false, 2);
  // In PDF a null value means the same as no entry, so this key must be reported as not there.
  CosDictPut(dict, ASAtomFromString("Gone"), CosNewNull());
  CosDictPut(dict, ASAtomFromString("A&B"), CosNewInteger(Cos(), false, 2));
  // The old text shows that a failed single entry clears its output. WriteDictKeysAsXml differs:
  // it appends to what the string already holds.
  CString text = "old";
  EXPECT_FALSE(WriteDictEntryAsXml(dict, "Gone", text, true));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(WriteDictEntryAsXml(CosNewInteger(Cos(), false, 1), "A", text, true));
  CString keys = "kept";
  CStringArray names;
  names.Add("Missing");
  names.Add("A&B");
  // A name that is missing is skipped and the call still succeeds. Names are passed raw and
  // escaped only on writing, so A&B finds its entry and comes out as A&amp;B.
  EXPECT_TRUE(WriteDictKeysAsXml(dict, names, keys, true));
  EXPECT_EQ(keys, "kept<element type=\"int\" indirect=\"false\" id=\"0\" value=\"2\" key=\"A&amp;B\"></element>\r\n");
  CString annot = "stale";
  // A default PDAnnot refers to no annotation; the call fails and empties the string, as the
  // single entry does.
  EXPECT_FALSE(WriteAnnotAsXml(PDAnnot{}, annot));
  EXPECT_TRUE(annot.IsEmpty());
}

// Type names are matched with their case, so INT is unknown and gives null. Numbers must be valid
// to the last character: 12x is null, not 12. A boolean is more lenient: any text here other than
// exactly "true" gives false. In the dictionary row, the child without a key and the null child
// must not keep K from being read.
TEST_F(CosObjectXml, ReaderTypesAndMalformedElements) {
  struct {
    const char* xml;
    CosType type;
    int value;  // integer, or boolean as 0/1
  } cases[] = {
      {"<element value=\"3\"/>", CosNull, 0},
      {"<element type=\"INT\" value=\"3\"/>", CosNull, 0},
      {"<element type=\"int\" value=\"12x\"/>", CosNull, 0},
      {"<element type=\"int\" value=\"-12\"/>", CosInteger, -12},
      {"<element type=\"bool\" value=\"TRUE\"/>", CosBoolean, 0},
      {"<element type=\"bool\" value=\"true\"/>", CosBoolean, 1},
      {"<element type=\"fixed\" value=\"x\"/>", CosNull, 0},
      {"<element type=\"stream\"><data>YWJj</data></element>", CosNull, 0},
      {"<element type=\"dict\"><element type=\"int\" value=\"1\"/><element type=\"null\" key=\"N\"/>"
       "<element type=\"int\" value=\"2\" key=\"K\"/></element>",
       CosDict, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.xml);
    CCosXmlIdMap ids;
    CosObj obj = Read(c.xml, &ids);
    ASSERT_EQ(CosObjGetType(obj), c.type);
    if (c.type == CosInteger) {
      EXPECT_EQ(CosIntegerValue(obj), c.value);
    }
    if (c.type == CosBoolean) {
      EXPECT_EQ(CosBooleanValue(obj) != 0, c.value != 0);
    }
    if (c.type == CosDict) {
      EXPECT_TRUE(CosDictKnown(obj, ASAtomFromString("K")));
      EXPECT_FALSE(CosDictKnown(obj, ASAtomFromString("N")));
    }
  }
  // "True" is not "true": the dictionary stays direct.
  CCosXmlIdMap ids;
  EXPECT_FALSE(CosObjIsIndirect(Read("<element type=\"dict\" indirect=\"True\" id=\"5\"/>", &ids)));
  // An array keeps null items at their places.
  CosObj array = Read("<element type=\"array\"><element type=\"null\"/><element type=\"int\" value=\"4\"/></element>", &ids);
  // Both children count here, while a null child of a dictionary leaves no entry: dropping one
  // from an array would shift the items after it.
  ASSERT_EQ(CosArrayLength(array), 2);
  EXPECT_EQ(CosObjGetType(CosArrayGet(array, 0)), CosNull);
  EXPECT_EQ(CosIntegerValue(CosArrayGet(array, 1)), 4);
}

TEST_F(CosObjectXml, ReaderIdentityWithinOneRun) {
  // Both elements have id 9 but different entries, so the result shows which of them was read.
  const CString twice =
      "<element type=\"array\">"
      "<element type=\"dict\" indirect=\"true\" id=\"9\"><element type=\"int\" value=\"1\" key=\"A\"/></element>"
      "<element type=\"dict\" indirect=\"true\" id=\"9\"><element type=\"int\" value=\"2\" key=\"B\"/></element>"
      "</element>";
  CCosXmlIdMap ids;
  CosObj one = Read(twice, &ids);
  // The first element with an id makes the object; the second gives back that same object and its
  // own children are not read, so B never appears.
  EXPECT_TRUE(CosObjEqual(CosArrayGet(one, 0), CosArrayGet(one, 1)));
  EXPECT_FALSE(CosDictKnown(CosArrayGet(one, 1), ASAtomFromString("B")));
  // Without a map nothing links the two elements, and each becomes a dictionary of its own.
  CosObj two = Read(twice, nullptr);
  EXPECT_FALSE(CosObjEqual(CosArrayGet(two, 0), CosArrayGet(two, 1)));
  // A dictionary holding itself: it is in the map before its entries are read.
  ids.clear();
  // The inner element has no children. If the outer dictionary entered the map only after its
  // entries, "Me" would be a separate empty dictionary and the comparison below would fail.
  CosObj self = Read("<element type=\"dict\" indirect=\"true\" id=\"3\">"
                     "<element type=\"dict\" indirect=\"true\" id=\"3\" key=\"Me\"/></element>",
                     &ids);
  EXPECT_TRUE(CosObjEqual(CosDictGet(self, ASAtomFromString("Me")), self));
}

TEST_F(CosObjectXml, ReaderStreamsAreIndirectWithTheirOwnLength) {
  CCosXmlIdMap ids;
  // The element has no indirect attribute, but PDF allows streams only as indirect objects, so the
  // reader must make it one. SGVsbG8= is base64 for the five bytes of Hello.
  CosObj stream = Read("<element type=\"stream\"><data>SGVsbG8=</data>"
                       "<element type=\"dict\" key=\"streamdict\"><element type=\"int\" value=\"99\" key=\"Length\"/>"
                       "<element type=\"name\" value=\"XObject\" key=\"Type\"/></element></element>",
                       &ids);
  ASSERT_EQ(CosObjGetType(stream), CosStream);
  EXPECT_TRUE(CosObjIsIndirect(stream));
  CByteArray bytes;
  ASSERT_TRUE(GetCosStreamBytes(stream, bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize())), "Hello");
  // The length comes from the decoded data, 5 bytes, and not from the 99 in the written
  // dictionary.
  EXPECT_EQ(CosStreamLength(stream), 5);
}

TEST_F(CosObjectXml, ReaderNestingDeeperThan256IsNull) {
  // The innermost array is empty, so nested(n) holds exactly n arrays, one inside the other.
  auto nested = [](int depth) {
    CString xml;
    for (int i = 0; i < depth; ++i) xml += "<element type=\"array\">";
    for (int i = 0; i < depth; ++i) xml += "</element>";
    return xml;
  };
  CCosXmlIdMap ids;
  CosObj ok = Read(nested(256), &ids);
  CosObj deep = Read(nested(257), &ids);
  int okDepth = 0, deepDepth = 0;
  // Counts the arrays by following item 0. An empty array has no item to fetch, so a null takes
  // its place and ends the walk, as does a null item that was read.
  for (CosObj o = ok; CosObjGetType(o) == CosArray; o = CosArrayLength(o) ? CosArrayGet(o, 0) : CosNewNull()) ++okDepth;
  for (CosObj o = deep; CosObjGetType(o) == CosArray; o = CosArrayLength(o) ? CosArrayGet(o, 0) : CosNewNull())
    ++deepDepth;
  EXPECT_EQ(okDepth, 256);
  EXPECT_EQ(deepDepth, 256);  // the 257th level became a null item
}

// Arrays present on both sides are joined, so L ends with two items. A plain value already in the
// target wins, so S stays 1 and not 5. Keys the target lacks are added.
TEST_F(CosObjectXml, MergingEntries) {
  CosObj target = CosNewDict(Cos(), false, 4);
  CosObj list = CosNewArray(Cos(), false, 1);
  CosArrayPut(list, 0, CosNewInteger(Cos(), false, 1));
  CosDictPut(target, ASAtomFromString("L"), list);
  CosDictPut(target, ASAtomFromString("S"), CosNewInteger(Cos(), false, 1));
  CosObj source = CosNewDict(Cos(), false, 4);
  CosObj more = CosNewArray(Cos(), false, 1);
  CosArrayPut(more, 0, CosNewInteger(Cos(), false, 2));
  CosDictPut(source, ASAtomFromString("L"), more);
  CosDictPut(source, ASAtomFromString("S"), CosNewInteger(Cos(), false, 5));
  CosDictPut(source, ASAtomFromString("New"), CosNewInteger(Cos(), false, 6));
  MergeCosDict(target, source);
  EXPECT_EQ(CosArrayLength(CosDictGet(target, ASAtomFromString("L"))), 2);
  EXPECT_EQ(CosIntegerValue(CosDictGet(target, ASAtomFromString("S"))), 1);
  EXPECT_EQ(CosIntegerValue(CosDictGet(target, ASAtomFromString("New"))), 6);
  // S holds an integer in the target, and an array cannot be merged into it, so the call reports
  // false.
  EXPECT_FALSE(MergeCosEntry(target, ASAtomFromString("S"), CosNewArray(Cos(), false, 1)));
}

// A form whose resources hold itself and an action chain that loops: the writer ends, writes the second
// meeting as a reference, and what it wrote reads back into a file qpdf accepts.
TEST_F(CosObjectXml, CyclicObjectsEnd) {
  QPDF q;
  q.emptyPDF();
  // The form must be indirect, since a loop in a file can only be made through a reference.
  QPDFObjectHandle form = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, "0 0 m 10 10 l S"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
  form.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/Me", form);
  QPDFObjectHandle action = q.makeIndirectObject(QPDFObjectHandle::parse("<< /S /Named /N /NextPage >>"));
  action.replaceKey("/Next", action);
  // QPDFWriter writes what can be reached from the trailer, so both loops are hung in the catalog
  // to get into the file.
  q.getRoot().replaceKey("/Form", form);
  q.getRoot().replaceKey("/Act", action);
  const std::string cyclicPath = m_tree.Linux("cyclic.pdf");
  QPDFWriter w(q, cyclicPath.c_str());
  w.write();
  PageDocument& cyclic = OpenFile("cyclic.pdf");
  CStringArray keys;
  keys.Add("Form");
  keys.Add("Act");
  CString xml;
  WriteDictKeysAsXml(cyclic.GetCatalog(), keys, xml, true);
  // QPDFWriter numbers objects anew, so the id is taken from the opened file and not from `form`.
  CString formId;
  formId.Format("%d", CosObjGetID(CosDictGet(cyclic.GetCatalog(), ASAtomFromString("Form"))));
  const CString formElement = "type=\"stream\" indirect=\"true\" id=\"" + formId + "\"";
  // The form met inside its own resources comes out with the same type and id, the key Me, and
  // neither data nor children.
  EXPECT_NE(xml.Find(formElement + " value=\"\" key=\"Me\"></element>"), -1) << xml;
  EXPECT_EQ(xml.Find("<data>", xml.Find("<data>") + 1), -1) << "the form is written once";
  Parsed parsed(xml);
  CosObj catalog = m_doc.GetCatalog();
  // Each entry is read with a map of its own. That suffices here because the form and the action
  // refer only to themselves and not to each other.
  for (const TiXmlElement* e = parsed.First(); e; e = e->NextSiblingElement()) {
    CCosXmlIdMap ids;
    EXPECT_TRUE(ReadXmlDictEntry(&catalog, e, &ids));
  }
  CosObj act = CosDictGet(catalog, ASAtomFromString("Act"));
  // The loop is closed again in the copy: Next is the action itself, not a second dictionary like
  // it.
  EXPECT_TRUE(CosObjEqual(CosDictGet(act, ASAtomFromString("Next")), act));
  ASSERT_TRUE(m_doc.SaveAsW(CStringW(m_tree.WindowsW("copy.pdf").c_str())));
  EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux("copy.pdf")));
}

// A structure of streams each naming the one below twice (the last naming the first) is written with
// each stream's data once; elements nested deeper than a walk may go write nothing at all.
TEST_F(CosObjectXml, SharedStructuresAreWrittenOnceAndTooDeepOnesNotAtAll) {
  // Writing each mention in full would double the work at each level: the 30th stream alone would
  // come out 2^29 = 536,870,912 times, and the link back to the first would then start it all
  // over.
  const int levels = 30;
  // The streams are objects 4 to 33 and the nested arrays start at 34. These numbers hold only
  // while OnePageObjects returns exactly three objects.
  std::vector<std::string> objects = qvtest::OnePageObjects("/Top 4 0 R /Deep " + std::to_string(4 + levels) + " 0 R");
  for (int n = 4; n < 4 + levels; ++n) {
    // Stream 4 names 5 and so on up to 33, which names 4 again.
    const std::string next = std::to_string(n + 1 < 4 + levels ? n + 1 : 4) + " 0 R";
    objects.push_back("<< /Subtype /Form /Resources << /XObject << /A " + next + " /B " + next +
                      " >> >> /Length 7 >>\nstream\n0 0 m S\nendstream");
  }
  // Objects 34 to 333 are 300 arrays, each holding only the next; with the empty array 334 at the
  // end they nest 301 deep.
  for (int n = 4 + levels; n < 4 + levels + 300; ++n) objects.push_back("[" + std::to_string(n + 1) + " 0 R]");
  objects.push_back("[]");
  qvtest::WritePdfObjects(m_tree.Linux("shared.pdf"), objects);
  PageDocument& shared = OpenFile("shared.pdf");
  const CString xml = Xml(CosDictGet(shared.GetCatalog(), ASAtomFromString("Top")));
  int streams = 0;
  for (int at = xml.Find("<data>"); at >= 0; at = xml.Find("<data>", at + 1)) ++streams;
  // One data element for each stream: none is missing and none is repeated.
  EXPECT_EQ(streams, levels);
  Parsed parsed(xml);
  CCosXmlIdMap ids;
  const CosObj copy = ReadCosObjectFromXml(Cos(), parsed.First(), &ids);
  ASSERT_EQ(CosObjGetType(copy), CosStream);
  const CosObj names = CosDictGet(CosDictGet(CosStreamDict(copy), ASAtomFromString("Resources")), ASAtomFromString("XObject"));
  // A was written in full and B as a bare reference, so this holds only if the reader joins them
  // by id.
  EXPECT_TRUE(CosObjEqual(CosDictGet(names, ASAtomFromString("A")), CosDictGet(names, ASAtomFromString("B"))));

  EXPECT_TRUE(Xml(CosDictGet(shared.GetCatalog(), ASAtomFromString("Deep"))).IsEmpty());
  CStringArray keys;
  keys.Add("Top");
  keys.Add("Deep");
  CString entries = "kept";
  // Top alone can be written, as shown above, but Deep in the same call makes the whole call add
  // nothing. The result is still true, so a caller cannot tell this from the return value.
  EXPECT_TRUE(WriteDictKeysAsXml(shared.GetCatalog(), keys, entries, true));
  EXPECT_EQ(entries, "kept");
}

// A JPEG of gray samples, made by QPDF's encoder.
std::string GrayJpeg(int width, int height) {
  Pl_Buffer out("jpeg");
  Pl_DCT dct("dct", &out, static_cast<JDIMENSION>(width), static_cast<JDIMENSION>(height), 1, JCS_GRAYSCALE);
  std::string samples;
  // One byte per sample, as the single gray component asks. The values rise by 5 and wrap at 256,
  // so the picture is not one flat tone.
  for (int i = 0; i < width * height; ++i) samples += static_cast<char>(i * 5 % 256);
  dct.write(reinterpret_cast<const unsigned char*>(samples.data()), samples.size());
  // The buffer may be taken only after finish, which completes the JPEG and passes the end on to
  // `out`.
  dct.finish();
  // getBuffer hands the buffer over to the caller, hence the unique_ptr; the bytes are copied into
  // the result before it goes.
  std::unique_ptr<Buffer> buffer(out.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The object numbers in `path` of the objects `pick` chooses, by QPDF.
std::vector<int> Numbers(const std::string& path, const std::function<bool(QPDFObjectHandle)>& pick) {
  QPDF q;
  q.processFile(path.c_str());
  std::vector<int> numbers;
  // Only numbers leave this function, since the handles depend on the local QPDF. The Cos side
  // finds the same objects by these numbers because it opens the same file.
  for (auto& object : q.getAllObjects())
    if (pick(object)) numbers.push_back(object.getObjectID());
  return numbers;
}

std::string PdfImagesList(const std::string& path) {
  // Columns from "type" to "enc" of each image line: page, number and object columns differ.
  const std::string listing = qvtest::RunProgram({"pdfimages", "-list", path}).output;
  std::istringstream lines(listing);
  std::string line, kept;
  for (int n = 0; std::getline(lines, line); ++n) {
    // The first two lines are the column titles and the rule under them.
    if (n < 2) continue;
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // Makes sure that w[9], the last word taken below, exists.
    if (w.size() < 10) continue;
    // Eight words are kept for each image, for example "image 30 30 gray 1 8 jpeg" and the
    // interpolation column after it. Object number, resolution and size come later and are left
    // out.
    for (size_t i = 2; i < 10; ++i) kept += w[i] + ' ';
    kept += '\n';
  }
  return kept;
}

// Annotations of a form, an embedded font file and two images (Flate RGB
// and a JPEG) written as XML, checked by xmllint, read into a new document in one run each, saved, and
// compared with the originals by qpdf.
TEST_F(CosObjectXml, FixtureObjectsSurviveTheRoundTrip) {
  m_tree.Write("form.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/rl_acroform.pdf")));
  m_tree.Write("fonts.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/cairo_truetype_links.pdf")));
  // The content already draws Im1, which is added to the resources further down. The same content
  // is used again for the page of the copy.
  pagetest::Page imagePage("q 40 0 0 20 0 0 cm /Im0 Do Q q 30 0 0 30 100 100 cm /Im1 Do Q");
  pagetest::Image rgb;
  rgb.name = "Im0";
  rgb.width = 40;
  rgb.height = 20;
  rgb.rgb[0] = 200;
  rgb.compress = true;
  imagePage.images.push_back(rgb);
  pagetest::WritePdf(m_tree.Linux("images.pdf"), {imagePage});
  {
    // The second image is a JPEG.
    QPDF q;
    q.processFile(m_tree.Linux("images.pdf").c_str());
    QPDFObjectHandle jpeg = q.makeIndirectObject(QPDFObjectHandle::newStream(&q));
    // The data is already JPEG, so naming the filter here makes QPDF store it as it is.
    jpeg.replaceStreamData(GrayJpeg(30, 30), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    // The keys are put in one at a time so that the filter set by the call above stays in the
    // dictionary.
    for (auto& e : QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 30 /Height 30 /ColorSpace "
                                           "/DeviceGray /BitsPerComponent 8 >>")
                       .ditems())
      jpeg.getDict().replaceKey(e.first, e.second);
    QPDFObjectHandle firstPage = q.getAllPages()[0];
    firstPage.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", jpeg);
    // A second name is needed because QPDF still reads from images.pdf while it writes.
    const std::string imagesPath = m_tree.Linux("images2.pdf");
    QPDFWriter w(q, imagesPath.c_str());
    w.write();
  }
  struct Source {
    std::string file;
    std::function<bool(QPDFObjectHandle)> pick;
    bool annotations;  // written by the annotation key list
  } sources[] = {
      {"form.pdf", [](QPDFObjectHandle o) { return o.isDictionary() && o.getKey("/Type").isNameAndEquals("/Annot"); },
       true},
      {"fonts.pdf",
       [](QPDFObjectHandle o) {
         return o.isStream() && o.getDict().getKey("/Length1").isInteger();  // embedded TrueType font files
       },
       false},
      {"images2.pdf",
       [](QPDFObjectHandle o) {
         return o.isStream() && o.getDict().getKey("/Subtype").isNameAndEquals("/Image");
       },
       false},
  };
  for (auto& source : sources) {
    SCOPED_TRACE(source.file);
    const std::vector<int> numbers = Numbers(m_tree.Linux(source.file), source.pick);
    // With no objects picked, the loops and comparisons below would have nothing to test and could
    // pass.
    ASSERT_FALSE(numbers.empty());
    PageDocument& original = OpenFile(source.file);
    CString xml;
    std::vector<CString> parts;
    for (int number : numbers) {
      CosObj obj = CosDocGetObjByID(original.GetCosDoc(), number);
      CString part = "stale";  // replaced
      if (source.annotations) {
        ASSERT_TRUE(WriteAnnotAsXml(PDAnnotFromCosObj(obj), part));
        // WriteAnnotAsXml gives only the entries, one after the other, with no element around
        // them. This wraps them in a direct dictionary so that the reader gets a single element.
        part = "<element type=\"dict\" indirect=\"false\" id=\"0\" value=\"\">" + part + "</element>\r\n";
      } else {
        ASSERT_TRUE(WriteCosObjectAsXml(&obj, part, true, nullptr));
      }
      xml += part;
      parts.push_back(part);
    }
    m_tree.Write("objects.xml", "<root>" + std::string(xml.GetString()) + "</root>");
    const qvtest::ProgramRun lint = qvtest::RunProgram({"xmllint", "--noout", m_tree.Linux("objects.xml")});
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    PageDocument copy;
    ASSERT_TRUE(copy.CreateNew());
    CosObj list = CosNewArray(copy.GetCosDoc(), false, 1);
    // Each part was written as a run of its own, so each is read with a fresh map. Items are
    // appended in the order of `numbers`, the same order in which the numbers are passed to the
    // script.
    for (const CString& part : parts) {
      Parsed parsed(part);
      CCosXmlIdMap ids;
      CosArrayPut(list, CosArrayLength(list), ReadCosObjectFromXml(copy.GetCosDoc(), parsed.First(), &ids));
    }
    // Saved under a catalog key so that the script can be told where to find the objects in the
    // copy.
    CosDictPut(copy.GetCatalog(), ASAtomFromString("Copied"), list);
    // Only the arguments are put together here. The script must not run before copy.pdf is saved,
    // further down.
    std::vector<std::string> args = {"python3", qvtest::DataPath("page/same_objects.py"),
                                     m_tree.Linux(source.file), m_tree.Linux("copy.pdf"), "/Copied"};
    for (int number : numbers) args.push_back(std::to_string(number));
    if (source.file == "images2.pdf") {
      // The images go on a page of the copy too, where pdfimages finds them.
      CAcrobatPage page;
      ASSERT_TRUE(copy.CreatePage(page, -1, pagetest::Rect(0, 792, 612, 0)));
      CosObj xobjects = CosNewDict(copy.GetCosDoc(), false, 2);
      for (ASTArraySize i = 0; i < CosArrayLength(list); ++i) {
        CosObj image = CosArrayGet(list, i);
        const CosObj filter = CosDictGet(CosStreamDict(image), ASAtomFromString("Filter"));
        // The images are told apart by filter, not by place in the list, because that follows the
        // object numbers. The type is checked first, since the filter is read as a name only if it
        // is one.
        const bool jpeg = CosObjGetType(filter) == CosName && CosNameValue(filter) == ASAtomFromString("DCTDecode");
        CosDictPut(xobjects, ASAtomFromString(jpeg ? "Im1" : "Im0"), image);
      }
      CosObj resources = CosNewDict(copy.GetCosDoc(), false, 1);
      CosDictPut(resources, ASAtomFromString("XObject"), xobjects);
      CosDictPut(PDPageGetCosObj(page.GetPage()), ASAtomFromString("Resources"), resources);
      // The stream reads from the memory of imagePage.content, which must stay unchanged until
      // ASStmClose.
      ASStm content = ASMemStmRdOpen(imagePage.content.data(), static_cast<ASUns32>(imagePage.content.size()));
      CosDictPut(PDPageGetCosObj(page.GetPage()), ASAtomFromString("Contents"),
                 CosNewStream(copy.GetCosDoc(), true, content, 0, true, CosNewNull(), CosNewNull(), -1));
      ASStmClose(content);
    }
    ASSERT_TRUE(copy.SaveAsW(CStringW(m_tree.WindowsW("copy.pdf").c_str())));
    EXPECT_TRUE(qvtest::QpdfCheck(m_tree.Linux("copy.pdf")));
    const qvtest::ProgramRun same = qvtest::RunProgram(args);
    EXPECT_EQ(same.exitCode, 0) << same.output;
    if (source.file == "images2.pdf") {
      const std::string images = PdfImagesList(m_tree.Linux("images2.pdf"));
      // Guards the comparison below: two empty lists, as from a pdfimages that did not run, would
      // be equal too.
      EXPECT_NE(images.find("image 30 30 gray 1 8 jpeg"), std::string::npos) << images;
      EXPECT_EQ(PdfImagesList(m_tree.Linux("copy.pdf")), images);
    }
  }
}

}  // namespace
