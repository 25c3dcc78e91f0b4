// The action text form: the parse record, the parser, the list form and the readable summaries.
#include "ActionHost.h"

namespace {

const ASFixed U = static_cast<ASFixed>(0x80000000);
// One in 16.16 fixed point, so a half is 0x8000 and 12.75 is 12 * kOne + 0xC000.
const ASFixed kOne = 0x10000;

class ActionText : public ActionHost {};

// Maps the null atom to an empty string, so that a fit type nobody set fails a comparison with
// readable text.
std::string Atom(ASAtom atom) { return atom == ASAtomNull ? "" : ASAtomGetString(atom); }

TEST_F(ActionText, ParseRecordStartsAndResetsToTheSameValues) {
  CActionParseResult record;
  EXPECT_EQ(record.Kind, 0);
  EXPECT_EQ(record.PageIndex, -1);
  EXPECT_EQ(record.Zoom, kOne);
  EXPECT_EQ(Atom(record.FitType), "XYZ");
  // Each field checked after Reset() first gets a value other than its default, so a field that
  // Reset() forgets shows up. The default page is -1 rather than 0, since 0 is the first page.
  record.Kind = 10;
  record.PageIndex = 3;
  record.ViewMode = 6;
  // The members run left, top, right, bottom, so the 4 checked in the copy below is the last edge.
  record.Rect = ASFixedRect{1, 2, 3, 4};
  record.Zoom = 7;
  record.FitType = ASAtomFromString("FitR");
  record.Script = u"s";
  record.Attachment = u"a";
  record.Reserved = u"r";
  record.NewWindow = 2;
  CActionParseResult copy;
  copy = record;
  EXPECT_EQ(copy.Script, u"s");
  EXPECT_EQ(copy.Rect.bottom, 4);
  record.Reset();
  EXPECT_EQ(record.Kind, 0);
  EXPECT_EQ(record.PageIndex, -1);
  EXPECT_EQ(record.ViewMode, 0);
  EXPECT_EQ(record.Rect.bottom, 0);
  EXPECT_EQ(record.Zoom, kOne);
  EXPECT_EQ(Atom(record.FitType), "XYZ");
  EXPECT_TRUE(record.Script.IsEmpty());
  EXPECT_TRUE(record.Attachment.IsEmpty());
  EXPECT_TRUE(record.Reserved.IsEmpty());
  EXPECT_EQ(record.NewWindow, 0);
}

TEST_F(ActionText, ViewModesMapToFitTypesAndZooms) {
  const struct {
    int mode;
    const char* fit;
    ASFixed zoom;
  } cases[] = {{0, "XYZ", 0}, {1, "Fit", 0},  {2, "FitH", kOne}, {3, "FitBH", kOne}, {4, "XYZ", kOne},
               {5, "Fit", 0}, {6, "XYZ", 0}, {7, "Fit", 0},     {-1, "Fit", 0}};
  for (const auto& c : cases) {
    // 99 is a zoom no row expects, so the check fails if the function leaves the output unwritten,
    // also where the answer is 0. The last row shows that a mode outside the list falls back to
    // "Fit" with zoom 0.
    ASFixed zoom = 99;
    EXPECT_EQ(Atom(GetFitTypeForViewMode(c.mode, &zoom)), c.fit) << c.mode;
    EXPECT_EQ(zoom, c.zoom) << c.mode;
  }
}

// "null" counts in either case and with blanks around it, and gives the same value as "-32768".
// Numbers beyond the range saturate: "32768" gives 0x7FFFFFFF. Only plain decimal digits are read,
// up to the first character that does not fit, so "1e5" is 1, "0x10" is 0, and "abc", "nan" and
// "inf" are 0.
TEST_F(ActionText, CoordinatesReadWithTheirFractions) {
  const struct {
    const char* text;
    ASFixed value;
  } cases[] = {
      {" null ", U},           {"NULL", U},           {"-32768", U},          {"-32767", static_cast<ASFixed>(0x80010000)},
      {"32767", 0x7FFF0000},   {"32768", 0x7FFFFFFF}, {"abc", 0},             {"72", 72 * kOne},
      {"12.75", 12 * kOne + 0xC000}, {"0.500000", 0x8000}, {"-32768.000000", U}, {"  -1.5 ", -(kOne + 0x8000)},
      {"0x10", 0},             {"nan", 0},            {"inf", 0},             {"1e5", kOne},
  };
  for (const auto& c : cases) {
    CString text(c.text);
    EXPECT_EQ(ParseFixedText(text), c.value) << c.text;
  }
  // The argument is trimmed in place: the caller's own string loses its blanks.
  CString trimmed(" 5 ");
  ParseFixedText(trimmed);
  EXPECT_EQ(trimmed, "5");
}

// One expected record, in the column order of the tables below. The six text columns have the same
// type, so a value put one column too far still compiles and only fails when the test runs.
struct Expected {
  int kind;
  int page;
  int viewMode;
  const char* fit;
  ASFixedRect rect;
  ASFixed zoom;
  const char16_t* dest;
  const char16_t* file;
  const char16_t* uri;
  const char16_t* script;
  const char16_t* menu;
  const char16_t* attachment;
  int newWindow;
};

// Uses EXPECT for each field, so one wrong record reports all its differences at once; `what`
// carries the source text and the record's position in it.
void ExpectRecord(const CActionParseResult& r, const Expected& e, const std::string& what) {
  EXPECT_EQ(r.Kind, e.kind) << what;
  EXPECT_EQ(r.PageIndex, e.page) << what;
  EXPECT_EQ(r.ViewMode, e.viewMode) << what;
  EXPECT_EQ(Atom(r.FitType), e.fit) << what;
  EXPECT_EQ(r.Rect.left, e.rect.left) << what;
  EXPECT_EQ(r.Rect.top, e.rect.top) << what;
  EXPECT_EQ(r.Rect.right, e.rect.right) << what;
  EXPECT_EQ(r.Rect.bottom, e.rect.bottom) << what;
  EXPECT_EQ(r.Zoom, e.zoom) << what;
  EXPECT_EQ(r.DestName, e.dest) << what;
  EXPECT_EQ(r.FilePath, e.file) << what;
  EXPECT_EQ(r.Uri, e.uri) << what;
  EXPECT_EQ(r.Script, e.script) << what;
  EXPECT_EQ(r.MenuItem, e.menu) << what;
  EXPECT_EQ(r.Attachment, e.attachment) << what;
  EXPECT_EQ(r.NewWindow, e.newWindow) << what;
}

// The rectangle of a record whose text gives no view, or a view in braces with too few parts.
const ASFixedRect Z0{0, 0, 0, 0};
// The rectangle after a named view such as FitPage: all four edges are unset, not zero.
const ASFixedRect UU{U, U, U, U};

TEST_F(ActionText, ParserReadsEachItemOfTheForm) {
  CAcrobatDoc doc;
  // The label entries hold a prefix and no number style, so pages 0 to 2 all read "i" and pages 3
  // and 4 both read "Intro". "plabel:Intro" must give the first match, index 3.
  MakePdf("labels.pdf", {{0, "i"}, {}, {}, {0, "Intro"}, {}});
  Open(doc, "labels.pdf");
  CAcrobatAction action(PDAction{0, 0}, doc.m_pdDoc);
  // Pages are 1-based in the text and 0-based in the record, and are not held to the document's
  // length: "12abc" gives index 11 in a file of five pages. "+2" adds to the page before it, so
  // "4" then "+2" gives 3 + 2 = 5. Empty items are skipped, but an item of blanks ends the
  // reading, so the name in "5\t   \t@name" is lost. A view in braces lists fit, left, right, top,
  // bottom, zoom; empty parts do not count, so "{XYZ;;;;1;2}" is as short as "{XYZ;1;2}" and both
  // are ignored.
  const struct {
    const char16_t* text;
    // More than one record is expected where "next:" splits the text. The kind depends on which
    // items occur together: a page alone is 1, a page with a file is 2, a file alone is 3.
    std::vector<Expected> records;
  } cases[] = {
      {u"5", {{1, 4, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"0", {{0, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"12abc", {{1, 11, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"abc12", {{0, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"@Chapter 1", {{1, -1, 0, "XYZ", Z0, kOne, u"Chapter 1", u"", u"", u"", u"", u"", 0}}},
      {u"3\tfile://../b/x.pdf", {{2, 2, 0, "XYZ", Z0, kOne, u"", u"../b/x.pdf", u"", u"", u"", u"", 0}}},
      {u"FILE://x.pdf\tnewWINDOWyes", {{3, -1, 0, "XYZ", Z0, kOne, u"", u"x.pdf", u"", u"", u"", u"", 1}}},
      {u"file://x.pdf\tNewWindowNo", {{3, -1, 0, "XYZ", Z0, kOne, u"", u"x.pdf", u"", u"", u"", u"", 2}}},
      {u"2\t{FitR;10;200;700;50;0}",
       {{1, 1, 6, "FitR", ASFixedRect{10 * kOne, 700 * kOne, 200 * kOne, 50 * kOne}, 0, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\t{XYZ;10.75;NULL;700;null;1.5}",
       {{1, 1, 6, "XYZ", ASFixedRect{10 * kOne + 0xC000, 700 * kOne, U, U}, kOne + 0x8000, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\t{XYZ;1;2}", {{1, 1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\t{XYZ;;;;1;2}", {{1, 1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\tFitPage", {{1, 1, 1, "Fit", UU, 0, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\tfitwidth", {{1, 1, 2, "FitH", UU, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\tFitVisible", {{1, 1, 3, "FitBH", UU, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\tActualSize", {{1, 1, 4, "XYZ", UU, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"2\tInheritZoom", {{1, 1, 0, "XYZ", UU, 0, u"", u"", u"", u"", u"", u"", 0}}},
      {u"1\tnext:\t4\t+2",
       {{1, 0, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0},
        {1, 5, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"4\t+2\tnext:\tjscript:app.alert(1)",
       {{1, 5, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0},
        {10, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"app.alert(1)", u"", u"", 0}}},
      {u"3\tmenu:Quit", {{1, 2, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"Quit", u"", 0}}},
      {u"menu:Quit", {{11, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"Quit", u"", 0}}},
      {u"uri:http://a.b/\tfile://x.pdf", {{7, -1, 0, "XYZ", Z0, kOne, u"", u"x.pdf", u"http://a.b/", u"", u"", u"", 0}}},
      {u"HTTPS://Example.org/A", {{7, -1, 0, "XYZ", Z0, kOne, u"", u"", u"HTTPS://Example.org/A", u"", u"", u"", 0}}},
      {u"jscript:a\tnext:\ttooltip:b",
       {{14, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"a", u"", u"", 0},
        {14, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"b", u"", u"", 0}}},
      {u"3\tgotoattachment:doc.pdf", {{12, 2, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"doc.pdf", 0}}},
      {u"5\t   \t@name", {{1, 4, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"\t\t5\t\t\t@a", {{1, 4, 0, "XYZ", Z0, kOne, u"a", u"", u"", u"", u"", u"", 0}}},
      {u"@a&#59;b", {{1, -1, 0, "XYZ", Z0, kOne, u"a;b", u"", u"", u"", u"", u"", 0}}},
      // References are decoded twice for "@", "jscript:", "tooltip:" and "gotoattachment:".
      {u"@a&#38;#59;b", {{1, -1, 0, "XYZ", Z0, kOne, u"a;b", u"", u"", u"", u"", u"", 0}}},
      {u"file://a&#38;#59;b", {{3, -1, 0, "XYZ", Z0, kOne, u"", u"a&#59;b", u"", u"", u"", u"", 0}}},
      {u"plabel:Intro", {{1, 3, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"plabel:missing", {{0, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
      {u"thread:\tsound:", {{0, -1, 0, "XYZ", Z0, kOne, u"", u"", u"", u"", u"", u"", 0}}},
  };
  for (const auto& c : cases) {
    CActionParseResultArray records;
    const std::string what = CStringA(CStringW(c.text)).GetString();
    // Succeeds for any text that is not blank, even when no item is recognised; such a text gives
    // one record of kind 0.
    ASSERT_TRUE(action.ParseActionText(c.text, records, u'\t')) << what;
    // Must stop the test on a mismatch, because the loop below indexes `records` by the expected
    // count.
    ASSERT_EQ(records.GetSize(), static_cast<INT_PTR>(c.records.size())) << what;
    for (size_t i = 0; i < c.records.size(); ++i)
      ExpectRecord(records[static_cast<INT_PTR>(i)], c.records[i], what + " #" + std::to_string(i));
  }

  // Starts with one stale record, so the final size of 0 shows that blank text empties the array
  // although the call returns false.
  CActionParseResultArray records;
  records.Add(CActionParseResult());
  EXPECT_FALSE(action.ParseActionText(u"", records, u'\t'));
  EXPECT_FALSE(action.ParseActionText(u" \t \r\n", records, u'\t'));
  EXPECT_EQ(records.GetSize(), 0);

  // Unlike the array form, the single form leaves the caller's record untouched when the text is
  // blank.
  CActionParseResult single;
  single.MenuItem = u"kept";
  EXPECT_FALSE(action.ParseSingleActionText(u"  ", single, u','));
  EXPECT_EQ(single.MenuItem, u"kept");
  // The text holds two records, and the single form hands back the first: kind 1 for the page, not
  // 7 for the address.
  EXPECT_TRUE(action.ParseSingleActionText(u"1,next:,uri:x", single, u','));
  EXPECT_EQ(single.Kind, 1);
  EXPECT_TRUE(action.ParseSingleActionTextA("menu:Quit", single, ','));
  EXPECT_EQ(single.Kind, 11);
}

TEST_F(ActionText, PageLabelAfterAFileIsLookedUpInThatFile) {
  MakePdf("target.pdf", {{0, "A"}, {0, "B"}, {0, "C"}});
  CAcrobatDoc doc;
  MakePdf("source.pdf", {{}});
  Open(doc, "source.pdf");
  CAcrobatAction action(PDAction{0, 0}, doc.m_pdDoc);
  CActionParseResult record;
  ASSERT_TRUE(action.ParseSingleActionText(u"file://target.pdf\tplabel:C", record, u'\t'));
  EXPECT_EQ(record.Kind, 2);
  EXPECT_EQ(record.PageIndex, 2);
  ASSERT_TRUE(action.ParseSingleActionText(u"file://target.pdf\tplabel:Z", record, u'\t'));
  EXPECT_EQ(record.PageIndex, 0) << "a label the file lacks gives its first page";
  // A file that cannot be found leaves the page unset, and the action becomes a plain file open.
  // The record still held page 0 and kind 2 from the call before, so this also shows that old
  // values do not carry over.
  ASSERT_TRUE(action.ParseSingleActionText(u"file://missing.pdf\tplabel:C", record, u'\t'));
  EXPECT_EQ(record.PageIndex, -1);
  EXPECT_EQ(record.Kind, 3);
}

// Puts the same text into all six text fields, so one helper serves each kind. Where a kind writes
// two of them, as the attachment row below does, set one apart afterwards or the test cannot tell
// them apart.
CActionParseResult Record(int kind, int page, const char16_t* field = u"") {
  CActionParseResult r;
  r.Kind = kind;
  r.PageIndex = page;
  r.DestName = r.FilePath = r.Uri = r.Script = r.MenuItem = r.Attachment = field;
  return r;
}

// A record with a page index writes the page and leaves out its destination name: goToR carries
// "a,b.pdf" in both fields, yet its text starts with "1". Without a page the name is written as
// "@...". The separator inside a field becomes a reference, here "&#44;", and "&" becomes "&#38;",
// so text that already looks like a reference is not decoded by mistake.
TEST_F(ActionText, ListFormWritesEachKindAndReadsBack) {
  CAcrobatDoc doc;
  NewDoc(doc, "list.pdf", 1);
  CAcrobatAction action(PDAction{0, 0}, doc.m_pdDoc);
  CActionParseResult goToR = Record(2, 0, u"a,b.pdf");
  goToR.NewWindow = 1;
  goToR.ViewMode = 1;
  CActionParseResult script = Record(10, -1, u"x = 1, y = 2;\tz();\r\nw();");
  CActionParseResult view = Record(1, 2);
  view.ViewMode = 6;
  view.FitType = ASAtomFromString("FitR");
  // The top edge has a fraction and the bottom is unset; the latter is written as -32768.000000,
  // which the parser reads back as U.
  view.Rect = ASFixedRect{10 * kOne, 700 * kOne + 0x8000, 200 * kOne, U};
  view.Zoom = 0x8000;
  CActionParseResult attachment = Record(12, -1, u"at,t");
  attachment.DestName = u"d";
  attachment.NewWindow = 2;
  const struct {
    CActionParseResult record;
    const char16_t* text;
  } cases[] = {
      {Record(1, -1, u"n,1"), u"@n&#44;1"},
      {Record(1, 4), u"5,InheritZoom"},
      {goToR, u"1,file://a&#44;b.pdf,NewWindowYes,FitPage"},
      {Record(2, -1, u"f"), u"@f,file://f"},
      {Record(3, -1, u"C:\\x.pdf"), u"file://C:\\x.pdf"},
      {Record(7, -1, u"http://a/?q=1,2&#38;"), u"uri:http://a/?q=1&#44;2&#38;#38;"},
      {script, u"jscript:x = 1&#44; y = 2;&#09;z();&#13;&#10;w();"},
      {Record(11, -1, u"Quit"), u"menu:Quit"},
      {attachment, u"@d,gotoattachment:at&#44;t,NewWindowNo"},
      {Record(14, -1, u"tip"), u"tooltip:tip"},
      {view, u"3,{FitR;10.000000;200.000000;700.500000;-32768.000000;0.500000}"},
  };
  for (const auto& c : cases) {
    CStringW text;
    ASSERT_TRUE(c.record.GetListDescription(text)) << c.record.Kind;
    EXPECT_EQ(text, c.text);
    CStringA narrow;
    EXPECT_TRUE(c.record.GetListDescriptionA(narrow));
    EXPECT_EQ(narrow, CStringA(CStringW(c.text)));

    // Read back: the same record, fractions and "&" included.
    CActionParseResult back;
    ASSERT_TRUE(action.ParseSingleActionText(text, back, u','));
    const CActionParseResult& r = c.record;
    const std::string what = CStringA(text).GetString();
    EXPECT_EQ(back.Kind, r.Kind) << what;
    if (r.Kind == 1 || r.Kind == 2 || r.Kind == 12) {
      EXPECT_EQ(back.PageIndex, r.PageIndex) << what;
      // The name is compared only without a page, since otherwise it never reaches the text.
      if (r.PageIndex < 0) {
        EXPECT_EQ(back.DestName, r.DestName) << what;
      }
    }
    if (r.Kind == 2 || r.Kind == 3) {
      EXPECT_EQ(back.FilePath, r.FilePath) << what;
    }
    if (r.Kind == 7) {
      EXPECT_EQ(back.Uri, r.Uri) << what;
    }
    if (r.Kind == 10 || r.Kind == 14) {
      EXPECT_EQ(back.Script, r.Script) << what;
    }
    if (r.Kind == 12) {
      EXPECT_EQ(back.Attachment, r.Attachment) << what;
    }
    EXPECT_EQ(back.NewWindow, r.NewWindow) << what;
    // Only a view in braces is compared in full. A named view reads back with its own values: the
    // record written as "5,InheritZoom" has zoom kOne and a zero rectangle, but returns with zoom
    // 0 and unset edges.
    if (r.ViewMode == 6) {
      EXPECT_EQ(back.ViewMode, 6);
      EXPECT_EQ(Atom(back.FitType), "FitR");
      EXPECT_EQ(back.Rect.top, r.Rect.top);
      EXPECT_EQ(back.Rect.bottom, U);
      EXPECT_EQ(back.Zoom, 0x8000) << "a zoom of one half reads back as one half";
    }
  }
  CStringW text = u"old";
  // These kinds have no text form, among them 0, the kind of a record in which nothing was
  // recognised.
  for (int kind : {0, 4, 5, 6, 8, 9, 13}) EXPECT_FALSE(Record(kind, 0).GetListDescription(text)) << kind;
}

// What the parser trims (white space at an item's end) or splits on (the separator, ";" and braces of a
// view) is written as references, so that every text field and fit type reads back as it was.
TEST_F(ActionText, ListFormReadsBackTrailingBlanksAndOddFitTypes) {
  CAcrobatDoc doc;
  NewDoc(doc, "odd.pdf", 1);
  CAcrobatAction action(PDAction{0, 0}, doc.m_pdDoc);
  // Covers white space the parser would trim at the end of an item, including the wide U+3000, a
  // field that is nothing but a blank, and a literal "&#32;" that must stay five characters of
  // text and not turn into a space.
  for (const char16_t* field : {u"name ", u"name\r", u"name\t", u"name\n", u"name\u3000", u" ", u"a &#32;"}) {
    for (int kind : {1, 3, 7, 10, 11, 12}) {
      const CActionParseResult r = Record(kind, -1, field);
      CStringW text;
      ASSERT_TRUE(r.GetListDescription(text));
      CActionParseResult back;
      ASSERT_TRUE(action.ParseSingleActionText(text, back, u','));
      const std::string what = CStringA(text).GetString();
      // Picks the one field this kind writes; the choice for `read` below must match it, or the
      // comparison means nothing.
      const CStringW& wrote = kind == 1 ? r.DestName : kind == 3 ? r.FilePath : kind == 7 ? r.Uri
                            : kind == 10 ? r.Script : kind == 11 ? r.MenuItem : r.Attachment;
      const CStringW& read = kind == 1 ? back.DestName : kind == 3 ? back.FilePath : kind == 7 ? back.Uri
                           : kind == 10 ? back.Script : kind == 11 ? back.MenuItem : back.Attachment;
      EXPECT_EQ(read, wrote) << what;
      EXPECT_EQ(back.Kind, kind) << what;
    }
  }
  for (const char* fit : {"Fit,H", "a;b", "{x}", "a&#44;b", "x y"}) {
    CActionParseResult view = Record(1, 0);
    view.ViewMode = 6;
    view.FitType = ASAtomFromString(fit);
    view.Rect = ASFixedRect{kOne, 2 * kOne, 3 * kOne, U};
    CStringW text;
    ASSERT_TRUE(view.GetListDescription(text));
    CActionParseResult back;
    ASSERT_TRUE(action.ParseSingleActionText(text, back, u','));
    EXPECT_EQ(back.ViewMode, 6) << CStringA(text).GetString();
    EXPECT_EQ(Atom(back.FitType), fit) << CStringA(text).GetString();
    // Guards against a shift of the numbers. If the ";" of "a;b" were left as it is, "b" would be
    // taken for the left edge and the real left edge, 1, for the right one instead of 3.
    EXPECT_EQ(back.Rect.right, 3 * kOne) << CStringA(text).GetString();
  }
}

TEST_F(ActionText, SummariesUseTheirTwoWordings) {
  CActionParseResult tip = Record(14, -1, u"hint");
  CStringW kind, detail;
  EXPECT_TRUE(tip.GetSummary(kind, detail));
  EXPECT_EQ(kind, u"Show a tooltip");
  EXPECT_EQ(detail, u"hint");
  CStringA kindA;
  CStringArray lines;
  // The two summaries keep separate wordings: a tooltip is known to GetSummary but not to
  // GetSummaryLines, which returns false, says "Unknown" and leaves no lines. Kind 10 also
  // differs, "Execute a JavaScript" against "Execute JavaScript".
  EXPECT_FALSE(tip.GetSummaryLines(kindA, lines));
  EXPECT_EQ(kindA, "Unknown");
  EXPECT_EQ(lines.GetSize(), 0);

  const struct {
    CActionParseResult record;
    const char16_t* kind;
    const char16_t* detail;
    const char* lineKind;
    const char* line;
  } cases[] = {
      {Record(1, 2), u"Go to a page view", u"Page: 3", "Go to a page view", "Page: 3"},
      {Record(1, -1, u"n"), u"Go to a page view", u"Go to named destination: n", "Go to a page view",
       "Go to named destination: n"},
      {Record(2, 0, u"f.pdf"), u"Go to a page in another file", u"Page: 1, File: f.pdf", "Go to a page in another file",
       "Page: 1\nFile: f.pdf"},
      {Record(3, -1, u"f.pdf"), u"Open a file", u"f.pdf", "Open a file", "f.pdf"},
      {Record(7, -1, u"u"), u"Open a web page", u"u", "Open a web page", "u"},
      {Record(10, -1, u"s"), u"Execute a JavaScript", u"s", "Execute JavaScript", "s"},
      {Record(11, -1, u"m"), u"Execute a menu item", u"m", "Execute a menu item", "m"},
      {Record(12, -1, u"a"), u"Go to a page in attachment", u"Go to named destination: a, Attachment: a",
       "Go to a page in attachment", "Go to named destination: a\nAttachment: a"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.record.GetSummary(kind, detail));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(detail, c.detail);
    CStringA detailA;
    EXPECT_TRUE(c.record.GetSummaryA(kindA, detailA));
    EXPECT_EQ(detailA, CStringA(CStringW(c.detail)));
    EXPECT_TRUE(c.record.GetSummaryLines(kindA, lines));
    EXPECT_EQ(kindA, c.lineKind);
    // The parts of a detail share one array element, joined by a line break where GetSummary uses
    // ", ". As `lines` is reused for each row, a size of 1 also shows that the array is replaced
    // and not added to.
    ASSERT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(lines[0], c.line);
  }
  // Both outputs are filled even when the call returns false, so a caller can show them without
  // checking.
  EXPECT_FALSE(Record(5, 0).GetSummary(kind, detail));
  EXPECT_EQ(kind, u"Unknown");
  EXPECT_EQ(detail, u"Undefined");
}

}  // namespace
