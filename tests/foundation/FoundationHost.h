// Tests of the foundations that call the host: the plug-in's real handshake against the host linked into
// the test, done once per program, so that every wrapper calls through an imported table.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/core/Extension.h"
#include "host/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

class FoundationHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool done = false;
    if (done) return;
    done = true;
    host::TableRegistry::Instance().ResetConfiguration();
    static host::Extension extension;
    std::string failure;
    ASSERT_TRUE(extension.Handshake(&PlugInMain, failure) && extension.Initialise(failure)) << failure;
  }
};
