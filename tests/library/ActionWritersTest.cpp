// Host actions of every kind: made from parts, written in the text form, built back from it, described,
// and saved into a file that QPDF reads back.
#include <qpdf/QUtil.hh>

#include "ActionHost.h"

namespace {

// In 16.16 fixed point this is -32768.0. It marks a coordinate that is not given, and the text
// form writes it as -32768.000000.
const ASFixed U = static_cast<ASFixed>(0x80000000);
// 1.0 in 16.16 fixed point, so 72 * kOne is 72 points and 0x8000 is one half.
const ASFixed kOne = 0x10000;

// MakeEach serves two tests: one compares the texts, the other finds the saved actions by their
// position. A case put in the middle would shift the indexes used there.
class ActionWriters : public ActionHost {
 protected:
  // Every action made in `doc` by the cases: {what, action, text written with a tab}.
  struct Made {
    std::string what;
    CAcrobatAction action;
    CStringW text;
  };

  std::vector<Made> MakeEach(PDDoc doc) {
    std::vector<Made> made;
    auto add = [&](const std::string& what, const CAcrobatAction& action, const char16_t* text) {
      made.push_back(Made{what, action, CStringW(text)});
    };
    // One variable is used for all the cases: each Create call gives it a new action after add has
    // stored the last one. Settings such as SetNewWindow therefore come before add.
    CAcrobatAction a;
    // The rectangle lists left, top, right, bottom, but the text has left, right, top, bottom,
    // zoom. So 72 and 720 become the first and third numbers, and page index 2 is written as 3.
    const ASFixedRect xyz{72 * kOne, 720 * kOne, U, U};
    EXPECT_TRUE(a.CreateGoToPage(doc, 2, ASAtomFromString("XYZ"), &xyz, 0));
    add("goto page", a, u"3\t{XYZ;72.000000;-32768.000000;720.000000;-32768.000000;0.000000}");
    // 10 * kOne + 0x8000 is 10.5. FitR has no zoom, so the last number is written as not given
    // although 0 is passed.
    const ASFixedRect fitR{10 * kOne + 0x8000, 700 * kOne, 200 * kOne, 50 * kOne};
    EXPECT_TRUE(a.CreateGoToPage(doc, 0, ASAtomFromString("FitR"), &fitR, 0));
    add("goto rect", a, u"1\t{FitR;10.500000;200.000000;700.000000;50.000000;-32768.000000}");
    const ASFixedRect half{0, 600 * kOne, U, U};
    // A zoom of 0x8000 is 0.5; the 0 of the first case is written as 0.000000 and not as a missing
    // value.
    EXPECT_TRUE(a.CreateGoToPage(doc, 1, ASAtomFromString("XYZ"), &half, 0x8000));
    add("goto half zoom", a, u"2\t{XYZ;0.000000;-32768.000000;600.000000;-32768.000000;0.500000}");
    EXPECT_TRUE(a.CreateGoToDest(doc, u"Part; 1 & 2"));
    // An ampersand in a name is escaped twice: & gives &#38;, and the ampersand of that gives
    // &#38;#38;. The address further down is escaped once, so its & becomes &#38;.
    add("goto name", a, u"@Part; 1 &#38;#38; 2");
    const ASFixedRect top{U, 500 * kOne, U, U};
    EXPECT_TRUE(a.CreateGoToRemoteFileView(doc, u"other.pdf", 4, ASAtomFromString("FitH"), &top, 0));
    // 2 is written as NewWindowNo, and 1 below as NewWindowYes.
    EXPECT_TRUE(a.SetNewWindow(2));
    add("remote page", a, u"5\t{FitH;-32768.000000;-32768.000000;500.000000;-32768.000000;-32768.000000}\tfile://other.pdf\tNewWindowNo");
    EXPECT_TRUE(a.CreateFileAction(doc, u"sub/other.pdf", u"intro"));
    EXPECT_TRUE(a.SetNewWindow(1));
    add("remote name", a, u"@intro\tfile://sub/other.pdf\tNewWindowYes");
    EXPECT_TRUE(a.CreateLaunch(doc, u"notes.txt"));
    add("launch", a, u"file://notes.txt");
    // The address ends in text that already looks like a reference. It has to come back as those
    // same characters, so its ampersand is escaped too.
    EXPECT_TRUE(a.CreateURIW(doc, u"http://example.org/a?b=1&c=&#38;"));
    add("uri", a, u"uri:http://example.org/a?b=1&#38;c=&#38;#38;");
    // The tab has to be escaped because it separates the parts of the text form; the line break is
    // written as &#13;&#10;.
    EXPECT_TRUE(a.CreateJavaScript(doc, u"app.alert(\"a\tb\");\r\nx = \"&#65;\";"));
    add("script", a, u"jscript:app.alert(\"a&#9;b\");&#13;&#10;x = \"&#38;#38;#65;\";");
    EXPECT_TRUE(a.CreateNamedW(doc, u"NextPage"));
    add("menu", a, u"menu:NextPage");
    return made;
  }
};

TEST_F(ActionWriters, EachKindIsWrittenAndBuiltBackToTheSameText) {
  CAcrobatDoc doc;
  NewDoc(doc, "made.pdf", 5);
  // The actions are rebuilt in a second document, so nothing can lean on objects of the first. It
  // has as many pages, or the page numbers in the texts might not exist there.
  CAcrobatDoc copy;
  NewDoc(copy, "copy.pdf", 5);
  for (Made& m : MakeEach(doc.m_pdDoc)) {
    CStringW text;
    ASSERT_TRUE(m.action.GetDescriptionW(text, false, false, u'\t')) << m.what;
    EXPECT_EQ(text, m.text) << m.what;
    CStringA narrow;
    EXPECT_TRUE(m.action.GetDescription(narrow, false, false, '\t'));
    EXPECT_EQ(narrow, CStringA(m.text)) << m.what;

    CAcrobatAction built;
    // A successful build must leave the caller's message alone.
    CStringW message = u"untouched";
    ASSERT_TRUE(built.CreateFromParsedText(copy.m_pdDoc, text, message, u'\t')) << m.what;
    EXPECT_EQ(message, u"untouched");
    CStringW again;
    ASSERT_TRUE(built.GetDescriptionW(again, false, false, u'\t')) << m.what;
    EXPECT_EQ(again, m.text) << m.what;
    // Equal texts could still hide different entries, so the dictionaries are compared as well. A
    // key that a kind does not use is missing from both and compares equal.
    for (const char* key : {"S", "D", "URI", "JS", "N", "NewWindow"})
      EXPECT_EQ(Entry(built, key), Entry(m.action, key)) << m.what << " " << key;
  }
}

// A destination name ending in white space is written so that the text form reads back the name the
// action holds: the white space at its end as references.
TEST_F(ActionWriters, NamesEndingInWhiteSpaceReadBack) {
  CAcrobatDoc doc;
  NewDoc(doc, "blank.pdf", 2);
  for (const char16_t* name : {u"ends in a blank ", u"ends in blanks   ", u" "}) {
    CAcrobatAction named;
    ASSERT_TRUE(named.CreateGoToDest(doc.m_pdDoc, name));
    CStringW held;
    ASSERT_TRUE(CAcrobatAction::GetDestinationNameW(named.m_action, held));
    // Confirms that the action itself kept the blanks; otherwise both sides of the comparison
    // below could have lost them.
    EXPECT_EQ(CStringA(held), CStringA(CStringW(name)));
    for (WCHAR separator : {u',', u'\t'}) {
      CStringW text;
      ASSERT_TRUE(named.GetDescriptionW(text, false, false, separator));
      CActionParseResult back;
      // This only fills the record and builds no action, so the name is compared as the parser
      // read it.
      ASSERT_TRUE(named.ParseSingleActionText(text, back, separator));
      EXPECT_EQ(back.DestName, held) << CStringA(text).GetString();
    }
  }
}

TEST_F(ActionWriters, NamesPreferredViewsChainsAndKindsWithoutAForm) {
  CAcrobatDoc doc;
  // The file has three pages, with Chapter1 on index 1, so the resolved form below starts with
  // page 2.
  MakePdf("named.pdf", {{}, {}, {}}, {{"Chapter1", 1}});
  Open(doc, "named.pdf");
  const PDDoc pd = doc.m_pdDoc;
  CAcrobatAction named;
  ASSERT_TRUE(named.CreateGoToDest(pd, u"Chapter1"));
  CStringW text;
  EXPECT_TRUE(named.GetDescriptionW(text, false, false, u','));
  EXPECT_EQ(text, u"@Chapter1");
  CAcrobatAction comma;
  ASSERT_TRUE(comma.CreateGoToDest(pd, u"a,b"));
  EXPECT_TRUE(comma.GetDescriptionW(text, false, false, u','));
  // With a comma as separator, a comma inside the name is written as &#44;, or the name would be
  // cut at it.
  EXPECT_EQ(text, u"@a&#44;b");
  // The third argument asks for the page and view behind the name instead of the name itself.
  EXPECT_TRUE(named.GetDescriptionW(text, false, true, u','));
  EXPECT_EQ(text, u"2,{Fit;-32768.000000;-32768.000000;-32768.000000;-32768.000000;-32768.000000}");

  // A chain: the following actions after "next:", in order.
  CAcrobatAction first, second, third;
  ASSERT_TRUE(first.CreateGoToDest(pd, u"Chapter1"));
  ASSERT_TRUE(second.CreateURIW(pd, u"http://a/"));
  ASSERT_TRUE(third.CreateURIW(pd, u"http://b/"));
  ASSERT_TRUE(AppendNextAction(first.m_action, second.m_action));
  // Both are appended to the first action, so its list of following actions holds two entries and
  // the second has none of its own.
  ASSERT_TRUE(AppendNextAction(first.m_action, third.m_action));
  EXPECT_TRUE(first.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_EQ(text, u"@Chapter1\tnext:\turi:http://a/\tnext:\turi:http://b/");
  CActionParseResultArray records;
  EXPECT_TRUE(first.ParseActionText(text, records, u'\t'));
  ASSERT_EQ(records.GetSize(), 3);
  EXPECT_EQ(records[2].Uri, u"http://b/");

  // A chain that leads back to itself ends where it would repeat.
  ASSERT_TRUE(AppendNextAction(third.m_action, first.m_action));
  EXPECT_TRUE(first.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_EQ(text, u"@Chapter1\tnext:\turi:http://a/\tnext:\turi:http://b/");

  CAcrobatAction sound;
  ASSERT_TRUE(sound.Create(pd, 5));
  EXPECT_TRUE(sound.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_EQ(text, u"sound:");
  // A sound has a heading but no content in the text form. Reading it back succeeds, yet the
  // record's kind stays 0.
  CActionParseResult record;
  EXPECT_TRUE(sound.ParseSingleActionText(text, record, u'\t'));
  EXPECT_EQ(record.Kind, 0);

  CAcrobatAction odd(PDActionNew(pd, ASAtomFromString("Rendition")), pd);
  // The old text shows that a kind without a text form clears the output as well as returning
  // false.
  text = u"old";
  EXPECT_FALSE(odd.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_TRUE(text.IsEmpty());
  CAcrobatAction unbound;
  EXPECT_FALSE(unbound.GetDescriptionW(text, false, false, u'\t'));

  // A GoToR whose destination cannot be read goes to page 1 of its file.
  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateFileAction(pd, u"x.pdf", u"n"));
  CosDictRemove(PDActionGetCosObj(remote.m_action), ASAtomFromString("D"));
  EXPECT_TRUE(remote.GetDescriptionW(text, false, false, u','));
  EXPECT_EQ(text, u"1,file://x.pdf");
  EXPECT_TRUE(remote.GetDescriptionW(text, true, false, u','));
  EXPECT_EQ(text, u"1,file://x.pdf") << "a file that is not there stays as written";
  // The file is created only now, so the same call with the same arguments shows both outcomes:
  // the name as written while the file is absent, the full path once it exists.
  m_tree.Write("x.pdf", "%PDF-1.4");
  EXPECT_TRUE(remote.GetDescriptionW(text, true, false, u','));
  EXPECT_EQ(text, CStringW(u"1,file://") + CStringW(m_tree.WindowsW("x.pdf").c_str()));
}

TEST_F(ActionWriters, BuilderSaysWhyItCannotBuild) {
  CAcrobatDoc doc;
  NewDoc(doc, "three.pdf", 3);
  const PDDoc pd = doc.m_pdDoc;
  const struct {
    const char16_t* text;
    bool made;
    const char16_t* message;
  } cases[] = {
      {u"   ", false, u"Incorrect action description. Cannot parse action."},
      {u"6", false, u"Destination page number does not exist."},
      {u"@Intro\t6", true, u"untouched"},
      {u"@x\tfile://a.pdf\tnext:\t1", true, u"untouched"},
      {u"file://a.pdf\tplabel:none", true, u"untouched"},
      {u"jscript:x\tnext:\ttooltip:y", false, u"untouched"},
      {u"resetform:", false, u"untouched"},
      {u"uri:http://a/b,c", true, u"untouched"},
  };
  // A text that cannot be parsed and a page that does not exist set the message; the other
  // failures return false and leave it, so false does not promise a message. "@Intro" with page 6
  // succeeds in three pages because the name comes before the number.
  for (const auto& c : cases) {
    CAcrobatAction action;
    CStringW message = u"untouched";
    EXPECT_EQ(action.CreateFromParsedText(pd, c.text, message, u'\t'), c.made) << CStringA(CStringW(c.text));
    EXPECT_EQ(message, c.message) << CStringA(CStringW(c.text));
  }
  CAcrobatAction action;
  // The name also wins when the page number stands first, so page 6 is not looked for.
  ASSERT_TRUE(action.CreateFromTextW(pd, u"6\t@Intro", u'\t'));
  EXPECT_EQ(Entry(action, "D"), "(Intro)");
  ASSERT_TRUE(action.CreateFromText(pd, "uri:http://a/b,c", '\t'));
  // A comma in an address is stored as %2C.
  EXPECT_EQ(Entry(action, "URI"), "(http://a/b%2Cc)");
  ASSERT_TRUE(action.CreateFromTextW(pd, u"2\tfile://sub/x.pdf\tFitPage", u'\t'));
  // In another file the page is a plain number counted from 0, so page 2 becomes 1. A page of this
  // document is a reference, which Entry writes as @1 below.
  EXPECT_EQ(Entry(action, "D"), "[1 /Fit]");
  CStringW file;
  EXPECT_TRUE(action.GetFileSpecTextW(file));
  EXPECT_EQ(file, u"sub/x.pdf") << "relative to the document's folder";
  ASSERT_TRUE(action.CreateFromTextW(pd, u"2\tActualSize", u'\t'));
  EXPECT_EQ(Entry(action, "D"), "[@1 /XYZ 0 792 1]") << "the target page's media box";
  ASSERT_TRUE(action.CreateFromTextW(pd, u"1\tfile://x.pdf\tFitWidth", u'\t'));
  EXPECT_EQ(Entry(action, "D"), "[0 /FitH 792]") << "a Letter page in another file";
}

TEST_F(ActionWriters, SavedActionsReadBackWithQpdf) {
  CAcrobatDoc doc;
  NewDoc(doc, "saved.pdf", 5);
  const PDDoc pd = doc.m_pdDoc;
  std::vector<Made> made = MakeEach(pd);
  CAcrobatAction embedded;
  // The name is given as UTF-8 bytes; the saved file is checked below for the same characters.
  ASSERT_TRUE(embedded.CreateGoToEmbedded(pd, "att\xc3\xa9.pdf"));
  // The text is left empty because this test compares the saved entries and not the text form.
  // These three cases take positions 10, 11 and 12.
  made.push_back(Made{"embedded", embedded, CStringW()});
  CAcrobatAction wide;
  // The name mixes accented letters with a Chinese character, so a one-byte encoding cannot hold
  // it.
  ASSERT_TRUE(wide.CreateFileAction(pd, u"d\u00e9j\u00e0/\u4e2d.pdf", u"n"));
  made.push_back(Made{"wide file", wide, CStringW()});
  CAcrobatAction uri;
  ASSERT_TRUE(uri.CreateURIW(pd, u"http://example.org/\u00e9t\u00e9"));
  made.push_back(Made{"wide uri", uri, CStringW()});

  // Each action becomes the action of a link of the first page.
  const CosDoc cos = PDDocGetCosDoc(pd);
  const CosObj annots = CosNewArray(cos, false, static_cast<ASTArraySize>(made.size()));
  for (size_t i = 0; i < made.size(); ++i) {
    // The link is made as an indirect object, while its name and rectangle entries are direct.
    const CosObj link = CosNewDict(cos, true, 4);
    CosDictPut(link, ASAtomFromString("Type"), CosNewName(cos, false, ASAtomFromString("Annot")));
    CosDictPut(link, ASAtomFromString("Subtype"), CosNewName(cos, false, ASAtomFromString("Link")));
    const CosObj rect = CosNewArray(cos, false, 4);
    for (int j = 0; j < 4; ++j) CosArrayPut(rect, j, CosNewInteger(cos, false, static_cast<ASInt32>(i * 20 + j)));
    CosDictPut(link, ASAtomFromString("Rect"), rect);
    // The action was made in this same document, so its object can be put straight into the link.
    CosDictPut(link, ASAtomFromString("A"), PDActionGetCosObj(made[i].action.m_action));
    CosArrayPut(annots, static_cast<ASTArraySize>(i), link);
  }
  CosDictPut(doc.GetPageCosObj(0), ASAtomFromString("Annots"), annots);

  QPDF reader;
  SaveAndRead(doc, "saved-out.pdf", reader);
  std::vector<QPDFObjectHandle> links = QPDFObjectHandle(reader.getAllPages().at(0)).getKey("/Annots").getArrayAsVector();
  // Stops the test if a link was lost, since the lines below pick actions by position.
  ASSERT_EQ(links.size(), made.size());
  auto action = [&](size_t i) { return links.at(i).getKey("/A"); };
  QPDFObjectHandle dest = action(0).getKey("/D");
  // Saving may renumber objects, so the target is compared with the third page as read back and
  // not with a fixed number.
  EXPECT_EQ(dest.getArrayItem(0).getObjGen(), QPDFObjectHandle(reader.getAllPages().at(2)).getObjGen());
  EXPECT_EQ(dest.getArrayItem(1).unparse() + " " + dest.getArrayItem(2).unparse() + " " + dest.getArrayItem(3).unparse() +
                " " + dest.getArrayItem(4).unparse(),
            "/XYZ 72 720 0");
  EXPECT_EQ(action(2).getKey("/D").getArrayItem(4).getNumericValue(), 0.5);
  // A page of another file has no object here to refer to, so index 4 is saved as a number. FitH
  // keeps just the top; the coordinates not given are left out.
  EXPECT_EQ(action(4).getKey("/D").unparse(), "[ 4 /FitH 500 ]");
  EXPECT_FALSE(action(4).getKey("/NewWindow").getBoolValue());
  EXPECT_EQ(action(5).getKey("/F").getKey("/F").getStringValue(), "sub/other.pdf");
  EXPECT_EQ(action(5).getKey("/F").getKey("/UF").getUTF8Value(), "sub/other.pdf");
  // The saved address holds the plain characters; escaping belongs to the text form alone.
  EXPECT_EQ(action(7).getKey("/URI").getStringValue(), "http://example.org/a?b=1&c=&#38;");
  EXPECT_EQ(action(8).getKey("/JS").getUTF8Value(), "app.alert(\"a\tb\");\r\nx = \"&#65;\";");
  EXPECT_EQ(action(9).getKey("/N").getName(), "/NextPage");
  // The target dictionary names a file attached to this document: /C stands for a child, and /N is
  // the attachment's name.
  QPDFObjectHandle target = action(10).getKey("/T");
  EXPECT_EQ(target.getKey("/R").getName(), "/C");
  EXPECT_EQ(target.getKey("/N").getUTF8Value(), "att\xc3\xa9.pdf");
  // FE FF is the mark that opens a UTF-16 text string in a PDF; the next line checks the decoded
  // characters.
  EXPECT_EQ(action(11).getKey("/F").getKey("/UF").getStringValue().substr(0, 2), "\xfe\xff");
  EXPECT_EQ(action(11).getKey("/F").getKey("/UF").getUTF8Value(), "d\xc3\xa9j\xc3\xa0/\xe4\xb8\xad.pdf");
  // An address is saved in ASCII: é is C3 A9 in UTF-8 and becomes %C3%A9.
  EXPECT_EQ(action(12).getKey("/URI").getStringValue(), "http://example.org/%C3%A9t%C3%A9");
}

// "Next" chains that list the following action twice at each of 30 levels and lead back to their first
// action are described, and copied into another document, one action each; a chain deeper than a walk
// may go has no description and no copy, and the source document says why.
TEST_F(ActionWriters, ChainsSharedAtEveryLevelAreFollowedOnceAndTooDeepChainsFail) {
  CAcrobatDoc doc, target;
  const PDDoc pd = NewDoc(doc, "chains.pdf", 1);
  NewDoc(target, "target.pdf", 1);
  auto chain = [&](int levels, bool shared) {
    std::vector<CAcrobatAction> actions(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) {
      EXPECT_TRUE(actions[i].CreateURIW(pd, CStringW(("http://" + std::to_string(i) + "/").c_str())));
    }
    for (int i = 0; i + 1 < levels; ++i) {
      // Two equal entries double the paths at each step: 30 actions have 29 links, so 2^29 paths,
      // over 500 million, lead to the last one. A walk that did not remember the actions it had
      // met would not finish in useful time.
      for (int copy = 0; copy < (shared ? 2 : 1); ++copy) {
        EXPECT_TRUE(AppendNextAction(actions[i].m_action, actions[i + 1].m_action));
      }
    }
    if (shared) {
      EXPECT_TRUE(AppendNextAction(actions.back().m_action, actions.front().m_action));
    }
    return actions.front();
  };

  CAcrobatAction shared = chain(30, true);
  CStringW text, expected = u"uri:http://0/";
  // Each address is expected once, from 0 to 29, in spite of the double entries and the way back.
  for (int i = 1; i < 30; ++i) expected += CStringW(("\tnext:\turi:http://" + std::to_string(i) + "/").c_str());
  EXPECT_TRUE(shared.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_EQ(text, expected);
  CGroupOfPageRangesArray groups;
  PDAction copied{};
  // The copy is made in the target document, and its text is then compared with that of the source
  // chain.
  target.ImportAction(copied, shared.m_action, doc, 0, groups, false, false, 0);
  ASSERT_TRUE(PDActionIsValid(copied));
  EXPECT_TRUE(CAcrobatAction(copied, target.m_pdDoc).GetDescriptionW(text, false, false, u'\t'));
  EXPECT_EQ(text, expected);

  // 300 levels with single links and no way back, so that depth alone is the cause of the failure.
  CAcrobatAction deep = chain(300, false);
  text = u"old";
  EXPECT_FALSE(deep.GetDescriptionW(text, false, false, u'\t'));
  EXPECT_TRUE(text.IsEmpty());
  // The variable still holds the valid copy from above, so finding it invalid afterwards shows
  // that a failed import resets it.
  target.ImportAction(copied, deep.m_action, doc, 0, groups, false, false, 0);
  EXPECT_FALSE(PDActionIsValid(copied));
  // The reason is kept by the document that was read, not by the one the copy was meant for.
  EXPECT_EQ(doc.GetStructureProblem(), CStringW(u"The document's structure is too large or too deeply shared to be read."));
}

}  // namespace
