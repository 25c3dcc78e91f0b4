// Tests of a sequence run's input, output and final actions on real folders: the plug-in loaded in the
// host linked into the test, a run's options, sequence cabinets made by the test, and small files of
// every kind the run meets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BatchCommandHost.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "host/api/conversion/ConversionHandlers.h"
#include "host/engine/conversion/Converters.h"
#include "plugin/CommandExecution.h"
#include "plugin/SequenceRunOptions.h"

class SequenceHost : public BatchCommandHost {
 protected:
  void SetUp() override {
    BatchCommandHost::SetUp();
    m_options = std::make_unique<CSequenceRunOptions>();
  }
  void TearDown() override {
    m_options.reset();
    for (ASCab cab : m_cabs) ASCabDestroy(cab);
    m_cabs.clear();
    gHostMajorVersion = 0;
    gHostMinorVersion = 0;
    BatchCommandHost::TearDown();
  }

  // The device-independent form of a path below the tree ("/Z/tmp/.../relative").
  std::string DI(const std::string& relative) const { return "/Z" + m_tree.Linux(relative); }
  CString Win(const std::string& relative) const { return CString(m_tree.Windows(relative).c_str()); }

  // A cabinet the test destroys when it ends.
  ASCab NewCab() {
    m_cabs.push_back(ASCabNew());
    return m_cabs.back();
  }
  // A borrowing view of a cabinet.
  static void View(CCabFile& view, ASCab cab) { view.Attach(cab); }
  // A sub-cabinet holding the device-independent string "DI".
  static ASCab PathEntry(const std::string& deviceIndependent) {
    ASCab entry = ASCabNew();
    PutCabPlainString(entry, "DI", deviceIndependent.c_str());
    return entry;
  }

  // Whether the host offers a converter (the program may not be installed).
  static bool HasConverter(const char* id) {
    for (const auto& c : host::conversion::ToPdfConverters())
      if (c.id == id) return true;
    return false;
  }

  std::unique_ptr<CSequenceRunOptions> m_options;  // atoms need the host's tables
  std::vector<ASCab> m_cabs;
};
