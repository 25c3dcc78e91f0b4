// The answers files the README shows, copied out of it and run as they stand: each on copies of the sample
// PDFs in "/home/ann/my documents", the home folder being the test's tree. Every road ends with every file
// done, every answer used, and its work visible to independent readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = QV_SOURCE_DIR;

struct ReadmeAnswers {
  std::string menuItem;  // of the "pdfhost --menu ITEM --answers FILE" line heading the file
  std::string text;      // the file as shown, its indentation taken off
};

// The README's indented blocks whose first line is "# NAME: pdfhost --menu ITEM --answers FILE", by NAME.
std::map<std::string, ReadmeAnswers> AnswersFilesOfTheReadme() {
  std::map<std::string, ReadmeAnswers> files;
  std::istringstream in(qvtest::ReadBytes(kSource + "/README.md"));
  std::string line;
  const std::string indent = "    ";
  bool inBlock = false;
  std::string name;
  while (std::getline(in, line)) {
    const bool indented = line.rfind(indent, 0) == 0;
    if (inBlock && indented) {
      files[name].text += line.substr(indent.size()) + "\n";
      continue;
    }
    inBlock = false;
    const size_t colon = line.find(": pdfhost --menu ");
    if (!indented || line.rfind(indent + "# ", 0) != 0 || colon == std::string::npos) continue;
    name = line.substr(indent.size() + 2, colon - indent.size() - 2);
    std::string item = line.substr(colon + std::string(": pdfhost --menu ").size());
    item = item[0] == '"' ? item.substr(1, item.find('"', 1) - 1) : item.substr(0, item.find(' '));
    files[name] = ReadmeAnswers{item, line.substr(indent.size()) + "\n"};
    inBlock = true;
  }
  return files;
}

std::string WithHome(std::string text, const std::string& home) {
  const std::string from = "/home/ann";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + home.size()))
    text.replace(at, from.size(), home);
  return text;
}

TEST(ReadmeAnswers, EveryRoadRunsAsShown) {
  const std::map<std::string, ReadmeAnswers> files = AnswersFilesOfTheReadme();
  for (const char* name : {"protect-answers.txt", "edit-answers.txt", "export-answers.txt", "rename-answers.txt"})
    ASSERT_EQ(files.count(name), 1u) << name << " is not in the README";
  // The rename road's file is the one shipped.
  EXPECT_EQ(files.at("rename-answers.txt").text, qvtest::ReadBytes(kSource + "/samples/rename-answers.txt"));

  for (const auto& [name, answers] : files) {
    SCOPED_TRACE(name);
    qvtest::TempTree tree;
    const std::string home = tree.Linux("ann");
    const std::string documents = home + "/my documents";
    fs::create_directories(documents);
    std::vector<std::string> samples;
    for (const auto& entry : fs::directory_iterator(kSource + "/samples")) {
      if (entry.path().extension() != ".pdf") continue;
      fs::copy_file(entry.path(), documents + "/" + entry.path().filename().string());
      samples.push_back(entry.path().filename().string());
    }
    tree.Write("answers.txt", WithHome(answers.text, home));
    const qvtest::ProgramRun run = qvtest::RunProgram(
        {QV_BINARY_DIR "/bin/pdfhost", "--menu", answers.menuItem, "--answers", tree.Linux("answers.txt")},
        {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "QV_REGISTRY_DIR=" + home + "/registry",
         "QV_PROTECT_KEY=" + home + "/protect.key"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(" files done, 0 failed, 0 skipped in "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not used"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("-> not done"), std::string::npos) << run.output;

    if (name == "protect-answers.txt") {
      for (const std::string& sample : samples)
        EXPECT_EQ(qvtest::RunProgram({"qpdf", "--requires-password", documents + "/" + sample}).exitCode, 0) << sample;
    } else if (name == "edit-answers.txt") {
      const qvtest::ProgramRun json =
          qvtest::RunProgram({"qpdf", "--json=2", "--json-key=qpdf", documents + "/cairo_truetype_links.pdf"});
      EXPECT_NE(json.output.find("\"/Title\": \"u:New title\""), std::string::npos) << json.output;
      EXPECT_NE(json.output.find("\"/Project\": \"u:Alpha\""), std::string::npos) << json.output;
    } else if (name == "export-answers.txt") {
      const std::string csv = tree.Read("ann/my documents/metadata.csv");
      EXPECT_NE(csv.find("cairo_truetype_links.pdf"), std::string::npos) << csv;
      EXPECT_NE(csv.find("groff_ms_gropdf.pdf"), std::string::npos) << csv;
    } else if (name == "rename-answers.txt") {
      for (const std::string& sample : samples) EXPECT_FALSE(fs::exists(documents + "/" + sample)) << sample << " kept its name";
      EXPECT_EQ(std::distance(fs::directory_iterator(documents), fs::directory_iterator()),
                static_cast<std::ptrdiff_t>(samples.size()));
      EXPECT_NE(tree.Read("ann/rename-report.txt").find(" has been renamed to "), std::string::npos);
    }
  }
}

}  // namespace
