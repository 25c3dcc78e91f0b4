// Tests of the plug-in's batch commands and of the command runner's operations against the host linked
// into the test: the plug-in loaded (its commands registered), the host's test commands registered,
// real PDF copies opened as documents, and a processing log of the test's own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "TempTree.h"
#include "document/AcrobatDoc.h"
#include "document/CommandInputs.h"
#include "host/testing/CatalogDouble.h"
#include "host/api/commands/CommandHandles.h"
#include "host/testing/TestCommands.h"
#include "plugin/ProcessingLog.h"

class BatchCommandHost : public PluginHost {
 protected:
  void SetUp() override {
    PluginHost::SetUp();
    Load();
    host::api::RegisterTestCommands();
    host::api::CommandCallLog().clear();
    CloseLog(nullptr);
    ASSERT_TRUE(OpenLog(m_tree.Windows("QuorvantaLog.txt").c_str(), false));
  }
  void TearDown() override {
    for (AVCommand cmd : m_commands) AVCommandDestroy(cmd);
    m_commands.clear();
    m_docs.clear();
    CloseLog(nullptr);
    host::api::OfferCatalog(false);
    PluginHost::TearDown();
  }

  // A writable copy of tests/data/pdf/<fixture> at `relative`; its Linux path.
  std::string CopyPdf(const std::string& fixture, const std::string& relative) {
    const std::string target = m_tree.Linux(relative);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(qvtest::DataPath("pdf/" + fixture), target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return target;
  }
  // A copy opened as a document; it stays open until the test ends.
  CAcrobatDoc& OpenCopy(const std::string& fixture, const std::string& relative) {
    CopyPdf(fixture, relative);
    m_docs.push_back(std::make_unique<CAcrobatDoc>());
    EXPECT_TRUE(m_docs.back()->OpenW(CStringW(m_tree.WindowsW(relative).c_str()))) << relative;
    return *m_docs.back();
  }

  // A command of the name, with a user-interface policy that shows no settings dialog unless asked for;
  // destroyed when the test ends unless the test hands it on (Forget).
  AVCommand NewCommand(const char* name, ASInt32 uiPolicy = kAVCommandUIErrorsOnly) {
    AVCommand cmd = AVCommandNew(ASAtomFromString(name));
    EXPECT_NE(cmd, nullptr) << name;
    if (!cmd) return nullptr;
    ASCab config = ASCabNew();
    ASCabPutInt(config, "UIPolicy", uiPolicy);
    AVCommandSetConfig(cmd, config);
    ASCabDestroy(config);
    m_commands.push_back(cmd);
    return cmd;
  }
  void Forget(AVCommand cmd) {
    for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
      if (*it == cmd) {
        m_commands.erase(it);
        return;
      }
    }
  }
  static AVCommandStatus SetParams(AVCommand cmd, const std::function<void(ASCab)>& fill) {
    ASCab params = ASCabNew();
    fill(params);
    const AVCommandStatus status = AVCommandSetParams(cmd, params);
    ASCabDestroy(params);
    return status;
  }
  // The document as the command's input, as the runner hands it over.
  static void GiveDocument(AVCommand cmd, CAcrobatDoc& doc) {
    EXPECT_EQ(SetCommandInputs(cmd, doc.m_pdDoc, doc.GetFilePath()), kAVCommandReady);
  }
  // What the command reported to the host.
  static std::vector<std::string> Reports(AVCommand cmd) {
    std::vector<std::string> texts;
    for (const auto& report : cmd->Reports()) texts.push_back(report.message);
    return texts;
  }

  // The log's lines written so far, without their numbers.
  std::vector<std::string> LogLines() {
    LogFlush();
    const std::string bytes = m_tree.Read("QuorvantaLog.txt");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) break;
      const std::string line = bytes.substr(start, end - start);
      const size_t colon = line.find(": ");
      lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
      start = end + 2;
    }
    return lines;
  }
  // The log's lines that contain `part`.
  std::vector<std::string> LogLinesWith(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : LogLines())
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }

  qvtest::TempTree m_tree;
  std::vector<std::unique_ptr<CAcrobatDoc>> m_docs;
  std::vector<AVCommand> m_commands;
};
