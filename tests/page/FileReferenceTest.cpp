// File references of a document on disk: relative paths resolve against the document's folder, a
// file reference from an action, and what an invalid or empty one answers.
#include "PageHost.h"
#include "page/CosValueText.h"
#include "page/FileReference.h"

namespace {

class FileReference : public PageHost {};

TEST_F(FileReference, RelativePathsResolveAgainstTheDocumentsFolder) {
  PageDocument& doc = OpenPages({pagetest::Page()});
  m_tree.Write("sub/file.pdf", "%PDF-1.4\n");
  CosDoc cos = doc.GetCosDoc();
  CosObj fileSpec = CosNewDict(cos, false, 2);
  CosDictPut(fileSpec, ASAtomFromString("Type"), CosNewName(cos, false, ASAtomFromString("Filespec")));
  CosDictPut(fileSpec, ASAtomFromString("F"), MakeCosString(cos, "sub/file.pdf", false));
  CFileSpec file(fileSpec);
  ASSERT_TRUE(file.IsValid());
  CString di;
  EXPECT_TRUE(file.GetDIPath(di));
  EXPECT_EQ(di, "sub/file.pdf");
  EXPECT_TRUE(file.ResolveAgainstDocument(doc.m_pdDoc));
  CStringW path;
  ASSERT_TRUE(file.GetPathText(path, doc.m_pdDoc));
  EXPECT_EQ(path, CStringW(m_tree.WindowsW("sub\\file.pdf").c_str()));
  CASText text;
  ASSERT_TRUE(file.GetPathASText(text, doc.m_pdDoc));
  EXPECT_EQ(CStringW(text.GetUnicode()), path);

  // The same through a remote go-to action; a missing file does not resolve.
  CosObj action = CosNewDict(cos, false, 3);
  CosDictPut(action, ASAtomFromString("S"), CosNewName(cos, false, ASAtomFromString("GoToR")));
  CosDictPut(action, ASAtomFromString("F"), MakeCosString(cos, "sub/other.pdf", false));
  CFileSpec fromAction(PDActionFromCosObj(action));
  ASSERT_TRUE(fromAction.IsValid());
  EXPECT_TRUE(fromAction.GetDIPath(di));
  EXPECT_EQ(di, "sub/other.pdf");
  EXPECT_FALSE(fromAction.ResolveAgainstDocument(doc.m_pdDoc));
}

TEST_F(FileReference, InvalidAndEmptySpecifications) {
  PageDocument& doc = OpenPages({pagetest::Page()});
  CFileSpec none(CosNewNull());
  EXPECT_FALSE(none.IsValid());
  CString di = "kept?";
  EXPECT_FALSE(none.GetDIPath(di));
  EXPECT_TRUE(di.IsEmpty());
  EXPECT_FALSE(none.ResolveAgainstDocument(doc.m_pdDoc));
  CStringW path = u"untouched";
  EXPECT_FALSE(none.GetPathText(path, doc.m_pdDoc));
  EXPECT_EQ(path, CStringW(u"untouched"));
  CASText text;
  EXPECT_FALSE(none.GetPathASText(text, doc.m_pdDoc));
  EXPECT_EQ(none.AcquirePath(doc.m_pdDoc), nullptr);

  CFileSpec empty(MakeCosString(doc.GetCosDoc(), "", false));
  ASSERT_TRUE(empty.IsValid());
  di = "x";
  EXPECT_TRUE(empty.GetDIPath(di));
  EXPECT_TRUE(di.IsEmpty());
}

}  // namespace
