// Page tests (images, compression) and the feature census of a page written with images, forms,
// containers and annotations of many kinds.
#include "PageHost.h"
#include "foundation/KeyTextTable.h"
#include "page/PageTests.h"

namespace {

using pagetest::Annot;
using pagetest::Box;
using pagetest::Form;
using pagetest::Image;
using pagetest::Line;
using pagetest::Page;

Image Picture(const std::string& name, int size, bool compress) {
  Image img;
  img.name = name;
  img.width = img.height = size;
  img.rgb[0] = img.rgb[1] = img.rgb[2] = 255;
  img.compress = compress;
  return img;
}

class FeatureCensus : public PageHost {};

TEST_F(FeatureCensus, CountsElementsAnnotationsActionsAndPageFeatures) {
  Page p("q 50 0 0 50 0 0 cm /Im1 Do Q q 50 0 0 50 60 0 cm /Im2 Do Q /Tag BMC q 50 0 0 50 120 0 cm /Im1 Do Q EMC "
         "/Fm1 Do " + Line(1, 12, 72, 700, "Text"));
  Form f;
  f.name = "Fm1";
  f.content = "q 10 0 0 10 0 0 cm /Im1 Do Q";
  p.forms = {f};
  p.images = {Picture("Im1", 4, false), Picture("Im2", 4, false)};
  p.rotate = 180;
  p.extra = "/Trans << /S /Wipe >>";
  p.annots = {
      Annot("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx >>"),
      Annot("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /JavaScript /JS (1) >> >>"),
      Annot("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoTo /D [0 /Fit] >> >>"),
      Annot("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.org/) >> >>"),
      Annot("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /GoToR /F (x.pdf) /D [0 /Fit] >> >>"),
      Annot("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /CA 0.5 >>"),
      Annot("<< /Type /Annot /Subtype /FreeText /Rect [0 0 10 10] /DA (/F1 9 Tf) >>"),
      Annot("<< /Type /Annot /Subtype /Highlight /Rect [0 0 10 10] >>"),
      Annot("<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /A << /S /Launch /F (a.exe) >> >>"),
      Annot("<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>"),
      Annot("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /A << /S /SubmitForm /F (x) >> >>"),
      Annot("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /A << /S /ResetForm >> >>"),
  };
  PageDocument& doc = OpenPages({p, Page(Line(1, 12, 72, 700, "Plain"))});
  CAcrobatPage page;
  ASSERT_TRUE(doc.GetPage(page, 0));
  CDWordArray census;
  ASSERT_TRUE(page.GetFeatureCensus(census));
  ASSERT_EQ(census.GetSize(), 53);
  std::map<int, DWORD> expected = {{kPDEText, 1},   {kPDEImage, 3},  {kPDEForm, 4},  {kFeatureTextAnnotation, 2},
                                   {kFeatureLinkToPage, 1},       {kFeatureExternalLink, 1}, {kFeaturePageTransition, 1},
                                   {kFeatureTransparency, 1},     {kFeatureRotatedPage, 1},  {kFeatureWebLink, 1},
                                   {kFeaturePopupComment, 1},     {kFeatureSubmitForm, 1},   {kFeatureResetForm, 1},
                                   {kFeatureJavaScript, 1},       {kFeatureLaunchAction, 1}, {kFeatureHighlight, 1},
                                   {kFeatureRubberStamp, 1}};
  for (int kind = 0; kind < 53; ++kind) {
    const DWORD want = expected.count(kind) ? expected[kind] : 0;
    EXPECT_EQ(GetElementKindCount(census, static_cast<unsigned>(kind)), want) << "kind " << kind;
  }
  EXPECT_FALSE(page.m_bContentAcquired);

  CAcrobatPage plain;
  ASSERT_TRUE(doc.GetPage(plain, 1));
  ASSERT_TRUE(plain.GetFeatureCensus(census));
  EXPECT_EQ(census[kPDEText], 1u);
  EXPECT_EQ(census[kFeatureRotatedPage], 0u);
  EXPECT_EQ(census[kFeatureTransparency], 0u);

  CAcrobatPage none;
  census.SetSize(3);
  EXPECT_FALSE(none.GetFeatureCensus(census));
  ASSERT_EQ(census.GetSize(), 53);
  EXPECT_EQ(census[52], 0u);
}

TEST_F(FeatureCensus, KindsAndNames) {
  CDWordArray census;
  ClearFeatureCensus(census);
  IncrementElementKind(census, -1);
  IncrementElementKind(census, 53);
  IncrementElementKind(census, 52);
  EXPECT_EQ(GetElementKindCount(census, 52), 1u);
  EXPECT_EQ(GetElementKindCount(census, 53), 0u);
  EXPECT_STREQ(GetElementKindName(1), "Element");
  EXPECT_STREQ(GetElementKindName(3), "Image");
  EXPECT_STREQ(GetElementKindName(16), "Shading");
  EXPECT_STREQ(GetElementKindName(52), "Rubber Stamp");
  SetTableString("IDS_SHADING", "Verlauf");
  EXPECT_STREQ(GetElementKindName(16), "Verlauf");
}

TEST_F(FeatureCensus, ImageTests) {
  // Images after other elements are all counted; a page of text has none; an empty page is not called
  // image-free.
  Page later(Line(1, 12, 72, 700, "First") + "q 50 0 0 50 0 0 cm /Im1 Do Q");
  later.images = {Picture("Im1", 4, false)};
  // One image of white samples, deflated far below half its size; then the same with text after it.
  Page compressed("q 50 0 0 50 0 0 cm /Im1 Do Q");
  compressed.images = {Picture("Im1", 64, true)};
  Page compressedThenText("q 50 0 0 50 0 0 cm /Im1 Do Q " + Line(1, 12, 72, 700, "After"));
  compressedThenText.images = {Picture("Im1", 64, true)};
  Page raw("q 50 0 0 50 0 0 cm /Im1 Do Q");
  raw.images = {Picture("Im1", 64, false)};
  PageDocument& doc = OpenPages({later, Page(Line(1, 12, 72, 700, "Only text")), Page(), compressed, compressedThenText, raw});
  struct {
    bool noImages, compressed;
  } expected[] = {{false, false}, {true, false}, {false, true}, {false, true}, {false, false}, {false, false}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    CAcrobatPage page;
    ASSERT_TRUE(doc.GetPage(page, i));
    ASFixedRect rect{};
    EXPECT_EQ(page.HasNoImages(rect), expected[i].noImages);
    EXPECT_EQ(rect.left, static_cast<ASFixed>(0x80000000u));
    page.ReleaseContent();
    EXPECT_EQ(page.AreAllImagesCompressed(0.5), expected[i].compressed);
  }
}

}  // namespace
