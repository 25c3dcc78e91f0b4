// Every user-interface test starts with no queued answers, no drivers, an empty journal and an empty
// message queue.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvUiReset();
    QvResetMessageQueue();
  }
  void TearDown() override {
    QvUiReset();
    QvResetMessageQueue();
  }

  // The last journal record of a kind ("messagebox", "dialog", ...); an empty record when none.
  static QvUiRecord Last(const std::string& kind) {
    std::vector<QvUiRecord> j = QvUiJournal();
    for (auto it = j.rbegin(); it != j.rend(); ++it) {
      if (it->kind == kind) return *it;
    }
    return QvUiRecord{};
  }
  static size_t Count(const std::string& kind) {
    size_t n = 0;
    for (const QvUiRecord& r : QvUiJournal()) n += r.kind == kind ? 1 : 0;
    return n;
  }
};
