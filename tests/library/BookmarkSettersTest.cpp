// Every kind of action a bookmark can be given, its named destination, new window switch and views, its
// action removed over a whole tree, and its place kept by a relink: set on bookmarks of a real document,
// saved, checked by `qpdf --check` and read back as the saved action dictionaries.
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <functional>
#include <map>
#include <string>

#include "ActionHost.h"
#include "document/AcrobatBookmark.h"
#include "document/NamedDestinations.h"
#include "foundation/HostText.h"

namespace {

using Lines = std::map<std::string, std::string>;

// Gives bookmarks of a PDF each kind of action and compares the saved action dictionaries with
// expected text. A test adds a bookmark under a title of its own, calls one setter on it, and
// saves once at the end; SavedActions then returns a map from title to printed action, so titles
// must be unique within a document. The printing is uniform, with page references as numbers and
// dictionary entries sorted by key, so a whole dictionary can be compared as one string. The last
// test reads a finished outline instead and compares it before and after relinking and removing
// actions.
class BookmarkSetters : public ActionHost {
 protected:
  // A three-page document (the second page turned by 90); the bookmark made for each title, in order.
  PDDoc Document(CAcrobatDoc& doc) {
    MakePdf("setters.pdf", {PageSpec(), PageSpec{90, ""}, PageSpec()});
    Open(doc, "setters.pdf");
    return doc.m_pdDoc;
  }
  // A failed creation is reported with its title but doesn't stop the test; the caller then gets
  // the zero bookmark.
  static PDBookmark Add(PDDoc doc, const char* title) {
    PDBookmark made{0, 0};
    EXPECT_TRUE(CAcrobatBookmark(PDDocGetBookmarkRoot(doc)).CreateChild(title, made, false)) << title;
    return made;
  }
  // Title -> the saved action: its subtype and entries, pages as "@n" (from 1), the order of the saved
  // dictionary's keys.
  Lines SavedActions(CAcrobatDoc& doc, const std::string& name) {
    QPDF q;
    SaveAndRead(doc, name, q);
    std::map<QPDFObjGen, int> pages;
    int n = 0;
    for (QPDFObjectHandle page : q.getAllPages()) pages[page.getObjGen()] = ++n;
    // Prints an object recursively, which is why it is a std::function that can refer to itself.
    std::function<std::string(QPDFObjectHandle)> text = [&](QPDFObjectHandle o) -> std::string {
      // This test must come before the one for plain dictionaries: a page is a dictionary as well,
      // and printing its entries would follow /Parent into the page tree.
      if (o.isDictionary() && pages.count(o.getObjGen())) return "@" + std::to_string(pages.at(o.getObjGen()));
      if (o.isArray()) {
        std::string s = "[";
        for (int i = 0; i < o.getArrayNItems(); ++i) s += (i ? " " : "") + text(o.getArrayItem(i));
        return s + "]";
      }
      if (o.isString()) return "(" + o.getUTF8Value() + ")";
      if (o.isDictionary()) {
        std::string s = "<<";
        // QPDF returns the keys as a sorted set, so the expected texts list entries by name: /D,
        // /F, /NewWindow, /S.
        for (const std::string& key : o.getKeys())
          if (key != "/Type") s += " " + key + " " + text(o.getKey(key));
        return s + " >>";
      }
      // Names, numbers, booleans and null are printed in PDF syntax.
      return o.unparse();
    };
    Lines lines;
    std::function<void(const std::vector<QPDFOutlineObjectHelper>&)> walk =
        [&](const std::vector<QPDFOutlineObjectHelper>& items) {
          for (QPDFOutlineObjectHelper item : items) {
            QPDFObjectHandle action = item.getObjectHandle().getKey("/A");
            QPDFObjectHandle dest = item.getObjectHandle().getKey("/Dest");
            // An action takes precedence over a direct destination, and "none" means that the item
            // has neither. A repeated title would overwrite the earlier entry.
            lines[item.getTitle()] =
                action.isDictionary() ? text(action) : dest.isNull() ? "none" : "Dest " + text(dest);
            walk(item.getKids());
          }
        };
    walk(QPDFOutlineDocumentHelper(q).getTopLevelOutlines());
    return lines;
  }
  // Takes plain numbers in the order left, top, right, bottom and converts them to 16.16 fixed
  // point.
  static ASFixedRect Rect(double left, double top, double right, double bottom) {
    return ASFixedRect{FloatToASFixed(left), FloatToASFixed(top), FloatToASFixed(right), FloatToASFixed(bottom)};
  }
};

TEST_F(BookmarkSetters, EachSetterGivesItsKindOfAction) {
  CAcrobatDoc doc;
  const PDDoc pd = Document(doc);
  const std::string other = m_tree.Windows("other.pdf");
  const CStringW otherW(m_tree.WindowsW("other.pdf").c_str());
  // Left and top alone matter here: XYZ uses both, FitH and FitBH use just the top of 500.
  const ASFixedRect top = Rect(10, 500, 0, 0);
  // Page arguments count from 0, so SetGoTo with 2 gives @3. A remote jump keeps the number
  // itself, since a page of another file can't be referenced as an object. The zoom is fixed
  // point: 0x20000 is saved as 2. The lambdas capture the paths and the rectangle by reference, so
  // those must outlive the table.
  const struct {
    const char* title;
    std::function<bool(CAcrobatBookmark&)> set;
    const char* saved;
  } cases[] = {
      {"fit", [](CAcrobatBookmark& b) { return b.SetGoToFit(0); }, "<< /D [@1 /Fit] /S /GoTo >>"},
      {"fith", [&](CAcrobatBookmark& b) { return b.SetGoTo(2, ASAtomFromString("FitH"), &top, 0x10000); },
       "<< /D [@3 /FitH 500] /S /GoTo >>"},
      {"remote wide",
       [&](CAcrobatBookmark& b) { return b.SetGoToRemote(otherW, 4, CStringW(u"XYZ"), &top, 0x20000); },
       "<< /D [4 /XYZ 10 500 2] /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>"},
      {"remote narrow",
       [&](CAcrobatBookmark& b) { return b.SetGoToRemote(other.c_str(), 1, "FitBH", &top, 0); },
       "<< /D [1 /FitBH 500] /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>"},
      {"remote fit", [&](CAcrobatBookmark& b) { return b.SetGoToRemoteFit(other.c_str(), 0); },
       "<< /D [0 /Fit] /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>"},
      {"remote named wide",
       [&](CAcrobatBookmark& b) { return b.SetGoToRemoteNamedW(otherW, CStringW(u"chapter\u00e9")); },
       "<< /D (chapter\u00e9) /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>"},
      // The narrow form takes a device-independent path as it stands.
      {"remote named", [&](CAcrobatBookmark& b) { return b.SetGoToRemoteNamed("other.pdf", "sec.2"); },
       "<< /D (sec.2) /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>"},
      {"script wide", [](CAcrobatBookmark& b) { return b.SetJavaScript(CStringW(u"app.alert('\u00e9t\u00e9');")); },
       "<< /JS (app.alert('\u00e9t\u00e9');) /S /JavaScript >>"},
      {"script", [](CAcrobatBookmark& b) { return b.SetJavaScript("this.pageNum = 2;"); },
       "<< /JS (this.pageNum = 2;) /S /JavaScript >>"},
      {"launch", [](CAcrobatBookmark& b) { return b.SetLaunch(CStringW(u"notes.txt")); },
       "<< /F << /F (notes.txt) /UF (notes.txt) >> /S /Launch >>"},
      {"named wide", [](CAcrobatBookmark& b) { return b.SetNamedAction(CStringW(u"NextPage")); },
       "<< /N /NextPage /S /Named >>"},
      {"named", [](CAcrobatBookmark& b) { return b.SetNamedAction("LastPage"); }, "<< /N /LastPage /S /Named >>"},
      {"uri wide", [](CAcrobatBookmark& b) { return b.SetUri(CStringW(u"https://example.org/\u00e4")); },
       "<< /S /URI /URI (https://example.org/%C3%A4) >>"},  // a URI is 7-bit: other characters percent-encoded
      {"uri", [](CAcrobatBookmark& b) { return b.SetUri("https://example.org/a?b=c"); },
       "<< /S /URI /URI (https://example.org/a?b=c) >>"},
  };
  for (const auto& c : cases) {
    CAcrobatBookmark bm(Add(pd, c.title));
    EXPECT_TRUE(c.set(bm)) << c.title;
  }
  // Null texts and invalid bookmarks make nothing.
  CAcrobatBookmark none(NullBookmark());
  // Receives nothing but calls that fail, and must therefore be saved without an action.
  CAcrobatBookmark spare(Add(pd, "spare"));
  EXPECT_FALSE(spare.SetGoToRemoteNamed(nullptr, "x"));
  EXPECT_FALSE(spare.SetGoToRemoteNamed(other.c_str(), nullptr));
  // The setters are run again on the invalid bookmark, so none of them may rely on the caller
  // having checked it.
  for (const auto& c : cases) EXPECT_FALSE(c.set(none)) << c.title;

  const Lines saved = SavedActions(doc, "actions.pdf");
  for (const auto& c : cases) {
    // Stops here if the title is absent, because at() would throw on it.
    ASSERT_TRUE(saved.count(c.title)) << c.title;
    EXPECT_EQ(saved.at(c.title), c.saved) << c.title;
  }
  EXPECT_EQ(saved.at("spare"), "none");
}

TEST_F(BookmarkSetters, NamedDestinationsAndTheNewWindowSwitchChangeThePresentAction) {
  CAcrobatDoc doc;
  const PDDoc pd = Document(doc);
  // A bookmark without action gets a GoTo action whose destination is the name, in each text form.
  CAcrobatBookmark text(Add(pd, "host text"));
  CAcrobatBookmark unicode(Add(pd, "unicode"));
  CAcrobatBookmark pdfText(Add(pd, "pdf text"));
  CAcrobatBookmark narrowed(Add(pd, "narrowed"));
  CAcrobatBookmark wide(Add(pd, "wide"));
  const CASText name(CStringW(u"Kapitel \u00fc"));
  EXPECT_TRUE(text.SetNamedDestination(name.Get()));
  // The bytes C3 BC are UTF-8 for the u with two dots. The flag chooses the stored key: true gives
  // UTF-16, false gives PDFDocEncoding.
  EXPECT_TRUE(unicode.SetNamedDestination("Kapitel \xC3\xBC", true));
  EXPECT_TRUE(pdfText.SetNamedDestination("Kapitel \xC3\xBC", false));
  EXPECT_TRUE(narrowed.SetNamedDestination(u"Kapitel \u00fc", false));
  // This call must come before AddNamedDestination below. The tree doesn't hold the name yet, so
  // the bookmark gets its UTF-8 bytes although the wide form was asked for.
  EXPECT_TRUE(wide.SetNamedDestination(u"Kapitel \u00fc", true));
  CAcrobatBookmark heldWide(Add(pd, "wide, held wide"));
  const PDViewDestination fitFirst = CreateViewDestination(pd, 0, ASAtomFromString("Fit"), nullptr, 0);
  // Puts the name into the document's tree in wide form; the same call as above then stores UTF-16
  // for the next bookmark.
  ASSERT_TRUE(AddNamedDestination(pd, u"Kapitel \u00fc", &fitFirst, false));
  EXPECT_TRUE(heldWide.SetNamedDestination(u"Kapitel \u00fc", true));
  // An existing action keeps its kind and gets the name.
  CAcrobatBookmark remote(Add(pd, "remote"));
  // The action starts with the explicit destination [1 /Fit], which the name replaces, while the
  // file and the kind GoToR remain.
  ASSERT_TRUE(remote.SetGoToRemoteFit(m_tree.Windows("other.pdf").c_str(), 1));
  EXPECT_TRUE(remote.SetNamedDestination("appendix", false));
  // The new window switch: on, off, and removed.
  CAcrobatBookmark opened(Add(pd, "new window"));
  CAcrobatBookmark same(Add(pd, "same window"));
  CAcrobatBookmark removed(Add(pd, "window entry removed"));
  for (CAcrobatBookmark* b : {&opened, &same, &removed}) ASSERT_TRUE(b->SetGoToRemoteFit("other.pdf", 0));
  EXPECT_TRUE(opened.SetNewWindow(1));
  EXPECT_TRUE(same.SetNewWindow(2));
  // The entry is set first so that the 0 in the next call has something to remove. 1 stores true,
  // 2 stores false, and 0 takes the key out.
  EXPECT_TRUE(removed.SetNewWindow(1));
  EXPECT_TRUE(removed.SetNewWindow(0));

  const Lines saved = SavedActions(doc, "names.pdf");
  // The printed text is decoded to UTF-8, so UTF-16 and PDFDocEncoding look alike here. The raw
  // bytes are compared further down.
  for (const char* title : {"host text", "unicode", "pdf text", "narrowed"})
    EXPECT_EQ(saved.at(title), "<< /D (Kapitel \u00fc) /S /GoTo >>") << title;
  EXPECT_EQ(saved.at("remote"), "<< /D (appendix) /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>");
  const std::string remoteFit = "<< /D [0 /Fit] /F << /F (other.pdf) /UF (other.pdf) >> ";
  EXPECT_EQ(saved.at("new window"), remoteFit + "/NewWindow true /S /GoToR >>");
  EXPECT_EQ(saved.at("same window"), remoteFit + "/NewWindow false /S /GoToR >>");
  EXPECT_EQ(saved.at("window entry removed"), remoteFit + "/S /GoToR >>");

  // The key forms themselves: UTF-16 when asked, PDFDocEncoding otherwise.
  QPDF q;
  q.processFile(m_tree.Linux("names.pdf").c_str());
  std::map<std::string, std::string> raw;
  for (QPDFOutlineObjectHelper item : QPDFOutlineDocumentHelper(q).getTopLevelOutlines()) {
    QPDFObjectHandle d = item.getObjectHandle().getKey("/A").getKey("/D");
    // getStringValue returns the stored bytes undecoded, which is what distinguishes the key
    // forms.
    if (d.isString()) raw[item.getTitle()] = d.getStringValue();
  }
  // FE FF marks UTF-16BE. The nine characters take 18 bytes, and the length is given because every
  // other byte is zero.
  EXPECT_EQ(raw.at("unicode"), "\xFE\xFF" + std::string("\0K\0a\0p\0i\0t\0e\0l\0 \0\xFC", 18));
  // In PDFDocEncoding the same letter is the single byte FC.
  EXPECT_EQ(raw.at("pdf text"), "Kapitel \xFC");
  EXPECT_EQ(raw.at("narrowed"), "Kapitel \xFC");
  // A wide name goes in wide only where the document's tree holds it so; otherwise as the name's bytes.
  EXPECT_EQ(raw.at("wide"), "Kapitel \xC3\xBC");
  EXPECT_EQ(raw.at("wide, held wide"), "\xFE\xFF" + std::string("\0K\0a\0p\0i\0t\0e\0l\0 \0\xFC", 18));
}

TEST_F(BookmarkSetters, ViewsOfPageDestinationsAndRemovedActions) {
  CAcrobatDoc doc;
  const PDDoc pd = Document(doc);
  const ASFixedRect rect = Rect(36, 600, 300, 100);
  // The bookmarks start out with a Fit view of the third page. The first group ignores the
  // rectangle's 36 and 600 in favour of the page's top left, 0 and 792; the second group writes
  // the position it is handed with zoom 0.
  const struct {
    const char* title;
    std::function<bool(CAcrobatBookmark&)> set;
    const char* saved;
  } cases[] = {
      // These keep the position of the old whole-page view: the displayed top left of the crop box.
      {"xyz", [&](CAcrobatBookmark& b) { return b.SetViewXYZ(&rect); }, "<< /D [@3 /XYZ 0 792 1] /S /GoTo >>"},
      {"fit", [&](CAcrobatBookmark& b) { return b.SetViewFit(&rect); }, "<< /D [@3 /Fit] /S /GoTo >>"},
      {"fith", [&](CAcrobatBookmark& b) { return b.SetViewFitH(&rect); }, "<< /D [@3 /FitH 792] /S /GoTo >>"},
      {"fitbh", [&](CAcrobatBookmark& b) { return b.SetViewFitBH(&rect); }, "<< /D [@3 /FitBH 792] /S /GoTo >>"},
      // These take the rectangle given, and zoom 0: the viewer's own.
      {"inherit zoom", [&](CAcrobatBookmark& b) { return b.SetViewXYZInheritZoom(&rect); },
       "<< /D [@3 /XYZ 36 600 0] /S /GoTo >>"},
      {"crop box",
       [&](CAcrobatBookmark& b) {
         PDPage page = PDDocAcquirePage(pd, 2);
         // The result is held in a variable so that the acquired page is released before the
         // lambda returns.
         const bool set = b.SetViewToPageCropBox(page);
         PDPageRelease(page);
         return set;
       },
       "<< /D [@3 /XYZ 0 792 0] /S /GoTo >>"},
  };
  for (const auto& c : cases) {
    CAcrobatBookmark bm(Add(pd, c.title));
    // The view setters change an existing destination, so the bookmark needs one first. Index 2 is
    // the third page, which isn't turned.
    ASSERT_TRUE(bm.SetGoToFit(2));
    EXPECT_TRUE(c.set(bm)) << c.title;
  }
  // A remote jump changes its own destination array.
  CAcrobatBookmark remote(Add(pd, "remote view"));
  ASSERT_TRUE(remote.SetGoToRemoteFit("other.pdf", 3));
  // The page number 3 stays, and the view becomes FitH with the rectangle's top of 600.
  EXPECT_TRUE(remote.SetDestinationView("FitH", &rect, 0, false, false));
  // No fit type, or no action: nothing changes.
  CAcrobatBookmark bare(Add(pd, "bare"));
  // A bookmark without an action has no destination to change, and the setter must not create one:
  // it is still saved as "none".
  EXPECT_FALSE(bare.SetViewXYZ(&rect));
  EXPECT_FALSE(CAcrobatBookmark(Add(pd, "no fit")).SetDestinationView(nullptr, &rect, 0, true, false));

  const Lines saved = SavedActions(doc, "views.pdf");
  for (const auto& c : cases) EXPECT_EQ(saved.at(c.title), c.saved) << c.title;
  EXPECT_EQ(saved.at("remote view"), "<< /D [3 /FitH 600] /F << /F (other.pdf) /UF (other.pdf) >> /S /GoToR >>");
  EXPECT_EQ(saved.at("bare"), "none");
}

TEST_F(BookmarkSetters, RemovingFromTheRootClearsTheTreeAndARelinkKeepsThePlace) {
  CAcrobatDoc doc;
  m_tree.Write("outline.pdf", qvtest::ReadBytes(qvtest::DataPath("document/rl_outlines_labels.pdf")));
  Open(doc, "outline.pdf");
  const PDBookmark root = PDDocGetBookmarkRoot(doc.m_pdDoc);
  // Relinking a middle, a first and a last child leaves every bookmark where it was.
  CPDBookmarkArray top;
  ASSERT_TRUE(CAcrobatBookmark(root).CollectChildren(top));
  // At least three top-level bookmarks are needed so that index 1 is a middle one, distinct from
  // the first and the last.
  ASSERT_GE(top.GetSize(), 3);
  CPDBookmarkArray nested;
  ASSERT_TRUE(CAcrobatBookmark(top[0]).CollectChildren(nested));
  ASSERT_GE(nested.GetSize(), 1);
  // Saved before any change, as the reference for the removal at the end.
  const Lines before = SavedActions(doc, "before.pdf");
  // Lists the titles of the whole tree in the order in which CollectDescendants gives them, so a
  // bookmark that changed places shows up as a difference.
  auto order = [&] {
    std::vector<std::string> titles;
    CPDBookmarkArray all;
    CAcrobatBookmark(root).CollectDescendants(all);
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
      CStringW title;
      titles.push_back(std::string(CString(CAcrobatBookmark(all[i]).GetTitleW(title, false)).GetString()));
    }
    return titles;
  };
  const std::vector<std::string> placed = order();
  CAcrobatBookmark(top[1]).Relink();
  CAcrobatBookmark(top[0]).Relink();
  CAcrobatBookmark(top[top.GetSize() - 1]).Relink();
  CAcrobatBookmark(nested[0]).Relink();
  // Relinking an invalid bookmark must do nothing.
  CAcrobatBookmark(NullBookmark()).Relink();
  EXPECT_EQ(order(), placed);

  // Without descendants only the bookmark itself; from the root with them, every bookmark.
  ASSERT_TRUE(CAcrobatBookmark(top[0]).RemoveAction(false));
  EXPECT_FALSE(CAcrobatBookmark(top[0]).HasAction(false));
  // The child of the bookmark just cleared keeps its action, which shows that false doesn't reach
  // below the bookmark itself.
  EXPECT_TRUE(CAcrobatBookmark(nested[0]).HasAction(false));
  // Starting from the root with descendants included covers the whole outline, including bookmarks
  // already without an action.
  ASSERT_TRUE(CAcrobatBookmark(root).RemoveAction(true));
  EXPECT_FALSE(CAcrobatBookmark(NullBookmark()).RemoveAction(true));
  const Lines after = SavedActions(doc, "removed.pdf");
  // The same number of titles as before: removing actions must not remove bookmarks.
  ASSERT_EQ(after.size(), before.size());
  int hadActions = 0;
  // The comparison adds 1 for each bookmark that had an action or a destination. Requiring this of
  // every bookmark gives meaning to the final check, as a bookmark that started with "none" would
  // pass it untouched.
  for (const auto& entry : before) hadActions += entry.second != "none";
  EXPECT_EQ(hadActions, static_cast<int>(before.size()));
  for (const auto& entry : after) EXPECT_EQ(entry.second, "none") << entry.first;
}

}  // namespace
