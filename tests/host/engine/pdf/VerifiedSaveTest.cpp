// Saves read their written file back before it replaces the target: a linearized form that QPDF cannot
// write or that does not read back is written again plainly, a file that still does not read back
// fails the save, and every encryption the host writes reads back as asked.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "ProgramRun.h"
#include "TempTree.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/DocSaver.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"
#include "host/engine/pdf/Security.h"
#include "tests/host/PdfFiles.h"

namespace pdf = host::pdf;

namespace {

void Open(pdf::Document& doc, const std::string& path) {
  doc.path = path;
  pdf::Load(doc, pdf::ReadFile(path, std::string(), true));
}

pdf::Encryption Aes256(const std::string& user, ASUns32 permissions = pdPermAll) {
  pdf::Encryption e;
  e.method = pdf::CryptMethod::AES_256;
  e.withUserPassword = true;
  e.userPassword = user;
  e.withOwnerPassword = true;
  e.ownerPassword = "owner";
  e.permissions = permissions;
  return e;
}

pdf::SaveOptions Linearized() {
  pdf::SaveOptions options;
  options.linearize = true;
  options.collectGarbage = true;
  return options;
}

// The file as a strict reader sees it: no repair, no warning; null when it does not open so.
std::shared_ptr<QPDF> ReadStrictly(const std::string& path, const std::string& password) {
  auto q = std::make_shared<QPDF>();
  q->setSuppressWarnings(true);
  q->setAttemptRecovery(false);
  try {
    q->processFile(path.c_str(), password.c_str());
    q->getAllPages();
  } catch (const std::exception&) {
    return nullptr;
  }
  return q->anyWarnings() ? nullptr : q;
}


TEST(EngineVerifiedSave, LinearizedFormsThatFailOrDoNotReadBackAreWrittenPlain) {
  struct {
    const char* what;
    std::string bytes;
    size_t pages;
    bool linearized;  // the linearized form reads back
  } cases[] = {
      {"sound file", hosttest::RawOnePagePdf(), 1, true},
      {"no pages", hosttest::PdfWithoutPages(), 0, false},
      {"one object number in two generations", hosttest::PdfWithTwoGenerations(), 2, false},
      {"a string in the trailer", hosttest::PdfWithTrailerString(), 1, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::TempTree tree;
    tree.Write("in.pdf", c.bytes);
    pdf::Document doc;
    Open(doc, tree.Linux("in.pdf"));
    ASSERT_FALSE(doc.repaired);
    pdf::SetEncryption(doc, Aes256("open"));
    // Saved over its own file, as the password-protect command does.
    const pdf::SaveResult saved = pdf::SaveDocument(doc, tree.Linux("in.pdf"), Linearized());
    EXPECT_EQ(saved.linearized, c.linearized);
    EXPECT_EQ(doc.linearized, c.linearized);
    std::shared_ptr<QPDF> written = ReadStrictly(tree.Linux("in.pdf"), "open");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->isLinearized(), c.linearized);
    EXPECT_TRUE(written->isEncrypted());
    EXPECT_EQ(written->getAllPages().size(), c.pages);
    EXPECT_EQ(qvtest::Listing(tree.Path()), std::vector<std::string>{"in.pdf"});
  }
}

// A document saved linearized, changed and saved linearized again: the second file has the change and
// checks clean (QPDF lays a document out for linearization once, so a second layout would be stale).
TEST(EngineVerifiedSave, ADocumentChangedAfterALinearizedSaveIsSavedWhole) {
  qvtest::TempTree tree;
  tree.Write("in.pdf", hosttest::RawOnePagePdf());
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  pdf::SaveDocument(doc, tree.Linux("first.pdf"), Linearized());
  QPDFPageDocumentHelper pages(doc.Qpdf());
  QPDFObjectHandle added = doc.Qpdf().makeIndirectObject(pages.getAllPages().front().getObjectHandle().shallowCopy());
  pages.addPage(QPDFPageObjectHelper(added), false);
  doc.Qpdf().getTrailer().replaceKey(
      "/Info", doc.Qpdf().makeIndirectObject(QPDFObjectHandle::parse("<< /Title (second save) >>")));
  pdf::RefreshPages(doc);
  pdf::MarkChanged(doc);
  // Over the file it is now bound to, as a second run of a command over the same output does.
  pdf::SaveDocument(doc, tree.Linux("first.pdf"), Linearized());
  std::shared_ptr<QPDF> written = ReadStrictly(tree.Linux("first.pdf"), std::string());
  ASSERT_NE(written, nullptr);
  EXPECT_TRUE(written->isLinearized());
  EXPECT_EQ(written->getAllPages().size(), 2u);
  EXPECT_EQ(written->getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "second save");
  const qvtest::ProgramRun check = qvtest::RunProgram({"qpdf", "--check", tree.Linux("first.pdf")});
  EXPECT_EQ(check.exitCode, 0) << check.output;
}

// The file system takes no more bytes (a full disk, a quota): neither form of the document can be
// written, the save fails and the target keeps its bytes.
// QPDF lays a document out for linearization once; an annotation made after that layout must still be
// in the next linearized save, of a plain file and of one whose encryption is kept.
TEST(EngineVerifiedSave, AnObjectAddedAfterALinearizedSaveIsInTheNextLinearizedSave) {
  for (const std::string password : {"", "user"}) {
    SCOPED_TRACE(password);
    qvtest::TempTree tree;
    tree.Write("plain.pdf", hosttest::RawOnePagePdf());
    std::string input = tree.Linux("plain.pdf");
    if (!password.empty()) {
      input = tree.Linux("in.pdf");
      const qvtest::ProgramRun made =
          qvtest::RunProgram({"qpdf", "--encrypt", password, "owner", "256", "--", tree.Linux("plain.pdf"), input});
      ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    pdf::Document doc;
    doc.path = input;
    pdf::Load(doc, pdf::ReadFile(input, password, true));
    doc.openPassword = password;
    pdf::SaveDocument(doc, tree.Linux("first.pdf"), Linearized());
    QPDFObjectHandle page = doc.Qpdf().getAllPages().front();
    QPDFObjectHandle annot = doc.Qpdf().makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (added later) >>"));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({annot}));
    pdf::MarkChanged(doc);
    const pdf::SaveResult saved = pdf::SaveDocument(doc, tree.Linux("first.pdf"), Linearized());
    std::shared_ptr<QPDF> written = ReadStrictly(tree.Linux("first.pdf"), password);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(saved.linearized);
    EXPECT_TRUE(written->isLinearized());
    EXPECT_EQ(written->isEncrypted(), !password.empty());
    QPDFObjectHandle first = written->getAllPages().front();
    QPDFObjectHandle annots = first.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 1);
    EXPECT_EQ(annots.getArrayItem(0).getKey("/Contents").getUTF8Value(), "added later");
  }
}

TEST(EngineVerifiedSave, AWriteThatFailsEitherWayLeavesTheTargetAsItWas) {
  qvtest::TempTree tree;
  tree.Write("in.pdf", hosttest::RawOnePagePdf());
  tree.Write("out.pdf", "the old target");
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));

  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  for (bool linearize : {true, false}) {
    SCOPED_TRACE(linearize);
    pdf::SaveOptions options;
    options.linearize = linearize;
    struct rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ASErrorCode code = 0;
    std::string reason;
    try {
      pdf::SaveDocument(doc, tree.Linux("out.pdf"), options);
    } catch (const host::Error& e) {
      code = e.Code();
      reason = e.Reason();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(code, pdErrCannotSave);
    // QPDF leaves the short write unreported: the read-back finds the file cut and says what QPDF saw.
    EXPECT_EQ(reason.rfind("the written file does not open: ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("the written file does not open: ").size()) << reason;
    EXPECT_EQ(tree.Read("out.pdf"), "the old target");
    EXPECT_EQ(qvtest::Listing(tree.Path()), (std::vector<std::string>{"in.pdf", "out.pdf"}));
    EXPECT_EQ(doc.path, tree.Linux("in.pdf"));
  }
  ::signal(SIGXFSZ, handler);
  // With room again the same document saves.
  EXPECT_NO_THROW(pdf::SaveDocument(doc, tree.Linux("out.pdf"), Linearized()));
  EXPECT_NE(ReadStrictly(tree.Linux("out.pdf"), ""), nullptr);
}

// The read-back check knows what the writer makes of each method and permission set: none of them is
// taken for a failed save, and each is what a reader sees.
TEST(EngineVerifiedSave, EveryMethodAndPermissionSetReadsBackAsAsked) {
  qvtest::TempTree tree;
  hosttest::WriteOnePagePdf(tree.Linux("in.pdf"), "0 0 m 10 10 l S");
  const ASUns32 bits[] = {pdPermPrint, pdPermHighPrint, pdPermEdit,      pdPermCopy,
                          pdPermEditNotes, pdPermFillForms, pdPermAssemble, pdPermAccessible};
  std::vector<ASUns32> sets = {pdPermAll, 0};
  for (ASUns32 bit : bits) {
    sets.push_back(pdPermAll & ~bit);
    sets.push_back(bit);
  }
  sets.push_back(pdPermPrint | pdPermFillForms);  // the command's "forms only, low resolution"
  const pdf::CryptMethod methods[] = {pdf::CryptMethod::RC4_40, pdf::CryptMethod::RC4_128, pdf::CryptMethod::AES_128,
                                      pdf::CryptMethod::AES_256};
  for (pdf::CryptMethod method : methods) {
    for (ASUns32 permissions : sets) {
      SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(method) << " permissions " << std::hex << permissions);
      pdf::Document doc;
      Open(doc, tree.Linux("in.pdf"));
      pdf::Encryption e = Aes256("open", permissions);
      e.method = method;
      pdf::SetEncryption(doc, e);
      pdf::SaveOptions options;
      options.copy = true;
      ASSERT_NO_THROW(pdf::SaveDocument(doc, tree.Linux("out.pdf"), options));
      // The read-back check says no to the same file read as another encryption.
      pdf::Document other;
      Open(other, tree.Linux("in.pdf"));
      pdf::Encryption different = e;
      different.permissions = permissions ^ pdPermCopy;
      pdf::SetEncryption(other, different);
      EXPECT_FALSE(pdf::ReadsBackAs(other, tree.Linux("out.pdf"), 1));
      EXPECT_TRUE(pdf::ReadsBackAs(doc, tree.Linux("out.pdf"), 1));
    }
  }
}

TEST(EngineVerifiedSave, ReadBackRefusesWrongPagesPasswordsAndDamage) {
  qvtest::TempTree tree;
  tree.Write("in.pdf", hosttest::RawOnePagePdf());
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  pdf::SetEncryption(doc, Aes256("open"));
  pdf::SaveOptions copy;
  copy.copy = true;
  pdf::SaveDocument(doc, tree.Linux("out.pdf"), copy);
  EXPECT_TRUE(pdf::ReadsBackAs(doc, tree.Linux("out.pdf"), 1));
  EXPECT_FALSE(pdf::ReadsBackAs(doc, tree.Linux("out.pdf"), 2));
  pdf::Document plain;
  Open(plain, tree.Linux("in.pdf"));
  EXPECT_FALSE(pdf::ReadsBackAs(plain, tree.Linux("out.pdf"), 1));  // encrypted where none was asked
  pdf::Encryption others = Aes256("another");
  others.ownerPassword = "someone else's";
  pdf::SetEncryption(plain, others);
  EXPECT_FALSE(pdf::ReadsBackAs(plain, tree.Linux("out.pdf"), 1));
  // Cut short: only a repair would read it.
  const std::string written = tree.Read("out.pdf");
  tree.Write("cut.pdf", written.substr(0, written.size() - 40));
  EXPECT_FALSE(pdf::ReadsBackAs(doc, tree.Linux("cut.pdf"), 1));
  EXPECT_FALSE(pdf::ReadsBackAs(doc, tree.Linux("missing.pdf"), 1));
}

// The error a save throws; code 0 when it saves.
host::Error SaveError(pdf::Document& doc, const std::string& target, const pdf::SaveOptions& options) {
  try {
    pdf::SaveDocument(doc, target, options);
  } catch (const host::Error& e) {
    return e;
  }
  return host::Error(0);
}

// A file whose encryption dictionary is wrong about its key length is decrypted with a wrong key, and
// QPDF would write its undecodable content again, encrypted as before: the save is refused with the
// reason before anything is written, in place and to another file.
TEST(EngineVerifiedSave, ContentThatDoesNotDecodeIsRefusedBeforeAnythingIsWritten) {
  qvtest::TempTree tree;
  const std::string bytes = hosttest::PdfWithWrongKeyLength("BT /F1 24 Tf 20 100 Td (Hello key) Tj ET");
  tree.Write("in.pdf", bytes);
  // What the independent tools make of it: qpdf cannot decode the content and poppler finds no text.
  const qvtest::ProgramRun check = qvtest::RunProgram({"qpdf", "--check", tree.Linux("in.pdf")});
  EXPECT_NE(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("error decoding stream data for object"), std::string::npos) << check.output;
  const qvtest::ProgramRun text = qvtest::RunProgram({"pdftotext", tree.Linux("in.pdf"), "-"});
  EXPECT_EQ(text.output.find("Hello"), std::string::npos) << text.output;

  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  ASSERT_TRUE(doc.security.encrypted);
  ASSERT_TRUE(doc.security.ownerAccess);
  pdf::SetEncryption(doc, Aes256("open"));
  for (const std::string target : {"in.pdf", "out.pdf"}) {
    SCOPED_TRACE(target);
    for (bool linearize : {true, false}) {
      pdf::SaveOptions options;
      options.linearize = linearize;
      const host::Error error = SaveError(doc, tree.Linux(target), options);
      EXPECT_EQ(error.Code(), pdErrCannotSave);
      EXPECT_EQ(error.Reason().rfind("the content of page 1 cannot be decoded: error decoding stream data for object ", 0), 0u)
          << error.Reason();
      EXPECT_EQ(tree.Read("in.pdf"), bytes);
      EXPECT_EQ(qvtest::Listing(tree.Path()), std::vector<std::string>{"in.pdf"});
      EXPECT_EQ(doc.path, tree.Linux("in.pdf"));
    }
  }
}

// The read-back compares the decoded content of the first and the last page with the document's: a
// written file whose content differs there is no save of this document.
TEST(EngineVerifiedSave, ReadBackComparesTheContentOfTheFirstAndTheLastPage) {
  qvtest::TempTree tree;
  {
    QPDF q;
    q.emptyPDF();
    for (int i = 0; i < 3; ++i) {
      QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 99 99] >>"));
      page.replaceKey("/Contents", q.newStream("0 0 m " + std::to_string(10 * (i + 1)) + " 9 l S"));
      q.addPage(page, false);
    }
    const std::string path = tree.Linux("in.pdf");  // the writer keeps the pointer
    QPDFWriter w(q, path.c_str());
    w.setCompressStreams(false);
    w.write();
  }
  pdf::Document doc;
  Open(doc, tree.Linux("in.pdf"));
  pdf::SaveOptions copy;
  copy.copy = true;
  pdf::SaveDocument(doc, tree.Linux("out.pdf"), copy);
  EXPECT_NE(tree.Read("out.pdf").find("/FlateDecode"), std::string::npos);  // compressed: raw bytes differ
  EXPECT_TRUE(pdf::ReadsBackAs(doc, tree.Linux("out.pdf"), 3));
  for (size_t changed : {0u, 2u}) {
    SCOPED_TRACE(changed);
    pdf::Document other;
    Open(other, tree.Linux("in.pdf"));
    QPDFPageObjectHelper(pdf::Pages(other)[changed]).getPageContents().front().replaceStreamData(
        "0 0 m 5 5 l S", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    EXPECT_FALSE(pdf::ReadsBackAs(other, tree.Linux("out.pdf"), 3));
  }
}

}  // namespace
