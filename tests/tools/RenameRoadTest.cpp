// The rename road through `pdfhost --menu "&Rename PDF Files..."` over real PDFs of different producers,
// a damaged one and one whose Title tries to lead out of its folder: the components of the answers file
// (original name, "_", a 3-digit counter, the text of a page area, the Title), files renamed as proposed
// and never over another file, the report, and the settings in "AutoRenameFiles.cfg" and a ".docren" file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../plugin/PluginHost.h"
#include "NamingPdf.h"
#include "TempTree.h"
#include "foundation/CabFile.h"
#include "platform/hostapi/HostCalls.h"
#include "tools/AutoRenameJob.h"

namespace {

namespace fs = std::filesystem;

const std::string kSamples = std::string(QV_SOURCE_DIR) + "/samples";
const char* const kInputs[] = {"cairo_truetype_links.pdf", "damaged_truncated.pdf", "groff_ms_gropdf.pdf",
                               "pdftex_hyperref_labels.pdf", "rl_outlines_labels.pdf", "up.pdf"};

// The road's answers file as shipped in samples/, for the tree: its folder "/home/ann/my documents" is the
// tree's documents/, the report goes to report.txt, and `files` (paths, blank-separated) are the files to
// rename.
std::string Answers(const qvtest::TempTree& tree, const std::string& files) {
  std::string text = qvtest::ReadBytes(kSamples + "/rename-answers.txt");
  auto replaceAll = [&text](const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  const std::string marker = "# the files to rename\n";
  const size_t filesLine = text.find(marker);
  EXPECT_NE(filesLine, std::string::npos) << text;
  if (filesLine == std::string::npos) return text;
  const size_t lineStart = filesLine + marker.size();
  text.replace(lineStart, text.find('\n', lineStart) - lineStart, "open " + files);
  replaceAll("\"/home/ann/my documents/", "\"" + tree.Linux("documents") + "/");
  replaceAll("\"/home/ann/rename-report.txt\"", tree.Linux("report.txt"));
  return text;
}

// The part of the road after the naming dialogs: the files, the review grid ("Rename"), the final question
// and the report saved to report.txt.
std::string FileAnswers(const qvtest::TempTree& tree, const std::string& files) {
  const std::string text = Answers(tree, files);
  return text.substr(text.find("# the files to rename\n"));
}

class RenameRoadTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    fs::create_directories(m_tree.Linux("documents"));
  }
  // The inputs in documents/ (one copy each, the Title of up.pdf leading upwards); their paths, blank-separated.
  std::string CopyInputs() {
    std::string list;
    for (const char* name : kInputs) {
      const std::string target = m_tree.Linux("documents/" + std::string(name));
      if (std::string(name) == "up.pdf")
        namingtest::WriteNamingPdf(target, {namingtest::TextPage(72, 72, "bottom line")}, {{"Title", "../../up"}});
      else if (std::string(name) == "damaged_truncated.pdf")
        fs::copy_file(qvtest::DataPath("plugin/damaged_truncated.pdf"), target);
      else
        fs::copy_file(kSamples + "/" + name, target);
      list += (list.empty() ? "" : " ") + target;
    }
    return list;
  }
  HostRun Run(const std::string& answers) {
    m_tree.Write("answers.txt", answers);
    return RunPdfHostWith({"--menu", "&Rename PDF Files...", "--answers", m_tree.Linux("answers.txt")},
                          {"XDG_CONFIG_HOME=" + m_tree.Linux("config")});
  }
  std::set<std::string> Documents() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_tree.Linux("documents"))) names.insert(entry.path().filename());
    return names;
  }
  CRenameSettings LoadSettingsFile(const std::string& relative) {
    CRenameSettings settings;
    ASCab cab = LoadCabFromFile(CString(m_tree.Windows(relative).c_str()));
    EXPECT_NE(cab, nullptr) << relative;
    if (cab != nullptr) {
      settings.Load(cab);
      ASCabDestroy(cab);
    }
    return settings;
  }
  qvtest::TempTree m_tree;
};

const std::set<std::string> kRenamed = {
    "cairo_truetype_links_001Cairo TrueType fixture_Cairo TrueType fixture \u2013 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.pdf",
    "damaged_truncated.pdf",
    "groff_ms_gropdf_003_Pump Station Operating Notes (1).pdf",
    "groff_ms_gropdf_003_Pump Station Operating Notes.pdf",  // the file that was there first
    "pdftex_hyperref_labels_004_Field Survey Notes 2024.pdf",
    "rl_outlines_labels_005Title page_Outline and page label fixture.pdf",
    "up_006_.._.._up.pdf",
};

TEST_F(RenameRoadTest, FilesAreRenamedAsProposedNeverOverAnotherAndTheDamagedOneStays) {
  Load();
  const std::string files = CopyInputs();
  m_tree.Write("documents/groff_ms_gropdf_003_Pump Station Operating Notes.pdf", "was here first");
  HostRun run = Run(Answers(m_tree, files));
  ASSERT_EQ(run.exitCode, 10) << run.output;  // the damaged file failed
  EXPECT_EQ(Documents(), kRenamed) << run.output;
  EXPECT_EQ(m_tree.Read("documents/groff_ms_gropdf_003_Pump Station Operating Notes.pdf"), "was here first");
  EXPECT_EQ(run.output.find("not used"), std::string::npos) << run.output;
  // The review grid's rows are printed when it closes: each file and the name proposed for it.
  const size_t grid = run.output.find(": 127 CDlgSpreadsheet -> IDOK\n");
  ASSERT_NE(grid, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("  row 1: " + m_tree.Windows("documents/cairo_truetype_links.pdf") + " | " +
                                *kRenamed.begin() + "\n"),
            run.output.find('\n', grid) + 1)
      << run.output;
  EXPECT_NE(run.output.find(m_tree.Windows("documents/pdftex_hyperref_labels.pdf") +
                            " | pdftex_hyperref_labels_004_Field Survey Notes 2024.pdf\n", grid),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("5 file(s) out of 6 have been renamed.\n1 document(s) have been skipped or failed."),
            std::string::npos)
      << run.output;
  // Nothing outside the input folder.
  for (const auto& entry : fs::directory_iterator(m_tree.Path()))
    EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "answers.txt" || entry.path().filename() == "report.txt")
        << entry.path();
  // The report names every file: the damaged one with its reason, the others with their new names.
  const std::string report = m_tree.Read("report.txt");
  EXPECT_NE(report.find("1. " + m_tree.Windows("documents/damaged_truncated.pdf") +
                        " has been skipped - the document cannot be opened"),
            std::string::npos)
      << report;
  for (const std::string& name : kRenamed) {
    if (name == "damaged_truncated.pdf" || name == "groff_ms_gropdf_003_Pump Station Operating Notes.pdf") continue;
    EXPECT_NE(report.find(" has been renamed to " + m_tree.Windows("documents/" + name)), std::string::npos)
        << name << "\n" << report;
  }
  // The settings of the dialog reached "AutoRenameFiles.cfg".
  const CRenameSettings saved = LoadSettingsFile("config/Zendrik/Quorvanta/AutoRenameFiles.cfg");
  ASSERT_EQ(saved.components.GetSize(), 5);
  const int kinds[] = {kNamePartOriginalName, kNamePartCustomText, kNamePartNumber, kNamePartAreaText,
                       kNamePartCustomText};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(saved.components[i].FileConstructionMode, kinds[i]) << i;
  EXPECT_EQ(saved.components[2].NumPadWithZeroes, 3);
  EXPECT_EQ(saved.components[3].PageRect.right, FloatToASFixed(400));
  EXPECT_EQ(saved.components[3].PageRect.bottom, FloatToASFixed(100));
  EXPECT_EQ(std::string(CString(saved.components[4].CustomTextW).GetString()), "_<title>");
  EXPECT_EQ(saved.MaxFilename, 120);
}

TEST_F(RenameRoadTest, SettingsRoundTripThroughADocrenFileAndTheNextRun) {
  Load();
  std::string files = CopyInputs();
  ASSERT_EQ(Run(Answers(m_tree, files)).exitCode, 10);
  const std::set<std::string> first = Documents();
  // The next run starts from "AutoRenameFiles.cfg": saved to a ".docren" file as it is, then cancelled.
  HostRun save = Run("dialog 170\n  click 1058\n  click 2\nend\nsave " + m_tree.Linux("naming.docren") + "\n");
  ASSERT_EQ(save.exitCode, 11) << save.output;  // cancelled
  EXPECT_EQ(m_tree.Read("naming.docren"), m_tree.Read("config/Zendrik/Quorvanta/AutoRenameFiles.cfg"));
  // Without "AutoRenameFiles.cfg", the ".docren" file loaded into the dialog names fresh copies the same way.
  fs::remove(m_tree.Linux("config/Zendrik/Quorvanta/AutoRenameFiles.cfg"));
  fs::remove_all(m_tree.Linux("documents"));
  fs::create_directories(m_tree.Linux("documents"));
  files = CopyInputs();
  HostRun again = Run("open " + m_tree.Linux("naming.docren") + "\ndialog 170\n  click 1059\n  click 1\nend\n" +
                      FileAnswers(m_tree, files));
  ASSERT_EQ(again.exitCode, 10) << again.output;
  EXPECT_EQ(Documents(), first) << again.output;
  EXPECT_EQ(m_tree.Read("config/Zendrik/Quorvanta/AutoRenameFiles.cfg"), m_tree.Read("naming.docren"));
}

}  // namespace
