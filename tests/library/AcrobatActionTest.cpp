// Actions in a new document through the host: kinds and subtypes, following actions, destination names,
// remote page numbers, target pages of GoTo and page-setting scripts, view destinations, and the
// diagnostic rendering of wide text.
#include "document/AcrobatAction.h"

#include "PluginSession.h"
#include "document/AcrobatDoc.h"
#include "document/BookmarkWalks.h"
#include "page/AcrobatPage.h"
#include "platform/hostapi/HostCalls.h"

namespace {

class Actions : public qvtest::PluginSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_doc.CreateNew());
    for (int i = 0; i < 3; ++i) {
      CAcrobatPage page;
      ASSERT_TRUE(m_doc.CreatePage(page, i - 1, ASFixedRect{0, Int32ToFixed(792), Int32ToFixed(612), 0}));
    }
    m_cos = PDDocGetCosDoc(m_doc.m_pdDoc);
  }
  CAcrobatAction Make(int kind) {
    CAcrobatAction action;
    EXPECT_TRUE(action.Create(m_doc.m_pdDoc, kind));
    return action;
  }
  CosObj Name(const char* name) { return CosNewName(m_cos, false, ASAtomFromString(name)); }
  CosObj Array(std::initializer_list<CosObj> items) {
    CosObj array = CosNewArray(m_cos, false, static_cast<ASTArraySize>(items.size()));
    ASTArraySize i = 0;
    for (const CosObj& item : items) CosArrayPut(array, i++, item);
    return array;
  }
  static CosObj Next(CAcrobatAction& action) {
    return CosDictGet(PDActionGetCosObj(action.m_action), ASAtomFromString("Next"));
  }

  CAcrobatDoc m_doc;
  CosDoc m_cos{};
};

TEST_F(Actions, SubtypeAtomsOfKinds) {
  const struct {
    int kind;
    const char* subtype;
  } cases[] = {{1, "GoTo"}, {2, "GoToR"}, {7, "URI"}, {10, "JavaScript"}, {12, "GoToE"},
               {13, "GoTo"}, {0, "GoTo"},  {-1, "GoTo"}, {14, "GoTo"}};
  for (const auto& c : cases) EXPECT_STREQ(ASAtomGetString(GetActionSubtypeAtom(c.kind)), c.subtype) << c.kind;
}

TEST(ActionKinds, WideTextForDiagnostics) {
  const struct {
    const char16_t* text;
    const char* out;
  } cases[] = {{u"Ab", "Ab"}, {u"\u00E9", "\xE9"}, {u"\u8000", "<0 80>"}, {u"a\u4E2Db", "a<2D 4E>b"}, {u"", ""}};
  for (const auto& c : cases) {
    CString out = "stale";
    EXPECT_TRUE(FormatWideTextBytes(c.text, out));
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(Actions, KindsAndFollowingActions) {
  CAcrobatAction reset = Make(13);
  EXPECT_EQ(reset.GetType(), 1);  // ResetForm cannot be made by kind
  CAcrobatAction uri = Make(7);
  EXPECT_EQ(uri.GetType(), 7);
  EXPECT_TRUE(uri.SetKey("URI", CosNewString(m_cos, false, "https://example.org", 19)));
  EXPECT_FALSE(uri.SetKey(nullptr, CosNewNull()));

  CAcrobatAction first = Make(1), second = Make(10), third = Make(7);
  ASSERT_TRUE(AppendNextAction(first.m_action, second.m_action));
  ASSERT_EQ(CosObjGetType(Next(first)), CosArray);
  EXPECT_EQ(CosArrayLength(Next(first)), 1);
  ASSERT_TRUE(AppendNextAction(first.m_action, third.m_action));
  ASSERT_TRUE(AppendNextAction(first.m_action, uri.m_action));
  CPDActionArray chain;
  ASSERT_TRUE(CAcrobatAction::GetNextActions(first.m_action, chain));
  ASSERT_EQ(chain.GetSize(), 3);
  EXPECT_EQ(CAcrobatAction(chain[0], m_doc.m_pdDoc).GetType(), 10);
  EXPECT_EQ(CAcrobatAction(chain[2], m_doc.m_pdDoc).GetType(), 7);

  // A single following dictionary becomes the first of two.
  CAcrobatAction single = Make(1);
  single.SetKey("Next", PDActionGetCosObj(second.m_action));
  ASSERT_TRUE(AppendNextAction(single.m_action, third.m_action));
  ASSERT_TRUE(CAcrobatAction::GetNextActions(single.m_action, chain));
  ASSERT_EQ(chain.GetSize(), 2);
  EXPECT_EQ(CAcrobatAction(chain[0], m_doc.m_pdDoc).GetType(), 10);

  CAcrobatAction odd = Make(1);
  odd.SetKey("Next", Name("Elsewhere"));
  EXPECT_FALSE(AppendNextAction(odd.m_action, third.m_action));
  EXPECT_EQ(CosObjGetType(Next(odd)), CosName);
  EXPECT_FALSE(AppendNextAction(PDAction{0, 0}, third.m_action));

  CAcrobatAction unbound(first.m_action, nullptr);
  unbound.Destroy();  // no document: nothing happens
  EXPECT_TRUE(first.IsValid());
  first.Destroy();
  EXPECT_EQ(first.m_document, nullptr);
  EXPECT_FALSE(PDActionIsValid(first.m_action));
}

TEST_F(Actions, DestinationsNamesAndTargetPages) {
  CAcrobatAction named = Make(1);
  named.SetKey("D", Name("Chapter1"));
  CString narrow;
  CStringW wide;
  ASSERT_TRUE(CAcrobatAction::GetDestinationName(named.m_action, narrow));
  ASSERT_TRUE(CAcrobatAction::GetDestinationNameW(named.m_action, wide));
  EXPECT_EQ(narrow, "Chapter1");
  EXPECT_EQ(wide, u"Chapter1");

  CAcrobatAction explicitDest = Make(1);
  explicitDest.SetKey("D", Array({CosNewInteger(m_cos, false, 2), Name("Fit")}));
  narrow = "kept";
  EXPECT_FALSE(CAcrobatAction::GetDestinationName(explicitDest.m_action, narrow));
  EXPECT_EQ(narrow, "kept");

  CAcrobatAction remote = Make(2);
  remote.SetKey("D", Array({CosNewInteger(m_cos, false, 3), Name("Fit")}));
  int page = 0;
  ASSERT_TRUE(GetRemotePageNumber(remote.m_action, &page));
  EXPECT_EQ(page, 3);
  EXPECT_TRUE(remote.GetTargetPage(&page));
  EXPECT_EQ(page, 3);
  remote.SetKey("D", Array({CosNewNull(), Name("Fit")}));
  EXPECT_FALSE(GetRemotePageNumber(remote.m_action, &page));
  EXPECT_EQ(page, -1);
  EXPECT_FALSE(GetRemotePageNumber(named.m_action, &page));

  // A GoTo to a view destination made on the second page; the numbers stand as given.
  const ASFixedRect rect{Int32ToFixed(72), Int32ToFixed(720), 0, 0};
  const PDViewDestination dest = CreateViewDestination(m_doc.m_pdDoc, 1, ASAtomFromString("XYZ"), &rect, 0);
  const CosObj array = PDViewDestGetCosObj(dest);
  ASSERT_EQ(CosArrayLength(array), 5);
  EXPECT_EQ(CosFixedValue(CosArrayGet(array, 2)), Int32ToFixed(72));
  EXPECT_EQ(CosFixedValue(CosArrayGet(array, 3)), Int32ToFixed(720));
  EXPECT_EQ(CosFixedValue(CosArrayGet(array, 4)), 0);
  CAcrobatAction goTo = Make(1);
  goTo.SetKey("D", array);
  ASSERT_TRUE(goTo.GetTargetPage(&page));
  EXPECT_EQ(page, 1);
  ASAtom fit = ASAtomNull;
  ASFixedRect view{};
  ASFixed zoom = 5;
  ASSERT_TRUE(goTo.GetDestinationView(&page, &fit, &view, &zoom));
  EXPECT_STREQ(ASAtomGetString(fit), "XYZ");
  EXPECT_EQ(view.top, Int32ToFixed(720));
  EXPECT_FALSE(named.GetTargetPage(&page));  // a name the document does not hold
  EXPECT_EQ(page, -1);

  CAcrobatAction script = Make(10);
  script.SetKey("JS", CosNewString(m_cos, false, "this.pageNum = 2;", 17));
  ASSERT_TRUE(script.GetTargetPage(&page));
  EXPECT_EQ(page, 2);
}

TEST(ActionKinds, PageNumbersInScripts) {
  const struct {
    const char* script;
    int result;
    int page;
  } cases[] = {
      {"this.pageNum = 4;", 1, 4},
      {"app.alert(1); this.pageNum=  12; this.zoom=50", 1, 12},
      {"this.pageNum", 0, -7},
      {"this.pageNum =", 0, -7},
      {"this.pageNum = x;", 0, -7},
      {"this.zoom = 3;", 0, -7},
  };
  for (const auto& c : cases) {
    int page = -7;
    EXPECT_EQ(ParsePageNumScript(c.script, page), c.result) << c.script;
    EXPECT_EQ(page, c.page) << c.script;
  }
  int page = -7;
  EXPECT_EQ(ParsePageNumScript(nullptr, page), 0);
}

}  // namespace
