// The document engine on its own: no handles, no host functions. It reads, changes and saves a file,
// and every failure is a host::Error with the code that says what failed.
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "TempTree.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/DocInfo.h"
#include "host/engine/pdf/DocSaver.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"
#include "tests/host/PdfFiles.h"
#include "tests/host/engine/EngineErrors.h"

namespace pdf = host::pdf;
using hosttest::EngineErrorOf;

namespace {

void Open(pdf::Document& doc, const std::string& path) {
  doc.path = path;
  pdf::Load(doc, pdf::ReadFile(path, std::string(), true));
}

TEST(EngineDocument, ReadsChangesAndSavesAFile) {
  qvtest::TempTree tree;
  hosttest::WriteOnePagePdf(tree.Linux("in.pdf"), "0 0 m 10 10 l S");
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  EXPECT_EQ(pdf::Pages(doc).size(), 1u);
  const auto before = doc.revision;
  pdf::SetInfo(doc, "Title", "Engine");
  EXPECT_GT(doc.revision, before);

  pdf::SaveDocument(doc, tree.Linux("out.pdf"), pdf::SaveOptions());
  EXPECT_EQ(doc.path, tree.Linux("out.pdf"));  // a save that is no copy binds the document to its target
  pdf::Document again;
  Open(again, tree.Linux("out.pdf"));
  std::string title;
  ASSERT_TRUE(pdf::GetInfo(again, "Title", title));
  EXPECT_EQ(title, "Engine");
}

TEST(EngineDocument, FailuresAreHostErrorsWithTheirCodes) {
  qvtest::TempTree tree;
  tree.Write("noroot.pdf", hosttest::kPdfWithoutRoot);
  tree.Write("notes.pdf", "just some notes\n");
  hosttest::WriteOnePagePdf(tree.Linux("locked.pdf"), "", "secret");
  hosttest::WriteOnePagePdf(tree.Linux("in.pdf"), "");
  tree.Write("ro/keep.txt", "x");
  ::chmod(tree.Linux("ro").c_str(), 0555);
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));

  struct {
    const char* what;
    ASErrorCode code;
    std::function<void()> body;
  } cases[] = {
      {"missing file", pdErrFileNotFound, [&] { pdf::ReadFile(tree.Linux("missing.pdf"), "", true); }},
      {"no PDF", pdErrBadFile, [&] { pdf::ReadFile(tree.Linux("notes.pdf"), "", true); }},
      {"no /Root", pdErrBadFile, [&] {
         pdf::Document broken;
         Open(broken, tree.Linux("noroot.pdf"));
       }},
      {"read-only folder", pdErrCannotSave, [&] { pdf::SaveDocument(doc, tree.Linux("ro/out.pdf"), pdf::SaveOptions()); }},
      {"page out of range", pdErrBadPageIndex, [&] { pdf::PageAt(doc, 1); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EngineErrorOf(c.body), c.code);
  }
  // A password the file does not take is no failure of the engine: there is just no document.
  EXPECT_EQ(pdf::ReadFile(tree.Linux("locked.pdf"), "wrong", true), nullptr);
  EXPECT_NE(pdf::ReadFileWithPassword(tree.Linux("locked.pdf"), "secret"), nullptr);
}

}  // namespace
