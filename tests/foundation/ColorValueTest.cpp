#include "foundation/ColorValue.h"

#include <gtest/gtest.h>

#include "FoundationHost.h"

namespace {

class ColorValue : public FoundationHost {};

TEST_F(ColorValue, ColourReferencesAndHtmlTexts) {
  CColorValue c;
  EXPECT_EQ(c.m_space, CColorValue::kRGB);
  EXPECT_EQ(c.ToColorRef(), 0u);
  CString html;
  c.ToHtmlColor(html);
  EXPECT_STREQ(html.GetString(), "#000000");

  c.SetRGB(1.0, 0.5, 0.0);
  EXPECT_EQ(c.ToColorRef(), 0x000080FFu);  // 127.5 + 0.5 truncates to 128
  c.ToHtmlColor(html);
  EXPECT_STREQ(html.GetString(), "#ff8000");
  COLORREF truncated = 0;
  c.ToColorRefTruncated(truncated);
  EXPECT_EQ(truncated, 0x00007FFFu);

  c.SetFromHtmlColor(CStringW(u"#ff0000"));
  EXPECT_EQ(c.m_space, CColorValue::kRGB);
  EXPECT_EQ(c.m_components[0], fixedOne);
  EXPECT_EQ(c.m_components[1], 0);
  c.SetFromHtmlColor(CStringW(u"no colour"));
  EXPECT_EQ(c.m_components[0], fixedOne);  // unchanged

  c.SetCMYK(0, 0, 0, 1);
  EXPECT_EQ(c.ToColorRef(), 0u);
  c.SetCMYK(0, 0, 0, 0);
  EXPECT_EQ(c.ToColorRef(), 0x00FFFFFFu);
  c.SetCMYK(0.2, 0.4, 0.6, 0.5);
  c.SetGray(0.5);
  EXPECT_EQ(c.ToColorRef(), 0x00808080u);
  EXPECT_EQ(c.m_components[3], FloatToASFixed(0.5));  // the old components stay
  c.m_space = 3;
  EXPECT_EQ(c.ToColorRef(), 0u);
  double r, g, b;
  CmykToRgb(0.5, 0, 1, 0.5, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.25);
  EXPECT_DOUBLE_EQ(g, 0.5);
  EXPECT_DOUBLE_EQ(b, 0.0);
}

TEST_F(ColorValue, CabinetsAndHostColourRecords) {
  ASCab cab = ASCabNew();
  CColorValue c;
  c.SetCMYK(0.25, 0.5, 0.75, 1.0);
  ASSERT_TRUE(c.SaveToSubCab("Colour", cab));
  CColorValue read;
  ASSERT_TRUE(read.LoadFromSubCab("Colour", cab));
  EXPECT_TRUE(read == c);
  EXPECT_TRUE(read.LoadFromSubCab("Absent", cab));
  EXPECT_TRUE(read == CColorValue());
  ASCabDestroy(cab);

  PDEColorSpec colorSpec{};
  colorSpec.space = PDEColorSpaceCreateFromName(ASAtomFromString("DeviceCMYK"));
  c.CopyComponentsTo(colorSpec);
  CColorValue fromSpec;
  fromSpec.SetFromPDEColorSpec(colorSpec);
  EXPECT_TRUE(fromSpec == c);
  PDEColorSpec other = colorSpec;
  EXPECT_TRUE(PDEColorSpecsEqual(colorSpec, other));
  other.value.color[3] = 0;
  EXPECT_TRUE(PDEColorSpacesEqual(colorSpec, other));
  EXPECT_FALSE(PDEColorSpecsEqual(colorSpec, other));
  PDERelease(colorSpec.space);
}

}  // namespace
