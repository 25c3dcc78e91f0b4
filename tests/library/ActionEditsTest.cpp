// Actions changed after they were made: readable descriptions, conversions between kinds, views of
// destinations, setters, the XML forms and copies into another document.
#include <tinyxml.h>

#include "ActionHost.h"
#include "document/DestinationViewOptions.h"

namespace {

const ASFixed U = static_cast<ASFixed>(0x80000000);
const ASFixed kOne = 0x10000;

class ActionEdits : public ActionHost {
 protected:
  static std::vector<std::string> Lines(const CStringArray& lines) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) out.push_back(lines[i].GetString());
    return out;
  }
  using Texts = std::vector<std::string>;
};

TEST_F(ActionEdits, DescriptionsForPeople) {
  CAcrobatDoc doc;
  std::vector<PageSpec> pages(10);
  pages[2].label = "iii";
  pages[3].label = "4";
  MakePdf("ten.pdf", pages);
  Open(doc, "ten.pdf");
  const PDDoc pd = doc.m_pdDoc;
  CAcrobatAction a;
  CStringA kind;
  CStringArray lines;
  const ASFixedRect top{U, 700 * kOne, U, U};
  ASSERT_TRUE(a.CreateGoToPage(pd, 2, ASAtomFromString("FitH"), &top, 0));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(kind, "Go to a page view");
  EXPECT_EQ(Lines(lines), (Texts{"Page: iii (3 of 10)", "Fit Width", "Top: 700.0 pt"}));
  ASSERT_TRUE(a.CreateGoToPage(pd, 4, ASAtomFromString("XYZ"), &top, 0));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), (Texts{"Page: 4 (5 of 10)", "Inherit Zoom", "Left: -32768.0 pt, Top: 700.0 pt"}));
  ASSERT_TRUE(a.CreateGoToPage(pd, 1, ASAtomFromString("XYZ"), &top, kOne + 0x8000));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(lines[1], "Zoom factor: 1.5");
  EXPECT_EQ(lines[0], "Page:  (2 of 10)") << "a page without a label";
  ASSERT_TRUE(a.CreateGoToPage(pd, 1, ASAtomFromString("FitBV"), &top, 0));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), Texts{"Page:  (2 of 10)"});

  ASSERT_TRUE(a.CreateFileAction(pd, u"other.pdf", u"intro"));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(kind, "Go to a page view in another file");
  EXPECT_EQ(Lines(lines), (Texts{"File: other.pdf", "Named destination: intro"}));
  ASSERT_TRUE(a.SetNewWindow(1));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(lines[2], "Open document in a new window");
  ASSERT_TRUE(a.CreateLaunch(pd, u"a.txt"));
  ASSERT_TRUE(a.SetNewWindow(2));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), (Texts{"File: a.txt", "Open file in the same window"}));

  const CStringW exact(u'x', 256);
  ASSERT_TRUE(a.CreateJavaScript(pd, exact));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(kind, "Run a JavaScript");
  EXPECT_EQ(Lines(lines), (Texts{"JavaScript code:", std::string(256, 'x')}));
  ASSERT_TRUE(a.CreateJavaScript(pd, exact + u"y"));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), (Texts{"JavaScript code (first 256 characters):", std::string(253, 'x') + "..."}));

  ASSERT_TRUE(a.CreateURIW(pd, u" http://a/ "));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), Texts{"URL: http://a/"});
  ASSERT_TRUE(a.CreateNamed(pd, "NoSuchItem"));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), Texts{"Menu: NoSuchItem"});
  ASSERT_TRUE(a.Create(pd, 8));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(kind, "Action type: Hide");
  EXPECT_TRUE(lines.IsEmpty());
  ASSERT_TRUE(a.Create(pd, 5));
  EXPECT_TRUE(a.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(Lines(lines), Texts{"No additional information is available"});
  CAcrobatAction broken(PDActionNew(pd, ASAtomFromString("URI")), pd);
  EXPECT_FALSE(broken.GetReadableDescription(kind, lines, false));
  EXPECT_EQ(kind, "Open a web link");
}

TEST_F(ActionEdits, ConversionsMakeNewActionsOfTheWantedKind) {
  CAcrobatDoc doc;
  NewDoc(doc, "conv.pdf", 3);
  const PDDoc pd = doc.m_pdDoc;
  CAcrobatAction a;
  const ASFixedRect none{U, U, U, U};
  ASSERT_TRUE(a.CreateGoToRemoteFileView(pd, u"report.pdf", 4, ASAtomFromString("Fit"), &none, 0));
  ASSERT_TRUE(a.ConvertFileActionToURI());
  EXPECT_EQ(Entry(a, "URI"), "(report.pdf#page=5)");
  ASSERT_TRUE(a.CreateFileAction(pd, u"report.pdf", u"intro"));
  ASSERT_TRUE(a.ConvertFileActionToURI());
  EXPECT_EQ(Entry(a, "URI"), "(report.pdf#intro)");
  EXPECT_FALSE(a.ConvertFileActionToURI()) << "a URI action";

  ASSERT_TRUE(a.CreateJavaScript(pd, u"this.pageNum = 3;"));
  const PDAction before = a.m_action;
  EXPECT_FALSE(a.ConvertJavaScriptToGoTo());
  EXPECT_EQ(a.m_action.a, before.a);
  ASSERT_TRUE(a.CreateJavaScript(pd, u"this.setViewRect(10, 20, 30, 40);"));
  ASSERT_TRUE(a.ConvertJavaScriptToGoTo());
  EXPECT_EQ(Entry(a, "S"), "/GoTo");
  EXPECT_EQ(Entry(a, "D"), "[@0 /FitR 10 40 30 20]");
  ASSERT_TRUE(a.CreateJavaScript(pd, u"app.openDoc(\"a.pdf\", this);"));
  ASSERT_TRUE(a.ConvertJavaScriptToGoTo());
  EXPECT_EQ(Entry(a, "S"), "/GoToR");
  CStringW file;
  EXPECT_TRUE(a.GetFileSpecTextW(file));
  EXPECT_EQ(file, u"a.pdf") << "the first string literal, not the argument list";
  EXPECT_EQ(Entry(a, "D"), "[0 /Fit]");

  ASSERT_TRUE(a.CreateURIW(pd, u"HTTP://EXAMPLE.ORG/"));
  EXPECT_FALSE(a.ConvertURIToLaunch());
  ASSERT_TRUE(a.CreateURIW(pd, u"C:\\docs\\x.pdf"));
  ASSERT_TRUE(a.ConvertURIToLaunch());
  EXPECT_EQ(Entry(a, "S"), "/Launch");

  for (const char16_t* uri : {u"File:///x.pdf", u"JAVASCRIPT:alert(1)", u"  "}) {
    ASSERT_TRUE(a.CreateURIW(pd, uri));
    EXPECT_FALSE(a.ConvertURIToJavaScript(true)) << CStringA(CStringW(uri));
  }
  ASSERT_TRUE(a.CreateURIW(pd, u"http://a/\"q\\"));
  ASSERT_TRUE(a.ConvertURIToJavaScript(true));
  CStringW script;
  EXPECT_TRUE(a.GetJavaScript(script, false));
  EXPECT_EQ(script, u"app.launchURL(\"http://a/\\\"q\\\\\", true);");
  ASSERT_TRUE(a.CreateURIW(pd, u"http://b/"));
  ASSERT_TRUE(a.ConvertURIToJavaScript(false));
  EXPECT_TRUE(a.GetJavaScript(script, false));
  EXPECT_EQ(script, u"app.launchURL(\"http://b/\", false);");
}

TEST_F(ActionEdits, FileReferencesMadeRelativeAndRetargeted) {
  CAcrobatDoc doc;
  m_tree.Write("docs/b/dummy", "");
  MakePdf("docs/b/y.pdf", {{}});
  Open(doc, "docs/b/y.pdf");
  const PDDoc pd = doc.m_pdDoc;
  ASFile file = PDDocGetFile(pd);
  ASPathName base = ASFileAcquirePathName(file);
  const std::string di = "/Z" + m_tree.Linux("docs");  // the drive-mapped form of Z:\...\docs
  CStringW relative;
  EXPECT_TRUE(MakeRelativeDIPath(CStringW((di + "/a/x.pdf").c_str()), base, relative));
  EXPECT_EQ(relative, u"../a/x.pdf");
  EXPECT_TRUE(MakeRelativeDIPath(CStringW((di + "/b/y.pdf").c_str()), base, relative));
  EXPECT_EQ(relative, u"y.pdf");
  EXPECT_TRUE(MakeRelativeDIPath(CStringW(m_tree.WindowsW("docs/c.pdf").c_str()), base, relative));
  EXPECT_EQ(relative, u"../c.pdf") << "a drive-letter path is the device-independent one";
  EXPECT_FALSE(MakeRelativeDIPath(u"x.pdf", nullptr, relative));

  CAcrobatAction launch;
  ASSERT_TRUE(launch.CreateLaunch(pd, u"x.pdf"));
  EXPECT_FALSE(launch.MakeFilePathRelative(base)) << "already relative";
  ASSERT_TRUE(launch.WriteFileSpecPathW(CStringW((di + "/a/x.pdf").c_str())));
  EXPECT_TRUE(launch.MakeFilePathRelative(base));
  CStringW text;
  EXPECT_TRUE(launch.GetFileSpecTextW(text));
  EXPECT_EQ(text, u"../a/x.pdf");
  // A writer that cannot write makes the whole operation fail.
  CosDictPut(PDActionGetCosObj(launch.m_action), ASAtomFromString("F"),
             CosNewDict(PDDocGetCosDoc(pd), false, 1));
  CosDictPut(CosDictGet(PDActionGetCosObj(launch.m_action), ASAtomFromString("F")), ASAtomFromString("UF"),
             CosNewString(PDDocGetCosDoc(pd), false, CStringA((di + "/a/x.pdf").c_str()), static_cast<ASTArraySize>(di.size() + 8)));
  EXPECT_FALSE(launch.MakeFilePathRelative(base));

  CAcrobatAction uri;
  ASSERT_TRUE(uri.CreateURIW(pd, CStringW(("file://" + di + "/a/x.pdf#page=2").c_str())));
  CStringW path, rest;
  bool absolute = false;
  EXPECT_TRUE(uri.SplitFileURI(path, rest, absolute));
  EXPECT_EQ(path, CStringW((di + "/a/x.pdf").c_str()));
  EXPECT_EQ(rest, u"#page=2");
  EXPECT_TRUE(absolute);
  EXPECT_TRUE(uri.MakeFileURIRelative(base));
  EXPECT_EQ(Entry(uri, "URI"), "(../a/x.pdf#page=2)");

  ASSERT_TRUE(uri.CreateURIW(pd, u"file://sub/x.pdf"));
  EXPECT_TRUE(uri.GetFileLink(path, u"Z:\\base"));
  EXPECT_EQ(path, u"Z:\\base\\sub\\x.pdf");

  // Retargeting: the document's path maps to its new place, the target to its new one.
  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateFileAction(pd, u"../a/x.pdf", u"n"));
  CMapStringToString paths;
  const CString self(m_tree.Windows("docs/b/y.pdf").c_str());
  paths.SetAt(self, "Z:\\new\\b\\y.pdf");
  EXPECT_FALSE(remote.RetargetFile(paths)) << "no entry leads to the resolved target";
  paths.SetAt(CString(m_tree.Windows("docs/moved/x.pdf").c_str()), "Z:\\NEW\\a\\x.pdf");
  EXPECT_TRUE(remote.RetargetFile(paths));
  EXPECT_TRUE(remote.GetFileSpecTextW(text));
  EXPECT_EQ(text, u"../moved/x.pdf");
  CAcrobatAction web;
  ASSERT_TRUE(web.CreateURIW(pd, u"http://a/"));
  EXPECT_TRUE(web.RetargetFile(CMapStringToString()));
  ASFileSysReleasePath(ASGetDefaultFileSys(), base);
}

TEST_F(ActionEdits, ViewChangesKeepThePositionAtEachRotation) {
  CAcrobatDoc doc;
  MakePdf("rot.pdf", {{0, ""}, {90, ""}, {180, ""}, {270, ""}});
  Open(doc, "rot.pdf");
  const PDDoc pd = doc.m_pdDoc;
  // The box is the media box 0 0 612 792: bL 0, bB 0, bR 612, bT 792.
  const struct {
    const char* oldFit;
    ASFixedRect oldRect;
    const char* newFit;
    const char* expected[4];  // the new destination after the page, at rotations 0, 90, 180, 270
  } cases[] = {
      {"Fit", {U, U, U, U}, "XYZ", {"/XYZ 0 792 2", "/XYZ 0 0 2", "/XYZ 612 0 2", "/XYZ 612 792 2"}},
      {"Fit", {U, U, U, U}, "FitH", {"/FitH 792", "/FitH 0", "/FitH 0", "/FitH 612"}},
      {"Fit", {U, U, U, U}, "FitV", {"/FitV 0", "/FitV 0", "/FitV 612", "/FitV 792"}},
      {"Fit", {U, U, U, U}, "FitR", {"/FitR 0 0 612 792", "/FitR 0 612 792 0", "/FitR 612 792 0 0", "/FitR 792 0 0 612"}},
      {"XYZ", {100 * kOne, 500 * kOne, U, U}, "FitH", {"/FitH 500", "/FitH 100", "/FitH 500", "/FitH 100"}},
      {"XYZ", {100 * kOne, 500 * kOne, U, U}, "FitR",
       {"/FitR 100 0 612 500", "/FitR 100 612 792 500", "/FitR 100 792 0 500", "/FitR 100 0 0 500"}},
      {"FitH", {U, 300 * kOne, U, U}, "XYZ", {"/XYZ 0 300 2", "/XYZ 300 0 2", "/XYZ 612 300 2", "/XYZ 300 792 2"}},
      {"FitV", {50 * kOne, U, U, U}, "XYZ", {"/XYZ 50 792 2", "/XYZ 0 50 2", "/XYZ 50 0 2", "/XYZ 612 50 2"}},
      {"FitV", {50 * kOne, U, U, U}, "FitH", {"/FitH 792", "/FitH 612", "/FitH 0", "/FitH 0"}},
      {"XYZ", {100 * kOne, 500 * kOne, U, U}, "Fit", {"/Fit", "/Fit", "/Fit", "/Fit"}},
  };
  for (const auto& c : cases) {
    for (int page = 0; page < 4; ++page) {
      CAcrobatAction a;
      ASSERT_TRUE(a.CreateGoToPage(pd, page, ASAtomFromString(c.oldFit), &c.oldRect, 0));
      const ASFixedRect callers{U, U, U, U};
      const ASFixed zoom = 2 * kOne;
      PDViewDestination dest{0, 0};
      ASSERT_TRUE(ChangeDestinationView(pd, a.m_action, ASAtomFromString(c.newFit), &callers, true, &zoom, &dest))
          << c.oldFit << " to " << c.newFit << " page " << page;
      std::string text = CosText(PDViewDestGetCosObj(dest));
      text = "/" + text.substr(text.find('/') + 1, text.size() - text.find('/') - 2);
      EXPECT_EQ(text, c.expected[page]) << c.oldFit << " to " << c.newFit << " at " << page * 90;
    }
  }
  // Without keeping the position the caller's numbers are used; FitH takes no zoom.
  CAcrobatAction a;
  ASSERT_TRUE(a.CreateGoToPage(pd, 0, ASAtomFromString("Fit"), nullptr, 0));
  const ASFixedRect given{U, 700 * kOne, U, U};
  const ASFixed zoom = 3 * kOne;
  PDViewDestination dest{0, 0};
  ASSERT_TRUE(ChangeDestinationView(pd, a.m_action, ASAtomFromString("FitH"), &given, false, &zoom, &dest));
  EXPECT_EQ(CosText(PDViewDestGetCosObj(dest)), "[@0 /FitH 700]");

  // A remote destination is rewritten in place on a Letter box.
  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateGoToRemoteFileView(pd, u"r.pdf", 3, ASAtomFromString("FitH"), &given, 0));
  ASSERT_TRUE(ChangeDestinationView(pd, remote.m_action, ASAtomFromString("FitR"), &given, true, &zoom, &dest));
  EXPECT_EQ(Entry(remote, "D"), "[3 /FitR 0 0 612 700]");
  CAcrobatAction web;
  ASSERT_TRUE(web.CreateURIW(pd, u"http://a/"));
  EXPECT_FALSE(ChangeDestinationView(pd, web.m_action, ASAtomFromString("Fit"), &given, true, &zoom, &dest));
}

TEST_F(ActionEdits, ViewOptionsRewriteDestinations) {
  ASCab cab = ASCabNew();
  ASCabPutInt(cab, "ZoomFit", 3);
  CDestinationViewOptions options;
  EXPECT_TRUE(options.LoadFromCab(cab));
  EXPECT_EQ(options.ZoomFit, 3);
  EXPECT_EQ(options.CustomZoom, 0);
  EXPECT_TRUE(options.ProcessNamedDest);
  EXPECT_FALSE(options.LoadFromCab(nullptr));
  EXPECT_EQ(options.CustomZoom, kOne);
  const ASFixedRect rect{10 * kOne, 700 * kOne, 200 * kOne, 50 * kOne};
  CDestinationViewOptions saved(6, &rect, kOne + 0x8000, false);
  EXPECT_TRUE(saved.SaveToSubCab("View", cab));
  CDestinationViewOptions loaded;
  EXPECT_TRUE(loaded.LoadFromSubCab("View", cab));
  EXPECT_EQ(loaded.ZoomFit, 6);
  EXPECT_EQ(loaded.CustomRect.top, 700 * kOne);
  EXPECT_EQ(loaded.CustomRect.bottom, 50 * kOne);
  EXPECT_EQ(loaded.CustomZoom, kOne + 0x8000);
  EXPECT_FALSE(loaded.ProcessNamedDest);
  EXPECT_FALSE(loaded.LoadFromSubCab("None", cab));
  ASCabDestroy(cab);

  CAcrobatDoc doc;
  MakePdf("views.pdf", {{}, {}, {}}, {{"Chapter", 1}});
  Open(doc, "views.pdf");
  const PDDoc pd = doc.m_pdDoc;
  bool replaced = true;
  CAcrobatAction a, next;
  ASSERT_TRUE(a.CreateGoToPage(pd, 2, ASAtomFromString("Fit"), nullptr, 0));
  ASSERT_TRUE(next.CreateURIW(pd, u"http://n/"));
  ASSERT_TRUE(AppendNextAction(a.m_action, next.m_action));
  const PDAction old = a.m_action;
  CDestinationViewOptions bad(7, nullptr, 0, true);
  EXPECT_FALSE(a.ApplyDestinationViewOptions(&bad, replaced));
  CDestinationViewOptions width(2, nullptr, 0, true);
  ASSERT_TRUE(a.ApplyDestinationViewOptions(&width, replaced));
  EXPECT_TRUE(replaced);
  EXPECT_NE(a.m_action.b, old.b);
  EXPECT_EQ(Entry(a, "D"), "[@2 /FitH 792]");
  CPDActionArray following;
  EXPECT_TRUE(CAcrobatAction::GetNextActions(a.m_action, following));
  EXPECT_EQ(following.GetSize(), 1);
  EXPECT_TRUE(PDActionIsValid(old)) << "the replaced action is left for other holders";

  CAcrobatAction named;
  ASSERT_TRUE(named.CreateGoToDest(pd, u"Chapter"));
  CDestinationViewOptions keepName(1, nullptr, 0, false);
  EXPECT_FALSE(named.ApplyDestinationViewOptions(&keepName, replaced));
  CDestinationViewOptions custom(5, &rect, 2 * kOne, true);
  ASSERT_TRUE(named.ApplyDestinationViewOptions(&custom, replaced));
  EXPECT_FALSE(replaced);
  EXPECT_EQ(Entry(named, "D"), "(Chapter)");
  QPDF reader;
  SaveAndRead(doc, "views-out.pdf", reader);
  QPDFObjectHandle names = reader.getRoot().getKey("/Names").getKey("/Dests").getKey("/Names");
  EXPECT_EQ(names.getArrayItem(1).getArrayItem(1).unparse(), "/XYZ") << "the tree holds the new array itself";
  EXPECT_EQ(names.getArrayItem(1).getArrayItem(4).getNumericValue(), 2.0);

  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateGoToRemoteFileView(pd, u"r.pdf", 3, ASAtomFromString("FitR"), &rect, 0));
  ASSERT_TRUE(remote.SetRemoteDestinationView("XYZ", &rect, kOne, false));
  EXPECT_EQ(Entry(remote, "D"), "[3 /XYZ 10 700 1]");
  ASSERT_TRUE(remote.SetRemoteDestinationView("Fit", &rect, kOne, false));
  EXPECT_EQ(Entry(remote, "D"), "[3 /Fit]");
  EXPECT_FALSE(remote.SetRemoteDestinationView("FitR", &rect, kOne, false));
  const ASFixedRect noTop{10 * kOne, U, 200 * kOne, 50 * kOne};
  ASSERT_TRUE(remote.SetRemoteDestination(3, ASAtomFromString("FitR"), &noTop, 0));
  EXPECT_EQ(Entry(remote, "D"), "[3 /FitR 10 50 200 null]");
  ASSERT_TRUE(remote.CreateFileAction(pd, u"r.pdf", u"n"));
  EXPECT_FALSE(remote.ApplyDestinationViewOptions(&width, replaced)) << "names in other files are left alone";
}

TEST_F(ActionEdits, SettersXmlFormsAndCopies) {
  CAcrobatDoc doc, other;
  MakePdf("set.pdf", {{}, {}}, {{"Wide", 0}});
  Open(doc, "set.pdf");
  NewDoc(other, "other.pdf", 1);
  const PDDoc pd = doc.m_pdDoc;
  CAcrobatAction a;
  ASSERT_TRUE(a.CreateLaunch(pd, u"x.pdf"));
  EXPECT_TRUE(a.SetNewWindow(0));
  EXPECT_FALSE(a.SetNewWindow(3));
  EXPECT_TRUE(a.SetNewWindow(1));
  CStringA value;
  EXPECT_TRUE(a.GetDictValueText("NewWindow", value));
  EXPECT_EQ(value, "Yes");
  EXPECT_TRUE(a.SetNewWindow(0));
  EXPECT_EQ(Entry(a, "NewWindow"), "null");
  EXPECT_TRUE(a.WriteFileSpecPathW(u"caf\u00e9.pdf"));
  CStringW file;
  EXPECT_TRUE(a.GetFileSpecTextW(file));
  const CosObj fileSpec = CosDictGet(PDActionGetCosObj(a.m_action), ASAtomFromString("F"));
  EXPECT_EQ(CosText(CosDictGet(fileSpec, ASAtomFromString("UF"))), std::string("(\xfe\xff\0c\0a\0f\0\xe9\0.\0p\0d\0f)", 20));
  EXPECT_FALSE(a.SetURIW(u"http://a/"));

  CAcrobatAction goTo;
  ASSERT_TRUE(goTo.CreateGoToDest(pd, u"Elsewhere"));
  EXPECT_EQ(Entry(goTo, "D"), "(Elsewhere)");
  EXPECT_FALSE(goTo.SetEmbeddedTargetXml("<action/>"));

  CAcrobatAction e;
  EXPECT_FALSE(e.CreateGoToEmbedded(pd, ""));
  ASSERT_TRUE(e.CreateGoToEmbedded(pd, "first.pdf"));
  EXPECT_TRUE(e.SetAttachmentName(u"second\u4e2d.pdf"));
  CStringW name;
  EXPECT_TRUE(e.GetAttachmentName(name));
  EXPECT_EQ(name, u"second\u4e2d.pdf");
  CStringA xml;
  EXPECT_TRUE(e.GetEmbeddedTargetXml(xml));
  EXPECT_EQ(xml.Find("\r\n"), -1);
  CAcrobatAction fromXml;
  ASSERT_TRUE(fromXml.Create(pd, 12));
  EXPECT_TRUE(fromXml.SetEmbeddedTargetXml(xml));
  EXPECT_TRUE(fromXml.GetAttachmentName(name));
  EXPECT_EQ(name, u"second\u4e2d.pdf");

  // ToXml into SetEntriesFromXml: the listed entries come over, the destination child is not read.
  CAcrobatAction uri;
  ASSERT_TRUE(uri.CreateURIW(pd, u"http://a/?x=1&y=<2>"));
  uri.ToXml(xml);
  CAcrobatAction target;
  ASSERT_TRUE(target.Create(pd, 1));
  EXPECT_TRUE(target.SetEntriesFromXml(xml));
  EXPECT_EQ(Entry(target, "S"), "/URI");
  EXPECT_EQ(Entry(target, "URI"), "(http://a/?x=1&y=<2>)");
  EXPECT_FALSE(target.SetEntriesFromXml("<not xml"));
  TiXmlDocument parsed;
  parsed.Parse("<a><S>URI</S><element type=\"text-base64\" value=\"aHR0cDovL2Iv\" key=\"URI\"/></a>");
  CAcrobatAction made;
  ASSERT_TRUE(made.CreateFromXmlElement(pd, parsed.RootElement()));
  EXPECT_EQ(Entry(made, "URI"), "(http://b/)");
  TiXmlDocument noSubtype;
  noSubtype.Parse("<a><element/></a>");
  EXPECT_FALSE(made.CreateFromXmlElement(pd, noSubtype.RootElement()));

  // A copy into another document holds that document's own objects.
  CAcrobatAction chain;
  ASSERT_TRUE(chain.CreateJavaScript(pd, u"app.alert(1);"));
  ASSERT_TRUE(AppendNextAction(chain.m_action, uri.m_action));
  const PDAction copied = CopyActionToCosDoc(PDDocGetCosDoc(other.m_pdDoc), chain.m_action);
  ASSERT_TRUE(PDActionIsValid(copied));
  EXPECT_EQ(CosObjGetDoc(PDActionGetCosObj(copied)), PDDocGetCosDoc(other.m_pdDoc));
  const CosObj js = CosDictGet(PDActionGetCosObj(copied), ASAtomFromString("JS"));
  EXPECT_EQ(CosObjGetDoc(js), PDDocGetCosDoc(other.m_pdDoc));
  const CosObj next = CosDictGet(PDActionGetCosObj(copied), ASAtomFromString("Next"));
  EXPECT_EQ(CosObjGetDoc(next), PDDocGetCosDoc(other.m_pdDoc));
  CosDictPut(other.GetCatalog(), ASAtomFromString("OpenAction"), PDActionGetCosObj(copied));
  QPDF reader;
  QPDFObjectHandle root = SaveAndRead(other, "other-out.pdf", reader);
  EXPECT_EQ(root.getKey("/OpenAction").getKey("/JS").getUTF8Value(), "app.alert(1);");
  EXPECT_EQ(root.getKey("/OpenAction").getKey("/Next").getArrayItem(0).getKey("/URI").getStringValue(),
            "http://a/?x=1&y=<2>");
}

}  // namespace
