// Checks of actions with their messages, over test-made actions and the links and bookmarks of real
// files, and the online check against a server the test runs on 127.0.0.1.
#include <cstdlib>
#include <functional>

#include "ActionHost.h"
#include "LocalHttpServer.h"
#include "document/ActionValidation.h"
#include "host/ui/DocViews.h"

namespace {

// Each test makes actions by hand or takes them from a file, runs them through Problems with flag
// bits that choose the checks, and compares the whole list of messages, so an extra message or a
// changed order fails too.
class ActionValidation : public ActionHost {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      unsetenv(v);
  }
  // Returns the messages as narrow text so that a plain list can be compared. The array starts
  // empty on each call, which the check of the result below relies on.
  static std::vector<std::string> Problems(CAcrobatAction& action, DWORD flags) {
    CStringWArray problems;
    const bool valid = ValidateAction(&action, flags, problems);
    std::vector<std::string> texts;
    for (INT_PTR i = 0; i < problems.GetSize(); ++i) texts.push_back(CStringA(problems[i]).GetString());
    // The result must be true exactly when no message was added, whatever list the caller expects.
    EXPECT_EQ(valid, texts.empty());
    return texts;
  }
  using Texts = std::vector<std::string>;
};

TEST_F(ActionValidation, OnlineCheckGivesTheServersAnswer) {
  qvtest::TestServer server;
  const struct {
    std::string path;
    bool valid;
    std::string message;  // "%s" stands for the address
  } cases[] = {
      {"/ok", true, ""},
      {"/moved", false, "Error loading URL: %s (HTTP Status code: 301)"},
      {"/found", false, "URL is causing redirection: %s (HTTP status code: 302)"},
      {"/bad", false,
       "Error loading URL: %s, The request could not be understood by the server due to malformed syntax (HTTP status "
       "code: 400)"},
      {"/missing", false, "Error loading URL: %s, Page is not found (HTTP status code: 404)"},
      {"/busy", false, "Error loading URL: %s, Server is not available, try again later (HTTP status code: 503)"},
      {"/close", false, "Failed to open URL %s, Error code: 12152"},
  };
  for (const auto& c : cases) {
    const std::string url = server.Url(c.path);
    // The old text shows that the call replaces the message in every case: with an error, or with
    // nothing for "/ok".
    CStringW message = u"old";
    EXPECT_EQ(ValidateUrlOnline(nullptr, CStringW(url.c_str()), message), c.valid) << c.path;
    std::string expected = c.message;
    const size_t at = expected.find("%s");
    // The address holds a port known only at run time, so it is put in here. "/ok" expects no text
    // and has no "%s"; replacing at npos would throw.
    if (at != std::string::npos) expected.replace(at, 2, url);
    EXPECT_EQ(std::string(CStringA(message)), expected) << c.path;
  }
  // Read after the loop, so the text covers the requests of all the cases. Finding a header shows
  // that some request carried it, while a text not found was sent by none.
  const std::string requests = server.Requests();
  EXPECT_NE(requests.find("User-Agent: URLValidator"), std::string::npos);
  EXPECT_NE(requests.find("Pragma: no-cache"), std::string::npos);
  EXPECT_EQ(requests.find("GET /target"), std::string::npos) << "a redirection is not followed";
  EXPECT_EQ(requests.find("HEAD "), std::string::npos);

  // A port nobody listens on: refused.
  int port = 0;
  {
    // The inner block gives the server's port back at its end, which leaves a number that was in
    // use a moment ago and now has no listener. The port has to be copied out before that.
    qvtest::TestServer closed;
    port = closed.Port();
  }
  const CStringW refused(("http://127.0.0.1:" + std::to_string(port) + "/").c_str());
  CStringW message;
  EXPECT_FALSE(ValidateUrlOnline(nullptr, refused, message));
  EXPECT_EQ(message, CStringW(u"Failed to open URL ") + refused + u", Error code: 12029");

  // Addresses that are not asked on line keep the message.
  for (const char16_t* address : {u"mailto:ann@example.org", u"file:///Z/tmp/x.pdf", u"news:x"}) {
    // Set again for each address, so a call that cleared or changed the text cannot hide behind
    // the one before it. The "/ok" case above differs: there the message is emptied.
    message = u"kept";
    EXPECT_TRUE(ValidateUrlOnline(nullptr, address, message));
    EXPECT_EQ(message, u"kept");
  }
}

// The flag bits add checks one by one: 0x2 compares the page with the page count, 0x4 looks for
// the file, 0x8 wants a page of this document, 0x10 looks at the URL. 0x1F sets these and 0x1,
// which performs the jump. A destination that cannot be resolved is reported even with 0.
TEST_F(ActionValidation, EachCheckSaysWhatIsWrong) {
  qvtest::TestServer server;
  CAcrobatDoc doc;
  MakePdf("ten.pdf", std::vector<PageSpec>(10), {{"Known", 2}});
  m_tree.Write("exists.pdf", "x");
  Open(doc, "ten.pdf");
  const PDDoc pd = doc.m_pdDoc;
  // A null action handle bound to a real document. Even with all the flags it gives one message,
  // so the later checks add nothing for it.
  CAcrobatAction invalid(PDAction{0, 0}, pd);
  EXPECT_EQ(Problems(invalid, 0x1F), Texts{"No action specified."});

  CAcrobatAction past;
  ASSERT_TRUE(past.CreateGoToPage(pd, 9, ASAtomFromString("Fit"), nullptr, 0));
  // The action is first made for the last page, index 9, and then its page entry is overwritten.
  // Indexes count from 0 and messages from 1, so 10 is reported as page 11 of 1...10.
  CosArrayPut(CosDictGet(PDActionGetCosObj(past.m_action), ASAtomFromString("D")), 0,
              CosNewInteger(PDDocGetCosDoc(pd), false, 10));
  EXPECT_TRUE(Problems(past, 0).empty());
  EXPECT_EQ(Problems(past, 0x2), Texts{"Destination page 11 is out of bounds (1...10)."});

  CAcrobatAction named, missing;
  ASSERT_TRUE(named.CreateGoToDest(pd, u"Known"));
  EXPECT_TRUE(Problems(named, 0x1F).empty());
  ASSERT_TRUE(missing.CreateGoToDest(pd, u"Nowhere"));
  // Two messages for one fault, in this order: the general one, then the one with the name. The
  // flags are 0, so neither depends on a bit.
  EXPECT_EQ(Problems(missing, 0), (Texts{"Destination page is invalid.", "Named destination \"Nowhere\" does not exist."}));

  CAcrobatAction noFile;
  ASSERT_TRUE(noFile.CreateFileAction(pd, u"exists.pdf", u"n"));
  // Taking the file entry out leaves an action to another file that names none. The missing page
  // link is reported before the missing file.
  CosDictRemove(PDActionGetCosObj(noFile.m_action), ASAtomFromString("F"));
  EXPECT_EQ(Problems(noFile, 0x1F),
            (Texts{"Action is not linked to a page in the current document.", "Destination file is not specified."}));
  CAcrobatAction there, gone;
  ASSERT_TRUE(there.CreateLaunch(pd, u"exists.pdf"));
  EXPECT_TRUE(Problems(there, 0x4).empty());
  ASSERT_TRUE(gone.CreateLaunch(pd, u"gone.pdf"));
  EXPECT_TRUE(Problems(gone, 0).empty());
  // The action holds just "gone.pdf", but the message shows the full path in Windows form, since
  // the name is resolved against the document's folder.
  EXPECT_EQ(Problems(gone, 0x4), Texts{"Destination file \"" + m_tree.Windows("gone.pdf") + "\" does not exist."});
  // With 0x8 alone the missing file is not looked for; a launch action fails because it leads to
  // no page here.
  EXPECT_EQ(Problems(gone, 0x8), Texts{"Action is not linked to a page in the current document."});

  const struct {
    const char16_t* uri;
    Texts problems;
  } uris[] = {
      {u"  ", {"URL address is empty. Web links require a valid URL."}},
      {u"gopher://x", {"URL address (gopher://x) may be invalid. Valid URL should start with 'http', 'https', 'ftp', "
                       "'file' or 'mailto'."}},
      {u"  MAILTO:ann@example.org ", {}},
  };
  // Blanks alone count as an empty address. The last case passes because blanks at both ends are
  // ignored, the scheme is compared without regard to case, and a mailto address is not asked on
  // line.
  for (const auto& c : uris) {
    CAcrobatAction uri;
    ASSERT_TRUE(uri.CreateURIW(pd, c.uri));
    EXPECT_EQ(Problems(uri, 0x10), c.problems) << CStringA(CStringW(c.uri));
  }
  CAcrobatAction web;
  ASSERT_TRUE(web.CreateURIW(pd, CStringW(server.Url("/missing").c_str())));
  // A numeric host is not of the URL form the check knows: a warning, and the server is still asked.
  EXPECT_EQ(Problems(web, 0x10),
            (Texts{"URL address (" + server.Url("/missing") + ") may be invalid. It does not conform to URL format.",
                   "Error loading URL: " + server.Url("/missing") + ", Page is not found (HTTP status code: 404)"}));

  CStringWArray before;
  // The wide form judges by the whole array: an earlier message makes it return false even for an
  // action that passed above. The narrow form judges by this action alone and appends, so one
  // earlier text and the two messages of the missing name make 3.
  before.Add(u"earlier");
  EXPECT_FALSE(ValidateAction(&named, 0, before));
  CStringArray narrow;
  narrow.Add("earlier");
  EXPECT_TRUE(ValidateActionA(&named, 0, narrow));
  EXPECT_TRUE(ValidateActionA(&missing, 0, narrow) == false);
  EXPECT_EQ(narrow.GetSize(), 3);
}

TEST_F(ActionValidation, OnlyJumpsInTheDocumentArePerformed) {
  CAcrobatDoc doc;
  NewDoc(doc, "view.pdf", 4);
  const PDDoc pd = doc.m_pdDoc;
  // A jump needs a view to move, so the document is opened in one here and the view is closed at
  // the end of the test.
  const AVDoc view = AVDocOpenFromPDDoc(pd, nullptr);
  ASSERT_NE(view, nullptr);
  CAcrobatAction jump, quit, script;
  ASSERT_TRUE(jump.CreateGoToPage(pd, 3, ASAtomFromString("Fit"), nullptr, 0));
  ASSERT_TRUE(quit.CreateNamed(pd, "Quit"));
  ASSERT_TRUE(script.CreateJavaScript(pd, u"app.quit();"));
  EXPECT_TRUE(Problems(jump, 0x1).empty());
  // Checking with 0x1 has a side effect: the view now stands on the page with index 3, the target
  // of the jump.
  EXPECT_EQ(AVPageViewGetPageNum(AVDocGetPageView(view)), 3);
  EXPECT_TRUE(Problems(quit, 0x1).empty());
  EXPECT_TRUE(Problems(script, 0x1).empty());
  EXPECT_TRUE(view->performedActions.empty()) << "a menu item or a script is never performed";

  // A jump that the view cannot make gives the host's error text.
  CAcrobatAction broken;
  ASSERT_TRUE(broken.CreateGoToPage(pd, 1, ASAtomFromString("Fit"), nullptr, 0));
  // A null in the page's place passes through making the action but gives the view nothing to go
  // to. The first message comes from reading the destination, the second from the failed jump.
  CosArrayPut(CosDictGet(PDActionGetCosObj(broken.m_action), ASAtomFromString("D")), 0, CosNewNull());
  char text[256] = {0};
  ASGetErrorString(pdErrBadArgument, text, sizeof text);
  const Texts problems = Problems(broken, 0x1);
  EXPECT_EQ(problems, (Texts{"Destination page is invalid.", text}));
  AVDocClose(view, true);
}

// Every link (its /A, or its /Dest as a GoTo) and every bookmark action of the first pages' annotations.
void ForEachAction(PDDoc doc, const std::function<void(CAcrobatAction&, const std::string&)>& visit) {
  const CosDoc cos = PDDocGetCosDoc(doc);
  for (int p = 0; p < PDDocGetNumPages(doc); ++p) {
    PDPage page = PDDocAcquirePage(doc, p);
    const CosObj annots = CosDictGet(PDPageGetCosObj(page), ASAtomFromString("Annots"));
    // The annotation array belongs to the document and not to the page handle, so it stays usable
    // after the release. Releasing here also covers the early continue below.
    PDPageRelease(page);
    if (CosObjGetType(annots) != CosArray) continue;
    for (ASTArraySize i = 0; i < CosArrayLength(annots); ++i) {
      const CosObj annot = CosArrayGet(annots, i);
      if (CosObjGetType(annot) != CosDict) continue;
      CosObj a = CosDictGet(annot, ASAtomFromString("A"));
      // An annotation without an action dictionary may still have a destination of its own; with
      // neither it is skipped.
      if (CosObjGetType(a) != CosDict) {
        const CosObj dest = CosDictGet(annot, ASAtomFromString("Dest"));
        if (CosObjGetType(dest) == CosNull) continue;
        // Wrapping the destination in a new GoTo lets the visitor treat both forms alike. The new
        // action is made in the open document but is not put into the annotation.
        const PDAction made = PDActionNew(doc, ASAtomFromString("GoTo"));
        CosDictPut(PDActionGetCosObj(made), ASAtomFromString("D"), dest);
        a = PDActionGetCosObj(made);
      }
      CAcrobatAction action(PDActionFromCosObj(a), doc);
      visit(action, "link " + std::to_string(p) + "/" + std::to_string(i));
    }
  }
  // Held in a std::function so that the lambda can call itself. A bookmark comes before its
  // children, and they come before its next sibling; the root itself is not visited.
  std::function<void(PDBookmark)> walk = [&](PDBookmark parent) {
    for (PDBookmark b = PDBookmarkGetFirstChild(parent); PDBookmarkIsValid(b); b = PDBookmarkGetNext(b)) {
      CAcrobatAction action(PDBookmarkGetAction(b), doc);
      // A heading without an action is passed over, but its children are still walked.
      if (action.IsValid()) visit(action, "bookmark");
      walk(b);
    }
  };
  walk(PDDocGetBookmarkRoot(doc));
  (void)cos;
}

TEST_F(ActionValidation, LinksAndBookmarksOfRealFiles) {
  qvtest::TestServer server;
  const std::string ok = server.Url("/ok");
  for (const char* fixture : {"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "lo_writer_report.pdf",
                              "gs_type1_custom_encoding.pdf", "groff_ms_gropdf.pdf", "pdftex_hyperref_labels.pdf"}) {
    // The fixture is copied into the test's own folder, so the document is opened from there and
    // not from the shared data.
    m_tree.Write(fixture, qvtest::ReadBytes(qvtest::DataPath(std::string("library/") + fixture)));
    CAcrobatDoc doc;
    Open(doc, fixture);
    int checked = 0;
    ForEachAction(doc.m_pdDoc, [&](CAcrobatAction& action, const std::string& where) {
      Texts expected;
      // Web addresses in the files lead to outside servers, so they are replaced by the local one
      // before the check. Its numeric host brings the format warning, which is then the one
      // message expected.
      if (action.GetType() == 7) {
        ASSERT_TRUE(action.SetURIW(CStringW(ok.c_str()))) << fixture << " " << where;
        expected.push_back("URL address (" + ok + ") may be invalid. It does not conform to URL format.");
      }
      // 0x16 is 0x2, 0x4 and 0x10: page range, file and URL. The jump itself and the rule about a
      // page in this document are left out.
      EXPECT_EQ(Problems(action, 0x16), expected) << fixture << " " << where;
      ++checked;
    });
    // Without this, a file in which no action is found would pass with nothing checked.
    EXPECT_GT(checked, 0) << fixture;

    // Broken on purpose: a page past the end, a name the file lacks, a file that is not there.
    CAcrobatAction past, name, file;
    ASSERT_TRUE(past.CreateGoToPage(doc.m_pdDoc, 0, ASAtomFromString("Fit"), nullptr, 0));
    // The page count is the first index past the end: in a file of 3 pages, index 3 is reported as
    // page 4 of 1...3.
    CosArrayPut(CosDictGet(PDActionGetCosObj(past.m_action), ASAtomFromString("D")), 0,
                CosNewInteger(PDDocGetCosDoc(doc.m_pdDoc), false, PDDocGetNumPages(doc.m_pdDoc)));
    const int pages = PDDocGetNumPages(doc.m_pdDoc);
    EXPECT_EQ(Problems(past, 0x2), Texts{"Destination page " + std::to_string(pages + 1) + " is out of bounds (1..." +
                                         std::to_string(pages) + ")."});
    ASSERT_TRUE(name.CreateGoToDest(doc.m_pdDoc, u"no-such-name"));
    EXPECT_EQ(Problems(name, 0x2),
              (Texts{"Destination page is invalid.", "Named destination \"no-such-name\" does not exist."}));
    ASSERT_TRUE(file.CreateFileAction(doc.m_pdDoc, u"absent.pdf", u"x"));
    EXPECT_EQ(Problems(file, 0x4), Texts{"Destination file \"" + m_tree.Windows("absent.pdf") + "\" does not exist."});
  }
  // Shows that at least one file had a web link and that its check reached the server.
  EXPECT_NE(server.Requests().find("GET /ok"), std::string::npos);
}

}  // namespace
