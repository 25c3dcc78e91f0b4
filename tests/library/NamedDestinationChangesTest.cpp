// Named destinations added, stored under keys, given new views, renamed and removed, in each of their key
// forms (wide, PDF text, raw narrow bytes); the saved file passes `qpdf --check` and QPDF reads the name
// tree's keys byte for byte and its values back.
#include <functional>
#include <map>
#include <string>

#include "ActionHost.h"
#include "document/NamedDestinations.h"

namespace {

// The /Names /Dests tree of a saved file: raw key bytes to the value's destination array as text, with "@n"
// for the page object of page n (from 1) and a leading "dict " when the value is a dictionary with /D.
using Entries = std::map<std::string, std::string>;

std::string DestText(QPDFObjectHandle dest, const std::map<QPDFObjGen, int>& pages) {
  std::string text = "[";
  for (int i = 0; i < dest.getArrayNItems(); ++i) {
    QPDFObjectHandle item = dest.getArrayItem(i);
    if (i) text += " ";
    if (item.isDictionary() && pages.count(item.getObjGen()))
      text += "@" + std::to_string(pages.at(item.getObjGen()));
    else if (item.isNull())
      text += "null";
    else
      text += item.unparse();
  }
  return text + "]";
}

class NamedDestinationChanges : public ActionHost {
 protected:
  // The saved file's tree entries; `present` tells whether the catalog's /Names still has /Dests.
  Entries SavedEntries(CAcrobatDoc& doc, const std::string& name, bool* present = nullptr) {
    QPDF q;
    QPDFObjectHandle root = SaveAndRead(doc, name, q);
    std::map<QPDFObjGen, int> pages;
    int n = 0;
    for (QPDFObjectHandle page : q.getAllPages()) pages[page.getObjGen()] = ++n;
    Entries entries;
    QPDFObjectHandle tree = root.getKey("/Names").getKey("/Dests");
    if (present) *present = tree.isDictionary();
    std::function<void(QPDFObjectHandle)> walk = [&](QPDFObjectHandle node) {
      QPDFObjectHandle names = node.getKey("/Names");
      if (names.isArray())
        for (int i = 0; i + 1 < names.getArrayNItems(); i += 2) {
          QPDFObjectHandle value = names.getArrayItem(i + 1);
          std::string text =
              value.isDictionary() ? "dict " + DestText(value.getKey("/D"), pages) : DestText(value, pages);
          entries[names.getArrayItem(i).getStringValue()] = text;
        }
      QPDFObjectHandle kids = node.getKey("/Kids");
      if (kids.isArray())
        for (QPDFObjectHandle kid : kids.aitems()) walk(kid);
    };
    if (tree.isDictionary()) walk(tree);
    return entries;
  }
  static PDViewDestination View(PDDoc doc, int page, const char* fit, double left, double top, double zoom) {
    const ASFixedRect rect{FloatToASFixed(left), FloatToASFixed(top), 0, 0};
    return CreateViewDestination(doc, page, ASAtomFromString(fit), &rect, FloatToASFixed(zoom));
  }
  // The wide key form: FE FF and UTF-16 big endian.
  static std::string Wide(const std::u16string& name) {
    std::string bytes = "\xFE\xFF";
    for (char16_t c : name) {
      bytes += static_cast<char>(c >> 8);
      bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
  }
};

TEST_F(NamedDestinationChanges, AddedDestinationsAreDictionariesUnderTheKeyFormAsked) {
  CAcrobatDoc doc;
  const PDDoc pd = NewDoc(doc, "plain.pdf", 3);
  const PDViewDestination xyz = View(pd, 1, "XYZ", 72, 700, 1.0);
  EXPECT_FALSE(HasNamedDestinationTree(pd));
  EXPECT_FALSE(AddNamedDestination(pd, u"", &xyz, false));
  EXPECT_TRUE(HasNamedDestinationTree(pd)) << "the tree is made before the name is tested";
  EXPECT_FALSE(AddNamedDestination(pd, nullptr, &xyz, false));
  EXPECT_FALSE(AddNamedDestinationA(pd, "", &xyz, false));

  ASSERT_TRUE(AddNamedDestination(pd, u"\u00dcbersicht", &xyz, false));  // wide form
  ASSERT_TRUE(AddNamedDestination(pd, u"caf\u00e9", &xyz, true));         // raw narrow form: UTF-8 bytes
  ASSERT_TRUE(AddNamedDestinationA(pd, "r\xC3\xA9sum\xC3\xA9", &xyz, false));  // PDF text: one byte per letter
  ASSERT_TRUE(AddNamedDestinationA(pd, "plain", &xyz, true));

  // Each lookup finds its own form; the PDF-text form only through the narrow retry.
  EXPECT_TRUE(FindNamedDestination(pd, u"\u00dcbersicht", false));
  EXPECT_FALSE(FindNamedDestination(pd, u"r\u00e9sum\u00e9", false));
  EXPECT_TRUE(FindNamedDestination(pd, u"r\u00e9sum\u00e9", true));
  EXPECT_FALSE(FindNamedDestination(pd, u"caf\u00e9", true));  // its raw bytes are no PDF text
  PDViewDestination found{0, 0};
  ASSERT_TRUE(GetNamedDestinationPage(pd, "r\xC3\xA9sum\xC3\xA9", found));
  EXPECT_TRUE(CompareViewDestinations(pd, &found, &xyz));
  EXPECT_TRUE(IsSameNamedDestination(pd, u"\u00dcbersicht", &xyz));
  const PDViewDestination lower = View(pd, 1, "XYZ", 72, 600, 1.0);
  EXPECT_FALSE(IsSameNamedDestination(pd, u"\u00dcbersicht", &lower));

  const Entries entries = SavedEntries(doc, "added.pdf");
  const std::string view = "dict [@2 /XYZ 72 700 1]";
  EXPECT_EQ(entries, (Entries{{Wide(u"\u00dcbersicht"), view},
                              {"caf\xC3\xA9", view},
                              {"r\xE9sum\xE9", view},
                              {"plain", view}}));
}

TEST_F(NamedDestinationChanges, RenamingKeepsTheValueAndRemovingTakesBothForms) {
  CAcrobatDoc doc;
  MakePdf("named.pdf", std::vector<PageSpec>(3), {{"intro", 0}, {"results", 2}});
  Open(doc, "named.pdf");
  const PDDoc pd = doc.m_pdDoc;
  const CosObj before = GetNamedDestinationValue(pd, u"intro");
  ASSERT_NE(CosObjGetType(before), CosNull);

  EXPECT_FALSE(RenameNamedDestination(pd, u"intro", u"intro", false));
  EXPECT_FALSE(RenameNamedDestination(pd, u"missing", u"other", false));
  EXPECT_FALSE(RenameNamedDestination(pd, nullptr, u"other", false));
  ASSERT_TRUE(RenameNamedDestination(pd, u"intro", u"Einf\u00fchrung", false));
  EXPECT_TRUE(CosObjEqual(GetNamedDestinationValue(pd, u"Einf\u00fchrung"), before)) << "the same value object";
  EXPECT_FALSE(FindNamedDestination(pd, u"intro", true));
  ASSERT_TRUE(RenameNamedDestination(pd, u"results", u"r\u00e9sultats", true));  // raw narrow key

  // A name under both its wide and its raw narrow key: one removal takes both.
  const PDViewDestination fit = View(pd, 1, "Fit", 0, 0, 0);
  ASSERT_TRUE(AddNamedDestination(pd, u"twice", &fit, false));
  ASSERT_TRUE(AddNamedDestination(pd, u"twice", &fit, true));
  CCosObjArray keys;
  ASSERT_TRUE(GetNamedDestinationKeys(pd, keys));
  EXPECT_EQ(keys.GetSize(), 4);
  EXPECT_TRUE(RemoveNamedDestination(pd, u"twice"));
  // A raw key whose bytes are not the name's PDF text is not found, so it is not removed either.
  EXPECT_FALSE(RemoveNamedDestination(pd, u"r\u00e9sultats"));
  EXPECT_FALSE(RemoveNamedDestination(pd, nullptr));
  ASSERT_TRUE(GetNamedDestinationKeys(pd, keys));
  EXPECT_EQ(keys.GetSize(), 2);

  const Entries entries = SavedEntries(doc, "renamed.pdf");
  EXPECT_EQ(entries, (Entries{{Wide(u"Einf\u00fchrung"), "[@1 /Fit]"}, {"r\xC3\xA9sultats", "[@3 /Fit]"}}));

  // By key: the key object as it is; a key that is no string is refused.
  ASSERT_TRUE(GetNamedDestinationKeys(pd, keys));
  EXPECT_FALSE(RemoveNamedDestinationByKey(pd, CosNewInteger(PDDocGetCosDoc(pd), false, 1)));
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) EXPECT_TRUE(RemoveNamedDestinationByKey(pd, keys[i]));
  ASSERT_TRUE(GetNamedDestinationKeys(pd, keys));
  EXPECT_EQ(keys.GetSize(), 0);
}

TEST_F(NamedDestinationChanges, KeyedEntriesTakeNewDestinationsAndViews) {
  CAcrobatDoc doc;
  MakePdf("views.pdf", std::vector<PageSpec>(3), {{"chart", 1}});
  Open(doc, "views.pdf");
  const PDDoc pd = doc.m_pdDoc;
  const CosDoc cos = PDDocGetCosDoc(pd);
  CCosObjArray keys;
  ASSERT_TRUE(GetNamedDestinationKeys(pd, keys));
  ASSERT_EQ(keys.GetSize(), 1);
  const CosObj key = keys[0];

  // A view of the entry on its own page: the given rectangle, or the old one when kept.
  const ASFixedRect top{0, FloatToASFixed(500), 0, 0};
  EXPECT_FALSE(SetNamedDestinationView(pd, key, GetNamedDestinationValue(pd, u"chart"), nullptr, &top, 0, false));
  ASSERT_TRUE(SetNamedDestinationView(pd, key, GetNamedDestinationValue(pd, u"chart"), "FitH", &top, 0, false));
  const ASFixedRect other{0, FloatToASFixed(100), 0, 0};
  ASSERT_TRUE(SetNamedDestinationView(pd, key, GetNamedDestinationValue(pd, u"chart"), "FitBH", &other, 0, true));
  // A value that holds no destination is refused.
  EXPECT_FALSE(SetNamedDestinationView(pd, key, CosNewInteger(cos, false, 3), "Fit", &top, 0, false));

  // A destination stored under a new key object, in the existing tree.
  const PDViewDestination xyz = View(pd, 2, "XYZ", 36, 400, 0);
  const CosObj newKey = CosNewString(cos, false, "appendix", 8);
  ASSERT_TRUE(SetNamedDestinationByKey(pd, newKey, &xyz));
  PDViewDestination found{0, 0};
  ASSERT_TRUE(GetNamedDestinationByKey(pd, newKey, found));
  EXPECT_TRUE(CompareViewDestinations(pd, &found, &xyz));
  int page = -1;
  ASSERT_TRUE(GetNamedDestinationPageIndex(pd, "appendix", page));
  EXPECT_EQ(page, 2);

  const Entries entries = SavedEntries(doc, "views-saved.pdf");
  EXPECT_EQ(entries, (Entries{{"chart", "dict [@2 /FitBH 500]"}, {"appendix", "dict [@3 /XYZ 36 400 0]"}}));

  // Without a tree nothing is stored: the tree is not made for a key.
  CAcrobatDoc bare;
  const PDDoc plain = NewDoc(bare, "bare.pdf", 1);
  const PDViewDestination fit = View(plain, 0, "Fit", 0, 0, 0);
  EXPECT_FALSE(SetNamedDestinationByKey(plain, CosNewString(PDDocGetCosDoc(plain), false, "k", 1), &fit));
  EXPECT_FALSE(HasNamedDestinationTree(plain));
}

TEST_F(NamedDestinationChanges, RemovingAllEmptiesTheTreeOrTheCatalogDictionary) {
  CAcrobatDoc doc;
  MakePdf("all.pdf", std::vector<PageSpec>(2), {{"a", 0}, {"b", 1}});
  Open(doc, "all.pdf");
  ASSERT_TRUE(RemoveAllNamedDestinations(doc.m_pdDoc));
  EXPECT_FALSE(HasNamedDestinations(doc.m_pdDoc));
  bool present = true;
  EXPECT_TRUE(SavedEntries(doc, "none.pdf", &present).empty());
  EXPECT_FALSE(present);

  // The older form: a /Dests dictionary in the catalog.
  CAcrobatDoc groff;
  m_tree.Write("groff.pdf", qvtest::ReadBytes(qvtest::DataPath("document/groff_ms_gropdf.pdf")));
  Open(groff, "groff.pdf");
  ASSERT_TRUE(HasCatalogDestsDictionary(groff.m_pdDoc));
  ASSERT_TRUE(RemoveAllNamedDestinations(groff.m_pdDoc));
  EXPECT_FALSE(HasNamedDestinations(groff.m_pdDoc));
  QPDF q;
  EXPECT_FALSE(SaveAndRead(groff, "groff-none.pdf", q).hasKey("/Dests"));
  EXPECT_FALSE(RemoveAllNamedDestinations(nullptr));
  // Nothing to remove is no failure.
  EXPECT_TRUE(RemoveAllNamedDestinations(doc.m_pdDoc));
}

}  // namespace
