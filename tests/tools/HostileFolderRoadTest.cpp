// Every road of the plug-in over one hostile folder: damaged and encrypted files, an encryption
// dictionary wrong about its key, a form whose fields share their kids at every level, a Title ending in
// ".pdf", page text whose glyphs map to nothing, a text file of form feeds, a link back to the folder
// itself, and (for the unattended road) a workflow nested far too deep. Each run must end within its
// time, leave every input as it was or changed as asked, write only files that qpdf, pdfinfo and mutool
// open, and name every file that failed with its reason.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../plugin/PluginHost.h"
#include "NamingPdf.h"
#include "PdfObjects.h"
#include "ProgramStreams.h"
#include "TempTree.h"
#include "testkit/PasswordProtectAnswers.h"
#include "tests/host/PdfFiles.h"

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

// Which readers check an output. poppler walks every path through a field tree whose fields list their
// kids twice (2^25 paths here): pdfinfo does not end on such a file, whoever wrote it.
enum class Readers { All, NotPoppler };

Readers ReadersFor(const std::string& name) { return name == kSharedKids ? Readers::NotPoppler : Readers::All; }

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

// A reader's run, bounded like the host's.
qvtest::ProgramStreams Reader(const std::vector<std::string>& args) {
  qvtest::ProgramStreams run = qvtest::RunProgramWithin(kPerFile, args);
  EXPECT_FALSE(run.timedOut) << args[0] << " did not end within " << kPerFile.count() << " s";
  return run;
}

// The output opens in the independent readers, with the open password when it has one.
void ExpectOpensInEveryReader(const std::string& path, const std::string& password = std::string(),
                              Readers readers = Readers::All) {
  SCOPED_TRACE(path);
  std::vector<std::string> qpdf{"qpdf", "--check"};
  if (!password.empty()) qpdf.push_back("--password=" + password);
  qpdf.push_back(path);
  const qvtest::ProgramStreams check = Reader(qpdf);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos) << check.output;
  if (readers == Readers::All) {
    std::vector<std::string> pdfinfo{"pdfinfo"};
    if (!password.empty()) pdfinfo.insert(pdfinfo.end(), {"-upw", password});
    pdfinfo.push_back(path);
    const qvtest::ProgramStreams info = Reader(pdfinfo);
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:"), std::string::npos) << info.output;
  }
  if (HaveProgram("mutool")) {  // scripts/setup.sh installs it; a bare machine checks with the other two
    std::vector<std::string> mutool{"mutool", "info"};
    if (!password.empty()) mutool.insert(mutool.end(), {"-p", password});
    mutool.push_back(path);
    const qvtest::ProgramStreams mu = Reader(mutool);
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
  qvtest::ProgramStreams RunHost(size_t files, const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    environment.push_back("XDG_CONFIG_HOME=" + m_tree.Linux("config"));
    environment.push_back("HOME=" + m_tree.Linux("home"));
    environment.push_back("QV_REGISTRY_DIR=" + m_tree.Linux("home/registry"));
    environment.push_back("QV_PROTECT_KEY=" + m_tree.Linux("home/protect.key"));
    std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/pdfhost"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::chrono::seconds limit = kPerFile * static_cast<int>(files);
    qvtest::ProgramStreams run = qvtest::RunProgramWithin(limit, argv, environment);
    EXPECT_FALSE(run.timedOut) << "the run did not end within " << limit.count() << " s\n" << run.output;
    return run;
  }
  qvtest::ProgramStreams RunMenu(const std::string& item, const std::string& answers) {
    m_tree.Write("answers.txt", answers);
    return RunHost(kPdfs.size(), {"--menu", item, "--answers", m_tree.Linux("answers.txt")});
  }

  // How the run ended: status 10 when a file failed or the run had an error (`runError`, the start of its
  // line), else 0; one summary line on standard output whose failed count is the number of error lines;
  // one error line for each of the road's failed files, naming it and giving a reason.
  void ExpectRunEnded(const qvtest::ProgramStreams& run, const std::vector<std::string>& failedNames,
                      const std::string& runError = std::string()) const {
    EXPECT_EQ(run.exitCode, failedNames.empty() && runError.empty() ? 0 : 10) << run.output;
    if (!runError.empty()) {
      EXPECT_NE(("\n" + run.standardError).find("\npdfhost: error: " + runError), std::string::npos) << run.output;
    }
    std::vector<std::string> summaries, errors;
    std::istringstream out(run.standardOutput), err(run.standardError);
    for (std::string line; std::getline(out, line);)
      if (line.rfind("pdfhost: ", 0) == 0 && line.find(" files done, ") != std::string::npos) summaries.push_back(line);
    for (std::string line; std::getline(err, line);)
      if (line.rfind("pdfhost: failed: ", 0) == 0) errors.push_back(line);
    ASSERT_EQ(summaries.size(), 1u) << run.standardOutput;
    const size_t count = summaries[0].find(" files done, ") + 13;
    EXPECT_EQ(summaries[0].substr(count, summaries[0].find(" failed", count) - count), std::to_string(errors.size()))
        << summaries[0];
    EXPECT_EQ(errors.size(), failedNames.size()) << run.output;
    for (const std::string& line : errors) {
      const bool named = std::any_of(failedNames.begin(), failedNames.end(), [&](const std::string& name) {
        const std::string head = "pdfhost: failed: " + In(name) + ": ";
        return line.rfind(head, 0) == 0 && line.size() > head.size();
      });
      EXPECT_TRUE(named) << line;
    }
  }

  std::string FolderAnswers() const {
    return "folder " + Folder() + "\ndialog CDlgAddFiles\n  click 1092\n  click 1\nend\n";
  }

  qvtest::TempTree m_tree;
  std::map<std::string, std::string> m_before;
};

// Protect changes the files in place: those it could change open with the password in every reader;
// the others keep their bytes and are rows of the results with their reasons. The link back to the
// folder adds no file twice.
TEST_F(HostileFolderRoadTest, ProtectChangesWhatItCanAndNamesTheRestWithTheirReasons) {
  const qvtest::ProgramStreams run = RunMenu("ZNDK:QuorvantaPasswordProtect", ProtectFolderAnswersFile(Folder()));
  const struct {
    const char* name;
    std::string reason;  // the start of the row's reason
  } failures[] = {
      {kBrokenXref, "Cannot open input document. The file is damaged."},
      {kTruncated, "Cannot open input document. The file is damaged and could not be repaired, or it is not a PDF "
                   "file: unable to find trailer dictionary"},
      {kRestricted, "Cannot apply security settings. Please check document access permissions."},
      {kLocked, "Cannot open input document. Document can be already password protected."},
      {kWrongKey, "An error occured while trying to save the document. The document could not be saved: the content "
                  "of page 1 cannot be decoded: "},
  };
  std::vector<std::string> failed;
  for (const auto& f : failures) failed.push_back(f.name);
  ExpectRunEnded(run, failed);

  // The rows in the order of the walk (names sorted), each numbered by its place among the 9 files.
  const size_t dialog = run.output.find("[dialog] Processing Results: ");
  ASSERT_NE(dialog, std::string::npos) << run.output;
  std::vector<std::string> sorted = kPdfs;
  std::sort(sorted.begin(), sorted.end());
  size_t at = run.output.find('\n', dialog) + 1;
  int row = 0;
  for (const std::string& name : sorted) {
    const auto failure = std::find_if(std::begin(failures), std::end(failures),
                                      [&](const auto& f) { return name == f.name; });
    if (failure == std::end(failures)) continue;
    SCOPED_TRACE(name);
    const size_t end = run.output.find('\n', at);
    const std::string line = run.output.substr(at, end - at);
    const std::string head = "  row " + std::to_string(++row) + ": " + failure->reason;
    EXPECT_EQ(line.substr(0, head.size()), head) << run.output;
    const std::string tail = " | " + WinIn(name) + " | " +
                             std::to_string(std::find(sorted.begin(), sorted.end(), name) - sorted.begin() + 1);
    EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) << line;
    at = end + 1;
  }
  EXPECT_EQ(run.output.find("  row 6:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\\x\\"), std::string::npos) << run.output;

  std::set<std::string> changed;
  for (const std::string& name : kPdfs) {
    if (std::find(failed.begin(), failed.end(), name) != failed.end()) continue;
    changed.insert(name);
    SCOPED_TRACE(name);
    EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", In(name)}).exitCode, 0);
    ExpectOpensInEveryReader(In(name), kOpenPassword, ReadersFor(name));
  }
  EXPECT_EQ(changed, (std::set<std::string>{kSound, kSharedKids, kTitled, kUnmapped}));
  ExpectUntouchedBut(changed);
  ExpectFolderHolds(std::set<std::string>(kPdfs.begin(), kPdfs.end()));
}

// Export reads every file once and changes none; a file that does not open is a row of its own with its
// name, its place and the reason in every other cell.
TEST_F(HostileFolderRoadTest, ExportWritesOneRowPerFileAndChangesNothing) {
  const qvtest::ProgramStreams run = RunMenu("ZNDK:QuorvantaExportMetadata",
                              FolderAnswers() + "save " + m_tree.Linux("out.csv") + "\nmessagebox no\n");
  ExpectRunEnded(run, {kTruncated, kLocked});
  m_tree.Write("check.py", R"(
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
print('columns', sorted(set(len(r) for r in rows)))
for r in rows[1:]:
    if all(c == 'Cannot open file' for c in r[2:]):
        print('|'.join([r[0], r[1], 'unopened']))
    else:
        print('|'.join([r[0], r[1], r[2], r[16]]))
)");
  const qvtest::ProgramRun check = qvtest::RunProgram({"python3", m_tree.Linux("check.py"), m_tree.Linux("out.csv")});
  ASSERT_EQ(check.exitCode, 0) << check.output;
  std::string expected = "columns [23]\n";
  std::vector<std::string> sorted = kPdfs;
  std::sort(sorted.begin(), sorted.end());
  const std::map<std::string, std::string> cells = {
      {kSound, "Outline and page label fixture|0"},   {kBrokenXref, "Invoice INV-2024-0042|0"},
      {kTruncated, "unopened"},                       {kRestricted, "Invoice INV-2024-0042|0"},
      {kLocked, "unopened"},                          {kSharedKids, "|2"},
      {kTitled, "Quarterly Report.pdf|0"},            {kUnmapped, "|0"},
      {kWrongKey, "|0"}};
  for (const std::string& name : sorted) expected += name + "|" + WinIn(name) + "|" + cells.at(name) + "\n";
  EXPECT_EQ(check.output, expected);
  ExpectUntouchedBut({});
  ExpectFolderHolds(std::set<std::string>(kPdfs.begin(), kPdfs.end()));
}

// The editor writes the typed titles into the files it can change; the others keep their bytes: the
// grid refuses typing into files it could not open or may not change, and a file that cannot be written
// again is named in the processing log with the reason.
TEST_F(HostileFolderRoadTest, EditWritesTheTitlesItCanAndNamesTheFileItCouldNotSave) {
  std::vector<std::string> sorted = kPdfs;
  std::sort(sorted.begin(), sorted.end());
  std::string cells;
  for (size_t r = 1; r <= sorted.size(); ++r)
    cells += "  cell 2013 " + std::to_string(r) + " 1 \"Edited " + std::to_string(r) + "\"\n";
  const qvtest::ProgramStreams run = RunMenu("ZNDK:QuorvantaEditMetadata",
                              FolderAnswers() + "dialog 166\n  click 1\nend\ndialog 127\n" + cells + "  click 1\nend\n");
  // The restricted file's cell refused the typing: no failure the host sees.
  ExpectRunEnded(run, {kTruncated, kLocked, kWrongKey});
  EXPECT_NE(run.output.find("Edit Document Metadata - 9 record(s)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("5 document(s) out of 9 have been updated with metadata changes."), std::string::npos)
      << run.output;
  const std::set<std::string> refused = {kTruncated, kRestricted, kLocked};
  std::set<std::string> changed;
  for (size_t r = 1; r <= sorted.size(); ++r) {
    const std::string& name = sorted[r - 1];
    SCOPED_TRACE(name);
    const bool typed = refused.count(name) == 0;
    EXPECT_EQ(run.output.find("cell 2013 " + std::to_string(r) + " 1 (no such grid or cell, or the cell is read-only)") ==
                  std::string::npos,
              typed)
        << run.output;
    if (!typed || name == kWrongKey) continue;
    changed.insert(name);
    const std::string json = qvtest::RunProgram({"qpdf", "--json=2", "--json-key=qpdf", In(name)}).output;
    EXPECT_NE(json.find("\"/Title\": \"u:Edited " + std::to_string(r) + "\""), std::string::npos) << json;
    ExpectOpensInEveryReader(In(name), std::string(), ReadersFor(name));
  }
  EXPECT_NE(Log().find(WinIn(kWrongKey) + " : metadata changes were not saved: The document could not be saved: the "
                                          "content of page 1 cannot be decoded: "),
            std::string::npos)
      << Log();
  ExpectUntouchedBut(changed);
  ExpectFolderHolds(std::set<std::string>(kPdfs.begin(), kPdfs.end()));
}

// Rename by the Title and the text at the top of the first page: a Title ending in ".pdf" gets no second
// extension, glyphs without text are left out of the name, and every file whose name cannot be made
// keeps its name and is in the report with the reason. Renamed files keep their bytes.
TEST_F(HostileFolderRoadTest, RenameNamesFromTitleAndPageTextAndReportsTheFilesItSkipped) {
  const std::string answers =
      "dialog 170\n  click 1020\n  click 1020\n  click 1\nend\n"
      "dialog 178\n  click 1260\n  click 1\nend\n"
      "dialog 146\n  type 1261 \"<title>\"\n  click 1\nend\n"
      "dialog 178\n  click 1257\n  click 1\nend\n"
      "open " + In(kSound) + "\n"
      "dialog 132\n  select 1114 \"Points\"\n  type 1116 0\n  type 1117 612\n  type 1118 0\n  type 1036 100\n"
      "  click 1\nend\n" +
      FolderAnswers() + "dialog 127\n  click 1\nend\nalert yes\nsave " + m_tree.Linux("report.txt") +
      "\ndialog 147\n  click 1016\n  click 1\nend\n";
  const qvtest::ProgramStreams run = RunMenu("&Rename PDF Files...", answers);
  const char kCannotOpen[] = "the document cannot be opened (it may be damaged or password-protected)";
  const char kNoName[] = "no valid output filename specified";
  const std::vector<std::pair<std::string, std::string>> skipped = {
      {kTruncated, kCannotOpen}, {kLocked, kCannotOpen}, {kSharedKids, kNoName}, {kWrongKey, kNoName}};
  // The files no name could be made for are skipped in the plug-in's report only.
  ExpectRunEnded(run, {kTruncated, kLocked});
  EXPECT_NE(run.output.find("5 file(s) out of 9 have been renamed.\n4 document(s) have been skipped or failed."),
            std::string::npos)
      << run.output;

  const std::map<std::string, std::string> renamed = {
      {kSound, "Outline and page label fixtureTitle page.pdf"},
      {kBrokenXref, "Invoice INV-2024-0042Brightwater Test Supplies Ltd.pdf"},
      {kRestricted, "Invoice INV-2024-0042Brightwater Test Supplies Ltd_1.pdf"},
      {kTitled, "Quarterly Report.pdf"},
      {kUnmapped, "Invoice.pdf"},
  };
  const std::string report = m_tree.Read("report.txt");
  for (size_t i = 0; i < skipped.size(); ++i)
    EXPECT_NE(report.find(std::to_string(i + 1) + ". " + WinIn(skipped[i].first) + " has been skipped - " +
                          skipped[i].second + "\r\n"),
              std::string::npos)
        << report;
  std::set<std::string> names;
  for (const auto& s : skipped) names.insert(s.first);
  for (const auto& r : renamed) {
    SCOPED_TRACE(r.first);
    names.insert(r.second);
    EXPECT_NE(report.find(WinIn(r.first) + " has been renamed to " + WinIn(r.second) + "\r\n"), std::string::npos) << report;
    EXPECT_TRUE(m_tree.Read("folder/" + r.second) == m_before.at(r.first));
    EXPECT_FALSE(m_tree.Exists("folder/" + r.first));
  }
  ExpectFolderHolds(names);
  for (const std::string& name : qvtest::Listing(Folder())) EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
  for (const auto& s : skipped) EXPECT_EQ(m_tree.Read("folder/" + s.first), m_before.at(s.first)) << s.first;
}

// Unattended: a workflow nested 200,000 levels deep is refused before it is read, and nothing is touched;
// the protect-and-save workflow then converts the text of form feeds, protects what it can into the
// output folder, names every file it could not open or save with the reason, and leaves the inputs as
// they were.
TEST_F(HostileFolderRoadTest, UnattendedRefusesADeepWorkflowAndProtectsTheRestOfTheFolder) {
  const std::vector<std::string> variables{"QUORVANTAALTPATH=" + Folder(), "QUORVANTANOPROGRESS=yes",
                                           "QUORVANTAFINAL=", "QUORVANTADEST=", "QUORVANTAALTOUTPUTPATH=",
                                           "QUORVANTANOSUBFOLDERS=", "EXECUTEINSTEPS=", "QUORVANTAFILEEXT=pdf;txt"};
  fs::create_directories(m_tree.Linux("out"));
  m_tree.Write("deep.xml", DeepWorkflow(200000));
  std::vector<std::string> environment = variables;
  environment.push_back("QUORVANTASEQU=" + m_tree.Linux("deep.xml"));
  qvtest::ProgramStreams run = RunHost(kPdfs.size() + 1, {}, environment);
  ExpectRunEnded(run, {},
                 "the sequence file " + m_tree.Linux("deep.xml") +
                     " could not be read: Error: elements are nested more than 256 levels deep.\n");
  std::string log = Log();
  for (const std::string& line :
       {std::string("Error loading XML format : Error: elements are nested more than 256 levels deep.\r\n"),
        "Error reading sequence file : " + m_tree.Linux("deep.xml") + "\r\n", std::string("\tAdobe Acrobat has been closed."),
        ": " + std::string(86, '-') + "\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("Opening input document"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(m_tree.Linux("out")));
  ExpectUntouchedBut({});
  fs::remove(m_tree.Linux("config/Zendrik/Quorvanta/QuorvantaLog.txt"));

  auto command = [](const std::string& name, const std::vector<std::vector<std::string>>& items) {
    std::string xml = "    <Command name=\"" + name + "\">\n      <Items>\n";
    for (const auto& i : items)
      xml += "        <Item name=\"" + i[0] + "\" type=\"" + i[1] + "\" value=\"" + i[2] + "\"/>\n";
    return xml + "      </Items>\n    </Command>\n";
  };
  m_tree.Write("sequence.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workflow title=\"Protect\">\n  <Group label=\"Protect\">\n" +
                   command("ZNDK_QuorvantaPasswordProtectCommand",
                           {{"PasswordProtect", "boolean", "true"}, {"Password", "text", kOpenPassword},
                            {"PermPassword", "text", "Owner-Pa55"}, {"CanCopy", "boolean", "false"},
                            {"EncryptionMethod", "integer", "3"}}) +
                   command("WorkflowPlaybackSaveFiles", {{"DocSaveDestType", "string", "WorkflowPlaybackSaveInAFolder"},
                                                         {"PreselectedFolderPath", "text", "/Z" + m_tree.Linux("out")}}) +
                   "  </Group>\n</Workflow>\n");
  environment = variables;
  environment.push_back("QUORVANTASEQU=" + m_tree.Linux("sequence.xml"));
  run = RunHost(kPdfs.size() + 1, {}, environment);
  const std::string inFolder = Folder() + "\\";
  ExpectRunEnded(run, {kTruncated, kRestricted, kLocked, kWrongKey});
  log = Log();
  EXPECT_NE(log.find("\tNumber of input files : 10\r\n"), std::string::npos) << log;
  // Each failed file is named, and the next line says why.
  const std::vector<std::pair<std::string, std::string>> reasons = {
      {"\tCan't open input document : " + inFolder + kTruncated,
       "\t\tLast error : The file is damaged and could not be repaired, or it is not a PDF file: unable to find "
       "trailer dictionary"},
      {"\tCan't open input document : " + inFolder + kLocked, "\t\tLast error : The document needs a password to open."},
      {"\tOpening input document : " + inFolder + kRestricted,
       "\t\t\tLast error : The security settings of the document do not allow this operation.\r\n"},
      {"\tOpening input document : " + inFolder + kWrongKey,
       "\t\t\tLast error : The document could not be saved: the content of page 1 cannot be decoded: "},
  };
  for (const auto& reason : reasons) {
    const size_t named = log.find(reason.first + "\r\n");
    ASSERT_NE(named, std::string::npos) << reason.first << "\n" << log;
    const size_t next = log.find("\tOpening input document : ", named + reason.first.size());
    const size_t why = log.find(reason.second, named);
    EXPECT_TRUE(why != std::string::npos && why < next) << reason.second << "\n" << log;
  }
  EXPECT_NE(log.find(": " + std::string(86, '-') + "\r\n"), std::string::npos) << log;

  // The restricted file failed its protection and its save wrote it as it was; every other output is
  // protected. The form feeds make no pages of their own.
  const std::set<std::string> outputs = {kSound,      kBrokenXref, "form-feeds.pdf", kRestricted,
                                         kSharedKids, kTitled,     kUnmapped};
  const std::vector<std::string> listing = qvtest::Listing(m_tree.Linux("out"));
  EXPECT_EQ(std::set<std::string>(listing.begin(), listing.end()), outputs);
  for (const std::string& name : outputs) {
    SCOPED_TRACE(name);
    const std::string output = m_tree.Linux("out/" + name);
    if (name == kRestricted) {
      ExpectOpensInEveryReader(output);
      continue;
    }
    EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", output}).exitCode, 0);
    ExpectOpensInEveryReader(output, kOpenPassword, ReadersFor(name));
  }
  const std::string pages = qvtest::RunProgram({"pdfinfo", "-upw", kOpenPassword, m_tree.Linux("out/form-feeds.pdf")}).output;
  EXPECT_NE(pages.find("Pages:           1\n"), std::string::npos) << pages;
  ExpectUntouchedBut({});
  ExpectFolderHolds(std::set<std::string>(kPdfs.begin(), kPdfs.end()));
}

}  // namespace
