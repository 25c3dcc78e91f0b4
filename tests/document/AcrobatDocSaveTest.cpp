// Saving real documents: plain and block saves, the version kept or given, the save flags of the moment,
// folders made before a direct save, failures that leave the input as it was, and the temporary-file road
// of paths of 260 characters and more.
#include "document/AcrobatDoc.h"

#include <dirent.h>

#include <cstdlib>

#include "DocumentHost.h"
#include "foundation/FileOperations.h"
#include "tests/host/PdfFiles.h"

namespace {

class AcrobatDocSave : public DocumentHost {
 protected:
  void SetUp() override { Copy("rl_report_multiline.pdf", "in.pdf"); }

  // Host temporary files left in the temporary folder.
  static int TempFilesLeft() {
    int count = 0;
    DIR* dir = opendir(std::getenv("TMPDIR"));
    if (!dir) return -1;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 6 && name.compare(0, 2, "qv") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0) ++count;
    }
    closedir(dir);
    return count;
  }

  static std::string Header(const std::string& linuxPath) { return qvtest::ReadBytes(linuxPath).substr(0, 8); }

  static bool Linearized(const std::string& linuxPath) {
    return qvtest::RunProgram({"qpdf", "--check-linearization", linuxPath}).output.find("no linearization errors") !=
           std::string::npos;
  }

  // A path below the tree padded with a folder name so that the whole Windows form has `length` characters.
  std::string PathOfLength(int length, const std::string& leaf, char pad = 'p') const {
    const int fixed = W("x/" + leaf).GetLength() - 1;
    return std::string(static_cast<size_t>(length - fixed), pad) + "/" + leaf;
  }
};

TEST_F(AcrobatDocSave, BlockSaveKeepsTheVersionAndPlainSaveWritesTheFile) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));
  const std::string input = qvtest::ReadBytes(L("in.pdf"));

  EXPECT_TRUE(doc.SaveWithParamsW(W("params.pdf"), false));
  EXPECT_TRUE(qvtest::QpdfCheck(L("params.pdf")));
  EXPECT_EQ(Header(L("params.pdf")), "%PDF-1.3");
  EXPECT_TRUE(Linearized(L("params.pdf")));  // the default flags 0x25

  EXPECT_TRUE(doc.SaveWithVersionW(W("version.pdf"), 1, 7));
  EXPECT_EQ(Header(L("version.pdf")), "%PDF-1.7");
  EXPECT_TRUE(doc.SaveWithVersion(N("version-narrow.pdf"), 1, 6));
  EXPECT_EQ(Header(L("version-narrow.pdf")), "%PDF-1.6");

  // The flags are read when saving: without the linearize bit the file is not linearized.
  doc.m_nSaveFlags = PDSaveFull | PDSaveCollectGarbage;
  EXPECT_TRUE(doc.SaveAsW(W("plain.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("plain.pdf")));
  EXPECT_FALSE(Linearized(L("plain.pdf")));
  EXPECT_TRUE(doc.SaveWithParams(N("params-narrow.pdf")));
  EXPECT_FALSE(Linearized(L("params-narrow.pdf")));
  EXPECT_TRUE(doc.SaveAs(N("plain-narrow.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("plain-narrow.pdf")));

  EXPECT_EQ(doc.m_arrMessages.GetSize(), 0);
  EXPECT_EQ(qvtest::ReadBytes(L("in.pdf")), input);  // saved elsewhere: the input is untouched
  EXPECT_EQ(TempFilesLeft(), 0);
}

TEST_F(AcrobatDocSave, SavingOverTheOwnFileReplacesIt) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));
  doc.m_nSaveFlags = PDSaveFull | PDSaveCollectGarbage;
  EXPECT_TRUE(doc.SaveWithParamsW(W("in.pdf"), true));
  EXPECT_TRUE(qvtest::QpdfCheck(L("in.pdf")));
  EXPECT_EQ(doc.GetNumPages(), 3);
}

// The host writes a plain file where no linearized one reads back; the wrapper tells its caller, and
// only for saves that asked for linearization.
TEST_F(AcrobatDocSave, ASaveThatCouldNotBeLinearizedSaysSo) {
  m_tree.Write("empty.pdf", hosttest::PdfWithoutPages());
  struct {
    const char* file;
    ASUns16 flags;
    bool linearized;
    bool toldWithout;
  } cases[] = {
      {"in.pdf", CAcrobatDoc::kDefaultSaveFlags, true, false},
      {"empty.pdf", CAcrobatDoc::kDefaultSaveFlags, false, true},
      {"in.pdf", PDSaveFull | PDSaveCollectGarbage, false, false},
      {"empty.pdf", PDSaveFull | PDSaveCollectGarbage, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " flags " << c.flags);
    CAcrobatDoc doc;
    ASSERT_TRUE(doc.OpenW(W(c.file)));
    doc.m_nSaveFlags = c.flags;
    ASSERT_TRUE(doc.SaveWithParamsW(W("out.pdf"), false));
    EXPECT_EQ(Linearized(L("out.pdf")), c.linearized);
    EXPECT_EQ(doc.IsSavedWithoutLinearization(), c.toldWithout);
    EXPECT_TRUE(qvtest::QpdfCheck(L("out.pdf")));
  }
}

TEST_F(AcrobatDocSave, MissingFoldersAreMadeBeforeADirectSave) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));
  EXPECT_TRUE(doc.SaveWithParamsW(W("new/deeper/out.pdf"), false));
  EXPECT_TRUE(qvtest::QpdfCheck(L("new/deeper/out.pdf")));
  EXPECT_TRUE(doc.SaveAsW(W("other/out.pdf")));
  EXPECT_TRUE(qvtest::QpdfCheck(L("other/out.pdf")));
}

TEST_F(AcrobatDocSave, AFolderThatCannotBeMadeFailsAndLeavesTheInput) {
  m_tree.Write("blocker", "a file where a folder would have to be");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));
  const std::string input = qvtest::ReadBytes(L("in.pdf"));

  EXPECT_FALSE(doc.SaveWithParamsW(W("blocker/out.pdf"), false));
  EXPECT_FALSE(doc.SaveWithVersionW(W("blocker/sub/out.pdf"), 1, 7));
  EXPECT_EQ(doc.m_arrMessages.GetSize(), 0);  // the block saves report nothing
  EXPECT_FALSE(doc.SaveAsW(W("blocker/out.pdf")));
  ASSERT_EQ(doc.m_arrMessages.GetSize(), 1);
  EXPECT_EQ(doc.m_arrMessages.GetAt(0), u"SaveAs() failed during PDDocSave call.");

  EXPECT_EQ(qvtest::ReadBytes(L("in.pdf")), input);
  EXPECT_EQ(qvtest::ReadBytes(L("blocker")), "a file where a folder would have to be");
  // The document is still open and can be saved properly afterwards.
  EXPECT_EQ(doc.GetNumPages(), 3);
  EXPECT_TRUE(doc.SaveAsW(W("fine.pdf")));
}

TEST_F(AcrobatDocSave, WithoutADocumentNothingIsSaved) {
  CAcrobatDoc doc;
  EXPECT_FALSE(doc.SaveWithParamsW(W("x.pdf"), false));
  EXPECT_FALSE(doc.SaveWithVersionW(W("x.pdf"), 1, 7));
  EXPECT_EQ(doc.m_arrMessages.GetSize(), 0);
  EXPECT_FALSE(doc.SaveAsW(W("x.pdf")));
  ASSERT_EQ(doc.m_arrMessages.GetSize(), 1);
  EXPECT_EQ(doc.m_arrMessages.GetAt(0), u"SaveAs() failed, input document is invalid.");
  EXPECT_EQ(doc.SaveToTempFile(), nullptr);  // the host refuses
  EXPECT_FALSE(m_tree.Exists("x.pdf"));
}

TEST_F(AcrobatDocSave, PathsOf260CharactersGoThroughATemporaryFile) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));

  // 259 characters: a direct save, which makes the missing folder.
  const std::string direct = PathOfLength(259, "direct.pdf");
  ASSERT_EQ(W(direct).GetLength(), 259);
  EXPECT_TRUE(doc.SaveWithParamsW(W(direct), false));
  EXPECT_TRUE(qvtest::QpdfCheck(L(direct)));

  // 260 characters into a missing folder: the temporary file is saved, its copy to the target fails.
  const std::string missing = PathOfLength(260, "nowhere.pdf", 'm');
  ASSERT_EQ(W(missing).GetLength(), 260);
  const std::string input = qvtest::ReadBytes(L("in.pdf"));
  EXPECT_FALSE(doc.SaveWithParamsW(W(missing), false));
  EXPECT_FALSE(doc.SaveAsW(W(missing)));
  ASSERT_EQ(doc.m_arrMessages.GetSize(), 1);
  const std::u16string message = doc.m_arrMessages.GetAt(0).Std();
  EXPECT_EQ(message.rfind(u"Failed to copy Z:\\", 0), 0u) << CString(message.c_str()).Std();
  EXPECT_NE(message.find(W(missing).Std() + u" (error code 3)"), std::u16string::npos)
      << CString(message.c_str()).Std();
  EXPECT_FALSE(m_tree.Exists(missing));
  EXPECT_EQ(TempFilesLeft(), 0);

  // 260 characters and more into existing folders: copied over, an existing target replaced.
  m_tree.Write(PathOfLength(300, "long.pdf", 'q'), "old bytes");
  for (int length : {260, 300}) {
    SCOPED_TRACE(length);
    const std::string target = PathOfLength(length, "long.pdf", 'q');
    m_tree.Write(target.substr(0, target.find('/')) + "/.keep", "");
    EXPECT_TRUE(doc.SaveWithParamsW(W(target), false));
    EXPECT_TRUE(qvtest::QpdfCheck(L(target)));
    EXPECT_TRUE(doc.SaveAsW(W(target)));
    EXPECT_TRUE(qvtest::QpdfCheck(L(target)));
    EXPECT_EQ(TempFilesLeft(), 0);
  }
  EXPECT_EQ(qvtest::ReadBytes(L("in.pdf")), input);
}

TEST_F(AcrobatDocSave, TemporaryFilesAndPathNames) {
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(W("in.pdf")));
  ASPathName temp = doc.SaveToTempFile();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(TempFilesLeft(), 1);  // the caller's file now
  char* display = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), temp);
  CString tempPath(display);
  ASfree(display);
  CAcrobatDoc check;
  EXPECT_TRUE(check.Open(tempPath));
  EXPECT_EQ(check.GetNumPages(), 3);
  check.Close();
  DeleteFileLongW(CStringW(tempPath));
  ASFileSysReleasePath(ASGetDefaultFileSys(), temp);

  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName target = ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), N("named.pdf").GetString(), nullptr);
  EXPECT_TRUE(doc.SaveToPathName(target));
  ASFileSysReleasePath(fileSys, target);
  EXPECT_TRUE(qvtest::QpdfCheck(L("named.pdf")));
}

}  // namespace
