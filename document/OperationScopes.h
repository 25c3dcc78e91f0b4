// Host resources and progress held for the length of one document operation: a word finder destroyed
// and a progress operation ended however the operation leaves.
#pragma once

#include "foundation/ProgressPump.h"
#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

// A word finder for the length of one operation.
class ScopedWordFinder {
 public:
  explicit ScopedWordFinder(PDWordFinder finder) : m_finder(finder) {}
  ~ScopedWordFinder() {
    if (m_finder) PDWordFinderDestroy(m_finder);
  }
  ScopedWordFinder(const ScopedWordFinder&) = delete;
  ScopedWordFinder& operator=(const ScopedWordFinder&) = delete;
  PDWordFinder Get() const { return m_finder; }

 private:
  PDWordFinder m_finder;
};

// Word finders of one operation: words in position order, the host's latest algorithm.
const ASUns16 kWordFinderFlags = 4;
inline PDWordFinder NewUnicodeWordFinder(PDDoc doc) {
  return PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, kWordFinderFlags, nullptr);
}
// The older finder: narrow text, no encoding or ligature tables.
inline PDWordFinder NewNarrowWordFinder(PDDoc doc) {
  return PDDocCreateWordFinder(doc, nullptr, nullptr, nullptr, WF_LATEST_VERSION, kWordFinderFlags, nullptr);
}

// The document's progress operation for one call: begun here, ended with the object.
class ProgressOperation {
 public:
  ProgressOperation(ASProgressMonitor monitor, void* data, ASInt32 duration, const char* text)
      : m_monitor(monitor), m_data(data) {
    if (!m_monitor) return;
    if (m_monitor->beginOperation) m_monitor->beginOperation(m_data);
    if (m_monitor->setDuration) m_monitor->setDuration(duration, m_data);
    SetText(text);
  }
  void Step(ASInt32 value) {
    if (m_monitor && m_monitor->setCurrValue) UpdateProgress(m_monitor, value, m_data);
  }
  // Shown only by a monitor that can show text.
  void SetText(const char* text) {
    if (!m_monitor || !m_monitor->setText) return;
    ASText host = StringToASText(text);
    m_monitor->setText(host, m_data);
    ASTextDestroy(host);
  }
  ~ProgressOperation() {
    if (m_monitor && m_monitor->endOperation) m_monitor->endOperation(m_data);
  }
  ProgressOperation(const ProgressOperation&) = delete;
  ProgressOperation& operator=(const ProgressOperation&) = delete;

 private:
  ASProgressMonitor m_monitor;
  void* m_data;
};

