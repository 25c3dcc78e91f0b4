// Files of other kinds into documents and documents into other kinds of file through the host's real
// conversion handlers; the refused kinds, the fallback extension, the extensions the host converts, views
// opened on files, and the extract settings file.
#include "document/Conversion.h"

#include <string>

#include <gtest/gtest.h>

#include "DocumentHost.h"
#include "document/AcrobatDoc.h"
#include "foundation/ExtractBySearchSettings.h"

// fontconfig leaks a block while it parses its configuration files (poppler's rendering of the PNG
// output loads it), outside anything this program holds.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class Conversion : public DocumentHost {
 protected:
  bool OpenConverted(const std::string& name, const char* fallback = nullptr) {
    return m_doc.OpenConverted(N(name), fallback, m_refused);
  }
  std::string PdfText(const std::string& relative) { return qvtest::RunProgram({"pdftotext", L(relative), "-"}).output; }

  CAcrobatDoc m_doc;
  CStringArray m_refused;
};

TEST_F(Conversion, PdfByExtensionOrFirstBytesOtherKindsThroughTheHostsHandlers) {
  Copy("rl_report_multiline.pdf", "report.PDF");
  Copy("rl_report_multiline.pdf", "scan-without-extension");
  m_tree.Write("notes.txt", "Converted by the host\n");
  ASSERT_TRUE(OpenConverted("report.PDF"));
  EXPECT_EQ(m_doc.GetNumPages(), 3);
  ASSERT_TRUE(OpenConverted("scan-without-extension"));
  EXPECT_EQ(m_doc.GetNumPages(), 3);
  ASSERT_TRUE(OpenConverted("notes.txt"));
  EXPECT_EQ(m_doc.GetNumPages(), 1);
  ASSERT_TRUE(m_doc.SaveAs(N("notes.pdf")));
  EXPECT_NE(PdfText("notes.pdf").find("Converted by the host"), std::string::npos);
}

TEST_F(Conversion, RefusedKindsAreNeverHandedOver) {
  for (const char* name : {"archive.ZIP", "font.ttf", "mail.eml", "README", "data.csv"}) m_tree.Write(name, "some text\n");
  m_refused.Add("CSV");
  for (const char* name : {"archive.ZIP", "font.ttf", "mail.eml", "README", "data.csv", "missing.txt"}) {
    EXPECT_FALSE(OpenConverted(name)) << name;
    EXPECT_EQ(m_doc.m_pdDoc, nullptr) << name;
  }
  // The refusal comes before the fallback too.
  EXPECT_FALSE(OpenConverted("archive.ZIP", "txt"));
}

TEST_F(Conversion, TheFallbackExtensionGetsASecondEnumeration) {
  m_tree.Write("server.log", "started\nstopped\n");
  EXPECT_FALSE(OpenConverted("server.log"));      // no handler lists "log"
  EXPECT_FALSE(OpenConverted("server.log", ""));  // an empty extension matches none
  ASSERT_TRUE(OpenConverted("server.log", "txt"));
  EXPECT_EQ(m_doc.GetNumPages(), 1);
  ASSERT_TRUE(m_doc.OpenConvertedW(W("server.log").GetString(), u"TXT", m_refused));
}

TEST_F(Conversion, SaveAsFormatByExtensionOrIdentifier) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  ASSERT_TRUE(m_doc.Open(N("report.pdf")));
  ASSERT_TRUE(m_doc.SaveAsFormat(N("report.txt"), nullptr));
  EXPECT_NE(m_tree.Read("report.txt").find("Quarterly Report Q1 2024"), std::string::npos);
  ASSERT_TRUE(m_doc.SaveAsFormatW(W("pages.img"), "PDFHOST.FROM-PDF.PNG"));  // the identifier, letter case ignored
  EXPECT_TRUE(m_tree.Exists("pages-3.img"));
  EXPECT_FALSE(m_doc.SaveAsFormat(N("report.docx"), nullptr));
  EXPECT_FALSE(m_doc.SaveAsFormat(N("report.txt"), "com.example.none"));
  EXPECT_FALSE(m_doc.SaveAsFormatW(CStringW(), nullptr));
  CAcrobatDoc empty;
  EXPECT_FALSE(empty.SaveAsFormat(N("empty.txt"), nullptr));
}

TEST_F(Conversion, TheExtensionsTheHostConverts) {
  CStringArray extensions;
  extensions.Add("stale");
  ASSERT_TRUE(GetToPdfExtensions(extensions));
  ASSERT_GE(extensions.GetSize(), 2);
  EXPECT_EQ(extensions[0], CString("txt"));
  EXPECT_EQ(extensions[1], CString("text"));
  for (INT_PTR i = 0; i < extensions.GetSize(); ++i) EXPECT_NE(extensions[i], CString("stale"));
}

TEST_F(Conversion, ViewsOnFiles) {
  Copy("rl_report_multiline.pdf", "report.pdf");
  AVDoc view = OpenDocumentView(N("report.pdf"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(PDDocGetNumPages(AVDocGetPDDoc(view)), 3);
  AVDocClose(view, true);
  EXPECT_EQ(OpenDocumentViewW(W("missing.pdf")), nullptr);
  m_tree.Write("broken.pdf", "not a PDF");
  EXPECT_EQ(OpenDocumentView(N("broken.pdf")), nullptr);
  EXPECT_FALSE(OpenInViewer(N("broken.pdf")));
  EXPECT_FALSE(OpenInViewerW(W("missing.pdf")));
  EXPECT_TRUE(IsPdfOrPostScriptFile(N("report.pdf")));
}

TEST_F(Conversion, ExtractSettingsGoToACabinetFile) {
  CExtractBySearchSettings settings;
  settings.SearchList = u"invoice";
  settings.MatchCase = true;
  ASSERT_TRUE(SaveExtractSettingsToFile(settings, W("extract.cab")));
  CExtractBySearchSettings read;
  ASSERT_TRUE(LoadExtractSettingsFromFile(read, W("extract.cab")));
  EXPECT_EQ(read.SearchList, CStringW(u"invoice"));
  EXPECT_TRUE(read.MatchCase);
  EXPECT_EQ(read.Prefix, CStringW());  // written empty, read as written
  EXPECT_FALSE(SaveExtractSettingsToFile(settings, W("no/such/folder/extract.cab")));
  EXPECT_FALSE(LoadExtractSettingsFromFile(read, W("missing.cab")));
}

}  // namespace
