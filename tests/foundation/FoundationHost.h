// Tests of the foundations that call the host.
#pragma once

#include "PluginSession.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"

using FoundationHost = qvtest::PluginSession;

// A document opened or made through the host's own calls and closed with the test: the foundations sit
// below the document wrapper.
class HostDocument {
 public:
  HostDocument() = default;
  HostDocument(const HostDocument&) = delete;
  HostDocument& operator=(const HostDocument&) = delete;
  ~HostDocument() { Close(); }
  void Close() {
    if (m_pdDoc != nullptr) PDDocClose(m_pdDoc);
    m_pdDoc = nullptr;
  }
  bool CreateNew() {
    Close();
    m_pdDoc = PDDocCreate();
    return m_pdDoc != nullptr;
  }
  bool OpenW(const CStringW& path) {
    Close();
    ASPathName name = CreateTextPathName(path);
    if (name == nullptr) return false;
    m_pdDoc = PDDocOpen(name, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), name);
    return m_pdDoc != nullptr;
  }
  CosDoc GetCosDoc() const { return PDDocGetCosDoc(m_pdDoc); }

  PDDoc m_pdDoc = nullptr;
};
