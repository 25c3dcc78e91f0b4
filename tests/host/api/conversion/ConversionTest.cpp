// The conversion functions of the host: the handlers it enumerates (exactly the converters it has), a
// to-PDF conversion into a temporary document that goes with its close, a from-PDF conversion, and the
// reports, statuses and errors callers see.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "TempTree.h"
#include "host/api/HostImpl.h"
#include "host/api/conversion/ConversionHandlers.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/api/pdf/DocHandles.h"
#include "host/engine/conversion/Converters.h"
#include "tests/host/api/PdfSupport.h"
#include "platform/win/Utf.h"

namespace {

std::vector<AVConversionHandlerRec*> ToPdfHandlers() {
  std::vector<AVConversionHandlerRec*> handlers;
  hostimpl::AVConversionEnumToPDFConverters(
      [](AVConversionToPDFHandler h, void* data) -> ASBool {
        static_cast<std::vector<AVConversionHandlerRec*>*>(data)->push_back(h);
        return true;
      },
      &handlers);
  return handlers;
}

AVConversionHandlerRec* Handler(bool toPdf, const std::string& id) {
  std::pair<std::string, AVConversionHandlerRec*> search{id, nullptr};
  auto proc = [](AVConversionHandlerRec* h, void* data) -> ASBool {
    auto* s = static_cast<std::pair<std::string, AVConversionHandlerRec*>*>(data);
    if (s->first != h->uniqueID) return true;
    s->second = h;
    return false;
  };
  if (toPdf) {
    hostimpl::AVConversionEnumToPDFConverters(proc, &search);
  } else {
    hostimpl::AVConversionEnumFromPDFConverters(proc, &search);
  }
  return search.second;
}

std::vector<std::string> Extensions(const AVConversionHandlerRec* h) {
  std::vector<std::string> out;
  for (AVArraySize i = 0; i < h->convFilter.numFileDescs; ++i) out.push_back(h->convFilter.fileDescs[i].extension);
  return out;
}

// Collects the reports a conversion makes.
struct ReportLog {
  ASStatusMonitorProcsRec Procs() {
    ASStatusMonitorProcsRec procs{};
    procs.size = sizeof procs;
    procs.reportProc = [](ASUns16 type, ASErrorCode, ASText message, ASText, void* data) {
      static_cast<ReportLog*>(data)->lines.push_back(std::to_string(type) + " " + QvUtf16ToUtf8(host::TextValue(message)));
    };
    procs.reportProcClientData = this;
    return procs;
  }
  std::vector<std::string> lines;
};

bool Exists(const std::string& linuxPath) {
  struct stat st {};
  return ::stat(linuxPath.c_str(), &st) == 0;
}

TEST(HostConversion, EnumeratesExactlyTheConvertersItHas) {
  const auto& engine = host::conversion::ToPdfConverters();
  const std::vector<AVConversionHandlerRec*> handlers = ToPdfHandlers();
  ASSERT_EQ(handlers.size(), engine.size());
  for (size_t i = 0; i < handlers.size(); ++i) {
    EXPECT_EQ(std::string(handlers[i]->uniqueID), engine[i].id);
    EXPECT_EQ(Extensions(handlers[i]), engine[i].extensions);
    EXPECT_EQ(handlers[i]->canDoSync, 1);
  }
  AVConversionHandlerRec* text = Handler(true, host::conversion::kTextToPdfId);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Extensions(text), (std::vector<std::string>{"txt", "text"}));
  EXPECT_EQ(Handler(true, "com.example.word-to-pdf"), nullptr);  // no other formats
  AVConversionHandlerRec* png = Handler(false, host::conversion::kPdfToPngId);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(Extensions(png), std::vector<std::string>{"png"});
  // Stopping after the first handler.
  int calls = 0;
  hostimpl::AVConversionEnumFromPDFConverters(
      [](AVConversionFromPDFHandler, void* data) -> ASBool {
        ++*static_cast<int*>(data);
        return false;
      },
      &calls);
  EXPECT_EQ(calls, 1);
}

TEST(HostConversion, ToPdfMakesATemporaryDocumentThatGoesWithItsClose) {
  qvtest::TempTree tree;
  tree.Write("notes.txt", "Meeting notes\nsecond line\n");
  pdftest::Path in(tree.WindowsW("notes.txt"));
  ReportLog log;
  ASStatusMonitorProcsRec procs = log.Procs();
  PDDoc doc = nullptr;
  ASSERT_EQ(hostimpl::AVConversionConvertToPDFWithHandler(Handler(true, host::conversion::kTextToPdfId), nullptr, 0,
                                                        in.name, nullptr, &doc, &procs),
            kAVConversionSuccess);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(hostimpl::PDDocGetNumPages(doc), 1);
  const std::string file = doc->document.path;
  EXPECT_EQ(file.substr(file.size() - 4), ".tmp");
  EXPECT_NE(qvtest::RunProgram({"pdftotext", file, "-"}).output.find("Meeting notes"), std::string::npos);
  EXPECT_TRUE(hostimpl::PDDocGetFlags(doc) & PDDocDeleteOnClose);
  hostimpl::PDDocClose(doc);
  EXPECT_FALSE(Exists(file));
}

TEST(HostConversion, SavingATemporaryDocumentElsewhereRemovesItsTemporaryFile) {
  qvtest::TempTree tree;
  tree.Write("notes.txt", "text\n");
  pdftest::Path in(tree.WindowsW("notes.txt"));
  PDDoc doc = nullptr;
  ASSERT_EQ(hostimpl::AVConversionConvertToPDFWithHandler(Handler(true, host::conversion::kTextToPdfId), nullptr, 0,
                                                        in.name, nullptr, &doc, nullptr),
            kAVConversionSuccess);
  const std::string temporary = doc->document.path;
  host::SaveDocument(doc, tree.WindowsW("notes.pdf"), PDSaveFull);
  EXPECT_FALSE(Exists(temporary));
  EXPECT_TRUE(tree.Exists("notes.pdf"));
  hostimpl::PDDocClose(doc);
  EXPECT_FALSE(tree.Exists("notes.pdf"));  // still flagged: the copy is the temporary one now
}

TEST(HostConversion, FailuresAnswerAStatusAndReportWhy) {
  qvtest::TempTree tree;
  ReportLog log;
  ASStatusMonitorProcsRec procs = log.Procs();
  PDDoc doc = reinterpret_cast<PDDoc>(1);
  pdftest::Path missing(tree.WindowsW("missing.txt"));
  AVConversionHandlerRec* text = Handler(true, host::conversion::kTextToPdfId);
  EXPECT_EQ(hostimpl::AVConversionConvertToPDFWithHandler(text, nullptr, 0, missing.name, nullptr, &doc, &procs),
            kAVConversionFailed);
  EXPECT_EQ(doc, nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].substr(0, 2), "2 ");  // an error report
  EXPECT_NE(log.lines[0].find("missing.txt"), std::string::npos);

  // A cancel before the work starts.
  procs.cancelProc = [](void*) -> ASBool { return true; };
  tree.Write("a.txt", "a");
  pdftest::Path a(tree.WindowsW("a.txt"));
  EXPECT_EQ(hostimpl::AVConversionConvertToPDFWithHandler(text, nullptr, 0, a.name, nullptr, &doc, &procs),
            kAVConversionCancelled);

  // A handler record the host did not hand out.
  AVConversionHandlerRec forged = *text;
  EXPECT_EQ(pdftest::HostErrorOf([&] {
              hostimpl::AVConversionConvertToPDFWithHandler(&forged, nullptr, 0, a.name, nullptr, &doc, nullptr);
            }),
            genErrBadParm);
}

TEST(HostConversion, FromPdfWritesTheOutputPath) {
  qvtest::TempTree tree;
  pdftest::CopyFixture(tree, "rl_attachment.pdf");
  pdftest::Doc doc(tree, "rl_attachment.pdf");
  pdftest::Path out(tree.WindowsW("out.txt"));
  ASSERT_EQ(hostimpl::AVConversionConvertFromPDFWithHandler(Handler(false, host::conversion::kPdfToTextId), nullptr, 0,
                                                          doc.doc, out.name, nullptr, nullptr),
            kAVConversionSuccess);
  const std::string text = tree.Read("out.txt");
  EXPECT_NE(text.find("Document with attachments\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Attachment 1: readings.csv"), std::string::npos);
  pdftest::Path nowhere(tree.WindowsW("no/such/folder/out.txt"));
  ReportLog log;
  ASStatusMonitorProcsRec procs = log.Procs();
  EXPECT_EQ(hostimpl::AVConversionConvertFromPDFWithHandler(Handler(false, host::conversion::kPdfToTextId), nullptr, 0,
                                                          doc.doc, nowhere.name, nullptr, &procs),
            kAVConversionFailed);
  EXPECT_FALSE(log.lines.empty());
}

}  // namespace
