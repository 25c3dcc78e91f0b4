// Tests of the plug-in shell against the host linked into the test: the real handshake and
// initialisation, a fresh menu bar and user interface for every test, and the host program as a process.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "host/engine/core/EventLoop.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"
#include "host/ui/Menus.h"
#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"
#include "plugin/PlugInHandshake.h"

class PluginHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host::TableRegistry::Instance().ResetConfiguration();
    host::ResetFacts();
    host::ui::ResetMenus();
    host::ResetEventLoop();
    QvUiReset();
    QvResetMessageQueue();
  }
  void TearDown() override {
    if (m_extension.Initialised()) m_extension.Unload();
    host::ResetFacts();
    host::ui::ResetMenus();
    host::ResetEventLoop();
    QvUiReset();
    QvResetMessageQueue();
  }

  // Handshake and initialisation (PluginInit runs: menus, settings file, log).
  void Load() {
    std::string failure;
    ASSERT_TRUE(m_extension.Handshake(&PlugInMain, failure) && m_extension.Initialise(failure)) << failure;
  }
  void Unload() { m_extension.Unload(); }

  static std::vector<QvUiRecord> Records(const std::string& kind) {
    std::vector<QvUiRecord> out;
    for (const QvUiRecord& r : QvUiJournal())
      if (r.kind == kind) out.push_back(r);
    return out;
  }

  host::Extension m_extension;
};

// One run of the host program built beside the tests: its exit code and everything it printed.
using HostRun = qvtest::ProgramRun;
HostRun RunPdfHost(const std::vector<std::string>& args);
// The same with environment variables set for the program ("NAME=value").
HostRun RunPdfHostWith(const std::vector<std::string>& args, const std::vector<std::string>& environment);
// The same with the test build of the host program, which takes the options for tests (--test-commands,
// --crash-on-file).
HostRun RunPdfHostTestBuildWith(const std::vector<std::string>& args, const std::vector<std::string>& environment);
