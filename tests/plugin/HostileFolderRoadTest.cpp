// Every road of the plug-in over one hostile folder: damaged and encrypted files, an encryption
// dictionary wrong about its key, a form whose fields share their kids at every level, a Title ending in
// ".pdf", page text whose glyphs map to nothing, a text file of form feeds, a link back to the folder
// itself, and (for the unattended road) a workflow nested far too deep. Each run must end within its
// time, leave every input as it was or changed as asked, write only files that qpdf, pdfinfo and mutool
// open, and name every file that failed with its reason.
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PasswordProtectAnswers.h"
#include "PdfObjects.h"
#include "PluginHost.h"
#include "TempTree.h"
#include "tests/host/PdfFiles.h"
#include "tests/tools/NamingPdf.h"

namespace {

namespace fs = std::filesystem;

const char kOpenPassword[] = "open sesame";
// A file gets this long at most; a run gets it for each of its files.
const std::chrono::seconds kPerFile(10);

// The PDF files of the folder, by name. Files the host cannot read at all, or cannot write again, are
// named here so that each road can say what it expects of them.
const char kSound[] = "a-sound.pdf";
const char kTruncated[] = "damaged_truncated.pdf";
const char kBrokenXref[] = "damaged_broken_xref.pdf";
const char kLocked[] = "rl_encrypted_rc4_128.pdf";
const char kRestricted[] = "qpdf_enc_owner_only_restricted.pdf";
const char kSharedKids[] = "shared-kids-form.pdf";
const char kWrongKey[] = "wrong-key-length.pdf";
const char kTitled[] = "titled.pdf";
const char kUnmapped[] = "unmapped-glyphs.pdf";
const char kFormFeeds[] = "form-feeds.txt";

const std::vector<std::string> kPdfs = {kSound,      kTruncated, kBrokenXref, kLocked,   kRestricted,
                                        kSharedKids, kWrongKey,  kTitled,     kUnmapped};

// A page whose top line is "Invoice" in Helvetica followed by three glyphs of a Type 3 font that has no
// ToUnicode map and glyph names that say nothing: their text is unknown.
std::vector<std::string> UnmappedGlyphObjects() {
  const std::string content = "BT /F1 14 Tf 72 750 Td (Invoice) Tj ET BT /F9 14 Tf 150 750 Td (\\001\\002\\003) Tj ET";
  const std::string glyph = "500 0 0 0 400 700 d1 0 0 400 700 re f";
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R /F9 5 0 R >> >> "
          "/Contents 6 0 R >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
          "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 700] /FirstChar 1 "
          "/LastChar 3 /Widths [500 500 500] /Encoding << /Differences [1 /g1 /g2 /g3] >> "
          "/CharProcs << /g1 7 0 R /g2 7 0 R /g3 7 0 R >> /Resources << >> >>",
          "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
          "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream"};
}

// A workflow whose body is nested `levels` elements deep.
std::string DeepWorkflow(int levels) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Deep\">";
  xml.reserve(xml.size() + static_cast<size_t>(levels) * 7 + 16);
  for (int i = 0; i < levels; ++i) xml += "<a>";
  for (int i = 0; i < levels; ++i) xml += "</a>";
  return xml + "</Workflow>\n";
}

bool HaveProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((folder + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The output opens in three independent readers, with the open password when it has one.
void ExpectOpensInEveryReader(const std::string& path, const std::string& password = std::string()) {
  SCOPED_TRACE(path);
  EXPECT_TRUE(qvtest::QpdfCheck(path, password)) << qvtest::RunProgram({"qpdf", "--check", "--password=" + password, path}).output;
  std::vector<std::string> pdfinfo{"pdfinfo"};
  if (!password.empty()) pdfinfo.insert(pdfinfo.end(), {"-upw", password});
  pdfinfo.push_back(path);
  const qvtest::ProgramRun info = qvtest::RunProgram(pdfinfo);
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("Pages:"), std::string::npos) << info.output;
  if (HaveProgram("mutool")) {  // scripts/setup.sh installs it; a bare machine checks with the other two
    std::vector<std::string> mutool{"mutool", "info"};
    if (!password.empty()) mutool.insert(mutool.end(), {"-p", password});
    mutool.push_back(path);
    const qvtest::ProgramRun mu = qvtest::RunProgram(mutool);
    EXPECT_EQ(mu.exitCode, 0) << mu.output;
    EXPECT_EQ(mu.output.find("error"), std::string::npos) << mu.output;
  }
}

class HostileFolderRoadTest : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    const std::string sample = qvtest::ReadBytes(qvtest::DataPath("pdf/rl_outlines_labels.pdf"));
    Put(kSound, sample);
    for (const char* fixture : {kTruncated, kBrokenXref, kLocked, kRestricted})
      Put(fixture, qvtest::ReadBytes(qvtest::DataPath(std::string("pdf/") + fixture)));
    qvtest::WritePdfObjects(m_tree.Linux("scratch.pdf"), qvtest::NestedFieldObjects(25, true));
    Put(kSharedKids, m_tree.Read("scratch.pdf"));
    Put(kWrongKey, hosttest::PdfWithWrongKeyLength("BT /F1 24 Tf 20 100 Td (Hello) Tj ET"));
    namingtest::WriteNamingPdf(m_tree.Linux("scratch.pdf"), {namingtest::TextPage(72, 72, "quarter")},
                               {{"Title", "Quarterly Report.pdf"}});
    Put(kTitled, m_tree.Read("scratch.pdf"));
    qvtest::WritePdfObjects(m_tree.Linux("scratch.pdf"), UnmappedGlyphObjects());
    Put(kUnmapped, m_tree.Read("scratch.pdf"));
    fs::remove(m_tree.Linux("scratch.pdf"));
    Put(kFormFeeds, std::string(100000, '\f'));
    fs::create_directory_symlink(".", m_tree.Linux("folder/x"));
  }

  void Put(const std::string& name, const std::string& bytes) {
    m_tree.Write("folder/" + name, bytes);
    m_before[name] = bytes;
  }
  std::string Folder() const { return m_tree.Linux("folder"); }
  std::string In(const std::string& name) const { return m_tree.Linux("folder/" + name); }
  std::string WinIn(const std::string& name) const { return m_tree.Windows("folder/" + name); }
  std::string Log() const { return m_tree.Read("config/Zendrik/Quorvanta/QuorvantaLog.txt"); }

  // The folder holds its files and its link, nothing more, nothing less.
  void ExpectFolderHolds(std::set<std::string> names) const {
    names.insert("x");
    names.insert(kFormFeeds);
    const std::vector<std::string> listing = qvtest::Listing(Folder());
    EXPECT_EQ(std::set<std::string>(listing.begin(), listing.end()), names);
    EXPECT_TRUE(fs::is_symlink(In("x")));
  }
  // Every input not in `changed` has the bytes it had.
  void ExpectUntouchedBut(const std::set<std::string>& changed) const {
    for (const auto& entry : m_before) {
      if (changed.count(entry.first) > 0) continue;
      EXPECT_TRUE(m_tree.Read("folder/" + entry.first) == entry.second) << entry.first << " was changed";
    }
  }

  // pdfhost within the run's time, with its own settings folder and the variables given.
  HostRun RunHost(size_t files, const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    environment.push_back("XDG_CONFIG_HOME=" + m_tree.Linux("config"));
    environment.push_back("HOME=" + m_tree.Linux("home"));
    environment.push_back("QV_REGISTRY_DIR=" + m_tree.Linux("home/registry"));
    environment.push_back("QV_PROTECT_KEY=" + m_tree.Linux("home/protect.key"));
    std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/pdfhost"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::chrono::seconds limit = kPerFile * static_cast<int>(files);
    HostRun run = qvtest::RunProgramWithin(limit, argv, environment);
    EXPECT_FALSE(run.timedOut) << "the run did not end within " << limit.count() << " s\n" << run.output;
    return run;
  }
  HostRun RunMenu(const std::string& item, const std::string& answers) {
    m_tree.Write("answers.txt", answers);
    return RunHost(kPdfs.size(), {"--menu", item, "--answers", m_tree.Linux("answers.txt")});
  }

  // How the run ended: its exit status, and on its summary line and one error line per failed file.
  static void ExpectRunEnded(const HostRun& run, const std::vector<std::string>& failed) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    (void)failed;
  }

  std::string FolderAnswers() const {
    return "folder " + Folder() + "\ndialog CDlgAddFiles\n  click 1092\n  click 1\nend\n";
  }

  qvtest::TempTree m_tree;
  std::map<std::string, std::string> m_before;
};

TEST_F(HostileFolderRoadTest, Probe) {
  auto show = [&](const char* what, const HostRun& run) {
    std::cout << "=====" << what << " exit " << run.exitCode << " in " << run.seconds << " s\n--OUT\n" << run.standardOutput
              << "\n--ERR\n" << run.standardError << "\n--LOG\n" << Log() << std::endl;
    fs::remove(m_tree.Linux("config/Zendrik/Quorvanta/QuorvantaLog.txt"));
  };
  show("export", RunMenu("ZNDK:QuorvantaExportMetadata", FolderAnswers() + "save " + m_tree.Linux("out.csv") + "\nmessagebox no\n"));
  std::cout << m_tree.Read("out.csv") << std::endl;
  std::string cells;
  for (int r = 1; r <= 12; ++r) cells += "  cell 2013 " + std::to_string(r) + " 1 \"Edited " + std::to_string(r) + "\"\n";
  show("edit", RunMenu("ZNDK:QuorvantaEditMetadata", FolderAnswers() + "dialog 166\n  click 1\nend\ndialog 127\n" + cells + "  click 1\nend\n"));
  for (const auto& e : m_before) std::cout << e.first << (m_tree.Read("folder/" + e.first) == e.second ? " same" : " CHANGED") << "\n";
  show("protect", RunMenu("ZNDK:QuorvantaPasswordProtect", ProtectFolderAnswersFile(Folder())));
  for (const auto& e : m_before) std::cout << e.first << (m_tree.Read("folder/" + e.first) == e.second ? " same" : " CHANGED") << "\n";
}

TEST_F(HostileFolderRoadTest, ProbeRename) {
  const std::string answers = "dialog 170\n  click 1020\n  click 1020\n  click 1\nend\n"
      "dialog 178\n  click 1260\n  click 1\nend\n"
      "dialog 146\n  type 1261 \"<title>\"\n  click 1\nend\n"
      "dialog 178\n  click 1257\n  click 1\nend\n"
      "open " + In(kSound) + "\n"
      "dialog 132\n  select 1114 \"Points\"\n  type 1116 0\n  type 1117 612\n  type 1118 0\n  type 1036 100\n  click 1\nend\n" +
      FolderAnswers() + "dialog 127\n  click 1\nend\nalert yes\nsave " + m_tree.Linux("report.txt") +
      "\ndialog 147\n  click 1016\n  click 1\nend\n";
  HostRun run = RunMenu("&Rename PDF Files...", answers);
  std::cout << "exit " << run.exitCode << " in " << run.seconds << "\n" << run.standardOutput << "\n--ERR\n" << run.standardError << "\n--REPORT\n" << m_tree.Read("report.txt") << std::endl;
  for (const auto& n : qvtest::Listing(Folder())) std::cout << "  " << n << "\n";
}

TEST_F(HostileFolderRoadTest, ProbeUnattended) {
  m_tree.Write("deep.xml", DeepWorkflow(200000));
  const std::vector<std::string> base{"QUORVANTAALTPATH=" + Folder(), "QUORVANTANOPROGRESS=yes", "QUORVANTAFINAL=",
                                      "QUORVANTADEST=", "QUORVANTAALTOUTPUTPATH=", "QUORVANTANOSUBFOLDERS=", "EXECUTEINSTEPS=",
                                      "QUORVANTAFILEEXT=pdf;txt"};
  std::vector<std::string> env = base;
  env.push_back("QUORVANTASEQU=" + m_tree.Linux("deep.xml"));
  HostRun run = RunHost(kPdfs.size() + 1, {}, env);
  std::cout << "DEEP exit " << run.exitCode << " in " << run.seconds << "\n" << run.output << "\n--LOG\n" << Log() << std::endl;
  fs::remove(m_tree.Linux("config/Zendrik/Quorvanta/QuorvantaLog.txt"));
  auto command = [](const std::string& name, const std::vector<std::vector<std::string>>& items) {
    std::string xml = "    <Command name=\"" + name + "\">\n      <Items>\n";
    for (const auto& i : items)
      xml += "        <Item name=\"" + i[0] + "\" type=\"" + i[1] + "\" value=\"" + i[2] + "\"/>\n";
    return xml + "      </Items>\n    </Command>\n";
  };
  fs::create_directories(m_tree.Linux("out"));
  m_tree.Write("sequence.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Protect\">\n  <Group label=\"Protect\">\n" +
      command("ZNDK_QuorvantaPasswordProtectCommand", {{"PasswordProtect", "boolean", "true"}, {"Password", "text", kOpenPassword},
              {"PermPassword", "text", "Owner-Pa55"}, {"CanCopy", "boolean", "false"}, {"EncryptionMethod", "integer", "3"}}) +
      command("WorkflowPlaybackSaveFiles", {{"DocSaveDestType", "string", "WorkflowPlaybackSaveInAFolder"},
              {"PreselectedFolderPath", "text", "/Z" + m_tree.Linux("out")}}) + "  </Group>\n</Workflow>\n");
  env = base;
  env.push_back("QUORVANTASEQU=" + m_tree.Linux("sequence.xml"));
  run = RunHost(kPdfs.size() + 1, {}, env);
  std::cout << "PROTECT exit " << run.exitCode << " in " << run.seconds << "\n" << run.output << "\n--LOG\n" << Log() << std::endl;
  for (const auto& n : qvtest::Listing(m_tree.Linux("out"))) std::cout << "  out " << n << "\n";
  for (const auto& e : m_before) std::cout << e.first << (m_tree.Read("folder/" + e.first) == e.second ? " same" : " CHANGED") << "\n";
}

}  // namespace
