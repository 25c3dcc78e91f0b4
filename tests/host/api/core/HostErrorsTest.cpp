// Every failure of a host function leaves it as the host exception, and the host's current error
// (code and text) is that failure's own afterwards, not what an earlier raise left behind.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>

#include "host/api/core/HostErrors.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/core/Error.h"
#include "platform/win/WinGdi.h"
#include "tests/host/PdfFiles.h"
#include "tests/host/api/PdfSupport.h"

using namespace pdftest;
using namespace hostimpl;

namespace {

// What one case works on; released in reverse order when the case ends.
struct Scene {
  qvtest::TempTree tree;
  PDDoc doc = nullptr;
  PDPage page = nullptr;
  PDEContent content = nullptr;

  ~Scene() {
    if (content) PDPageReleasePDEContent(page, nullptr);
    if (page) PDPageRelease(page);
    if (doc) PDDocClose(doc);
  }
  void Open(const std::string& name, PDAuthProc auth = nullptr) {
    Path p(tree.WindowsW(name));
    doc = PDDocOpen(p.name, nullptr, auth, 1);
  }
  // A one-page document with `content` on its page, acquired.
  void OpenPage(const std::string& content) {
    hosttest::WriteOnePagePdf(tree.Linux("page.pdf"), content);
    Open("page.pdf");
    page = PDDocAcquirePage(doc, 0);
  }
};

ASBool WrongPassword(PDDoc doc) { return PDDocAuthorize(doc, pdPermAll, const_cast<char*>("wrong")) != 0; }
ASBool ThrowsRuntimeError(PDDoc) { throw std::runtime_error("a callback failed"); }
ASBool ThrowsBadAlloc(PDDoc) { throw std::bad_alloc(); }

struct Case {
  const char* what;
  ASErrorCode code;
  std::function<void(Scene&)> prepare;
  std::function<void(Scene&)> call;
};

const Case kCases[] = {
    {"open a missing file", pdErrFileNotFound, [](Scene&) {}, [](Scene& s) { s.Open("missing.pdf"); }},
    {"open a file that is no PDF", pdErrBadFile, [](Scene& s) { s.tree.Write("notes.pdf", "just some notes\n"); },
     [](Scene& s) { s.Open("notes.pdf"); }},
    {"open with a wrong password", pdErrNeedPassword,
     [](Scene& s) { hosttest::WriteOnePagePdf(s.tree.Linux("locked.pdf"), "", "secret"); },
     [](Scene& s) { s.Open("locked.pdf", WrongPassword); }},
    {"open a file without /Root", pdErrBadFile, [](Scene& s) { s.tree.Write("noroot.pdf", hosttest::kPdfWithoutRoot); },
     [](Scene& s) { s.Open("noroot.pdf"); }},
    {"save into a read-only folder", pdErrCannotSave,
     [](Scene& s) {
       hosttest::WriteOnePagePdf(s.tree.Linux("in.pdf"), "");
       s.Open("in.pdf");
       s.tree.Write("ro/keep.txt", "x");
       ::chmod(s.tree.Linux("ro").c_str(), 0555);
     },
     [](Scene& s) {
       Path out(s.tree.WindowsW("ro/out.pdf"));
       PDDocSave(s.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
     }},
    {"a closed document", pdErrDocClosed,
     [](Scene& s) {
       hosttest::WriteOnePagePdf(s.tree.Linux("in.pdf"), "");
       s.Open("in.pdf");
       PDDocClose(s.doc);  // the handle is stale from here on (not dereferenced: checked by its value)
     },
     [](Scene& s) {
       PDDoc stale = s.doc;
       s.doc = nullptr;
       PDDocGetNumPages(stale);
     }},
    {"a null page", pdErrBadArgument, [](Scene&) {}, [](Scene&) { PDPageGetRotate(nullptr); }},
    {"a Cos type error", cosErrBadType,
     [](Scene& s) {
       hosttest::WriteOnePagePdf(s.tree.Linux("in.pdf"), "");
       s.Open("in.pdf");
     },
     [](Scene& s) { CosIntegerValue(CosDocGetRoot(PDDocGetCosDoc(s.doc))); }},
    {"a content parse error", peErrBadContent, [](Scene& s) { s.OpenPage("q [ 1 2 Q"); },
     [](Scene& s) { s.content = PDPageAcquirePDEContent(s.page, nullptr); }},
    {"PDETextSplitRunAt on a run without a font", peErrFontNotFound,
     [](Scene& s) {
       s.OpenPage("BT 20 100 Td (Hello) Tj ET");
       s.content = PDPageAcquirePDEContent(s.page, nullptr);
     },
     [](Scene& s) { PDETextSplitRunAt(PDEContentGetElem(s.content, 0), 2); }},
    {"drawing a page skewed", pdErrBadDrawMatrix, [](Scene& s) { s.OpenPage("0 0 10 10 re f"); },
     [](Scene& s) {
       struct Context {
         HDC dc = CreateCompatibleDC(nullptr);
         ~Context() { DeleteDC(dc); }
       } context;
       ASFixedMatrix skew{fixedOne, fixedOne, 0, fixedOne, 0, 0};
       PDPageDrawContentsToWindow(s.page, nullptr, context.dc, false, &skew, nullptr, nullptr, nullptr);
     }},
    {"a callback throwing a standard exception", genErrGeneral,
     [](Scene& s) { hosttest::WriteOnePagePdf(s.tree.Linux("locked.pdf"), "", "secret"); },
     [](Scene& s) { s.Open("locked.pdf", ThrowsRuntimeError); }},
    {"a callback running out of memory", genErrNoMemory,
     [](Scene& s) { hosttest::WriteOnePagePdf(s.tree.Linux("locked.pdf"), "", "secret"); },
     [](Scene& s) { s.Open("locked.pdf", ThrowsBadAlloc); }},
    {"work a command that was destroyed", genErrBadParm, [](Scene&) {},
     [](Scene&) {
       AVCommand cmd = AVCommandNew(ASAtomFromString("JavaScript"));
       AVCommandDestroy(cmd);
       AVCommandWork(cmd);
     }},
    {"a form field that is no field", afErrBadField, [](Scene& s) { s.OpenPage(""); },
     [](Scene& s) {
       const CosObj root = CosDocGetRoot(PDDocGetCosDoc(s.doc));
       AFPDFieldIsTerminal(AFPDField{root.a, root.b});
     }},
    {"a script run in a document", afErrNoScripts, [](Scene& s) { s.OpenPage(""); },
     [](Scene& s) { AFExecuteThisScript(s.doc, "this.title", nullptr); }},
    {"register a handler record without callbacks", genErrBadParm, [](Scene&) {},
     [](Scene&) {
       AVCommandHandlerRec rec{};
       rec.size = 4;
       AVCommandRegisterCommandHandler(ASAtomFromString("Test:Short"), &rec);
     }},
};

std::string ErrorString(ASErrorCode code) {
  char text[256];
  return ASGetErrorString(code, text, sizeof text);
}

TEST(HostErrors, EachFailureRecordsItsOwnCodeAndText) {
  const ASErrorCode earlier = ASRegisterErrorString(ErrSevere, "An earlier failure.");
  std::map<std::string, ASErrorCode> codeOfText;  // different errors must read differently
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const size_t documents = host::LiveDocumentCount();
    {
      Scene scene;
      c.prepare(scene);
      // What an earlier failure left behind must not answer for this one.
      EXPECT_EQ(HostErrorOf([&] { ASRaise(earlier); }), earlier);
      ASSERT_EQ(ASGetErrorCode(), earlier);

      ASErrorCode raised = 0;
      try {
        c.call(scene);
        ADD_FAILURE() << "nothing was raised";
      } catch (const HostException& e) {
        raised = e.code;
      } catch (...) {
        ADD_FAILURE() << "an exception other than the host exception left the host";
      }
      EXPECT_EQ(raised, c.code);
      EXPECT_EQ(ASGetErrorCode(), c.code);
      EXPECT_EQ(ASGetExceptionErrorCode(), c.code);
      const std::string text = ErrorString(ASGetErrorCode());
      EXPECT_EQ(text, host::ErrorText(c.code, host::LastError().reason));
      EXPECT_EQ(host::LastError().text, text);
      EXPECT_EQ(text.find("unknown error"), std::string::npos) << text;
      EXPECT_EQ(codeOfText.emplace(text, c.code).first->second, c.code) << text;
    }
    // A failed open leaves no half-open document behind.
    EXPECT_EQ(host::LiveDocumentCount(), documents);
  }
}

// A failure that knows why keeps its reason in the error's text, and only there: the code is the one
// callers compare, another code's text stays plain, and the next failure without a reason reads plain.
TEST(HostErrors, AFailureKeepsItsReasonInTheTextOfItsCode) {
  Scene scene;
  scene.tree.Write("cut.pdf", qvtest::ReadBytes(qvtest::DataPath("pdf/damaged_truncated.pdf")));
  const std::string qpdfSays = hosttest::QpdfReadFailure(scene.tree.Linux("cut.pdf"));
  ASSERT_FALSE(qpdfSays.empty());
  hosttest::WriteOnePagePdf(scene.tree.Linux("in.pdf"), "0 0 m 9 9 l S");
  scene.tree.Write("ro/keep.txt", "x");
  ::chmod(scene.tree.Linux("ro").c_str(), 0555);
  auto save = [&](const std::string& relative) {
    Path out(scene.tree.WindowsW(relative));
    PDDocSave(scene.doc, PDSaveFull, out.name, nullptr, nullptr, nullptr);
  };
  const struct {
    const char* what;
    std::function<void()> call;
    ASErrorCode code;
    std::string text;
  } cases[] = {
      {"open a damaged file", [&] { scene.Open("cut.pdf"); }, pdErrBadFile,
       "The file is damaged and could not be repaired, or it is not a PDF file: " + qpdfSays + "."},
      {"save into a folder that does not exist", [&] { save("missing/out.pdf"); }, pdErrCannotSave,
       "The document could not be saved: the target folder cannot be reached (" + host::ErrnoText(ENOENT) + ")."},
      {"save into a read-only folder", [&] { save("ro/out.pdf"); }, pdErrCannotSave,
       "The document could not be saved: the target folder is read-only."},
  };
  scene.Open("in.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HostErrorOf(c.call), c.code);
    EXPECT_EQ(ASGetExceptionErrorCode(), c.code);
    EXPECT_EQ(ErrorString(c.code), c.text);
    EXPECT_EQ(ErrorString(genErrGeneral), host::ErrorText(genErrGeneral));
    // The same code raised again without a reason: the old one is gone.
    EXPECT_EQ(HostErrorOf([&] { ASRaise(c.code); }), c.code);
    EXPECT_EQ(ErrorString(c.code), host::ErrorText(c.code));
  }
  ::chmod(scene.tree.Linux("ro").c_str(), 0755);
}

}  // namespace
