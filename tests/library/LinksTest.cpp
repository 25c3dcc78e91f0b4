// Links: the annotation wrapper's highlight, border and appearance, the appearance's cabinet form,
// finding and making links over rectangles, and the one-line link text form written from the links of
// real files and rebuilt from it in a copy, compared by QPDF.
#include <map>

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "ActionHost.h"
#include "document/AcrobatAnnot.h"
#include "document/LinkAppearance.h"
#include "foundation/CabinetAccess.h"
#include "page/AcrobatPage.h"

namespace {

ASFixedRect Rect(double l, double t, double r, double b) {
  return ASFixedRect{FloatToASFixed(l), FloatToASFixed(t), FloatToASFixed(r), FloatToASFixed(b)};
}

std::string Utf8(const CStringW& text) { return std::string(CString(text).GetString()); }

// What a saved link looks like from outside: rectangle, border width and where it leads.
struct SavedLink {
  std::vector<double> rect;
  int borderWidth;
  std::string target;
};

class Links : public ActionHost {
 protected:
  // Every link of the file in page order, read by QPDF: the target as "URI <address>" or "page <n> <fit>".
  // A named destination, name or string, is looked up in the catalog's /Dests and then in the /Names
  // /Dests tree, as poppler does: the text form does not tell the two kinds apart.
  std::vector<SavedLink> ReadLinks(const std::string& name) {
    QPDF q;
    q.processFile(m_tree.Linux(name).c_str());
    std::map<QPDFObjGen, int> pageNumbers;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) pageNumbers[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i);
    QPDFObjectHandle root = q.getRoot();
    auto lookup = [&](QPDFObjectHandle d) {
      for (int depth = 0; depth < 4 && !d.isArray(); ++depth) {
        if (d.isName() || d.isString()) {
          const std::string key = d.isName() ? d.getName().substr(1) : d.getUTF8Value();
          QPDFObjectHandle found = root.getKey("/Dests").isDictionary() ? root.getKey("/Dests").getKey("/" + key)
                                                                         : QPDFObjectHandle::newNull();
          if (found.isNull() && root.getKey("/Names").isDictionary() &&
              root.getKey("/Names").getKey("/Dests").isDictionary()) {
            QPDFNameTreeObjectHelper tree(root.getKey("/Names").getKey("/Dests"), q);
            if (!tree.findObject(key, found)) found = QPDFObjectHandle::newNull();
          }
          d = found;
        } else if (d.isDictionary()) {
          d = d.getKey("/D");
        } else {
          break;
        }
      }
      if (!d.isArray() || d.getArrayNItems() < 2) return std::string("unresolved");
      QPDFObjectHandle page = d.getArrayItem(0);
      const int number = page.isInteger() ? static_cast<int>(page.getIntValue())
                         : pageNumbers.count(page.getObjGen()) ? pageNumbers[page.getObjGen()] : -1;
      return "page " + std::to_string(number) + " " + d.getArrayItem(1).getName();
    };
    std::vector<SavedLink> links;
    for (auto& page : pages) {
      for (auto& annot : page.getAnnotations("/Link")) {
        QPDFObjectHandle dict = annot.getObjectHandle();
        SavedLink link;
        for (auto& v : dict.getKey("/Rect").aitems()) link.rect.push_back(v.getNumericValue());
        QPDFObjectHandle border = dict.getKey("/Border");
        link.borderWidth = border.isArray() && border.getArrayNItems() >= 3
                               ? static_cast<int>(border.getArrayItem(2).getNumericValue())
                               : 1;
        QPDFObjectHandle a = dict.getKey("/A");
        if (a.isDictionary() && a.getKey("/S").isNameAndEquals("/URI")) link.target = "URI " + a.getKey("/URI").getUTF8Value();
        else if (a.isDictionary() && a.getKey("/S").isNameAndEquals("/GoTo")) link.target = lookup(a.getKey("/D"));
        else if (!dict.getKey("/Dest").isNull()) link.target = lookup(dict.getKey("/Dest"));
        else link.target = "none";
        links.push_back(link);
      }
    }
    return links;
  }
};

TEST_F(Links, EveryLinkOfRealFilesIsRebuiltFromItsLine) {
  for (const char* fixture : {"rl_outlines_labels.pdf", "cairo_truetype_links.pdf", "lo_writer_report.pdf",
                              "gs_type1_custom_encoding.pdf", "groff_ms_gropdf.pdf", "pdftex_hyperref_labels.pdf"}) {
    SCOPED_TRACE(fixture);
    const std::string bytes = qvtest::ReadBytes(qvtest::DataPath(std::string("library/") + fixture));
    m_tree.Write(fixture, bytes);
    const std::string copy = std::string("rebuilt-") + fixture;
    m_tree.Write(copy, bytes);
    std::vector<CStringW> lines;
    {
      CAcrobatDoc doc;
      Open(doc, fixture);
      for (int p = 0; p < PDDocGetNumPages(doc.m_pdDoc); ++p) {
        CAcrobatPage page;
        ASSERT_TRUE(doc.GetPage(page, p));
        for (int i = 0; i < page.GetNumAnnots(); ++i) {
          PDAnnot annot;
          page.GetAnnot(annot, i);
          if (PDAnnotGetSubtype(annot) != ASAtomFromString("Link")) continue;
          CAcrobatAnnot link(annot);
          CStringW text;
          ASSERT_TRUE(link.GetLinkDescription(text));
          CStringW line;
          line.Format(u"%d,", p + 1);
          lines.push_back(line + text);
        }
      }
    }
    ASSERT_FALSE(lines.empty());
    {
      // The copy loses its links, then gets them back from the lines.
      CAcrobatDoc doc;
      Open(doc, copy);
      for (int p = 0; p < PDDocGetNumPages(doc.m_pdDoc); ++p) {
        CAcrobatPage page;
        ASSERT_TRUE(doc.GetPage(page, p));
        CAnnotNameSet links;
        links[CStringW(u"Link")] = 1;
        page.RemoveAnnotsByKeys(links, CAnnotNameSet(), CAnnotIdSet(), 0);
      }
      for (const CStringW& line : lines) {
        CAcrobatAnnot made;
        int pageIndex = -1;
        EXPECT_TRUE(CreateLinkFromText(doc.m_pdDoc, 0, line, made, &pageIndex)) << Utf8(line);
        EXPECT_TRUE(made.IsValid());
      }
      QPDF reader;
      SaveAndRead(doc, copy, reader);
    }
    const std::vector<SavedLink> before = ReadLinks(fixture), after = ReadLinks(copy);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(Utf8(lines[i]));
      ASSERT_EQ(after[i].rect.size(), 4u);
      for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(after[i].rect[k], before[i].rect[k], 0.001);
      EXPECT_EQ(after[i].borderWidth, before[i].borderWidth);
      EXPECT_EQ(after[i].target, before[i].target);
      EXPECT_NE(before[i].target, "unresolved");
    }
  }
}

TEST_F(Links, BorderHighlightAndAppearanceOfOneLink) {
  CAcrobatDoc doc;
  PDDoc pd = NewDoc(doc, "one.pdf", 1);
  PDPage page = PDDocAcquirePage(pd, 0);
  const ASFixedRect whole = Rect(0, 792, 612, 0);
  EXPECT_FALSE(FindLinkInRect(page, &whole, true, 0.0)) << "a page without annotations";
  CAcrobatAnnot link;
  const ASFixedRect area = Rect(72, 720, 144, 700);
  ASSERT_TRUE(FindOrCreateLink(link, page, &area, true));
  // A fresh link: no "H", no "BS".
  EXPECT_EQ(link.GetHighlightMode(), 'I');
  EXPECT_EQ(link.GetBorderStyle(), 'S');
  ASSERT_TRUE(link.SetHighlightMode('Q'));
  EXPECT_EQ(link.GetHighlightMode(), 'N');
  ASSERT_TRUE(link.SetBorder('D', 2));
  EXPECT_EQ(link.GetBorderStyle(), 'D');
  const CosObj dict = PDAnnotGetCosObj(link.GetAnnot());
  EXPECT_EQ(CosText(CosDictGet(dict, ASAtomFromString("Border"))), "[1 1 2 [5 5]]");
  const CosObj bs = CosDictGet(dict, ASAtomFromString("BS"));
  EXPECT_EQ(CosText(CosDictGet(bs, ASAtomFromString("S"))), "/D");
  EXPECT_EQ(CosText(CosDictGet(bs, ASAtomFromString("Type"))), "/Border");
  ASSERT_TRUE(link.SetBorder('X', 1));
  EXPECT_EQ(CosText(CosDictGet(bs, ASAtomFromString("S"))), "/U");
  EXPECT_EQ(CosText(CosDictGet(dict, ASAtomFromString("Border"))), "[1 1 1]");
  ASSERT_TRUE(link.SetTitle("Reviewer"));
  EXPECT_EQ(CosText(CosDictGet(dict, ASAtomFromString("T"))), "(Reviewer)");
  EXPECT_EQ(link.GetDocument(), pd);

  // The text form of an invert, underline, width 1, print, black link to page 1 at inherited zoom.
  CLinkAppearance look;
  look.Flags = 4;
  ASSERT_TRUE(link.ApplyLinkAppearanceEx(look));
  CAcrobatAction goTo;
  ASSERT_TRUE(goTo.CreateGoToPage(pd, 0, ASAtomFromString("XYZ"), nullptr, 0));
  ASSERT_TRUE(link.SetAction(goTo.m_action));
  CStringW actionText, text;
  ASSERT_TRUE(CAcrobatAction(goTo.m_action, pd).GetDescriptionW(actionText, false, false, u','));
  ASSERT_TRUE(link.GetLinkDescription(text));
  EXPECT_EQ(Utf8(text), "I,U,1,4,0,72.000000,144.000000,720.000000,700.000000,0,0," + Utf8(actionText));
  // Read back and applied again, the record writes what it read.
  CLinkAppearance read;
  ASSERT_TRUE(link.GetLinkAppearance(read));
  EXPECT_EQ(read.HighlightMode, 'I');
  EXPECT_EQ(read.BorderStyle, 'U');
  EXPECT_EQ(read.BorderWidth, 1);
  EXPECT_EQ(read.Flags, 4);

  // /A and /Dest both go.
  CosDictPut(dict, ASAtomFromString("Dest"), CosNewName(PDDocGetCosDoc(pd), false, ASAtomFromString("x")));
  ASSERT_TRUE(link.RemoveAction());
  EXPECT_FALSE(CosDictKnown(dict, ASAtomFromString("A")));
  EXPECT_FALSE(CosDictKnown(dict, ASAtomFromString("Dest")));
  PDAction none;
  EXPECT_FALSE(PDActionIsValid(link.GetAction(none)));

  // A link without "BS" reads 'S' (not Reset's 'U') and writes /S when applied again.
  const ASFixedRect second = Rect(300, 720, 400, 700);
  CAcrobatAnnot plain;
  ASSERT_TRUE(FindOrCreateLink(plain, page, &second, false));
  ASSERT_TRUE(plain.GetLinkAppearance(read));
  EXPECT_EQ(read.BorderStyle, 'S');
  ASSERT_TRUE(plain.ApplyLinkAppearanceToPage(page, read));
  EXPECT_EQ(CosText(CosDictGet(CosDictGet(PDAnnotGetCosObj(plain.GetAnnot()), ASAtomFromString("BS")),
                               ASAtomFromString("S"))),
            "/S");

  CAcrobatAnnot empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.SetBorder('S', 1));
  EXPECT_FALSE(empty.SetAction(goTo.m_action));
  EXPECT_FALSE(empty.RemoveAction());
  EXPECT_EQ(empty.GetDocument(), nullptr);
  EXPECT_FALSE(empty.GetLinkDescription(text));
  EXPECT_TRUE(text.IsEmpty());
  PDPageRelease(page);
  QPDF reader;
  SaveAndRead(doc, "one-saved.pdf", reader);
}

TEST_F(Links, CoveredRectanglesAndLinkLinesThatMakeNothing) {
  CAcrobatDoc doc;
  PDDoc pd = NewDoc(doc, "two.pdf", 2);
  PDPage page = PDDocAcquirePage(pd, 0);
  CAcrobatAnnot link;
  const ASFixedRect area = Rect(100, 200, 200, 100);
  ASSERT_TRUE(FindOrCreateLink(link, page, &area, true));
  // 96 of 100 points wide: covered; 94: a second link.
  const ASFixedRect mostly = Rect(104, 200, 204, 100), less = Rect(106, 200, 206, 100);
  CAcrobatAnnot again;
  EXPECT_FALSE(FindOrCreateLink(again, page, &mostly, true));
  EXPECT_EQ(PDPageGetNumAnnots(page), 1);
  EXPECT_TRUE(FindOrCreateLink(again, page, &less, true));
  EXPECT_EQ(PDPageGetNumAnnots(page), 2);
  EXPECT_TRUE(FindLinkInRect(page, &mostly, false, 0.95));
  PDPageRelease(page);

  const struct {
    const char16_t* line;
    int offset;
    bool made;
    int pageIndex;
  } cases[] = {
      {u"3,I,S,1,4,255,72,144,720,700", 0, false, 2},
      {u"2,I,S,1,4,255,72,144,720,700", 1, false, 2},
      {u"0,I,S,1,4,255,72,144,720,700", 0, false, -1},
      {u"1,I,S,1,4,255,72,144,720", 0, false, -1},
      {u"  ", 0, false, -1},
      {u"1,I,S,1,4,255,72,144,720,700", -1, false, -1},
      {u"2,O,D,2,4,255,72,144,720,700,65280", 0, true, 1},
      {u"1,P,B,3,4,255,72,144,720,700,65280,1,no such action", 0, true, 0},
      {u"1,N,I,0,2,0,300,400,500,450,0,0,2,{Fit;-32768;-32768;-32768;-32768;-32768}", 0, true, 0},
  };
  for (const auto& c : cases) {
    CAcrobatAnnot made;
    int pageIndex = 99;
    EXPECT_EQ(CreateLinkFromText(pd, c.offset, c.line, made, &pageIndex), c.made) << Utf8(c.line);
    EXPECT_EQ(pageIndex, c.pageIndex) << Utf8(c.line);
  }
  QPDF reader;
  SaveAndRead(doc, "two-saved.pdf", reader);
  std::vector<SavedLink> saved = ReadLinks("two-saved.pdf");
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[2].target, "none") << "an action text that does not build leaves the link without one";
  EXPECT_EQ(saved[2].borderWidth, 3);
  EXPECT_EQ(saved[3].target, "page 1 /Fit") << "the action text's fields joined again";
  EXPECT_EQ(saved[4].target, "none");
  EXPECT_EQ(saved[4].borderWidth, 2) << "page 2";
  QPDFObjectHandle firstPage = reader.getAllPages().at(0);
  QPDFObjectHandle first = firstPage.getKey("/Annots").getArrayItem(2);
  EXPECT_EQ(first.getKey("/H").getName(), "/P");
  EXPECT_EQ(first.getKey("/BS").getKey("/S").getName(), "/B");
  EXPECT_EQ(first.getKey("/F").getIntValue(), 4);
  EXPECT_NEAR(first.getKey("/C").getArrayItem(0).getNumericValue(), 1.0, 0.01) << "255 is red";
}

TEST_F(Links, AppearanceCabinetsAndVisibleBorders) {
  ASCab empty = ASCabNew();
  CLinkAppearance loaded;
  loaded.Color.SetRGB(1, 0, 0);
  ASSERT_TRUE(loaded.LoadFromCab(empty));
  EXPECT_EQ(loaded.HighlightMode, 'I');
  EXPECT_EQ(loaded.BorderStyle, 'S');
  EXPECT_EQ(loaded.BorderWidth, 0);
  EXPECT_EQ(loaded.Flags, 0);
  EXPECT_EQ(loaded.Color.ToColorRef(), 0u);
  EXPECT_FALSE(loaded.ChangeTextColor || loaded.ExpandLinkBox);
  EXPECT_EQ(loaded.ExpandBy.left | loaded.ExpandBy.top | loaded.ExpandBy.right | loaded.ExpandBy.bottom, 0);
  EXPECT_FALSE(loaded.LoadFromCab(nullptr));
  EXPECT_FALSE(loaded.SaveToCab(nullptr));
  ASCabDestroy(empty);

  CLinkAppearance saved;
  saved.HighlightMode = 'O';
  saved.BorderStyle = 'D';
  saved.BorderWidth = 3;
  saved.Flags = 6;
  saved.Color.SetRGB(0, 0, 1);
  saved.TextColor.SetRGB(0, 1, 0);
  saved.ChangeTextColor = true;
  saved.ExpandLinkBox = true;
  saved.ExpandBy = Rect(1, 2, 3, 4);
  ASCab parent = ASCabNew();
  ASSERT_TRUE(saved.SaveToSubCab("Look", parent));
  CLinkAppearance back;
  EXPECT_FALSE(back.LoadFromSubCab("Missing", parent));
  ASSERT_TRUE(back.LoadFromSubCab("Look", parent));
  EXPECT_EQ(back.HighlightMode, 'O');
  EXPECT_EQ(back.BorderStyle, 'D');
  EXPECT_EQ(back.BorderWidth, 3);
  EXPECT_EQ(back.Flags, 6);
  EXPECT_TRUE(back.Color.IsEqual(saved.Color));
  EXPECT_TRUE(back.TextColor.IsEqual(saved.TextColor));
  EXPECT_TRUE(back.ChangeTextColor && back.ExpandLinkBox);
  EXPECT_EQ(back.ExpandBy.right, FloatToASFixed(3));
  ASCabDestroy(parent);

  // Reset keeps both colours.
  back.Reset();
  EXPECT_EQ(back.BorderStyle, 'U');
  EXPECT_EQ(back.BorderWidth, 1);
  EXPECT_TRUE(back.Color.IsEqual(saved.Color));
  const struct {
    int width, flags;
    bool visible;
  } borders[] = {{0, 0, false}, {1, 1, false}, {1, 3, false}, {1, 4, true}, {2, 0, true}};
  for (const auto& b : borders) {
    CLinkAppearance look;
    look.BorderWidth = b.width;
    look.Flags = b.flags;
    EXPECT_EQ(look.HasVisibleBorder(), b.visible) << b.width << " " << b.flags;
  }
}

}  // namespace
