// A sequence run's output on real folders: where it goes (the stored folder, a chosen one, the input's own,
// the alternative output folder or file), its name (texts around the base name, " (n)" for a taken name or
// the taken file replaced), PDF or another format through the host's from-PDF handler, and a failed save
// that keeps the input in place.
#include "plugin/SequenceOutput.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "SequenceHost.h"
#include "plugin/FinalActions.h"
#include "plugin/SequenceInput.h"
#include "platform/win/WinUiAnswers.h"
#include "tests/host/PdfFiles.h"

namespace {

namespace conversion = host::conversion;

class SequenceOutput : public SequenceHost {
 protected:
  void SetUp() override {
    SequenceHost::SetUp();
    m_output = NewCab();
  }
  bool Save(CAcrobatDoc& doc, const std::string& input) {
    CCabFile output(true);
    View(output, m_output);
    return SaveOutputDocument(*m_options, Win(input), doc, output, nullptr);
  }
  void SetFolder(const std::string& relative) {
    ASCab folder = ASCabNew();
    PutCabPlainString(folder, "DI", DI(relative).c_str());
    ASCabPutCab(m_output, "PreselectedFolderPath", folder);
  }
  bool IsPdf(const std::string& relative) { return m_tree.Exists(relative) && qvtest::QpdfCheck(m_tree.Linux(relative)); }

  ASCab m_output = nullptr;
};

TEST_F(SequenceOutput, TheInputsFolderWithTextsAroundTheBaseNameAndNumberedNames) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  ASSERT_TRUE(Save(doc, "in/report.pdf"));  // "FileVariation" 2 by default; the input's own name is taken
  EXPECT_TRUE(IsPdf("in/report (1).pdf"));
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_TRUE(IsPdf("in/report (2).pdf"));
  EXPECT_EQ(LogLinesWith("Output file has been succesefully created:").size(), 2u);

  ASCabPutBool(m_output, "AddToBaseName", true);
  PutCabPlainString(m_output, "InsertBeforeBaseName", "A_");
  PutCabPlainString(m_output, "InsertAfterBaseName", "_B");
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_TRUE(IsPdf("in/A_report_B.pdf"));

  m_tree.Write("in/A_report_B.pdf", "an older output");
  ASCabPutBool(m_output, "DontOverwrite", false);
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_TRUE(IsPdf("in/A_report_B.pdf"));  // replaced
  EXPECT_FALSE(m_tree.Exists("in/A_report_B (1).pdf"));
}

TEST_F(SequenceOutput, StoredChosenAndAlternativeFolders) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/x.pdf");
  m_tree.Write("stored/.keep", "");
  m_tree.Write("chosen/.keep", "");
  m_tree.Write("alt/.keep", "");
  ASCabPutInt(m_output, "FileVariation", 0);
  EXPECT_FALSE(Save(doc, "in/x.pdf"));  // no stored folder
  SetFolder("stored");
  ASSERT_TRUE(Save(doc, "in/x.pdf"));
  EXPECT_TRUE(IsPdf("stored/x.pdf"));

  ASCabPutInt(m_output, "FileVariation", 1);
  QvUiQueueFolder(m_tree.Linux("chosen"));
  ASSERT_TRUE(Save(doc, "in/x.pdf"));
  EXPECT_TRUE(IsPdf("chosen/x.pdf"));
  EXPECT_FALSE(Save(doc, "in/x.pdf"));  // the dialog cancelled

  m_options->m_bHasAlternativeOutput = true;
  m_options->m_strAlternativeOutput = Win("alt");
  for (int variation : {0, 1, 2}) {
    ASCabPutInt(m_output, "FileVariation", variation);
    ASSERT_TRUE(Save(doc, "in/x.pdf")) << variation;
  }
  EXPECT_EQ(m_options->m_strAlternativeOutput, Win("alt") + "\\");
  EXPECT_TRUE(IsPdf("alt/x.pdf"));
  EXPECT_TRUE(IsPdf("alt/x (1).pdf"));
  EXPECT_TRUE(IsPdf("alt/x (2).pdf"));

  ASCabPutInt(m_output, "FileVariation", 3);
  const size_t before = LogLines().size();
  EXPECT_TRUE(Save(doc, "in/x.pdf"));  // nothing saved, and that is a success
  EXPECT_EQ(LogLines().size(), before);
  ASCabPutInt(m_output, "FileVariation", 7);
  EXPECT_FALSE(Save(doc, "in/x.pdf"));
}

TEST_F(SequenceOutput, AnAlternativeOutputFileNamesEveryOutput) {
  CAcrobatDoc& first = OpenCopy("rl_attachment.pdf", "in/first.pdf");
  CAcrobatDoc& second = OpenCopy("rl_report_multiline.pdf", "in/second.pdf");
  m_tree.Write("out/.keep", "");
  m_options->m_bHasAlternativeOutput = true;
  m_options->m_strAlternativeOutput = Win("out/result.txt");
  ASSERT_TRUE(Save(first, "in/first.pdf"));
  ASSERT_TRUE(Save(second, "in/second.pdf"));
  EXPECT_TRUE(IsPdf("out/result.pdf"));
  EXPECT_TRUE(IsPdf("out/result (1).pdf"));
  EXPECT_NE(qvtest::RunProgram({"pdftotext", m_tree.Linux("out/result (1).pdf"), "-"}).output.find("Quarterly Report"),
            std::string::npos);
}

TEST_F(SequenceOutput, AnotherFormatThroughTheNamedHandler) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  PutCabPlainString(m_output, "HandlerUniqueID", conversion::kPdfToTextId);
  m_tree.Write("in/report.txt", "an older export");
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_EQ(m_tree.Read("in/report.txt"), "an older export");  // not overwritten
  EXPECT_NE(m_tree.Read("in/report (1).txt").find("Document with attachments"), std::string::npos);
  EXPECT_EQ(LogLinesWith("Conversion status"), std::vector<std::string>{"\t\tConversion status : Completed"});
  EXPECT_EQ(LogLinesWith("Conversion result code"), std::vector<std::string>{"\t\tConversion result code : 1"});

  ASCabPutBool(m_output, "DontOverwrite", false);
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_NE(m_tree.Read("in/report.txt").find("Document with attachments"), std::string::npos);
}

TEST_F(SequenceOutput, AHandlerThatNoneHasIsNoOutput) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  PutCabPlainString(m_output, "HandlerUniqueID", "com.example.nothing");
  EXPECT_FALSE(Save(doc, "in/report.pdf"));
  EXPECT_EQ(LogLinesWith("Conversion status"), std::vector<std::string>{"\t\tConversion status : Failed"});
  EXPECT_EQ(LogLinesWith("Checking conversion handler").size(), conversion::FromPdfConverters().size());
}

TEST_F(SequenceOutput, AnEmptyHandlerIdentifierSavesPdfUnderThePdfRules) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  PutCabPlainString(m_output, "HandlerUniqueID", "");
  ASSERT_TRUE(Save(doc, "in/report.pdf"));
  EXPECT_TRUE(IsPdf("in/report (1).pdf"));
  EXPECT_FALSE(m_tree.Exists("in/report"));
  EXPECT_TRUE(IsPdf("in/report.pdf"));
}

TEST_F(SequenceOutput, AFailedSaveKeepsTheInputAndSkipsTheFinalAction) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  m_tree.Write("blocked", "a file where the output folder should be");
  m_options->m_bHasAlternativeOutput = true;
  m_options->m_strAlternativeOutput = Win("blocked/out");
  ASCabPutInt(m_output, "FileVariation", 0);
  const bool saved = Save(doc, "in/report.pdf");
  EXPECT_FALSE(saved);
  EXPECT_EQ(LogLinesWith("File Saving Error:").size(), 1u);
  EXPECT_EQ(LogLinesWith("Attempt to copy file to the output location failed").size(), 1u);
  EXPECT_FALSE(ApplyFinalAction(*m_options, Win("in/report.pdf"), Win("done"), kFinalActionDelete, saved));
  EXPECT_TRUE(m_tree.Exists("in/report.pdf"));
  EXPECT_EQ(LogLinesWith("Final action is skipped"),
            std::vector<std::string>{"\tFinal action is skipped: the output document was not saved : " +
                                     m_tree.Windows("in/report.pdf")});
  // With the output written, or none asked for, the action runs.
  EXPECT_TRUE(ApplyFinalAction(*m_options, Win("in/report.pdf"), Win("done"), kFinalActionDelete, true));
  EXPECT_FALSE(m_tree.Exists("in/report.pdf"));
}

// A save the host refuses (the document's content decrypts to bytes that do not decode) is no output,
// and the log names the host's reason.
TEST_F(SequenceOutput, ASaveTheHostRefusesIsLoggedWithItsReason) {
  const std::string bytes = hosttest::PdfWithWrongKeyLength("BT /F1 24 Tf 20 100 Td (Hello) Tj ET");
  m_tree.Write("in/wrong-key.pdf", bytes);
  m_tree.Write("stored/.keep", "");
  CAcrobatDoc doc;
  ASSERT_TRUE(doc.OpenW(CStringW(m_tree.WindowsW("in/wrong-key.pdf").c_str())));
  ASCabPutInt(m_output, "FileVariation", 0);
  SetFolder("stored");
  EXPECT_FALSE(Save(doc, "in/wrong-key.pdf"));
  EXPECT_EQ(doc.GetLastSaveError().code, pdErrCannotSave);
  const std::vector<std::string> errors = LogLinesWith("File Saving Error:");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(": The document could not be saved: the content of page 1 cannot be decoded: error "
                           "decoding stream data for object "),
            std::string::npos)
      << errors[0];
  EXPECT_TRUE(LogLinesWith("Output file has been").empty());
  EXPECT_EQ(m_tree.Read("in/wrong-key.pdf"), bytes);
}

TEST_F(SequenceOutput, TemporaryCopiesAndTheSaveCommandsDestination) {
  CAcrobatDoc& doc = OpenCopy("rl_attachment.pdf", "in/report.pdf");
  SaveTemporaryCopy(doc, "other");  // not a temporary file: nothing happens
  EXPECT_FALSE(m_tree.Exists("in/other.pdf"));
  EXPECT_TRUE(LogLinesWith("Saving temporary file as").empty());

  ASCab params = NewCab();
  EXPECT_FALSE(SetSaveDestination(params, Win("in")));
  PutCabPlainString(params, "DocSaveDestType", "WorkflowPlaybackSaveInOriginalFolder");
  EXPECT_TRUE(SetSaveDestination(params, Win("in/report.pdf")));  // a file: its folder
  EXPECT_EQ(CString(ASCabGetString(params, "DocSaveDestType")), CString("WorkflowPlaybackSaveInAFolder"));
  EXPECT_EQ(std::string(GetCabString("PreselectedFolderPath", params, "")), DI("in"));
}

TEST_F(SequenceOutput, ATextInputBecomesAPdfOutputBesideIt) {
  m_tree.Write("in/notes.txt", "Minutes of the meeting\n");
  m_options->m_bHasAlternativeInput = true;
  m_options->m_strAlternativeInput = Win("in");
  ASCab sequence = NewCab();
  ASCabPutCab(sequence, "Commands", ASCabNew());
  ASCabPutCab(sequence, "Input", ASCabNew());
  ASCabPutCab(sequence, "Output", ASCabNew());
  CCabFile view(true), commands(true), input(true), output(true);
  View(view, sequence);
  CStringArray files, handlers;
  ASSERT_TRUE(LoadSequenceInput(*m_options, view, commands, input, output, files, handlers));
  ASSERT_EQ(files.GetSize(), 1);
  CAcrobatDoc doc;
  ASSERT_TRUE(OpenInputDocument(*m_options, files[0], doc, handlers));
  ASSERT_TRUE(SaveOutputDocument(*m_options, files[0], doc, output, nullptr));
  EXPECT_TRUE(IsPdf("in/notes.pdf"));
  EXPECT_NE(qvtest::RunProgram({"pdftotext", m_tree.Linux("in/notes.pdf"), "-"}).output.find("Minutes of the meeting"),
            std::string::npos);
}

}  // namespace
