// Page geometry: boxes, view-space conversions at every rotation and with an offset crop box, the view
// crop box and the landscape test.
#include "PageHost.h"

namespace {

using pagetest::Fx;
using pagetest::Page;
using pagetest::Rect;

class PageGeometry : public PageHost {};

Page Rotated(int rotate, const std::string& media, const std::string& crop = std::string()) {
  Page p;
  p.rotate = rotate;
  p.mediaBox = media;
  p.cropBox = crop;
  return p;
}

TEST_F(PageGeometry, ViewConversionsRoundTripAtEveryRotation) {
  PageDocument& doc = OpenPages({Rotated(0, "[0 0 612 792]", "[36 36 576 756]"), Rotated(90, "[0 0 612 792]"),
                                Rotated(180, "[0 0 612 792]", "[36 36 576 756]"), Rotated(270, "[0 0 612 792]")});
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    const ASFixedRect pageRect = Rect(100, 700, 250, 650);
    ASFixedRect view, back;
    ASSERT_TRUE(page.PageToViewRect(pageRect, view));
    EXPECT_LT(view.left, view.right);
    EXPECT_LT(view.top, view.bottom);
    ASSERT_TRUE(page.ViewToPageRect(view, back));
    EXPECT_EQ(back.left, pageRect.left);
    EXPECT_EQ(back.top, pageRect.top);
    EXPECT_EQ(back.right, pageRect.right);
    EXPECT_EQ(back.bottom, pageRect.bottom);
    const ASFixedPoint p{Fx(100), Fx(700)};
    ASFixedPoint v, q;
    ASSERT_TRUE(page.PageToViewPoint(p, v));
    ASSERT_TRUE(page.ViewToPagePoint(v, q));
    EXPECT_EQ(q.h, p.h);
    EXPECT_EQ(q.v, p.v);
  }
  // Rotation 90 with the crop box {0, 792, 612, 0}: page (100, 700) is view (700, 100).
  CAcrobatPage quarter;
  ASSERT_TRUE(doc.GetPage(quarter, 1));
  ASFixedPoint v;
  quarter.PageToViewPoint(ASFixedPoint{Fx(100), Fx(700)}, v);
  EXPECT_EQ(v.h, Fx(700));
  EXPECT_EQ(v.v, Fx(100));
  // An offset crop box shifts view coordinates by its left and top edges.
  CAcrobatPage offset;
  ASSERT_TRUE(doc.GetPage(offset, 0));
  offset.PageToViewPoint(ASFixedPoint{Fx(36), Fx(756)}, v);
  EXPECT_EQ(v.h, 0);
  EXPECT_EQ(v.v, 0);
  offset.PageToViewPoint(ASFixedPoint{Fx(100), Fx(700)}, v);
  EXPECT_EQ(v.h, Fx(64));
  EXPECT_EQ(v.v, Fx(56));
}

TEST_F(PageGeometry, ViewCropBoxLandscapeAndBoxes) {
  PageDocument& doc = OpenPages({Rotated(0, "[0 0 500 500]"), Rotated(90, "[0 0 500 500]"), Rotated(180, "[0 0 500 500]"),
                                Rotated(270, "[0 0 500 500]"), Rotated(90, "[0 0 842 595]"), Rotated(0, "[0 0 842 595]")});
  const bool landscape[] = {false, true, false, true, false, true};
  for (int i = 0; i < 6; ++i) {
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    EXPECT_EQ(page.IsLandscape(), landscape[i]) << "page " << i;
  }
  CAcrobatPage half;
  ASSERT_TRUE(doc.GetPage(half, 2));
  ASFixedRect box;
  ASSERT_TRUE(half.GetViewCropBox(box));
  EXPECT_EQ(box.left, Fx(500));  // {R, B, L, T} for 180
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(box.bottom, Fx(500));

  Page withArt;
  withArt.extra = "/ArtBox [10 10 100 100]";
  PageDocument& boxes = OpenPages({withArt, Page()}, "boxes.pdf");
  CAcrobatPage art, plain;
  ASSERT_TRUE(boxes.GetPage(art, 0) && boxes.GetPage(plain, 1));
  ASSERT_TRUE(art.GetArtBox(box));
  EXPECT_EQ(box.right, Fx(100));
  EXPECT_FALSE(plain.GetArtBox(box));
  EXPECT_FALSE(plain.GetTrimBox(box));
  EXPECT_FALSE(plain.GetBleedBox(box));
  ASSERT_TRUE(plain.GetMediaBox(box));
  EXPECT_EQ(box.top, Fx(792));
}

TEST_F(PageGeometry, TransitionAndDuration) {
  Page shown;
  shown.extra = "/Trans << /S /Dissolve /D 1 >> /Dur 5";
  PageDocument& doc = OpenPages({shown, Page()});
  CAcrobatPage a, b;
  ASSERT_TRUE(doc.GetPage(a, 0) && doc.GetPage(b, 1));
  EXPECT_TRUE(a.HasTransition());
  EXPECT_FALSE(b.HasTransition());
  EXPECT_EQ(a.GetDuration(), Fx(5));
  EXPECT_EQ(b.GetDuration(), Fx(-1));
}

}  // namespace
