// Walks over a page's element tree in their orders, with the matrix and content of each visit; element
// access by index; content boxes, clips, cropping and tagged containers.
#include "PageHost.h"
#include "page/AcrobatElement.h"
#include "page/ContentWalkCallbacks.h"
#include "page/ContentWalks.h"

namespace {

using pagetest::Annot;
using pagetest::Box;
using pagetest::Form;
using pagetest::Fx;
using pagetest::Line;
using pagetest::Page;
using pagetest::Pt;

struct Visit {
  ASInt32 kind;
  ASInt32 index;
  PDEContent content;
  ASFixedMatrix matrix;
};

struct Recorder {
  std::vector<Visit> visits;
  int stopAtText = -1;  // false for the n-th text element (0-based)
  int texts = 0;
};

bool Record(const CElementPosition& position, PDEElement, ASInt32 kind, void* data) {
  auto& r = *static_cast<Recorder*>(data);
  r.visits.push_back(Visit{kind, position.index, position.content, position.matrix});
  if (kind == kPDEText) return r.texts++ != r.stopAtText;
  return true;
}

std::vector<ASInt32> Kinds(const Recorder& r) {
  std::vector<ASInt32> kinds;
  for (auto& v : r.visits) kinds.push_back(v.kind);
  return kinds;
}

bool Never(const CElementPosition&, PDEElement, ASInt32, void*) { return false; }

// A form (drawn moved by 50, 60) holding two text elements; a container holding a path; a path after both.
Page FormAndContainerPage() {
  Page p("q 1 0 0 1 50 60 cm /Fm1 Do Q /Mark BMC 0 0 10 10 re f EMC 100 100 5 5 re f");
  Form f;
  f.name = "Fm1";
  f.content = Line(1, 12, 10, 10, "one") + Line(1, 12, 10, 30, "two");
  p.forms = {f};
  return p;
}

class ContentWalks : public PageHost {};

TEST_F(ContentWalks, OrdersOfTheWalks) {
  PageDocument& doc = OpenPages({FormAndContainerPage()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));

  Recorder forward;
  EXPECT_TRUE(page.ForEachElement(Record, &forward));
  // The form's texts before the form; the container's path, never the container; then the last path.
  EXPECT_EQ(Kinds(forward), (std::vector<ASInt32>{kPDEText, kPDEText, kPDEForm, kPDEPath, kPDEPath}));
  EXPECT_EQ(forward.visits[0].matrix.h, Fx(50));
  EXPECT_EQ(forward.visits[1].matrix.v, Fx(60));
  EXPECT_EQ(forward.visits[2].matrix.h, 0);  // the form itself: the page's matrix
  EXPECT_EQ(forward.visits[2].index, 0);
  EXPECT_NE(forward.visits[3].content, forward.visits[2].content);  // the container's own content
  EXPECT_EQ(forward.visits[3].index, 0);
  EXPECT_EQ(forward.visits[4].content, forward.visits[2].content);
  EXPECT_EQ(forward.visits[4].index, 2);

  Recorder shallow;
  EXPECT_TRUE(page.ForEachElementShallow(Record, &shallow));
  EXPECT_EQ(Kinds(shallow), (std::vector<ASInt32>{kPDEForm, kPDEPath, kPDEPath}));

  // False at the form's first text ends the walk of the form's content only.
  Recorder stopped;
  stopped.stopAtText = 0;
  page.ForEachElement(Record, &stopped);
  EXPECT_EQ(Kinds(stopped), (std::vector<ASInt32>{kPDEText, kPDEForm, kPDEPath, kPDEPath}));

  EXPECT_EQ(page.GetNumElements(), 3);
  EXPECT_FALSE(page.m_bContentAcquired);
}

// A form rebuilt from its content (hosts before version 10 need it) shows that content with the form's
// matrix.
TEST_F(ContentWalks, FormRebuiltFromItsContent) {
  PageDocument& doc = OpenPages({FormAndContainerPage()});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  const PDEForm form = PDEContentGetElem(page.GetContent(), 0);
  const PDEContent content = PDEFormGetContent(form);
  PDEContentRemoveElem(content, 0);
  const PDEForm rebuilt = CreateFormFromContent(form, content);
  PDERelease(content);
  ASSERT_EQ(PDEObjectGetType(rebuilt), kPDEForm);
  ASFixedMatrix m;
  PDEFormGetMatrix(rebuilt, &m);
  EXPECT_EQ(m.h, Fx(50));
  EXPECT_EQ(m.v, Fx(60));
  const PDEContent inside = PDEFormGetContent(rebuilt);
  EXPECT_EQ(PDEContentGetNumElems(inside), 1);
  PDERelease(inside);
  PDERelease(rebuilt);
  page.ReleaseContent();

  // A form with a matrix of its own keeps its content in place: that matrix moves into the placement.
  Page scaled = FormAndContainerPage();
  scaled.forms[0].matrix = "[2 0 0 2 5 7]";
  PageDocument& other = OpenPages({scaled}, "scaled.pdf");
  CAcrobatPage scaledPage;
  ASSERT_TRUE(other.GetPage(scaledPage, 0));
  ASSERT_TRUE(scaledPage.AcquireContent());
  const PDEForm original = PDEContentGetElem(scaledPage.GetContent(), 0);
  PDEFormGetMatrix(original, &m);
  EXPECT_EQ(m.a, Fx(2));
  EXPECT_EQ(m.h, Fx(55));  // 5 moved by the placement's 50
  EXPECT_EQ(m.v, Fx(67));
  const PDEContent same = PDEFormGetContent(original);
  const PDEForm again = CreateFormFromContent(original, same);
  PDERelease(same);
  ASFixedMatrix placed;
  PDEElementGetMatrix(again, &placed);
  EXPECT_EQ(placed.a, Fx(2));
  EXPECT_EQ(placed.h, Fx(55));
  PDEFormGetMatrix(again, &m);
  EXPECT_EQ(m.h, Fx(55));
  PDERelease(again);
  scaledPage.ReleaseContent();
}

TEST_F(ContentWalks, BackwardRemovalWalkRemovesWhatTheCallbackRefuses) {
  PageDocument& doc = OpenPages({FormAndContainerPage()});
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    ASSERT_TRUE(page.AcquireContent());
    const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
    WalkContentElementsBackward(identity, page.GetContent(), Never, nullptr);
    EXPECT_EQ(PDEContentGetNumElems(page.GetContent()), 1);  // the container, emptied
    EXPECT_TRUE(page.CommitContent());
  }
  CAcrobatPage again;
  ASSERT_TRUE(doc.GetPage(again, 0));
  Recorder left;
  again.ForEachElement(Record, &left);
  EXPECT_TRUE(left.visits.empty());
}

// A path in a form drawn inside another form lands where both forms' matrices put it.
TEST_F(ContentWalks, NestedFormsConcatenateTheirMatrices) {
  Page p("q 1 0 0 1 100 0 cm /Fm2 Do Q");
  Form inner, outer;
  inner.name = "Fm1";
  inner.content = "0 0 10 10 re f";
  outer.name = "Fm2";
  outer.content = "q 1 0 0 1 0 200 cm /Fm1 Do Q";
  p.forms = {inner, outer};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASFixedRect box;
  ASSERT_TRUE(page.GetContentBBox(box, false));
  EXPECT_NEAR(Pt(box.left), 100, 0.01);
  EXPECT_NEAR(Pt(box.bottom), 200, 0.01);
  EXPECT_NEAR(Pt(box.right), 110, 0.01);
  EXPECT_NEAR(Pt(box.top), 210, 0.01);
}

TEST_F(ContentWalks, ContentBoxWithAndWithoutAnnotations) {
  Page onlyAnnots;
  onlyAnnots.annots = {Annot("<< /Type /Annot /Subtype /Text /Rect [10 20 30 40] >>"),
                       Annot("<< /Type /Annot /Subtype /Square /Rect [100 200 150 250] >>")};
  PageDocument& doc = OpenPages({Page(Box(50, 60, 10, 20)), onlyAnnots, Page()});
  CAcrobatPage boxed, annotated, empty, none;
  ASSERT_TRUE(doc.GetPage(boxed, 0) && doc.GetPage(annotated, 1) && doc.GetPage(empty, 2));
  ASFixedRect box = pagetest::Rect(1, 2, 3, 4);
  ASSERT_TRUE(boxed.GetContentBBox(box, true));
  EXPECT_EQ(box.left, Fx(50));
  EXPECT_EQ(box.top, Fx(80));
  EXPECT_FALSE(annotated.GetContentBBox(box, false));
  ASSERT_TRUE(annotated.GetContentBBox(box, true));
  EXPECT_EQ(box.left, Fx(10));
  EXPECT_EQ(box.bottom, Fx(20));
  EXPECT_EQ(box.right, Fx(150));
  EXPECT_EQ(box.top, Fx(250));
  box = pagetest::Rect(1, 2, 3, 4);
  EXPECT_FALSE(empty.GetContentBBox(box, true));
  EXPECT_FALSE(none.GetContentBBox(box, true));
  EXPECT_EQ(box.left, Fx(1));  // untouched
}

TEST_F(ContentWalks, ModifyingWalkChangesFormContentAndReportsIt) {
  PageDocument& doc = OpenPages({FormAndContainerPage()});
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, 0));
    MoveDistance right;
    right.dx = Fx(200);
    auto moveText = [](const CElementPosition&, PDEElement element, ASInt32 kind, void* data) {
      if (kind != kPDEText) return false;
      const auto& d = *static_cast<MoveDistance*>(data);
      return CAcrobatElement(element).Move(d.dx, d.dy);
    };
    EXPECT_TRUE(page.ModifyElements(moveText, &right));
    EXPECT_TRUE(page.m_bContentAcquired);  // held for the commit
    EXPECT_TRUE(page.CommitContent());
  }
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ContentBoxData found;
  page.ForEachElement(
      [](const CElementPosition& position, PDEElement element, ASInt32 kind, void* data) {
        if (kind == kPDEText) ContentBBoxProc(position, element, kind, data);
        return true;
      },
      &found);
  ASSERT_TRUE(found.found);
  EXPECT_NEAR(Pt(found.box.left), 50 + 10 + 200, 0.01);
}

TEST_F(ContentWalks, TaggedContainersClipsAndCropping) {
  Page p("/Watermark BMC 0 0 5 5 re f EMC /Other BMC 1 1 5 5 re f EMC /Watermark BMC 2 2 5 5 re f EMC "
         "q 300 300 100 100 re W n 300 300 50 50 re f 350 350 50 50 re f Q 500 500 20 20 re f");
  p.annots = {Annot("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>"),
              Annot("<< /Type /Annot /Subtype /Square /Rect [320 320 330 330] >>")};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  const ASAtom watermark = ASAtomFromString("Watermark");
  Recorder tagged;
  EXPECT_TRUE(page.ForEachContainerWithTag(watermark, Record, &tagged));
  ASSERT_EQ(tagged.visits.size(), 2u);
  EXPECT_EQ(tagged.visits[0].kind, 0);  // the index stands in the kind's place
  EXPECT_EQ(tagged.visits[1].kind, 2);

  CClipElementMap clips;
  EXPECT_EQ(page.CollectClipElements(clips), 1);  // one clip path shared by two paths

  ASSERT_TRUE(page.AcquireContent());
  EXPECT_TRUE(page.RemoveContainersWithTag(watermark, [](const CElementPosition&, PDEElement, ASInt32, void*) { return true; },
                                           nullptr));
  // Keep what meets the square 290..360: the two clipped paths, and the annotation inside it.
  EXPECT_TRUE(page.CropToRect(pagetest::Rect(290, 360, 360, 290)));
  EXPECT_TRUE(page.CommitContent());
  EXPECT_EQ(page.GetNumAnnots(), 1);
  Recorder left;
  page.ForEachElement(Record, &left);
  EXPECT_EQ(Kinds(left), (std::vector<ASInt32>{kPDEPath, kPDEPath}));
}

TEST_F(ContentWalks, ElementAccessByIndex) {
  PageDocument& doc = OpenPages({Page(Box(0, 0, 10, 10) + Box(20, 20, 10, 10))});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CAcrobatElement copy;
  page.GetElementCopy(1, copy);
  ASSERT_TRUE(copy.IsOwned());
  EXPECT_EQ(copy.GetType(), kPDEPath);
  ASSERT_TRUE(page.AcquireContent());
  page.AddElement(kPDEAfterLast, copy);
  page.AcquireContent();
  page.RemoveElement(0);
  page.AcquireContent();
  EXPECT_EQ(page.GetNumElements(), 2);
  EXPECT_TRUE(page.CommitContent());
  EXPECT_EQ(page.GetNumElements(), 2);
  EXPECT_EQ(page.GetCosDoc(), PDDocGetCosDoc(doc.m_pdDoc));

  CAcrobatPage none;
  EXPECT_EQ(none.GetNumElements(), -1);
  EXPECT_FALSE(none.ForEachElement(Record, nullptr));
  EXPECT_FALSE(none.Clear());
  EXPECT_FALSE(none.CropToRect(pagetest::Rect(0, 10, 10, 0)));
  EXPECT_EQ(none.GetCosDoc(), nullptr);
}

// A form that draws itself is entered once on each path: the walk sees its own elements once and the
// inner drawing of itself as an element that is not entered again.
TEST_F(ContentWalks, AFormThatDrawsItselfIsEnteredOnce) {
  Page p("q 1 0 0 1 100 0 cm /Fm1 Do Q");
  Form self;
  self.name = "Fm1";
  self.content = "0 0 10 10 re f /Fm1 Do";
  p.forms = {self};
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  Recorder r;
  const ASFixedMatrix identity{Fx(1), 0, 0, Fx(1), 0, 0};
  EXPECT_TRUE(WalkContentElements(identity, page.GetContent(), Record, &r));
  EXPECT_EQ(Kinds(r), (std::vector<ASInt32>{kPDEPath, kPDEForm, kPDEForm}));
  page.ReleaseContent();
  ASFixedRect box;
  ASSERT_TRUE(page.GetContentBBox(box, false));
  EXPECT_NEAR(Pt(box.left), 100, 0.01);
  EXPECT_NEAR(Pt(box.right), 110, 0.01);
}

// Forms that each draw the next one twice, 30 levels deep, would be 2^30 placements: the host stops
// reading them at its budget for a page and the walk ends with that error.
TEST_F(ContentWalks, FormsDrawingTheNextTwiceAtEveryLevelEndTheWalk) {
  Page p("/Fm1 Do");
  for (int level = 1; level <= 30; ++level) {
    Form f;
    f.name = "Fm" + std::to_string(level);
    const std::string next = "/Fm" + std::to_string(level + 1) + " Do ";
    f.content = level < 30 ? next + next : "0 0 10 10 re f";
    p.forms.push_back(f);
  }
  PageDocument& doc = OpenPages({p});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  ASSERT_TRUE(page.AcquireContent());
  Recorder r;
  const ASFixedMatrix identity{Fx(1), 0, 0, Fx(1), 0, 0};
  ASErrorCode error = 0;
  DURING
    WalkContentElements(identity, page.GetContent(), Record, &r);
  HANDLER
    error = ERRORCODE;
  END_HANDLER
  EXPECT_EQ(error, peErrBadContent);
  EXPECT_LT(r.visits.size(), 100000u);
  page.ReleaseContent();
}

}  // namespace
