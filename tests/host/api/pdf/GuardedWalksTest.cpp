// The engine's walks of a document's objects over files that share one object at every level of a
// structure (2^40 paths through 40 objects) and lead back to their top: each ends at once with its
// result, and a structure deeper than a walk may go ends with pdErrStructureTooLarge.
#include <functional>
#include <string>
#include <vector>

#include "PdfObjects.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

const int kLevels = 40;

std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

// Objects 4 .. 4 + levels - 1 of a one-page file, each made by `level(n, next)` with `next` the
// object below it (0 below the last).
std::vector<std::string> Levels(const std::string& catalog, const std::string& page, int levels,
                                const std::function<std::string(int, int)>& level) {
  std::vector<std::string> objects = qvtest::OnePageObjects(catalog, page);
  for (int n = 4; n < 4 + levels; ++n) objects.push_back(level(n, n + 1 < 4 + levels ? n + 1 : 0));
  return objects;
}

TEST(GuardedWalks, FieldsAreFoundByNameOnceEachOrTheTreeIsTooDeep) {
  qvtest::TempTree tree;
  qvtest::WritePdfObjects(tree.Linux("shared.pdf"), qvtest::NestedFieldObjects(kLevels, true));
  qvtest::WritePdfObjects(tree.Linux("deep.pdf"), qvtest::NestedFieldObjects(300, false));
  std::string name;
  for (int level = 0; level < kLevels; ++level) name += "f" + std::to_string(level) + ".";
  {
    Doc d(tree, "shared.pdf");
    EXPECT_TRUE(AFPDFieldIsValid(AFPDDocGetPDFieldFromName(d.doc, (name + "b").c_str())));
    EXPECT_FALSE(AFPDFieldIsValid(AFPDDocGetPDFieldFromName(d.doc, (name + "c").c_str())));
  }
  Doc d(tree, "deep.pdf");
  EXPECT_EQ(HostErrorOf([&] { AFPDDocGetPDFieldFromName(d.doc, "f0.missing"); }), pdErrStructureTooLarge);
  char text[128];
  ASGetErrorString(pdErrStructureTooLarge, text, sizeof text);
  EXPECT_STREQ(text, "The document's structure is too large or too deeply shared to be read.");
}

// Outline items whose /First and /Next both name the item below, the last leading back to the first:
// each item is placed once, and destroying the subtree of the first removes each object once.
TEST(GuardedWalks, OutlineItemsSharedAtEveryLevelArePlacedOnce) {
  qvtest::TempTree tree;
  std::vector<std::string> objects = Levels("/Outlines " + Ref(4 + kLevels), "", kLevels, [](int n, int next) {
    const std::string below = Ref(next == 0 ? 4 : next);
    return "<< /Title (i" + std::to_string(n - 4) + ") /First " + below + " /Next " + below + " >>";
  });
  objects.push_back("<< /Type /Outlines /First 4 0 R /Last 4 0 R >>");
  qvtest::WritePdfObjects(tree.Linux("outline.pdf"), objects);
  Doc d(tree, "outline.pdf");
  PDBookmark root = PDDocGetBookmarkRoot(d.doc);
  int items = 0;
  std::vector<PDBookmark> pending{root};
  while (!pending.empty()) {
    PDBookmark at = pending.back();
    pending.pop_back();
    for (PDBookmark child = PDBookmarkGetFirstChild(at); PDBookmarkIsValid(child); child = PDBookmarkGetNext(child)) {
      ++items;
      pending.push_back(child);
    }
  }
  EXPECT_EQ(items, kLevels);
  PDBookmarkDestroy(PDBookmarkGetFirstChild(root));
  EXPECT_FALSE(PDBookmarkIsValid(PDBookmarkGetFirstChild(PDDocGetBookmarkRoot(d.doc))));
  Path out(tree.WindowsW("destroyed.pdf"));
  PDDocSave(d.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  EXPECT_TRUE(QpdfCheck(tree.Linux("destroyed.pdf")));
}

// A structure tree whose elements list the element below twice and point back up with /P, and whose
// last element leads back to the root: a deep copy copies each element once and keeps them shared.
TEST(GuardedWalks, ADeepCopyOfASharedStructureTreeCopiesEachElementOnce) {
  qvtest::TempTree tree;
  std::vector<std::string> objects = Levels("/StructTreeRoot " + Ref(4 + kLevels), "", kLevels, [](int n, int next) {
    const std::string parent = n == 4 ? Ref(4 + kLevels) : Ref(n - 1);
    const std::string kids = next == 0 ? Ref(4 + kLevels) : Ref(next) + " " + Ref(next);
    return "<< /Type /StructElem /S /Div /P " + parent + " /K [" + kids + "] >>";
  });
  objects.push_back("<< /Type /StructTreeRoot /K [4 0 R 4 0 R] >>");
  qvtest::WritePdfObjects(tree.Linux("struct.pdf"), objects);
  Doc d(tree, "struct.pdf");
  CosDoc cos = PDDocGetCosDoc(d.doc);
  CosObj root = CosDictGet(CosDocGetRoot(cos), A("StructTreeRoot"));
  CosObj copy = CosObjCopy(root, cos, true);
  ASSERT_EQ(CosObjGetType(copy), CosDict);
  EXPECT_NE(CosObjGetID(copy), CosObjGetID(root));
  CosObj first = CosArrayGet(CosDictGet(copy, A("K")), 0);
  EXPECT_TRUE(CosObjEqual(first, CosArrayGet(CosDictGet(copy, A("K")), 1)));
  // Down the copied levels: new objects, shared as the originals are, the last leading back to the copy.
  CosObj at = first;
  for (int level = 0; level + 1 < kLevels; ++level) {
    CosObj kids = CosDictGet(at, A("K"));
    ASSERT_EQ(CosArrayLength(kids), 2) << level;
    EXPECT_TRUE(CosObjEqual(CosArrayGet(kids, 0), CosArrayGet(kids, 1))) << level;
    EXPECT_GT(CosObjGetID(at), 4 + kLevels) << level;
    at = CosArrayGet(kids, 0);
  }
  EXPECT_TRUE(CosObjEqual(CosArrayGet(CosDictGet(at, A("K")), 0), copy));
}

// Forms whose resources name the form below twice, the last naming the first again: the scan reads
// each once and finds the soft mask at the bottom; a chain of forms deeper than a walk may go is refused.
TEST(GuardedWalks, ResourcesSharedAtEveryLevelAreScannedOnceAndTooDeepFormsRefused) {
  qvtest::TempTree tree;
  auto forms = [](int levels, bool shared) {
    return Levels("", "/Resources << /XObject << /F 4 0 R >> >>", levels, [=](int n, int next) {
      std::string resources;
      if (next != 0) {
        resources = shared ? "/XObject << /A " + Ref(next) + " /B " + Ref(next) + " >>" : "/XObject << /A " + Ref(next) + " >>";
      } else if (shared) {
        resources = "/XObject << /Top 4 0 R >> /ExtGState << /G << /ca 0.5 >> >>";
      }
      (void)n;
      return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << " + resources +
             " >> /Length 0 >>\nstream\n\nendstream";
    });
  };
  qvtest::WritePdfObjects(tree.Linux("shared.pdf"), forms(kLevels, true));
  qvtest::WritePdfObjects(tree.Linux("deep.pdf"), forms(300, false));
  {
    Doc d(tree, "shared.pdf");
    PDPage page = PDDocAcquirePage(d.doc, 0);
    EXPECT_TRUE(PDPageHasTransparency(page, false));
    PDPageRelease(page);
  }
  Doc d(tree, "deep.pdf");
  PDPage page = PDDocAcquirePage(d.doc, 0);
  EXPECT_EQ(HostErrorOf([&] { PDPageHasTransparency(page, false); }), pdErrStructureTooLarge);
  PDPageRelease(page);
}

}  // namespace
