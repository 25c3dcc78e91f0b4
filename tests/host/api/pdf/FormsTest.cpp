// The Forms table over real forms (ReportLab's, with a radio group whose kids are its widgets) and over
// field trees written object by object (inherited entries, a /Parent and /Kids cycle); changes are read
// back by the independent qpdf program.
#include <string>
#include <vector>

#include "PdfObjects.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/engine/core/PdfDocEncoding.h"
#include "platform/win/Utf.h"
#include "tests/host/api/PdfSupport.h"
#include "testkit/ObjectStreamPdf.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

// Lists only the direct entries of /Fields, in array order, without descending into /Kids. The
// tests index the result by position, so that order matters to them.
std::vector<AFPDField> TopFields(PDDoc doc) {
  std::vector<AFPDField> fields;
  CosObj form = CosDictGet(CosDocGetRoot(PDDocGetCosDoc(doc)), A("AcroForm"));
  CosObj array = CosDictGet(form, A("Fields"));
  for (ASTArraySize i = 0; i < CosArrayLength(array); ++i) fields.push_back(AFPDFieldFromCosObj(CosArrayGet(array, i)));
  return fields;
}

// The field name comes back as raw PDF text, which may be UTF-16 and so contain zero bytes. Its
// length is therefore taken from PdfTextLength rather than strlen before it is converted to UTF-8.
std::string Name(AFPDField field) {
  const char* text = AFPDFieldGetName(field);
  return QvUtf16ToUtf8(host::PdfTextToUtf16(text, host::PdfTextLength(text)));
}

// Reduces a value to comparable text: a name gives its characters without the slash, a string is
// converted to UTF-8, and any other type, null included, gives "(none)". A missing value thus
// stays distinct from an empty string.
std::string TextValue(AFPDField field) {
  CosObj value = AFPDFieldGetValue(field);
  if (CosObjGetType(value) == CosName) return ASAtomGetString(CosNameValue(value));
  if (CosObjGetType(value) != CosString) return "(none)";
  ASTArraySize n = 0;
  const char* bytes = CosStringValue(value, &n);
  return QvUtf16ToUtf8(host::PdfTextToUtf16(bytes, n));
}

// qpdf's view of the fields of a saved file: "name value fieldflags annotationflags", one line per widget.
std::string QpdfFields(const std::string& path) {
  // The printed values keep qpdf's own notation, which the expectations must match: text strings
  // start with "u:" and names with a slash.
  const char* script =
      "import json,sys\n"
      "for f in json.load(sys.stdin)['acroform']['fields']:\n"
      "  print(f['fullname'], f['value'], f['fieldflags'], f['annotation']['annotationflags'])\n";
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=acroform", path}).output;
  qvtest::TempTree tree;
  tree.Write("fields.json", json);
  // The arguments after the sh -c command become $0 and $1, so the Python source and the path
  // reach the shell as quoted parameters and need no escaping. The shell is there for the input
  // redirection.
  return qvtest::RunProgram({"sh", "-c", std::string("python3 -c \"$0\" < \"$1\""), script, tree.Linux("fields.json")}).output;
}

TEST(FormsTable, ReadsTheFieldsOfAReportLabForm) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_acroform.pdf");
  Doc d(tree, "rl_acroform.pdf");
  EXPECT_TRUE(IsPDDocAcroForm(d.doc));
  std::vector<AFPDField> fields = TopFields(d.doc);
  // An assertion rather than an expectation, because the code below indexes up to fields[5].
  ASSERT_EQ(fields.size(), 8u);
  std::vector<std::string> names;
  for (AFPDField f : fields) {
    ASSERT_TRUE(AFPDFieldIsValid(f));
    names.push_back(Name(f));
  }
  // Fixes the order as well as the names; the indices below rely on it, for example 2 for
  // "comment" and 5 for "payment".
  EXPECT_EQ(names, (std::vector<std::string>{"customer_name", "amount", "comment", "agree_terms", "newsletter", "payment",
                                             "country", "colours"}));
  EXPECT_EQ(TextValue(fields[0]), "Jane Example");
  EXPECT_EQ(TextValue(fields[2]), "");
  EXPECT_EQ(TextValue(fields[3]), "Yes");
  EXPECT_EQ(AFPDFieldGetFlags(fields[2], kAFPDFieldFieldFlags), 4096u);  // multiline
  // The radio group is one terminal field whose three kids are its widgets.
  EXPECT_TRUE(AFPDFieldIsTerminal(fields[5]));
  // The group's dictionary is not itself an annotation, since its widgets are separate kids.
  // "customer_name" is the other case, one dictionary serving as both field and widget.
  EXPECT_FALSE(AFPDFieldIsAnnot(fields[5]));
  EXPECT_TRUE(AFPDFieldIsAnnot(fields[0]));
  CosObj kids = CosDictGet(AFPDFieldGetCosObj(fields[5]), A("Kids"));
  EXPECT_TRUE(AFPDFieldIsNull(AFPDFieldFromCosObj(CosArrayGet(kids, 0)))) << "a widget is no field of its own";
  // An object that is no field at all, here the catalog, gives the null field instead of raising
  // an error.
  EXPECT_TRUE(AFPDFieldIsNull(AFPDFieldFromCosObj(CosDocGetRoot(PDDocGetCosDoc(d.doc)))));

  AFPDField amount = AFPDDocGetPDFieldFromName(d.doc, "amount");
  // Compares the underlying objects: lookup by name and the walk over /Fields must arrive at the
  // same dictionary, not merely at equal contents.
  EXPECT_TRUE(CosObjEqual(AFPDFieldGetCosObj(amount), AFPDFieldGetCosObj(fields[1])));
  EXPECT_TRUE(AFPDFieldIsNull(AFPDDocGetPDFieldFromName(d.doc, "no_such_field")));
}

TEST(FormsTable, WritesValuesAndFlagsThatQpdfReadsBack) {
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_acroform.pdf");
  {
    Doc d(tree, "rl_acroform.pdf");
    AFPDField name = AFPDDocGetPDFieldFromName(d.doc, "customer_name");
    CosDoc cos = PDDocGetCosDoc(d.doc);
    // The last argument is the byte count without a terminator: "Max Muster" is 3 + 1 + 6 = 10
    // bytes. It must change along with the text.
    AFPDFieldSetValue(name, CosNewString(cos, false, "Max Muster", 10));
    // Setting flags replaces the whole number, so the old flags are read and combined first. Bit
    // value 1 is read-only, and 0 | 1 gives the 1 that qpdf reports below.
    AFPDFieldSetFlags(name, kAFPDFieldFieldFlags, AFPDFieldGetFlags(name, kAFPDFieldFieldFlags) | 1);
    // Hiding a radio group hides each of its widgets.
    AFPDField payment = AFPDDocGetPDFieldFromName(d.doc, "payment");
    AFPDFieldSetFlags(payment, kAFPDFieldAnnotFlags, AFPDFieldGetFlags(payment, kAFPDFieldAnnotFlags) | 2);
    EXPECT_EQ(AFPDFieldGetFlags(payment, kAFPDFieldAnnotFlags) & 2, 2u);
    // A reset goes back to the default value.
    AFPDField amount = AFPDDocGetPDFieldFromName(d.doc, "amount");
    // Moves the value away from the default first, so that the check after the reset cannot pass
    // merely because nothing changed.
    AFPDFieldSetValue(amount, CosNewString(cos, false, "9", 1));
    EXPECT_EQ(TextValue(amount), "9");
    AFPDFieldReset(amount);
    EXPECT_EQ(TextValue(amount), "1250.00");
    Path out(tree.WindowsW("out.pdf"));
    PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  const std::string out = tree.Linux("out.pdf");
  ASSERT_TRUE(QpdfCheck(out));
  const std::string fields = QpdfFields(out);
  // The trailing numbers are field flags, then annotation flags: 1 is the read-only bit set above,
  // and 4 is the print flag, which setting the value must leave alone.
  EXPECT_NE(fields.find("customer_name u:Max Muster 1 4\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("amount u:1250.00 0 4\n"), std::string::npos) << fields;
  // One line for each of the three widgets. The field flags are 32768 (radio) + 16384 (no toggle
  // to off) + 2 (required) = 49154, and the annotation flags are 4 | 2 = 6, print plus the hidden
  // bit set on the group.
  EXPECT_NE(fields.find("payment /invoice 49154 6\npayment /invoice 49154 6\npayment /invoice 49154 6\n"),
            std::string::npos)
      << fields;
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=qpdf", out}).output;
  EXPECT_NE(json.find("\"/NeedAppearances\": true"), std::string::npos) << "viewers draw the new value";
}

// Fields kept in an object stream are read one at a time; what a caller is given to change is the field's
// own value, kept when saved, not a copy read for the walk.
TEST(FormsTable, FieldsInAnObjectStreamAreReadAndChangedAsTheirOwn) {
  qvtest::TempTree tree;
  qvtest::ObjectStreamPdf file;
  // The first field is kept plainly, so that the walk is under way when it reaches the stream's.
  file.plain = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R 7 0 R] >> >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>", "<< /T (first) /FT /Tx >>"};
  // These become objects 6, 7 and 8, the numbers that /Fields and the group's /Kids refer to, so
  // their order must not change. The group's /Kids is an array object of its own, holding the
  // inner field as a direct dictionary.
  file.compressed = {"<< /T (list) /FT /Ch /Ff 2097152 /V [(one) (two)] /MK << /BG [1] >> >>",
                     "<< /T (group) /Kids 8 0 R >>", "[<< /T (inner) /FT /Tx /V (x) /Parent 7 0 R >>]"};
  tree.Write("objstm.pdf", file.Bytes());
  {
    Doc d(tree, "objstm.pdf");
    std::vector<AFPDField> fields = TopFields(d.doc);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(Name(fields[0]), "first");
    // Drops the plain field so that index 0 is now "list" and index 1 is "group" for the rest of
    // the test.
    fields.erase(fields.begin());
    EXPECT_EQ(Name(fields[0]), "list");
    EXPECT_EQ(Name(fields[1]), "group");
    EXPECT_TRUE(AFPDFieldIsTerminal(fields[0]));
    // Its kid has a /T and is therefore a field, unlike the kids of a radio group, which are only
    // widgets.
    EXPECT_FALSE(AFPDFieldIsTerminal(fields[1]));
    EXPECT_EQ(AFPDFieldGetFlags(fields[0], kAFPDFieldFieldFlags), 2097152u);
    // Everything is read before the first change, which ends the reading through views.
    CosDoc cos = PDDocGetCosDoc(d.doc);
    // The three containers taken here are changed in place below, with no call that sets the
    // field's value. If one of them were a temporary copy, its change would be missing from the
    // saved file.
    CosObj value = AFPDFieldGetValue(fields[0]);
    ASSERT_EQ(CosObjGetType(value), CosArray);
    CosObj mk = CosDictGet(AFPDFieldGetCosObj(fields[0]), A("MK"));
    ASSERT_EQ(CosObjGetType(mk), CosDict);
    CosObj inner = CosArrayGet(CosDictGet(AFPDFieldGetCosObj(fields[1]), A("Kids")), 0);
    ASSERT_EQ(CosObjGetType(inner), CosDict);
    // Replaces the second element, so the selection becomes (one) (three).
    CosArrayPut(value, 1, CosNewString(cos, false, "three", 5));
    CosDictPut(mk, A("BG"), CosNewInteger(cos, false, 0));
    CosDictPut(inner, A("V"), CosNewString(cos, false, "y", 1));
    Path out(tree.WindowsW("out.pdf"));
    PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  }
  const std::string out = tree.Linux("out.pdf");
  ASSERT_TRUE(QpdfCheck(out));
  const std::string json = qvtest::RunProgram({"qpdf", "--json", "--json-key=qpdf", out}).output;
  EXPECT_NE(json.find("\"u:three\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"/BG\": 0"), std::string::npos) << json;
  EXPECT_NE(json.find("\"/V\": \"u:y\""), std::string::npos) << json;
}

// A tree with inheritance: "person" gives its kids their type, flags and default value; "a" and "b" are
// each other's parent and kid.
std::vector<std::string> TreeObjects() {
  // The one-page file supplies objects 1 to 3, so the first object added is number 4. References
  // are written by number, so any insertion or reordering here means renumbering them.
  std::vector<std::string> objects = qvtest::OnePageObjects("/AcroForm << /Fields [4 0 R 7 0 R] >>");
  objects.push_back("<< /T (person) /FT /Tx /Ff 1 /DV (nobody) /Kids [5 0 R 6 0 R] >>");               // 4
  objects.push_back("<< /T (name) /Parent 4 0 R /V (Ann) /Subtype /Widget /Rect [0 0 10 10] /F 4 >>");  // 5
  objects.push_back("<< /T <FEFF03A9> /Parent 4 0 R /Subtype /Widget /Rect [0 0 10 10] >>");  // 6 "Ω"
  objects.push_back("<< /T (a) /FT /Tx /Parent 8 0 R /Kids [8 0 R] >>");                                  // 7
  objects.push_back("<< /T (b) /Parent 7 0 R /Kids [7 0 R] >>");                                          // 8
  return objects;
}

TEST(FormsTable, InheritsAlongParentsAndStopsAtCycles) {
  qvtest::TempTree tree;
  qvtest::WritePdfObjects(tree.Linux("tree.pdf"), TreeObjects());
  Doc d(tree, "tree.pdf");
  std::vector<AFPDField> top = TopFields(d.doc);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_FALSE(AFPDFieldIsTerminal(top[0]));
  AFPDField name = AFPDDocGetPDFieldFromName(d.doc, "person.name");
  ASSERT_TRUE(AFPDFieldIsValid(name));
  EXPECT_TRUE(AFPDFieldIsTerminal(name));
  EXPECT_EQ(AFPDFieldGetFlags(name, kAFPDFieldFieldFlags), 1u) << "inherited from the parent";
  EXPECT_EQ(AFPDFieldGetFlags(name, kAFPDFieldAnnotFlags), 4u);
  EXPECT_EQ(TextValue(name), "Ann");
  // The lookup takes UTF-8: the bytes CE A9 are U+03A9, stored in the file as UTF-16 after the
  // FEFF mark. The two match only if both are brought to one encoding.
  AFPDField other = AFPDDocGetPDFieldFromName(d.doc, "person.\xCE\xA9");
  ASSERT_TRUE(AFPDFieldIsValid(other));
  // An inherited /DV does not stand in for a missing /V; it becomes the value only through the
  // reset below.
  EXPECT_EQ(TextValue(other), "(none)");
  AFPDFieldReset(other);
  EXPECT_EQ(TextValue(other), "nobody") << "the parent's default value";
  // UTF-16 names come back as UTF-16 PDF text.
  const char* raw = AFPDFieldGetName(other);
  EXPECT_EQ(std::string(raw, 2), "\xFE\xFF");

  // The cycle: names, inherited entries and lookups end.
  EXPECT_FALSE(Name(top[1]).empty());
  EXPECT_EQ(AFPDFieldGetFlags(top[1], kAFPDFieldFieldFlags), 0u);
  EXPECT_TRUE(CosObjGetType(AFPDFieldGetValue(top[1])) == CosNull);
  // Following the ring twice would spell out exactly this path. The lookup has to give the null
  // field rather than match it or run on.
  EXPECT_TRUE(AFPDFieldIsNull(AFPDDocGetPDFieldFromName(d.doc, "a.b.a.b")));
}

TEST(FormsTable, KnowsFormsByFieldsOrXfaAndFieldsOutliveNothing) {
  qvtest::TempTree tree;
  qvtest::WritePdfObjects(tree.Linux("none.pdf"), qvtest::OnePageObjects());
  qvtest::WritePdfObjects(tree.Linux("empty.pdf"), qvtest::OnePageObjects("/AcroForm << /Fields [] >>"));
  // With /Fields just as empty as in the previous file, the /XFA entry alone makes this one count
  // as a form.
  qvtest::WritePdfObjects(tree.Linux("xfa.pdf"), qvtest::OnePageObjects("/AcroForm << /Fields [] /XFA (<xdp/>) >>"));
  for (const auto& [file, form] : std::vector<std::pair<std::string, bool>>{
           {"none.pdf", false}, {"empty.pdf", false}, {"xfa.pdf", true}}) {
    Doc d(tree, file);
    EXPECT_EQ(IsPDDocAcroForm(d.doc) != 0, form) << file;
  }
  CopyFixture(tree, "rl_acroform.pdf");
  // Declared outside the block so that the handle outlives the document it came from.
  AFPDField kept{0, 0};
  {
    Doc d(tree, "rl_acroform.pdf");
    kept = AFPDDocGetPDFieldFromName(d.doc, "amount");
    ASSERT_TRUE(AFPDFieldIsValid(kept));
  }
  EXPECT_FALSE(AFPDFieldIsValid(kept)) << "a field of a closed document";
  // The validity test answers false quietly, while using the stale handle raises an error, which
  // HostErrorOf captures as a code.
  EXPECT_EQ(HostErrorOf([&] { AFPDFieldGetName(kept); }), afErrBadField);
}

TEST(FormsTable, ScriptsAreRecordedAndRefused) {
  // The record of scripts is shared by the whole process. Clearing it here makes the count of one
  // below hold whatever ran earlier, and clearing it at the end leaves nothing for later tests.
  host::api::ResetJavaScriptCommand();
  qvtest::TempTree tree;
  CopyFixture(tree, "rl_acroform.pdf");
  Doc d(tree, "rl_acroform.pdf");
  // Starts as a non-null marker that is never dereferenced, so the null check below proves that
  // the refused call wrote the result itself.
  char* result = reinterpret_cast<char*>(1);
  EXPECT_EQ(HostErrorOf([&] { AFExecuteThisScript(d.doc, "event.value = 1;", &result); }), afErrNoScripts);
  EXPECT_EQ(result, nullptr);
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_EQ(host::api::RecordedScripts()[0].script, "event.value = 1;");
  host::api::ResetJavaScriptCommand();
}

}  // namespace
