// A sequence run's input on real folders: the files a sequence names (files, folders with and without their
// subfolders, the user's choice), the alternative input, the kinds of file allowed by the run's extensions
// and the sequence's formats, and each input opened, converted to PDF by the host's handler when it is no
// PDF; every step as the processing log shows it.
#include "plugin/SequenceInput.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "SequenceHost.h"
#include "host/api/core/HostFacts.h"
#include "platform/win/WinUiAnswers.h"

namespace {

namespace conversion = host::conversion;

class SequenceInput : public SequenceHost {
 protected:
  void SetUp() override {
    SequenceHost::SetUp();
    for (const char* pdf : {"in/a.pdf", "in/B.PDF", "in/.hidden.pdf", "in/sub/c.pdf"}) CopyPdf("rl_attachment.pdf", pdf);
    m_tree.Write("in/notes.txt", "Meeting notes\nSecond line\n");
    m_tree.Write("in/skip.doc", "not for us");
    m_tree.Write("in/sub/deeper/d.txt", "deep text\n");
    m_sequence = NewCab();
    ASCabPutCab(m_sequence, "Commands", ASCabNew());
    ASCabPutCab(m_sequence, "Input", ASCabNew());
    ASCabPutCab(m_sequence, "Output", ASCabNew());
    m_input = ASCabGetCab(m_sequence, "Input");
  }
  void TearDown() override {
    host::ResetFacts();
    SequenceHost::TearDown();
  }

  bool Load() {
    m_files.RemoveAll();
    m_handlers.RemoveAll();
    CCabFile sequence(true), commands(true), input(true), output(true);
    View(sequence, m_sequence);
    return LoadSequenceInput(*m_options, sequence, commands, input, output, m_files, m_handlers);
  }
  // The file list as paths relative to the tree.
  std::vector<std::string> Files() const {
    const std::string root = m_tree.Windows() + "\\";
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
      std::string file = m_files[i].GetString();
      if (file.rfind(root, 0) == 0) file = file.substr(root.size());
      std::replace(file.begin(), file.end(), '\\', '/');
      out.push_back(file);
    }
    return out;
  }
  std::vector<std::string> Handlers() const {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < m_handlers.GetSize(); ++i) out.push_back(m_handlers[i].GetString());
    return out;
  }
  void SetPreselectedFiles(const std::vector<std::string>& deviceIndependent) {
    ASCab paths = ASCabNew();
    for (size_t i = 0; i < deviceIndependent.size(); ++i) ASCabPutCab(paths, CabItemKey(static_cast<INT_PTR>(i)), PathEntry(deviceIndependent[i]));
    ASCabPutCab(m_input, "PreselectedFilesPaths", paths);
  }

  ASCab m_sequence = nullptr;
  ASCab m_input = nullptr;
  CStringArray m_files;
  CStringArray m_handlers;
};

TEST_F(SequenceInput, StoredFilesAndFoldersWithTheHandlersExtensions) {
  ASCabPutInt(m_input, "FileVariation", 0);
  SetPreselectedFiles({DI("in/a.pdf"), DI("in/sub"), DI("in/gone.pdf")});
  ASCabPutCab(ASCabGetCab(m_input, "PreselectedFilesPaths"), "3", ASCabNew());  // no "DI": skipped
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/a.pdf", "in/sub/c.pdf", "in/sub/deeper/d.txt", "in/gone.pdf"}));
  EXPECT_EQ(gHostMajorVersion, 11);
  std::vector<std::string> ids;
  for (const auto& c : conversion::ToPdfConverters()) ids.push_back(c.id);
  EXPECT_EQ(Handlers(), ids);  // every handler allowed
  EXPECT_EQ(LogLinesWith("ALLOWED FILE EXTENSION").front(), "\tALLOWED FILE EXTENSION : PDF");
  EXPECT_EQ(LogLinesWith("ALLOWED FILE EXTENSION : txt").size(), 1u);
  EXPECT_EQ(LogLinesWith("Allowing all input file types.").size(), 1u);

  SetPreselectedFiles({DI("in/gone-too.pdf").substr(2)});  // not device-independent: nothing resolves
  EXPECT_FALSE(Load());
  EXPECT_EQ(LogLinesWith("No pre-selected file paths available").size(), 1u);
}

TEST_F(SequenceInput, AStoredFolderWithAndWithoutItsSubfolders) {
  ASCabPutInt(m_input, "FileVariation", 1);
  ASCab folder = ASCabNew();
  PutCabPlainString(folder, "DI", DI("in").c_str());
  ASCabPutCab(m_input, "PreselectedFolderPath", folder);
  m_options->SetAllowedExtensions("pdf;txt");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/a.pdf", "in/B.PDF", "in/sub/c.pdf", "in/notes.txt", "in/sub/deeper/d.txt"}));
  m_options->m_bNoSubfolders = true;
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/a.pdf", "in/B.PDF", "in/notes.txt"}));
  EXPECT_EQ(LogLinesWith("Source folder path").back(), "\tSource folder path : " + DI("in"));

  // A workflow's folder is stored among the file paths.
  ASCabRemove(m_input, "PreselectedFolderPath");
  SetPreselectedFiles({DI("in/sub")});
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), std::vector<std::string>{"in/sub/c.pdf"});
  ASCabRemove(m_input, "PreselectedFilesPaths");
  EXPECT_FALSE(Load());
  EXPECT_EQ(LogLinesWith("No pre-selected folder/file paths available").size(), 1u);
}

TEST_F(SequenceInput, TheUserChoosesWhenTheSequenceAsks) {
  ASCabPutInt(m_input, "FileVariation", 2);
  QvUiQueueFiles({m_tree.Linux("in/a.pdf"), m_tree.Linux("in/notes.txt")});
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/a.pdf", "in/notes.txt"}));
  EXPECT_EQ(LogLinesWith("Prompting user for the input document.").size(), 1u);
  EXPECT_FALSE(Load());  // no answer: cancelled
}

TEST_F(SequenceInput, TheAlternativeInputReplacesTheSequencesChoice) {
  ASCabPutInt(m_input, "FileVariation", 0);
  SetPreselectedFiles({DI("in/a.pdf")});
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in/notes.txt");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), std::vector<std::string>{"in/notes.txt"});
  EXPECT_EQ(LogLinesWith("Source file path").size(), 1u);

  ASCabPutInt(m_input, "FileVariation", 1);
  m_options->m_strAlternativeInput = Win("in/sub");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/sub/c.pdf", "in/sub/deeper/d.txt"}));
  EXPECT_EQ(LogLinesWith("Alternative source folder path").size(), 1u);

  ASCabRemove(m_input, "FileVariation");  // an unknown option does not matter with an alternative input
  ASSERT_TRUE(Load());
  m_options->m_bHasAlternativeInput = false;
  EXPECT_FALSE(Load());
  EXPECT_EQ(LogLinesWith("ERROR: Unknown input option"), std::vector<std::string>{"\tERROR: Unknown input option : 1780"});
}

TEST_F(SequenceInput, TheRunsExtensionsChooseFilesAndHandlers) {
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCabPutInt(m_input, "FileVariation", 1);
  m_options->SetAllowedExtensions("TXT");
  ASSERT_TRUE(Load());
  // No PDF from folders; the extensions of the handler that knows txt are searched as well.
  EXPECT_EQ(Files(), (std::vector<std::string>{"in/notes.txt", "in/sub/deeper/d.txt"}));
  EXPECT_EQ(Handlers(), std::vector<std::string>{conversion::kTextToPdfId});
  EXPECT_EQ(LogLinesWith("ALLOWED FILE EXTENSION").size(), 3u);  // TXT, txt, text
}

TEST_F(SequenceInput, TheSequencesFormatsAllowOnlyTheirHandlers) {
  ASCabPutInt(m_input, "FileVariation", 1);
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCab sourceOptions = ASCabNew();
  ASCab formats = ASCabNew();
  PutCabString("0", formats, conversion::kTextToPdfId);
  PutCabString("2", formats, conversion::kHtmlToPdfId);  // after a gap: not read
  ASCabPutCab(sourceOptions, "Formats", formats);
  ASCabPutCab(m_input, "SourceFileOptions", sourceOptions);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Handlers(), std::vector<std::string>{conversion::kTextToPdfId});
  EXPECT_EQ(LogLinesWith("Allowed input file handler"), std::vector<std::string>{std::string("\tAllowed input file handler : ") + conversion::kTextToPdfId});

  ASCabRemove(sourceOptions, "Formats");
  ASSERT_TRUE(Load());
  EXPECT_EQ(LogLinesWith("No <Format> section").size(), 1u);
  EXPECT_EQ(m_handlers.GetSize(), static_cast<INT_PTR>(conversion::ToPdfConverters().size()));
}

TEST_F(SequenceInput, MissingPartsAndOldHostsLoadNothing) {
  ASCabPutInt(m_input, "FileVariation", 2);
  host::Facts().majorVersion = 5;
  EXPECT_FALSE(Load());
  EXPECT_TRUE(LogLinesWith("Sequence information").empty());
  host::ResetFacts();
  ASCabRemove(m_sequence, "Output");
  EXPECT_FALSE(Load());
  EXPECT_TRUE(LogLinesWith("Sequence information").empty());
}

class OpenInput : public SequenceInput {
 protected:
  bool Open(const std::string& relative) {
    m_doc = std::make_unique<CAcrobatDoc>();
    return OpenInputDocument(*m_options, Win(relative), *m_doc, m_handlers);
  }
  void TearDown() override {
    m_doc.reset();
    SequenceInput::TearDown();
  }
  std::unique_ptr<CAcrobatDoc> m_doc;
};

TEST_F(OpenInput, PdfOpensAndTextIsConvertedUnderItsOwnName) {
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCabPutInt(m_input, "FileVariation", 1);
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Open("in/B.PDF"));
  EXPECT_EQ(m_doc->GetNumPages(), 1);

  ASSERT_TRUE(Open("in/notes.txt"));
  const std::string converted = m_doc->GetFilePath().GetString();
  EXPECT_EQ(converted.substr(converted.size() - 10), "\\notes.pdf");  // the temporary copy, named after the input
  std::string linuxPath = converted.substr(2);
  std::replace(linuxPath.begin(), linuxPath.end(), '\\', '/');
  EXPECT_NE(qvtest::RunProgram({"pdftotext", linuxPath, "-"}).output.find("Meeting notes"), std::string::npos);
  EXPECT_EQ(LogLinesWith("File extension has been matched"), std::vector<std::string>{"\tFile extension has been matched : txt"});
  EXPECT_EQ(LogLinesWith("Saving temporary file as").size(), 1u);
  EXPECT_EQ(LogLinesWith("File conversion status is ok.").size(), 1u);
  m_doc->Close();
  EXPECT_FALSE(qvtest::RunProgram({"test", "-e", linuxPath}).exitCode == 0);  // gone with the document
}

TEST_F(OpenInput, ExtensionsArePeeledFromTheEndUntilOneConverts) {
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCabPutInt(m_input, "FileVariation", 1);
  ASSERT_TRUE(Load());
  m_tree.Write("in/report.pdf.txt", "not a PDF, whatever its name says\n");
  m_tree.Write("in/notes.txt.gz", "plain text under a packed name\n");
  m_tree.Write("in/archive.tar.gz", "packed");
  m_tree.Write("in/README", "no extension");
  m_tree.Write("in/dots..", "only dots");
  EXPECT_TRUE(Open("in/report.pdf.txt"));
  EXPECT_TRUE(Open("in/notes.txt.gz"));  // gz: no handler; then txt
  for (const char* name : {"in/archive.tar.gz", "in/README", "in/dots.."}) EXPECT_FALSE(Open(name)) << name;
  EXPECT_EQ(LogLinesWith("File conversion failed.").size(), 3u);
  EXPECT_EQ(LogLinesWith("File extension has been matched").size(), 2u);

  m_handlers.RemoveAll();  // no handler allowed
  EXPECT_FALSE(Open("in/notes.txt"));
  EXPECT_FALSE(Open("in/gone.pdf"));
  EXPECT_EQ(LogLinesWith("File does not exist or is exclusively used by another application.").size(), 1u);
}

TEST_F(OpenInput, AConvertersReportsReachTheLog) {
  if (!HasConverter(conversion::kImageToPdfId)) GTEST_SKIP() << "img2pdf is not installed";
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCabPutInt(m_input, "FileVariation", 1);
  ASSERT_TRUE(Load());
  m_tree.Write("in/picture.png", "text, not an image");
  EXPECT_FALSE(Open("in/picture.png"));
  EXPECT_FALSE(LogLinesWith("\t\tWarning : ").empty());
  const std::vector<std::string> errors = LogLinesWith("\t\tError : ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ended with exit code"), std::string::npos);
}

TEST_F(OpenInput, TheErrorReportLogsCodeAndMessageAndFreesWhatItWasGiven) {
  ConversionErrorReportProc(2, 17, ASTextFromPDText("no pages in the file"), nullptr, ASCabNew());
  ConversionErrorReportProc(2, 18, nullptr, nullptr, nullptr);
  EXPECT_EQ(LogLinesWith("Conversion error"),
            (std::vector<std::string>{"\t\tConversion error : 17", "\t\tConversion error message : no pages in the file",
                                      "\t\tConversion error : 18"}));
}

}  // namespace
