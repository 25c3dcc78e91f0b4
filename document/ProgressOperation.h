// One progress operation on a host monitor for the length of a call.
#pragma once

#include "foundation/TextEncoding.h"
#include "platform/hostapi/HostCalls.h"

// Begun by the constructor, ended with the object; nothing happens without a monitor.
class ProgressOperation {
 public:
  ProgressOperation(ASProgressMonitor monitor, void* data, ASInt32 duration, const char* text)
      : m_monitor(monitor), m_data(data) {
    if (!m_monitor) return;
    if (m_monitor->beginOperation) m_monitor->beginOperation(m_data);
    if (m_monitor->setDuration) m_monitor->setDuration(duration, m_data);
    if (m_monitor->setText) {
      ASText host = StringToASText(text);
      m_monitor->setText(host, m_data);
      ASTextDestroy(host);
    }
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
