// Tests of the document wrapper: the plug-in's real handshake against the host linked into the test, once
// per program, and helpers for real files in a temporary tree checked with the independent qpdf program.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "PluginSession.h"
#include "document/AcrobatDoc.h"
#include "host/ui/Progress.h"
#include "ProgramRun.h"
#include "TempTree.h"

class DocumentHost : public qvtest::PluginSession {
 protected:
  // A fixture of tests/data/document copied into the tree under `name` (its own name by default).
  std::string Copy(const std::string& fixture, const std::string& name = std::string()) {
    const std::string target = name.empty() ? fixture : name;
    m_tree.Write(target, qvtest::ReadBytes(qvtest::DataPath("document/" + fixture)));
    return target;
  }
  CStringW W(const std::string& relative) const { return CStringW(m_tree.WindowsW(relative).c_str()); }
  CString N(const std::string& relative) const { return CString(m_tree.Windows(relative).c_str()); }
  std::string L(const std::string& relative) const { return m_tree.Linux(relative); }

  qvtest::TempTree m_tree;
};

// The seven-page outline fixture opened as the source of page operations; it must still hold its bytes
// when the test ends.
class SevenPageSource : public DocumentHost {
 protected:
  void SetUp() override {
    DocumentHost::SetUp();
    Copy("rl_outlines_labels.pdf", "seven.pdf");
    m_original = qvtest::ReadBytes(L("seven.pdf"));
    ASSERT_TRUE(m_source.OpenW(W("seven.pdf")));
  }
  void TearDown() override {
    m_source.Close();
    EXPECT_EQ(qvtest::ReadBytes(L("seven.pdf")), m_original);
    host::ui::ResetProgress();
    DocumentHost::TearDown();
  }

  CAcrobatDoc m_source;
  std::string m_original;
};
